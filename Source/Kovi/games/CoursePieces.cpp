/*
 * Builds the pieces of the obstacle course and judges whether the pet has mastered them. A piece
 * is made by MakeCoursePiece and must then be given Init, which places it in the area. From then
 * on the bridge, slalom, pause table and hoop follow the pet in RunUpdate and tell the game that
 * the piece is done or the course has failed. They insist on exactly one pet in the current area.
 * The two jumps are made without a game and only set up their parts.
 */
#include "Kovi/games/CoursePieces.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/LoadInfo.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/Trace.h"

#include <cstdio>
#include <cstdlib>

// ---- what every piece shares

CoursePiece::CoursePiece(Area* area, MG_ObstacleCourse* game, int index) : mArea(area), mGame(game), mIndex(index) {}

// The area was given the ledge by PlaceArt, so it is taken out there before the piece goes.
CoursePiece::~CoursePiece()
{
    if (mArea && GetLedge()) mArea->RemoveLedge(GetLedge());
}

// Retires the piece without deleting it: the flag makes the RunUpdate methods here return before
// they judge anything, and the area loses the ledge.
void CoursePiece::TakeOffCourse()
{
    mOffCourse = true;
    SetVisible(false);
    if (mArea && GetLedge()) mArea->RemoveLedge(GetLedge());
}

// Shared setup of the pieces with a picture. `offset` is added to the bounds of the art's group,
// so it is the top left corner only when those bounds start at 0,0. InitPiece comes first because
// the filmstrip is asked for after it.
void CoursePiece::PlaceArt(int16_t sessionID, const XLibraryList* list, const char* loadName, const char* group,
                           XPoint offset, bool surface, bool centred)
{
    InitPiece(sessionID, loadName, list, kArtFile, kDepth);
    Kovi5Filmstrip* art = GetFilmstrip();
    XRect placed = art ? art->GetBounds(group) : XRect();
    if (art) PlayGroup(group);
    // Moves the art left by half its width: 300 pixels wide at offset 512, it runs from 362 to 662
    // when its own left edge is 0.
    if (centred) offset.x -= (placed.right - placed.left) / 2;
    placed.Offset(offset);
    SetDrawRect(placed);
    if (art) UpdateFilmstripAndRect();
    // The ledge copies the draw rectangle, so it is made only after the filmstrip has updated
    // that.
    if (surface && mArea) {
        Ledge* ledge = SetLedge(new Ledge(GetDrawRect(), true, true));
        ledge->SetBounds(GetDrawRect());
        mArea->AddLedge(ledge);
    }
    // Remembers the pet present at setup; the bridge later fails the course if another one turns
    // up.
    Pets(&mPet);
}

// Answers how many pets are in the current area, which need not be mArea, and hands out the first.
// `first` is null when there is none or when the first one found is not a PetSprite.
int CoursePiece::Pets(PetSprite** first)
{
    if (first) *first = nullptr;
    Area* current = g_Oberon.GetCurrentArea();
    if (!current) return 0;
    tlvector<VrelSprite*> pets;
    const int count = current->GetHostList(pets, KoviMatch(eMatchAll), kHostClearFirst);
    if (first && count > 0) *first = dynamic_cast<PetSprite*>(pets[0]);
    return count;
}

// The test for a ledge of its own matters: without it a piece with no ledge would match a pet that
// stands on none.
bool CoursePiece::PetOnMyLedge() const { return mPet && GetLedge() && mPet->GetCurrentLedge() == GetLedge(); }

// ---- the bridge

Sprite_Bridge::Sprite_Bridge(Area* area, MG_ObstacleCourse* game, int index) : CoursePiece(area, game, index)
{
    SetPhotable(true);
}

// Four equal zones side by side, reaching 200 pixels up from the top of the bridge. Adding the
// remainder before dividing can widen the step: a width of 403 gives (403 + 3) / 4 = 101.
void Sprite_Bridge::MakeCheckpoints(const XRect& bridge, XRect (&out)[4])
{
    const int width = bridge.right - bridge.left;
    const int step = (width + width % 4) / 4;
    for (int i = 0; i < 4; ++i)
        out[i] = XRect(bridge.left + i * step, bridge.top - 200, bridge.left + (i + 1) * step, bridge.top);
}

