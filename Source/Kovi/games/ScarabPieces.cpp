/*
 * Moves the scarabs, decides how each one's run ends, and plays the scenery and counter around
 * them. While visible, a scarab takes a random step per update, then tests the pet, the hand and
 * the stage's edge in that order, reporting a crunch or an escape to the game. Its position lives
 * in mPoint, from which the draw rectangle is rebuilt after each step. The scarab owns its smoke
 * and the panel owns its background and icons, so those are deleted with their owners.
 */
#include "Kovi/games/ScarabPieces.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MG_ScarabCrunchy.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kFront = -40000;
constexpr int32_t kBack = -50000;
// Higher than kFront, the depth of the panel's background, so that the icons sort over it.
constexpr int32_t kIconDepth = -30000;

constexpr XPoint kStartPoints[4] = {XPoint(499, 447), XPoint(632, 450), XPoint(806, 475), XPoint(905, 477)};

// Indexed by the enum in Sprite_MrCobra, so both must keep the same order.
constexpr const char* kCobraGroups[] = {"cobraenter", "cobraexit", "cobrahappy", "cobraidle1", "cobraidle2"};
constexpr const char* kLidPops[] = {"vase01lidpopanim", "vase02lidpopanim", "vase03lidpopanim", "vase04lidpopanim"};

} // namespace

// ---- smoke

Sprite_ScarabSmoke::Sprite_ScarabSmoke() { SetPhotable(true); }

void Sprite_ScarabSmoke::Init(int16_t sessionID)
{
    InitPiece(sessionID, "ScarabSmoke", nullptr, "\\Art\\Sprites\\MiniGames\\ScarbSmoke.spr", kFront);
    PlayGroup("smokeanim", false);
}

void Sprite_ScarabSmoke::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mVisible) UpdateFilmstripAndRect();
}

// ---- scarab

namespace {

// The program's hand is a point, its rectangle empty: a scarab under that point touches it.
bool TouchesHand(const XRect& rect, VrelSprite& cursor)
{
    const XRect hand = cursor.GetDrawRect();
    return hand.IsEmpty() ? rect.Contains(cursor.GetDrawPoint()) : rect.Intersects(hand);
}

} // namespace

// The mask wraps any index onto the four vases: 5 gives vase 1, at (632, 450).
XPoint Sprite_Scarab::StartPoint(int index) { return kStartPoints[index & 3]; }

Sprite_Scarab::Sprite_Scarab(int index, MG_ScarabCrunchy* game) : mIndex(index & 3), mGame(game)
{
    SetPhotable(true);
    mVisible = false;
    mPoint = StartPoint(mIndex);
    // Indexes count from 0 and the art's groups from 1, so scarab 0 uses "scarabpop01still".
    std::snprintf(mStill, sizeof mStill, "scarabpop0%dstill", mIndex + 1);
}

Sprite_Scarab::~Sprite_Scarab() { DropSmoke(); }

// Clearing the pointer lets this run again at any time, since deleting null does nothing.
void Sprite_Scarab::DropSmoke()
{
    delete mSmoke;
    mSmoke = nullptr;
}

void Sprite_Scarab::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "Scarab", list, kFile, kFront);
    if (PlayGroup(StillGroup(), false)) SetDrawRect(StillRect());
}

// The art's bounds are moved by mPoint: bounds starting at (0, 0) with mPoint at (499, 447) put
// the left top corner at (499, 447). Without a filmstrip, a default rectangle is moved instead.
XRect Sprite_Scarab::StillRect() const
{
    Kovi5Filmstrip* art = GetFilmstrip();
    XRect r = art ? art->GetBounds(StillGroup()) : XRect();
    r.Offset(mPoint.x, mPoint.y);
    return r;
}

// Resets the position whether the scarab is being shown or hidden. Crunch and the escape branch of
// RunUpdate call the base version instead, to keep this reset out of their own sequence.
void Sprite_Scarab::SetVisible(bool on)
{
    DropSmoke();
    mPoint = StartPoint(mIndex);
    MiniGamePiece::SetVisible(on);
}

XRect Sprite_Scarab::ReachRect()
{
    XRect r = StillRect();
    // StillRect follows the scarab, so its wandering is taken out first: with mPoint.x at 520 and
    // a start of 499, the shift is -21. The reach thus stays fixed to the vase.
    r.Offset(StartPoint(mIndex).x - mPoint.x, StartPoint(mIndex).y - mPoint.y);
    // A scarab wanders up to 7 px a side each step on its way down.
    r.left -= 60;
    r.right += 60;
    const CShlGlobals* g = Get_ShlGlobals();
    r.bottom = g ? g->mShlRect.bottom : 768;
    return r;
}

// Draws the still picture at mPoint as it stands, so the vase position comes from an earlier
// reset, such as the one in SetVisible.
void Sprite_Scarab::ReturnToVase(int)
{
    if (!PlayGroup(StillGroup(), false)) return;
    SetDrawRect(StillRect());
    UpdateFilmstripAndRect();
}