void Sprite_Bridge::Init(int16_t sessionID, const XLibraryList* list)
{
    // Centred on the stage's middle when the art's left edge is 0.
    PlaceArt(sessionID, list, "Bridge", "Bridgestill", XPoint(512, 500), true, true);
    MakeCheckpoints(GetDrawRect(), mCheckpoints);
}

// The bridge is done when the pet has been in all four zones while on the ledge and has then left
// it. The order of the zones does not matter, and the marks stay if it steps off early, so it can
// climb back and finish.
void Sprite_Bridge::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mOffCourse || !mGame) return;
    PetSprite* only = nullptr;
    // A different pet fails the course as a wrong number does, but the message is only for the
    // number. With mPet cleared, no later pet can match.
    if (const int pets = Pets(&only); pets != 1 || only != mPet || !mPet) {
        if (pets != 1) mGame->SayOnePetWanted(pets);
        mPet = nullptr;
        mGame->FailCourse(0);
        return;
    }
    if (PetOnMyLedge()) {
        const XPoint at = mPet->GetDrawPoint();
        for (int i = 0; i < 4; ++i)
            if (mCheckpoints[i].Contains(at)) mReached[i] = true;
        return;
    }
    // Reached only while the pet is off the ledge, so the crossing counts at its end and not on
    // touching the last zone.
    if (mReached[0] && mReached[1] && mReached[2] && mReached[3]) mGame->CoursePieceDone(mIndex);
}

// ---- the slalom

Sprite_Slalom_Pole::Sprite_Slalom_Pole(Area* area, int number) : CoursePiece(area, nullptr, -1), mNumber(number)
{
    SetPhotable(true);
}

void Sprite_Slalom_Pole::Init(int16_t sessionID, const XLibraryList* list)
{
    // The three poles stand at x offsets 250, 500 and 750 and have no ledge.
    PlaceArt(sessionID, list, "SlalomPole", "Polestill", XPoint((mNumber + 1) * 250, 400), false);
}

Sprite_Slalom::Sprite_Slalom(Area* area, MG_ObstacleCourse* game, int index) : CoursePiece(area, game, index) {}

// The poles are sprites of their own, so hiding the slalom has to be passed on to them.
void Sprite_Slalom::SetVisible(bool on)
{
    CoursePiece::SetVisible(on);
    for (Sprite_Slalom_Pole* pole : mPoles)
        if (pole) pole->SetVisible(on);
}

// The slalom owns its poles.
Sprite_Slalom::~Sprite_Slalom()
{
    for (Sprite_Slalom_Pole*& pole : mPoles) {
        delete pole;
        pole = nullptr;
    }
}

void Sprite_Slalom::Init(int16_t sessionID, const XLibraryList* list)
{
    for (int i = 0; i < 3; ++i) {
        mPoles[i] = new Sprite_Slalom_Pole(mArea, i);
        mPoles[i]->Init(GetNewSessionID(4000), list);
    }
    Pets(&mPet);
    LoadInfo info(sessionID, "SpriteSlalomController");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    delete mLibraryList;
    // A clone, so this sprite does not share the caller's list.
    mLibraryList = list ? list->Clone() : nullptr;
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHere(*this, -1);
    // Must come after the poles are placed, as the zones are worked out from their draw
    // rectangles.
    ComputeZones();
}

// Four zones 50 pixels high on the ground: left of the poles, the two gaps, and right of them.
// With left edges at 250, 500 and 750 they run 0-245, 255-495, 505-745 and 755-1024. The 10 pixels
// left out around each edge belong to no zone. The first pole's bottom serves for all.
void Sprite_Slalom::MakeZones(const XRect (&poles)[3], XRect (&out)[4])
{
    const int b = poles[0].bottom, l0 = poles[0].left, l1 = poles[1].left, l2 = poles[2].left;
    out[0] = XRect(0, b - 50, l0 - 5, b);
    out[1] = XRect(l0 + 5, b - 50, l1 - 5, b);
    out[2] = XRect(l1 + 5, b - 50, l2 - 5, b);
    out[3] = XRect(l2 + 5, b - 50, 1024, b);
}

void Sprite_Slalom::ComputeZones()
{
    XRect poles[3];
    for (int i = 0; i < 3; ++i) poles[i] = mPoles[i] ? mPoles[i]->GetDrawRect() : XRect();
    MakeZones(poles, mZones);
}

void Sprite_Slalom::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mOffCourse || !mGame) return;
    PetSprite* only = nullptr;
    if (const int pets = Pets(&only); pets != 1 || only != mPet || !mPet) {
        if (pets != 1) mGame->SayOnePetWanted(pets);
        mPet = nullptr;
        mGame->FailCourse(0);
        return;
    }
    const XPoint at = mPet->GetDrawPoint();
    for (int i = 0; i < 4; ++i)
        if (mZones[i].Contains(at)) {
            mVisited[i] = true;
            break;
        }
    // Zones 1 and 2 are the gaps on either side of the middle pole. A pet coming from zone 0 into
    // zone 1 has both kinds marked, so the marks are cleared; the next update marks zone 1 again,
    // and going on into zone 2 completes the piece.
    const bool inner = mVisited[1] || mVisited[2], outer = mVisited[0] || mVisited[3];
    if (inner && outer) {
        // Around an outer pole: start again.
        for (bool& visited : mVisited) visited = false;
        for (XRect& zone : mZones) zone = XRect();
        ComputeZones();
        return;
    }
    // Passing the middle pole counts in either direction.
    if (mVisited[1] && mVisited[2]) mGame->CoursePieceDone(mIndex);
}

// ---- the pause table

Sprite_Pause_Table::Sprite_Pause_Table(Area* area, MG_ObstacleCourse* game, int index) : CoursePiece(area, game, index)
{
    SetPhotable(true);
}

void Sprite_Pause_Table::Init(int16_t sessionID, const XLibraryList* list)
{
    PlaceArt(sessionID, list, "PauseTable", "PauseTablestill", XPoint(350, 450), true);
}

void Sprite_Pause_Table::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mOffCourse || !mGame) return;
    // The pet is looked up anew on each update, so unlike the bridge the table accepts a different
    // pet as long as it is the only one.
    if (const int pets = Pets(&mPet); pets != 1) {
        mGame->SayOnePetWanted(pets);
        mGame->FailCourse(0);
        return;
    }
    const bool onLedge = PetOnMyLedge();
    // The stay is judged when the pet leaves, not while it is still on the table.
    if (mOnTable && !onLedge) {
        mOnTable = false;
        mLeaveMs = platform::MillisecondClock();
        // Whole seconds on the monotonic clock, whatever the wall clock did meanwhile.
        const uint32_t stay = (mLeaveMs - mEnterMs) / 1000;
        // The division drops the fraction, so 5999 ms count as 5 seconds, and the result must
        // exceed kLongestShortStay. After a shorter stay nothing is reported and the pet can try
        // again.
        if (stay > kLongestShortStay) mGame->CoursePieceDone(mIndex);
        return;
    }
    // The time is taken on arrival only; taking it on every update would keep the stay near zero.
    if (onLedge && !mOnTable) {
        mOnTable = true;
        mEnterMs = platform::MillisecondClock();
    }
}

// ---- the hoop

bool Sprite_OC_Hoop::s_PetSeenJumping = false;

Sprite_OC_Hoop::Sprite_OC_Hoop(Area* area, MG_ObstacleCourse* game, int index) : CoursePiece(area, game, index)
{
    SetPhotable(true);
}

// The toy may have been moved to another host since Init, so it is taken out of the one it is in
// now before it is deleted.
Sprite_OC_Hoop::~Sprite_OC_Hoop()
{
    if (mHoopToy) {
        if (Host* host = mHoopToy->GetInHost()) host->RemVrel(*mHoopToy);
        delete mHoopToy;
        mHoopToy = nullptr;
    }
}