void Sprite_Scarab::RunUpdate()
{
    PetSprite* pet = nullptr;
    const int pets = MiniGame::CountPets(&pet);
    VrelSprite::RunUpdate();
    if (!mVisible) return;

    // Coin and step together give -7 to 7 across, and the third draw gives 0 to 15 down: coin 0
    // with step 5 moves x by -5. Since y never shrinks, the walk heads for the bottom of the
    // stage.
    const int coin = platform::GameDraw() % 2;
    const int step = platform::GameDraw() % 8;
    mPoint.x += coin == 0 ? -step : step;
    mPoint.y += platform::GameDraw() % 16;
    const XRect rect = StillRect();
    // The draw rectangle has to be set before the tests below, because Crunch reads its size to
    // place the smoke.
    SetDrawRect(rect);
    // Where the scarab crawls, on the trace: what a window test reaches for.
    if (const XPoint at = rect.GetCenter(); std::abs(at.x - mTraced.x) + std::abs(at.y - mTraced.y) > 8) {
        platform::Trace(platform::kTraceNote, "scarab game: a scarab at %d,%d", at.x, at.y);
        // Remembering the last traced centre limits the trace to moves of more than 8 px, both
        // axes added. The starting value far off the stage makes the first step show up as well.
        mTraced = at;
    }

    // With no pet or with several, this test is skipped and the hand alone can crunch.
    if (pets == 1 && pet && rect.Intersects(pet->GetDrawRect())) {
        Crunch();
        // Leaving here keeps one scarab from being counted twice when pet and hand touch it in the
        // same step.
        return;
    }
    if (VrelSprite* cursor = s_CursorSprite.get(); cursor && TouchesHand(rect, *cursor)) {
        // A scarab crunched at the stage's edge is not also one that got away.
        Crunch();
        return;
    }
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect stage = g ? g->mShlRect : XRect(0, 0, 1024, 768);
    // The whole rectangle must be outside: a scarab still partly on the stage has not escaped.
    if (!rect.Intersects(stage)) {
        MiniGamePiece::SetVisible(false);
        if (mGame) mGame->ScarabEscaped();
        mPoint = StartPoint(mIndex);
    }
}

void Sprite_Scarab::Crunch()
{
    // The base version is called because the scarab's own SetVisible would move mPoint back to the
    // vase, and the smoke would appear there.
    MiniGamePiece::SetVisible(false);
    if (mGame) mGame->CrunchScarab();
    // The scarab holds one smoke at a time, so the old one is deleted before its pointer is
    // replaced.
    DropSmoke();
    mSmoke = new Sprite_ScarabSmoke;
    mSmoke->Init(GetNewSessionID(4000));
    const XRect r = GetDrawRect();
    // Centres on the scarab: mPoint (600, 500) with a 40 by 20 rectangle gives (620, 510). The
    // position is reset only after this.
    mSmoke->SetDrawPoint(XPoint(mPoint.x + r.Width() / 2, mPoint.y + r.Height() / 2));
    mPoint = StartPoint(mIndex);
}

// ---- cobra

Sprite_MrCobra::Sprite_MrCobra(MG_ScarabCrunchy* game) : mGame(game) {}

void Sprite_MrCobra::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "Cobra", list, "\\Art\\Sprites\\MiniGames\\Cobra.spr", kBack);
}

void Sprite_MrCobra::PlayAnim(int n)
{
    // Numbers outside 0 to 4 leave the current animation running.
    if (n < 0 || n > kIdle2) return;
    SetDirty(GetDrawRect(), true);
    PlayGroup(kCobraGroups[n]);
}

void Sprite_MrCobra::RunUpdate()
{
    VrelSprite::RunUpdate();
    UpdateFilmstripAndRect();
}

// ---- lids

int Sprite_VaseLid::PopNumber(int index)
{
    // Lid 0 pops with group 2 and lid 1 with group 1, so PlayAnim on lid 0 plays
    // "scarabpop02anim"; lids 2 and 3 use their own numbers, 3 and 4.
    constexpr int kNumbers[4] = {2, 1, 3, 4};
    return kNumbers[index & 3];
}

Sprite_VaseLid::Sprite_VaseLid(int index) : mIndex(index & 3)
{
    SetPhotable(true);
    mVisible = false;
}

void Sprite_VaseLid::Init(int16_t sessionID, const XLibraryList* list)
{
    // The resolver finds the file whatever the case of its letters.
    char file[64];
    std::snprintf(file, sizeof file, "\\art\\sprites\\minigames\\vase%d.spr", mIndex + 1);
    InitPiece(sessionID, "ArabiaVase", list, file, kFront);
    char group[32];
    std::snprintf(group, sizeof group, "scarabpop0%danim", mIndex + 1);
    PlayGroup(group, false);
}

void Sprite_VaseLid::PlayAnim()
{
    char group[32];
    std::snprintf(group, sizeof group, "scarabpop0%danim", PopNumber(mIndex));
    PlayGroup(group);
}