void Sprite_OC_Hoop::Init(int16_t sessionID, const XLibraryList*)
{
    // The flag is static and outlives the piece, so a jump seen on an earlier course would
    // otherwise count for this one.
    s_PetSeenJumping = false;
    LoadInfo info(sessionID, "Hoop");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    // The hoop's module is whichever toy module the catalogue lists under that name.
    if (const LoadInfo* record = DownloadInfo::FindLoadInfo(kLoadTypeToy, DownloadInfo::_MatchByName(kHoopToy))) {
        // The catalogue's module is kept only if it really is a toy; anything else is deleted
        // here.
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, record->DName, record->itemNumber);
        mHoopToy = dynamic_cast<ToySprite*>(built);
        if (!mHoopToy) delete built;
    }
    // The piece goes on without the toy, since PetJumpedThrough watches the pet's action and not
    // the hoop.
    if (!mHoopToy) platform::Trace(platform::kTraceWarning, "obstacle course: no %s toy", kHoopToy);
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHere(*this, -1);
    if (mHoopToy) {
        mHoopToy->InitToy(true, nullptr);
        mHoopToy->SetDrawPoint(XPoint(kHoopX, kHoopY));
        mHoopToy->SetCaseable(false);
        // The course's hoop goes with the course, never into the scene's saved toys.
        mHoopToy->SetSaveable(false);
        if (mArea) mArea->MoveVrelInside(*mHoopToy, nullptr);
    }
}

// Becomes true on an update after the jump, not during it: while the action lasts the flag is set
// and the answer is false, and once the pet does something else the flag answers true.
bool Sprite_OC_Hoop::PetJumpedThrough()
{
    PetSprite* pet = nullptr;
    if (const int pets = Pets(&pet); pets != 1 || !pet) {
        if (mGame) {
            mGame->SayOnePetWanted(pets);
            mGame->FailCourse(0);
        }
        return false;
    }
    if (pet->Perception().action == kJumpThroughAction) {
        s_PetSeenJumping = true;
        return false;
    }
    return s_PetSeenJumping;
}

void Sprite_OC_Hoop::ReportDone()
{
    if (mGame) mGame->CoursePieceDone(mIndex);
}

void Sprite_OC_Hoop::TraceToy()
{
    if (!mHoopToy || !(platform::GetTraceMask() & platform::kTraceNote)) return;
    VrelSprite* holder = mHoopToy->GetGrabbing();
    // The index into kHeld: 0 nobody, 1 the cursor, 2 any other holder.
    const int held = !holder ? 0 : holder == VrelSprite::s_CursorSprite.get() ? 1 : 2;
    const XPoint at = mHoopToy->GetDrawPoint();
    // Keeps the trace short: a note is written only when the holder changes or the hoop is more
    // than 8 pixels, across plus down, from the last noted place. A move of 5 and 3 is silent, 5
    // and 4 is noted.
    if (held == mTracedHeld && std::abs(at.x - mTracedAt.x) + std::abs(at.y - mTracedAt.y) <= 8) return;
    static constexpr const char* kHeld[3] = {"lying", "in the hand", "held by the pet"};
    platform::Trace(platform::kTraceNote, "obstacle course: the hoop at %d,%d, %s", at.x, at.y, kHeld[held]);
    mTracedAt = at;
    mTracedHeld = held;
}

void Sprite_OC_Hoop::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mOffCourse || !mGame) return;
    TraceToy();
    if (PetJumpedThrough()) ReportDone();
}

// ---- the jump and the long jump

Sprite_TripleJump_Hurdle::Sprite_TripleJump_Hurdle(Area* area, int number)
    : CoursePiece(area, nullptr, -1), mNumber(number)
{
    SetPhotable(true);
    SetPhysical(true);
}

void Sprite_TripleJump_Hurdle::Init(int16_t sessionID, const XLibraryList* list)
{
    static constexpr const char* kGroups[3] = {"TripleJumpFirststill", "TripleJumpSecondstill",
                                               "TripleJumpThirdstill"};
    char name[40];
    std::snprintf(name, sizeof name, "%s%d", "TripleJumpHurdle", mNumber);
    // Only the choice of group is held to 0 to 2, to stay inside the table; the name and position
    // use the number as given. The three hurdles get x offsets 312, 462 and 612.
    const int number = mNumber < 0 ? 0 : mNumber > 2 ? 2 : mNumber;
    PlaceArt(sessionID, list, name, kGroups[number], XPoint(312 + 150 * mNumber, 550), true);
}

Sprite_Jump::Sprite_Jump(Area* area) : CoursePiece(area, nullptr, -1) {}

// The jump owns its hurdles.
Sprite_Jump::~Sprite_Jump()
{
    for (Sprite_TripleJump_Hurdle*& hurdle : mHurdles) {
        delete hurdle;
        hurdle = nullptr;
    }
}

void Sprite_Jump::Init(int16_t sessionID, const XLibraryList* list)
{
    LoadInfo info(sessionID, "Jump");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    // Each hurdle is a full piece with its own art, ledge and session ID; the jump itself only
    // holds them.
    for (int i = 0; i < 3; ++i) {
        mHurdles[i] = new Sprite_TripleJump_Hurdle(mArea, i);
        mHurdles[i]->Init(GetNewSessionID(4000), list);
    }
}

Sprite_LongJumpStart::Sprite_LongJumpStart(Area* area) : CoursePiece(area, nullptr, -1) { SetPhotable(true); }

void Sprite_LongJumpStart::Init(int16_t sessionID, const XLibraryList* list)
{
    // The y offset of 0 leaves the height to the art's own bounds; only x is set here, 290 less
    // than for the end piece.
    PlaceArt(sessionID, list, "LongJumpStart", "LongJumpFirststill", XPoint(322, 0), true);
}

Sprite_LongJumpEnd::Sprite_LongJumpEnd(Area* area) : CoursePiece(area, nullptr, -1) { SetPhotable(true); }

void Sprite_LongJumpEnd::Init(int16_t sessionID, const XLibraryList* list)
{
    PlaceArt(sessionID, list, "LongJumpEnd", "LongJumpSecondstill", XPoint(612, 0), true);
}

Sprite_LongJump::Sprite_LongJump(Area* area) : CoursePiece(area, nullptr, -1) { SetGrabable(true); }

// Both ends belong to the long jump and go with it.
Sprite_LongJump::~Sprite_LongJump()
{
    delete mStart;
    mStart = nullptr;
    delete mEnd;
    mEnd = nullptr;
}

void Sprite_LongJump::Init(int16_t sessionID, const XLibraryList* list)
{
    LoadInfo info(sessionID, "LongJump");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    mStart = new Sprite_LongJumpStart(mArea);
    mStart->Init(GetNewSessionID(4000), list);
    mEnd = new Sprite_LongJumpEnd(mArea);
    mEnd->Init(GetNewSessionID(4000), list);
}

// The index handed to a piece is the one it later reports to the game. The jumps take no game, so
// they have nothing to report to. An unknown index gives null, which the caller must expect.
CoursePiece* MakeCoursePiece(int index, Area* area, MG_ObstacleCourse* game)
{
    switch (index) {
    case MG_ObstacleCourse::kBridge: return new Sprite_Bridge(area, game, 0);
    case MG_ObstacleCourse::kSlalom: return new Sprite_Slalom(area, game, 1);
    case MG_ObstacleCourse::kPauseTable: return new Sprite_Pause_Table(area, game, 2);
    case MG_ObstacleCourse::kHoop: return new Sprite_OC_Hoop(area, game, 3);
    case MG_ObstacleCourse::kJump: return new Sprite_Jump(area);
    case MG_ObstacleCourse::kLongJump: return new Sprite_LongJump(area);
    default: return nullptr;
    }
}