void Sprite_VaseLid::RunUpdate()
{
    VrelSprite::RunUpdate();
    // A hidden lid does not advance its filmstrip here, so the pop waits until the lid is shown.
    if (!mVisible) return;
    SetDirty(GetDrawRect(), true);
    UpdateFilmstripAndRect();
}

void Sprite_VaseLid::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (!mVisible) return;
    if (Kovi5Filmstrip* art = GetFilmstrip()) {
        // Frames can differ in size, so the draw rectangle is matched to the current frame's
        // bounds before drawing. The bounds are used without an offset, which means the art itself
        // places the lid.
        const XRect r = art->GetBounds(short(art->GetCurrentFrame()));
        if (!(r == GetDrawRect())) SetDrawRect(r);
    }
    MiniGamePiece::Draw(clip, where, port, e);
}

Sprite_StaticVaseLid::Sprite_StaticVaseLid(int index) : mIndex(index & 3) {}

void Sprite_StaticVaseLid::Init(int16_t sessionID, const XLibraryList* list)
{
    // Our vase scene's own art.
    InitPiece(sessionID, "Static VaseLids", list, "\\Art\\Sprites\\Area\\Vase Court\\VaseLids.spr", kBack);
}

void Sprite_StaticVaseLid::PlayAnim(int n)
{
    // The argument, not mIndex, picks the lid that pops: 0 plays "vase01lidpopanim".
    if (n < 0 || n > 3) return;
    SetDirty(GetDrawRect(), true);
    PlayGroup(kLidPops[n]);
}

void Sprite_StaticVaseLid::RunUpdate()
{
    VrelSprite::RunUpdate();
    UpdateFilmstripAndRect();
}

// ---- the counter panel

Sprite_ScarabCrunchyButton::Sprite_ScarabCrunchyButton(int index) : mIndex(index) { mVisible = false; }

void Sprite_ScarabCrunchyButton::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "ScarabCrunchButton", list, "\\Art\\Sprites\\MiniGames\\ScarabCrunch_UI_Button.spr",
              kIconDepth);
    char group[32];
    std::snprintf(group, sizeof group, "RenderdButtn%dstill", mIndex + 1);
    PlayGroup(group);
}

void Sprite_ScarabCrunchyButton::RunUpdate()
{
    VrelSprite::RunUpdate();
    UpdateFilmstripAndRect();
}

Sprite_ScarabCrunchyBackground::Sprite_ScarabCrunchyBackground() { mVisible = false; }

void Sprite_ScarabCrunchyBackground::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "ScarabCrunchBackground", list, "\\Art\\Sprites\\MiniGames\\ScarabCrunch_UI_Background.spr",
              kFront);
    PlayGroup("backgroundstill");
}

Sprite_ScarabCrunchDisplay::Sprite_ScarabCrunchDisplay() = default;

Sprite_ScarabCrunchDisplay::~Sprite_ScarabCrunchDisplay()
{
    for (Sprite_ScarabCrunchyButton*& icon : mIcons) {
        delete icon;
        icon = nullptr;
    }
    delete mBackground;
    mBackground = nullptr;
}

// Expects the null pointers a new panel starts with, as it assigns fresh pieces over them. Each
// piece gets a session number of its own, and the one passed in is not used.
void Sprite_ScarabCrunchDisplay::Init(int16_t, const XLibraryList* list)
{
    mBackground = new Sprite_ScarabCrunchyBackground;
    mBackground->Init(GetNewSessionID(4000), list);
    for (int i = 0; i < kIcons; ++i) {
        mIcons[i] = new Sprite_ScarabCrunchyButton(i);
        mIcons[i]->Init(GetNewSessionID(4000), list);
    }
}

void Sprite_ScarabCrunchDisplay::Show(bool shown)
{
    mShown = shown;
    // Both limits are needed: a count of 8 still stops at the six icons, and a count of 2 leaves
    // the other four untouched.
    for (int i = 0; i < mCount && i < kIcons; ++i) {
        if (!mIcons[i]) continue;
        mIcons[i]->SetDirty(mIcons[i]->GetDrawRect(), true);
        mIcons[i]->SetVisible(shown);
    }
    if (!mBackground) return;
    mBackground->SetVisible(shown);
    mBackground->SetDirty(mBackground->GetDrawRect(), true);
}

// Icons are not shown or hidden here; the next RunUpdate reveals added ones. Hide the panel before
// lowering the count, because Show reaches just the first mCount icons.
void Sprite_ScarabCrunchDisplay::SetCount(int n)
{
    mCount = n;
    if (mBackground) mBackground->SetDirty(mBackground->GetDrawRect(), true);
}

void Sprite_ScarabCrunchDisplay::RunUpdate()
{
    VrelSprite::RunUpdate();
    // While the panel is shown, this catches up with SetCount: going from 2 to 3 makes icon 2
    // visible at the next update. Without this test, a hidden panel's icons would reappear.
    if (!mShown) return;
    for (int i = 0; i < mCount && i < kIcons; ++i)
        if (mIcons[i]) mIcons[i]->SetVisible(true);
}
