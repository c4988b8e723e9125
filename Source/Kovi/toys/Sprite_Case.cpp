/*
 * Runs the case that pets come out of and that keeps toys in a drawer, in three sizes: 0 small, 1
 * with the drawer, 2 a bar without a door. SetSize picks the working buttons, and FixRects turns
 * the skin's frames into the rectangles that RunClicks and Draw both use. A finished click reaches
 * HandleButton; from a name tag it leads to PickKovi's menu, and LoadKovi puts the chosen pet
 * behind the door. The drawer keeps a catalogue entry and an icon under the same index, and its
 * names go to the settings. InitCase must run before the rest.
 */
#include "Kovi/toys/Sprite_Case.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/Kovifopen.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/dialogs/ImportDialogs.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/UActionTables.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Engine/files/xdownload.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Random.h"
#include "Platform/WindowSystem.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

XTSmartPtr<Sprite_Case> g_Case;

Sprite_Case* Get_g_Case() { return g_Case; }

void Set_g_Case(Sprite_Case* carryingCase) { g_Case = carryingCase; }

namespace {

constexpr EType kCaseType = 4;
// The case's size on the stage while it has no skin, and the door's at its right end.
constexpr int kCaseWidth = 160;
constexpr int kCaseHeight = 90;
constexpr int kCaseMargin = 40;
constexpr int kDoorWidth = 44;
constexpr int kDoorHeight = 64;
// The pet door's place in the body of sizes 0 and 1, from the body's top-left corner.
constexpr int kDoorLeft = 24, kDoorTop = 128, kDoorRight = 100, kDoorBottom = 212;
// The pet's announcement when it comes out.
constexpr int kAnnounceAction = 613;

// These keys are used for both reading and writing, so a changed name would lose what users have
// stored.
constexpr const char* kSizeKey = "Case Size";
constexpr const char* kSpotKey = "Case Spot";
constexpr const char* kSkinKey = "Case SkinName";
constexpr const char* kListSizeKey = "Case ListSize";
constexpr const char* kNameInfoKey = "Case NameInfo";

// Indexed by the case size.
constexpr const char* kSizeFrames[3] = {"SizeAA", "SizeBA", "SizeCA"};
constexpr const char* kDrawerFrame = "ToyzA";
// Indexed by button number, like kEnabledIn below: the order must match the button constants, or a
// button would get another one's picture and sizes.
constexpr const char* kButtonArt[Sprite_Case::kButtons] = {"ButtA", "ButtB", "ButtC",         "ButtD",     "ButtD2",
                                                           "ButtE", "ButtF", "Scroll_Cursor", "ButtIconA", "ButtIconB"};
// Bit s is set when the button works in size s.
constexpr int kEnabledIn[Sprite_Case::kButtons] = {0b011, 0b011, 0b100, 0b011, 0b100,
                                                   0b011, 0b111, 0b010, 0b011, 0b011};

// BuildDrawer compares these paths with a toy's DName, ignoring case. A path that differs in any
// other way puts no toy in the drawer.
constexpr const char* kCatToys[] = {
    "\\Resource\\Toyz\\Auto-Rolling Ball.toy", "\\Resource\\Toyz\\Daisy Seeds.toy",
    "\\Resource\\Toyz\\Jingle Ball.toy",       "\\Resource\\Toyz\\Music Box.toy",
    "\\Resource\\Toyz\\Tulip Seeds.toy",       "\\Resource\\Toyz\\Water Spray Bottle.toy",
    "\\Resource\\Toyz\\Cheese.toy"};
constexpr const char* kDogToys[] = {
    "\\Resource\\Toyz\\Auto-Rolling Ball.toy", "\\Resource\\Toyz\\Tennis Ball.toy",
    "\\Resource\\Toyz\\Daisy Seeds.toy",       "\\Resource\\Toyz\\Music Box.toy",
    "\\Resource\\Toyz\\Tulip Seeds.toy",       "\\Resource\\Toyz\\Water Spray Bottle.toy"};
constexpr const char* kBothToys[] = {
    "\\Resource\\Toyz\\Auto-Rolling Ball.toy", "\\Resource\\Toyz\\Tennis Ball.toy",
    "\\Resource\\Toyz\\Daisy Seeds.toy",       "\\Resource\\Toyz\\Jingle Ball.toy",
    "\\Resource\\Toyz\\Music Box.toy",         "\\Resource\\Toyz\\Tulip Seeds.toy",
    "\\Resource\\Toyz\\Water Spray Bottle.toy", "\\Resource\\Toyz\\Cheese.toy"};

// String ids of the case's texts.
constexpr int kPetMenuItem = 7001;
constexpr int kNurseryNotice = 8377;
constexpr int kNameTagTitle = 5555;
constexpr ErrorType kErrNameTagInUse = ErrorType(19);
constexpr ErrorType kErrSpeciesMissing = ErrorType(57);
constexpr int kSpeciesTitle = 5556;

// Record flags: a stock breed, and the marks of an import that waits for the gender question.
constexpr uint32_t kImportMarks = 0x400 | 0x800;
// Load-record flag bit 1: a toy the case may hold.
constexpr uint32_t kCaseableFlag = 0x2;

// Palette black: the tags are light.
constexpr int kTextColour = 0;

// A pet still registered (even one on its way out) keeps its identifier.
bool PetIsOut(int id)
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite && sprite->GetIsKovi() && sprite->GetSessionID() == int16_t(id)) return true;
    return false;
}

// The case's ledge runs along its top, one pixel high, and lies in the scene the case is in.
void FixLedge(VrelSprite& carryingCase)
{
    Ledge* ledge = carryingCase.GetLedge();
    if (!ledge) return;
    const XRect body = carryingCase.GetDrawRect();
    ledge->SetBounds(XRect(body.left, body.top, body.right, body.top + 1));
    Area* here = g_Oberon.GetCurrentArea();
    if (!here) return;
    // A ledge already in the current scene needs no more than its new bounds. Otherwise it is
    // taken out of every scene before it is added here, so it lies in one scene at a time.
    const tlvector<Ledge*>& ledges = here->GetLedges();
    if (std::find(ledges.begin(), ledges.end(), ledge) != ledges.end()) return;
    for (Area* area : g_Oberon.GetAreas())
        if (area) area->RemoveLedge(ledge);
    here->AddLedge(ledge);
}

bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// The generator's number shifted right by 2, as every other draw of the game takes it.
int Draw2(int range) { return platform::GameDraw() % range; }

const char* Text(int id, const char* fallback)
{
    const char* t = KoviStringTableLookup(id);
    return t ? t : fallback;
}

bool InScene(const char* name)
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area && SameName(area->GetName(), name);
}

using buttonhistory::NewPress, buttonhistory::NewRelease;

// The door in its doorway (a stage rectangle).
void PlaceDoor(Sprite_Door& door, const XRect& doorway)
{
    // Pets pass through the whole doorway; the door's own picture stands on the doorway's floor, centred.
    door.SetOpeningRect(doorway);
    XRect at = doorway;
    if (const Kovi5Filmstrip* art = door.GetFilmstrip()) {
        // For a doorway (24, 128, 100, 212) the centre is x = 62. Door art of 40 by 60 then stands
        // at (42, 152, 82, 212). Without art, or with an empty frame, the door fills the doorway.
        const XRect shut = art->GetBounds("DoorA");
        if (!shut.IsEmpty()) {
            const int left = doorway.GetCenter().x - shut.Width() / 2;
            at = XRect(left, doorway.bottom - shut.Height(), left + shut.Width(), doorway.bottom);
        }
    }
    if (door.GetDrawRect() != at) door.SetDrawRect(at);
}

} // namespace

Sprite_Case::Sprite_Case()
{
    // Drawn once for the life of the case, so the icons sit a little unevenly but do not jitter
    // from frame to frame.
    for (XPoint& offset : mCellOffset) offset = XPoint(Draw2(6) - 3, -6);
}

Sprite_Case::~Sprite_Case()
{
    // A case that InitCase never completed has nothing worth keeping, and writing its defaults
    // would overwrite the user's settings. The position is stored as a centre, which stays
    // meaningful when the next start uses another size or skin.
    if (mInitialised) {
        g_DataFile.SetInstTLInt(kSizeKey, mCaseSize);
        const XPoint centre = GetDrawRect().GetCenter();
        const int32_t spot[2] = {centre.x, centre.y};
        g_DataFile.SetInstData(kSpotKey, spot, sizeof spot, CDataFile::kTypeBinary);
        g_DataFile.SetInstData(kSkinKey, mSkinName, sizeof mSkinName, CDataFile::kTypeBinary);
    }
    // Scenes keep plain pointers to their ledges: the case's leaves them before it goes.
    if (Ledge* ledge = GetLedge())
        for (Area* area : g_Oberon.GetAreas())
            if (area) area->RemoveLedge(ledge);
    ClearIcons();
    delete mSkin;
    delete mDoor.get();
}

std::span<const char* const> Sprite_Case::DefaultToys(int runMode)
{
    // Any mode other than 0 and 1 gets the list for both species, including the 2 that BuildDrawer
    // passes when there are no globals.
    switch (runMode) {
    case 0: return kCatToys;
    case 1: return kDogToys;
    default: return kBothToys;
    }
}

std::vector<std::string> Sprite_Case::ReadStoredNames()
{
    std::vector<std::string> names;
    const int count = g_DataFile.GetInstTLInt(kListSizeKey, 0);
    if (count <= 0) return names;
    // Checked before the count sizes the buffer, so a damaged setting cannot ask for a huge
    // allocation. An unusable list reads as empty, and BuildDrawer then starts from the default
    // toys.
    if (count > kMaxNames) {
        platform::Trace(platform::kTraceWarning, "\"%s\" is %d; the case's stored toy names are not read", kListSizeKey,
                        count);
        return names;
    }
    std::vector<uint8_t> bytes(size_t(count) * kNameSize);
    // The read asks for exactly N names: a value of any other length is not ours.
    if (!g_DataFile.GetInstData(kNameInfoKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary)) return names;
    return ParseNames(count, bytes.data(), bytes.size());
}

std::vector<std::string> Sprite_Case::ParseNames(int32_t count, const uint8_t* bytes, size_t size)
{
    std::vector<std::string> names;
    if (!bytes || count <= 0 || count > kMaxNames || size != size_t(count) * kNameSize) return names;
    for (int i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(bytes) + size_t(i) * kNameSize;
        // Entries have a fixed length. The search for the terminator stops one byte before the end
        // of the entry, so an unterminated name is cut there and does not run into the next one.
        names.emplace_back(name, strnlen(name, kNameSize - 1));
    }
    return names;
}

void Sprite_Case::InitCase(int16_t sessionID)
{
    InitVrelSprite(LoadInfo(sessionID, "Case"), kCaseType);
    SetAdjValue(EAdj(6), 4);
    SetAdjValue(EAdj(7), 8);
    SetAdjValue(EAdj(8), 100);
    SetAdjValue(EAdj(9), 100);
    SetAdjValue(EAdj(10), 70);
    SetAdjValue(EAdj(22), 20);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);

    // The size is used as an index and as a shift count, so a stored value is forced into 0..2;
    // without one the case starts at 1.
    mCaseSize = std::clamp(g_DataFile.GetInstTLInt(kSizeKey, 1), 0, 2);
    char stored[kNameSize] = {};
    if (!g_DataFile.GetInstData(kSkinKey, stored, sizeof stored, CDataFile::kTypeBinary)) stored[0] = 0;
    // The stored bytes may lack a terminator, and LoadSkin reads them as a string. A missing name
    // or one that does not load falls back to the default skin.
    stored[kNameSize - 1] = 0;
    if (!stored[0] || !LoadSkin(stored)) LoadSkin(kDefaultSkin);

    if (mSkin) {
        const XRect body = mSkin->GetBounds(SizeFrame());
        const CShlGlobals* g = Get_ShlGlobals();
        const XRect stage = g ? g->mShlRect : XRect(0, 0, 1024, 768);
        XPoint spot(body.GetCenter().x + 20, body.GetCenter().y + 400);
        int32_t stored2[2] = {0, 0};
        if (g_DataFile.GetInstData(kSpotKey, stored2, sizeof stored2, CDataFile::kTypeBinary))
            spot = XPoint(stored2[0], stored2[1]);
        // A spot from a larger stage would leave the case off screen.
        const int w = body.Width(), h = body.Height();
        // A body 200 wide on a stage from 0 to 1024 keeps its centre between 100 and 924, so a
        // stored 1500 becomes 924. The inner max matters when the body is larger than the stage:
        // std::clamp needs an upper bound that is not below the lower one.
        spot.x = std::clamp(spot.x, stage.left + w / 2, std::max(stage.left + w / 2, stage.right - (w - w / 2)));
        spot.y = std::clamp(spot.y, stage.top + h / 2, std::max(stage.top + h / 2, stage.bottom - (h - h / 2)));
        SetDrawRect(XRect(0, 0, body.Width(), body.Height()));
        CentreOn(spot);
        const XRect drawer = mSkin->GetBounds(kDrawerFrame);
        // Cells are at least one pixel in each direction, even when the skin has no drawer frame
        // or a tiny one.
        mCellWidth = std::max(1, int(drawer.Width() / kColumns));
        mCellHeight = std::max(1, int(drawer.Height() / kRows));
    }
    // A sound list that fails to load leaves the case silent; the rest of the set-up goes on.
    try {
        XSoundInit(kSoundList);
    } catch (ErrorType) {
        XApex::ClearError();
    }
    g_Oberon.AddVrel(*this);
    InitHost(eOpenClicks, false, 10);
    // The door lives as a sprite hosted by the case. Code that walks the case's hosted sprites
    // must therefore leave it out, as SetUsed and DestroyAllToys do.
    auto* door = new Sprite_Door;
    door->InitDoor(GetNewSessionID(1000), "Case");
    g_Oberon.MoveVrelToHost(*door, *this, -1);
    mDoor = door;
    // Pets can stand on the case: a one-pixel ledge along its top.
    SetLedge(new Ledge(XRect(), false, true));
    mInitialised = true;
    // Called although the size does not change, because SetSize is where the buttons are enabled
    // and the door and open mode are matched to the size.
    if (mSkin) SetSize(mCaseSize);
    else Place();
    FixRects(true);
    // Filled now, its names reach the settings with the rest of start-up; the first frame's refill writes the same.
    BuildDrawer();
}

bool Sprite_Case::LoadSkin(const char* name)
{
    // A skin is named relative to the program's roots; a full path (the user's own picture) is not taken.
    if (!name || !*name || name[0] == '/' || std::strchr(name, ':')) return false;
    // The new skin is loaded into an object of its own, so a failure or a throw leaves the present
    // skin and its name in use.
    auto skin = std::make_unique<Kovi5Filmstrip>(nullptr);
    bool loaded = false;
    try {
        loaded = skin->LoadSkin(name);
    } catch (ErrorType) {
        XApex::ClearError();
        loaded = false;
    }
    if (!loaded) return false;
    // Taken before the swap: the new body may have other dimensions, and the case should keep its
    // middle, not its corner. Before InitCase is done there is no place to keep, so the layout is
    // left to it.
    const XPoint centre = GetDrawRect().GetCenter();
    delete mSkin;
    mSkin = skin.release();
    std::snprintf(mSkinName, sizeof mSkinName, "%s", name);
    if (mInitialised) {
        CentreOn(centre);
        FixRects(true);
    }
    SetDirty(true);
    return true;
}

short Sprite_Case::SizeFrame() const
{
    if (!mSkin) return 0;
    // A skin without the frame for this size falls back to its first frame.
    const int frame = mSkin->GetCommentIndex(kSizeFrames[std::clamp(mCaseSize, 0, 2)]);
    return short(std::max(frame, 0));
}

XPoint Sprite_Case::SkinOrigin() const
{
    if (!mSkin) return XPoint(GetDrawRect().left, GetDrawRect().top);
    // The point of the stage where the art's (0, 0) falls. Every part shares it, which keeps the
    // parts in place relative to the body.
    const XRect body = mSkin->GetBounds(SizeFrame());
    const XRect r = GetDrawRect();
    return XPoint(r.left - body.left, r.top - body.top);
}

// Finds the stage rectangle of a part: `group` names its first frame and `index` picks the variant
// after it. If the body's frame starts at x = 10 and the case is drawn at x = 110, the origin is
// 100, and a part at x = 30 in the art lands at 130. An unknown group or a missing skin gives an
// empty rectangle.
XRect Sprite_Case::PartRect(const char* group, int index) const
{
    if (!mSkin) return XRect();
    const int first = mSkin->GetCommentIndex(group);
    if (first < 0) return XRect();
    XRect r = mSkin->GetBounds(short(first + index));
    r.Offset(SkinOrigin());
    return r;
}

// Besides moving the case, this gives it the dimensions of the current size's frame. SetSize
// depends on that after it has changed mCaseSize.
void Sprite_Case::CentreOn(XPoint centre)
{
    if (!mSkin) return;
    const XRect body = mSkin->GetBounds(SizeFrame());
    XRect r(0, 0, body.Width(), body.Height());
    r.Offset(centre.x - body.Width() / 2, centre.y - body.Height() / 2);
    if (GetDrawRect() != r) SetDrawRect(r);
}

// Picks a button's variant within its group. A tag adds 2 when it holds a pet and 1 in the small
// size, so a filled tag on the small case shows variant 3. FixRects and Draw both ask here, which
// keeps the click area and the picture on the same frame.
short Sprite_Case::GetButtIndex(int button) const
{
    const bool small = mCaseSize == 0;
    switch (button) {
    case eTag0:
    case eTag1: return short((mSlots[button] ? 2 : 0) + (small ? 1 : 0));
    case eGoTo: return short(small ? 1 : 0);
    case eSmall: return short(small ? 1 : 2);
    case eBar: return short(mCaseSize == 2 ? 0 : small ? 3 : 2);
    case eProfile0:
    case eProfile1: return short(small ? 1 : 0);
    default: return 0;
    }
}

// The drawer's cells lie in columns of kRows from its corner.
static XRect CellIn(const XRect& drawer, int cell, int width, int height)
{
    // The division comes first and drops the remainder, giving whole columns. With three rows,
    // cell 4 lies in column 1, row 1. TakeToyFromCell and Draw number the toys the same way.
    const int left = drawer.left + cell / Sprite_Case::kRows * width, top = drawer.top + cell % Sprite_Case::kRows * height;
    return XRect(left, top, left + width, top + height);
}

XRect Sprite_Case::GetCellRect(int cell) const
{
    const XRect drawer = PartRect(kDrawerFrame, 0);
    if (drawer.IsEmpty() || cell < 0 || cell >= kCells) return XRect();
    return CellIn(drawer, cell, mCellWidth, mCellHeight);
}

void Sprite_Case::FixRects(bool force)
{
    if (!mSkin) {
        Place();
        return;
    }
    // Done before the early return, since the current scene can change while the case itself stays
    // still.
    FixLedge(*this);
    if (!force && !GetMoved()) return;
    SetMoved(false);
    for (int b = 0; b < kButtons; ++b) {
        Button& button = mButtons[b];
        // Emptied first, so a disabled button, or a profile button beside an empty tag, keeps no
        // old area. RunClicks and Draw both pass over empty rectangles.
        button.rect = XRect();
        if (!button.enabled) continue;
        // A profile button only shows beside a name tag that holds a pet.
        if ((b == eProfile0 || b == eProfile1) && !mSlots[b - eProfile0]) continue;
        button.rect = PartRect(kButtonArt[b], GetButtIndex(b));
    }
    if (mButtons[eThumb].enabled) {
        XRect& thumb = mButtons[eThumb].rect;
        const XRect drawer = PartRect(kDrawerFrame, 0);
        // mThumb counts pixels from the start of the track, which lies 8 pixels inside the drawer.
        // Just the horizontal position is replaced; the height stays as the skin has it.
        const int x = drawer.left + 8 + mThumb;
        thumb.Offset(x - thumb.GetCenter().x, 0);
    }
    // Toys can be dropped anywhere on the case, except in size 1, where they must go to the
    // drawer.
    mDropRect = GetDrawRect();
    if (mCaseSize == 1) mDropRect = PartRect(kDrawerFrame, 0);
    if (Sprite_Door* door = mDoor; door && mCaseSize != 2) {
        const XRect body = GetDrawRect();
        PlaceDoor(*door, XRect(body.left + kDoorLeft, body.top + kDoorTop, body.left + kDoorRight, body.top + kDoorBottom));
    }
    SetDirty(true);
}

void Sprite_Case::Place()
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect(0, 0, 640, 480);
    // Without a skin the case is a fixed box at the bottom left. In a play area of 640 by 480 it
    // is (40, 350, 200, 440), with its doorway at (148, 368, 192, 432).
    const XRect rect(play.left + kCaseMargin, play.bottom - kCaseMargin - kCaseHeight,
                     play.left + kCaseMargin + kCaseWidth, play.bottom - kCaseMargin);
    if (GetDrawRect() != rect) SetDrawRect(rect);
    mDropRect = rect;
    FixLedge(*this);
    if (Sprite_Door* door = mDoor)
        PlaceDoor(*door, XRect(rect.right - kDoorWidth - 8, rect.bottom - kDoorHeight - 8, rect.right - 8, rect.bottom - 8));
}

bool Sprite_Case::AnySlotInDoorStates() const
{
    for (const XTSmartPtr<PetSprite>& pet : mSlots)
        if (pet) {
            const int state = pet->GetCurrentState();
            // The test covers a whole range, so the states of passing the door must stay next to
            // each other in the enumeration.
            if (state >= eStateEnterPetDoor && state <= eStateExitPetDoor) return true;
        }
    return false;
}

// Switches the case to another size and returns the size then in force. That may be the old one,
// when the request is out of range or the bar is refused, so callers must go by the result. The
// bar has no door, which is why it is refused while a pet is in one of the door states.
ECaseSize Sprite_Case::SetSize(ECaseSize size)
{
    if (size < 0 || size > 2) return mCaseSize;
    if (size == 2) {
        const CShlGlobals* g = Get_ShlGlobals();
        const bool override = g && g->mCaseFlag;
        if (InScene("Nursery") && !override) return mCaseSize;
        if (AnySlotInDoorStates()) return mCaseSize;
    }
    // Read while mCaseSize still has its old value; the body then grows or shrinks around this
    // point.
    const XPoint centre = GetDrawRect().GetCenter();
    const bool doorWasHidden = mCaseSize == 2;
    mCaseSize = size;
    for (int b = 0; b < kButtons; ++b) {
        // A mask of 0b011 shifted by 2 gives 0, so that button is off in the bar but on in sizes 0
        // and 1. Its press state is cleared too, or a held button could come back as held.
        mButtons[b].enabled = (kEnabledIn[b] >> size) & 1;
        if (!mButtons[b].enabled) mButtons[b].state = mButtons[b].offset = 0;
    }
    // The bar hides the door: it neither updates nor takes pets until a larger size shows it shut again.
    if (Sprite_Door* door = mDoor) {
        door->SetActive(size != 2);
        if (size == 2) door->SetDrawRect(XRect());
        else if (doorWasHidden) door->SetDone();
    }
    // Sizes 1 and 2 share one open mode, so a change between them sends the photo dialog no
    // message.
    const EOpen mode = size == 0 ? EOpen(0) : EOpen(2);
    if (GetOpenMode() != mode) {
        SetOpenMode(mode);
        const CDlgGlobals* dlg = Get_DlgGlobals();
        if (dlg && dlg->mPhotoDialog)
            if (platform::WindowSystem* windows = platform::Windows())
                windows->PostMessage(dlg->mPhotoDialog, platform::kMsgPrivateFirst, WarnErr::kDefaultStyle, 0);
    }
    CentreOn(centre);
    FixRects(true);
    return mCaseSize;
}

void Sprite_Case::AreaMoveCode()
{
    if (!mSkin) {
        Place();
        return;
    }
    // A door from the scene before is put back to rest first. The forced layout below also brings
    // the ledge into the scene that is now current.
    if (Sprite_Door* door = mDoor; door && mCaseSize != 2) door->SetDone();
    CentreOn(GetDrawRect().GetCenter());
    FixRects(true);
    SetDirty(true);
}

void Sprite_Case::RunUpdate()
{
    if (!mSkin) Place();
    VrelSprite::RunUpdate();
    // The case passes frames only to its door, where pets wait to come in or go out.
    if (Sprite_Door* door = mDoor; door && mCaseSize != 2) door->RunUpdate();
    // A pet can leave its slot by itself. Clearing the index here keeps the profile button from
    // opening the record of a pet that is gone.
    for (int i = 0; i < kSlots; ++i)
        if (!mSlots[i]) mAdoptedIndex[i] = -1;
    FixRects(false);
}

void Sprite_Case::PlayCaseSound(int index) const { PlaySoundIndex(index, false, 100, 0, 0); }

// ---- pets ----

bool Sprite_Case::PickLoadKovi()
{
    // Takes the lowest free slot. When both the search and the slots are exhausted, mLoadSlot
    // keeps its value and the caller must go by the result.
    for (int i = 0; i < kSlots; ++i)
        if (!mSlots[i]) {
            mLoadSlot = i;
            return true;
        }
    return false;
}

int Sprite_Case::GetGlobalKoviIndex(int tag) const { return tag >= 0 && tag < kSlots ? mAdoptedIndex[tag] : -1; }

PetSprite* Sprite_Case::GetSlotPet(int tag) const { return tag >= 0 && tag < kSlots ? mSlots[tag].get() : nullptr; }

void Sprite_Case::FixGlobalKoviIndex()
{
    // The number of adopted pets doubles as the mark for "not found": with five pets, an index of
    // 5 or more is stored as -1.
    const int adopted = KoviInfo::s_AdoptedPetLoadInfo.GetCount();
    for (int i = 0; i < kSlots; ++i) {
        const int index = mSlots[i] ? KoviInfo::SessionIDtoIndex(mSlots[i]->GetSessionID()) : adopted;
        mAdoptedIndex[i] = index < adopted ? index : -1;
    }
}

void Sprite_Case::UpdateKoviNames()
{
    // The indexes are refreshed first, because the names below are fetched through them.
    FixGlobalKoviIndex();
    for (int i = 0; i < kSlots; ++i) {
        if (!mSlots[i] || mAdoptedIndex[i] < 0) continue;
        LoadInfo& info = mSlots[i]->GetLoadInfo();
        std::memcpy(info.name, KoviInfo::s_AdoptedPetLoadInfo[mAdoptedIndex[i]].name, sizeof info.name);
    }
    SetDirty(true);
}

void Sprite_Case::GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const
{
    out.SetSize(kSlots);
    for (int i = 0; i < kSlots; ++i) out[i] = mSlots[i].get();
}

void Sprite_Case::SetIconList(const tlvector<XTSmartPtr<VrelSprite>>& icons)
{
    // An empty list changes nothing. A shorter one clears the slots beyond its end, and an entry
    // that is not a pet leaves its slot empty.
    if (icons.GetCount() == 0) return;
    for (int i = 0; i < kSlots; ++i)
        mSlots[i] = i < icons.GetCount() ? dynamic_cast<PetSprite*>(icons[i].get()) : nullptr;
    FixGlobalKoviIndex();
    FixRects(true);
}

void Sprite_Case::FixIconList(PetSprite* oldPet, PetSprite* newPet)
{
    for (XTSmartPtr<PetSprite>& slot : mSlots)
        if (slot.get() == oldPet) slot = newPet;
    FixGlobalKoviIndex();
    FixRects(true);
}

void Sprite_Case::PickKovi(int tag)
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || tag < 0 || tag >= kSlots) return;
    // Remembered for LoadKovi, so that the pet picked from the menu goes to the tag that was
    // clicked.
    mLoadSlot = tag;
    if (g->mPopupMenu) XMenu::Destroy(g->mPopupMenu);
    g->mPopupMenu = XMenu::Create();
    XMenu* menu = XMenu::Find(g->mPopupMenu);
    if (!menu) return;
    const int count = KoviInfo::s_AdoptedPetLoadInfo.GetCount();
    for (int i = 0; i < count; ++i) {
        // Records and load data are separate lists joined by index, and the record list may be the
        // shorter. Entries without a record, and pets marked as dependent, do not appear in the
        // menu.
        KoviInfo* record = i < KoviInfo::s_AdoptedPetKoviInfo.GetCount() ? KoviInfo::s_AdoptedPetKoviInfo[i].get() : nullptr;
        if (!record || record->GetIsDependent()) continue;
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[i];
        XMenuItem item;
        item.id = info.id;
        const char* breed = KoviInfo::GetBreedText(i);
        char caption[600];
        FormatTableText(Text(kPetMenuItem, "%s the %s"), {info.name, breed ? breed : ""}, caption, sizeof caption);
        item.caption = caption;
        // A pet that is already out stays visible in the menu but cannot be chosen, in line with
        // the check at the top of LoadKovi.
        item.enabled = !PetIsOut(info.id);
        item.ownerDrawn = true;
        // A plain pet gives 4, a runaway 5, an import still to be asked about 6, and a runaway
        // import 7.
        item.itemData = 4 + (record->GetIsRunaway() ? 1 : 0) + (info.flags & kImportMarks ? 2 : 0);
        // The highlighted item shows the pet's own picture, when its record holds one.
        item.checkedBitmap = record->thumbnail ? record->thumbnail->GetBitmap() : nullptr;
        item.uncheckedBitmap = KoviIcons::s_Self.GetIcon(info);
        menu->InsertItem(menu->GetItemCount(), item);
    }
    // The menu opens after the frame at the tag's top-right corner.
    const XRect at = mButtons[tag].rect.IsEmpty() ? GetDrawRect() : mButtons[tag].rect;
    g->mPopupPosition = XPoint(at.right, at.top);
    g->mOwnerDrawnPopup = true;
    ShellRequest request;
    request.kind = eShlReqOwnerDrawnPopupMenu;
    request.menu = g->mPopupMenu;
    g_KoviApp.QueueOrRun(request);
}

bool Sprite_Case::LoadKovi(int id, bool announce, bool report, bool)
{
    // A pet still registered (even one on its way out) keeps its identifier: a second one would be renumbered.
    if (PetIsOut(id)) {
        mLoadSlot = -1;
        return false;
    }
    int slot = mLoadSlot;
    // The remembered slot is used if it is still free, otherwise the first free one. It is then
    // forgotten on all paths, so a later load does not land in a slot chosen for an earlier click.
    if (slot < 0 || slot >= kSlots || mSlots[slot]) slot = PickLoadKovi() ? mLoadSlot : -1;
    mLoadSlot = -1;
    if (slot < 0) return false;

    if (CShlGlobals* g = Get_ShlGlobals()) {
        // A draw of 10 gives (10 + 15) * 20 = 500.
        g->mInterval = (Draw2(30) + 15) * 20;
        g->mLastPetOutFrame = g->mFrameCount;
    }
    SetDirty(true);
    const int index = KoviInfo::SessionIDtoIndex(int16_t(id));
    // An index at or past the end means that the identifier is not among the adopted pets.
    if (index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return false;
    LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];

    // A pet of a species this edition does not hold stays in its file.
    const CShlGlobals* g = Get_ShlGlobals();
    const int runMode = g ? g->mRunMode : 2;
    const bool dog = info.loadType == kLoadTypeDog;
    // Mode 0 turns dogs away and mode 1 turns away whatever is not a dog. Without globals the mode
    // counts as 2, which lets both in.
    if ((dog && runMode == 0) || (!dog && runMode == 1)) {
        if (report)
            WarnErr::ErrorMessageStr2(kErrSpeciesMissing, dog ? "Ruvo" : "Mauk", dog ? "Ruvo II" : "Mauk II",
                                      kSpeciesTitle, 0);
        return false;
    }

    // An imported pet is asked about first; it comes out once, asked or not.
    if (info.flags & kImportMarks) {
        AskGenderOfImportedPet(index, false);
        // `info` refers to the entry in the adopted list itself, so the question is not repeated
        // the next time this pet is loaded.
        info.flags &= ~kImportMarks;
    }

    PetSprite* pet = BuildAdoptedPet(index, false);
    if (!pet) {
        if (report) WarnErr::BreedModuleMissing(info.flags, info.DName, info.name);
        return false;
    }
    // The slot is filled before the layout below, which gives the tag its filled picture and shows
    // the profile button beside it.
    mSlots[slot] = pet;
    mAdoptedIndex[slot] = index;
    WalkOutOfDoor(*pet, announce);
    FixRects(true);
    return true;
}

// The pet shows up behind the door with its goals off; the door states bring it in and hand it its goals.
void Sprite_Case::WalkOutOfDoor(PetSprite& pet, bool announce) const
{
    if (Sprite_Door* door = mDoor) pet.SetDrawPoint(door->GetDoorPoint());
    // The pet faces into the room, towards the middle of the play area, so its walk in carries it there.
    if (const CShlGlobals* g = Get_ShlGlobals()) {
        const XPoint middle(g->mShlRect.left + g->mShlRect.Width() / 2, g->mShlRect.top + g->mShlRect.Height() / 2);
        const int facing = pet.WalkAngleTo(middle);
        // The aim and the present value are both set, so the pet stands turned at once instead of
        // swinging round while it comes through the door.
        pet.GetFudger(kFudgerRotation).SetAimTarget(facing);
        pet.GetFudger(kFudgerRotation).SetFudgerNow(facing);
    }
    // Goals stop before the state starts, so that no goal can pull the pet away while it is still
    // behind the door.
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetGoalProcessing(false);
    pet.NewState(eStatePreExitPetDoor);
    if (announce) pet.PushUAction(kAnnounceAction);
}

// ---- clicks ----

void Sprite_Case::PressTag(int tag)
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    // The checks go from the strongest bar to the plain case: nursery, a carried pet, a running
    // game, no adopted pets at all. Only then does an empty tag open the menu, while a filled one
    // explains that it is in use.
    if (InScene("Nursery")) {
        g->mPendingMessage = kNurseryNotice;
        ShellRequest request;
        request.kind = eShlReqNotice;
        g_KoviApp.QueueOrRun(request);
        return;
    }
    // Not while the user carries a pet.
    if (const VrelSprite* held = s_UserGrab; held && held->GetIsKovi()) return;
    // An empty tag stays shut while a game is played with the one pet out; the user hears why.
    if (!mSlots[tag] && MiniGameController::RunningHere()) {
        MiniGameController::SayOnePetWanted(2);
        PlayCaseSound(0);
        return;
    }
    if (KoviInfo::s_AdoptedPetLoadInfo.GetCount() == 0) {
        g_Oberon.SetNextArea("Adoption Center");
    } else if (!mSlots[tag]) {
        PickKovi(tag);
        SetDirty(true);
    } else {
        CDlgGlobals* dlg = Get_DlgGlobals();
        WarnErr::WarningMessageWithShutoff(kErrNameTagInUse, kNameTagTitle, 0, dlg ? &dlg->mWarnUsedNametag : nullptr);
    }
    PlayCaseSound(0);
}

// Carries out a finished click; RunClicks calls it after the pointer was released over the same
// button that was pressed.
void Sprite_Case::HandleButton(int button)
{
    CShlGlobals* g = Get_ShlGlobals();
    switch (button) {
    case eTag0:
    case eTag1: PressTag(button); break;
    case eSmall: {
        // The sound goes by the size SetSize returns, not by the one asked for. Growing to size 1
        // uses the pair that starts at 1, and the small size the pair two further on.
        const ECaseSize now = SetSize(mCaseSize == 0 ? 1 : 0);
        const int sound = Draw2(2) + 1;
        PlayCaseSound(now == 1 ? sound : sound + 2);
        break;
    }
    case eBar:
        // Leaving the bar leads to the small case, whatever size came before it.
        SetSize(mCaseSize == 2 ? 0 : 2);
        PlayCaseSound(0);
        break;
    case eGoTo:
    case eGoTo2: {
        const XRect& r = mButtons[button].rect;
        g_Oberon.PickArea(XPoint(r.right, r.top));
        PlayCaseSound(0);
        break;
    }
    case eProfile0:
    case eProfile1:
        // No request is made for a slot without a known record, as -1 is no valid list index.
        if (mAdoptedIndex[button - eProfile0] != -1) {
            ShellRequest request;
            request.kind = eShlReqPetProfile;
            request.index = mAdoptedIndex[button - eProfile0];
            g_KoviApp.QueueOrRun(request);
        }
        break;
    case ePhoto: {
        ShellRequest request;
        request.kind = eShlReqPhoto;
        g_KoviApp.QueueOrRun(request);
        break;
    }
    default: break;
    }
    (void)g;
}

void Sprite_Case::TakeToyFromCell(int cell)
{
    CShlGlobals* g = Get_ShlGlobals();
    // Cells count from the first visible column. With three rows and a first column of 2, cell 4
    // is toy 2 * 3 + 4 = 10. A cell still counting down has just given its toy away and yields
    // nothing.
    const int index = mFirstColumn * kRows + cell;
    if (!g || index < 0 || index >= int(mDrawer.size()) || mCountdown[cell] != 0) return;
    const LoadInfo& info = mDrawer[size_t(index)];
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, info.DName, info.itemNumber);
    auto* toy = dynamic_cast<ToySprite*>(built);
    if (!toy) {
        // A toy its module cannot build leaves its cell as it is.
        delete built;
        return;
    }
    toy->InitToy(true, nullptr);
    // The hand shows the toy's caption while it holds it.
    if (toy->GetBanners().GetCount() > 0) BannerAble::s_BEvent = toy->GetBanners()[0];
    toy->SetDrawPoint(g->mCursorHistory[0]);
    g_Oberon.MoveVrelToHost(*toy, *this, -1);
    g_Oberon.MoveVrelToHere(*toy, -1);
    if (VrelSprite* cursor = Get_g_CursorSprite()) toy->SetGrabbing(cursor, nullptr);
    toy->PlayFoleySound(0, -1);
    g->mClickCountdown = 10;
    // The toy's entry stays in mDrawer: the cell merely looks empty until RunAlways has counted it
    // down, and then offers the same toy again.
    mCountdown[cell] = kCellCountdown;
    SetDirty(true);
}

void Sprite_Case::RunClicks()
{
    if (GetOpenMode() == EOpen(0) && mDoor && mCaseSize != 2) mDoor->RunClicks();
    VrelSprite::RunClicks();
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || !mSkin) return;
    const XPoint at = g->mCursorHistory[0];

    // Something held, or another sprite under the pointer: no button stays down.
    const VrelSprite* stop = s_UserStop;
    if (s_UserGrab || (stop && stop != this)) {
        // A press broken off this way runs no action, as its state goes back to 0 without passing
        // through 2.
        for (Button& b : mButtons)
            if (b.state == 1) {
                b.state = b.offset = 0;
                SetDirty(b.rect, true);
            }
        return;
    }
    if (NewPress(*g)) {
        for (Button& b : mButtons)
            if (b.enabled && !b.rect.IsEmpty() && b.rect.Contains(at)) {
                // A button goes from 0 to 1 on the press and to 2 when released over it. Only 2
                // runs its action, so the user can still slide off to cancel.
                b.state = 1;
                b.offset = 1;
                g->mClickCountdown = 10;
                SetDirty(b.rect, true);
            }
        // The drawer is on show in size 1 alone. Toys react to the press itself, not the release,
        // so they can be dragged out in one movement.
        if (mCaseSize == 1)
            for (int cell = 0; cell < kCells; ++cell)
                if (GetCellRect(cell).Contains(at)) {
                    TakeToyFromCell(cell);
                    break;
                }
    } else if (g->mLeftButtonHistory[0]) {
        for (Button& b : mButtons)
            if (b.state == 1) {
                // Sliding off lifts the picture but keeps state 1, so sliding back presses it
                // again.
                const int pressed = b.rect.Contains(at) ? 1 : 0;
                if (pressed != b.offset) {
                    b.offset = pressed;
                    SetDirty(b.rect, true);
                }
            }
        // The thumb follows the pointer along the drawer's track.
        Button& thumb = mButtons[eThumb];
        // The pointer may stray up to 60 pixels from the thumb before the drag stops following it.
        const XRect near(thumb.rect.left - 60, thumb.rect.top - 60, thumb.rect.right + 60, thumb.rect.bottom + 60);
        const XRect drawer = PartRect(kDrawerFrame, 0);
        if (thumb.state == 1 && near.Contains(at) && at.x > drawer.left + 8 && at.x < drawer.right - 12) {
            const int track = std::max(1, int(drawer.Width() - 20));
            // With the drawer's left edge at 100, a width of 220 and a last column of 10, the
            // track is 200 long. A pointer at 158 is 50 along it, and 50 * 10 / 200 gives column
            // 2. The thumb keeps the exact 50, so it glides while the columns jump.
            mFirstColumn = std::clamp((at.x - (drawer.left + 8)) * mLastColumn / track, 0, std::max(0, mLastColumn));
            mThumb = at.x - (drawer.left + 8);
            FixRects(true);
        }
    }
    if (NewRelease(*g)) {
        for (Button& b : mButtons)
            if (b.state == 1) {
                b.state = b.rect.Contains(at) ? 2 : 0;
                b.offset = 0;
                SetDirty(b.rect, true);
            }
    }
    for (int i = 0; i < kButtons; ++i)
        if (mButtons[i].state == 2) {
            // Cleared before the action runs, because HandleButton may change the size and lay the
            // buttons out again; the click must not count twice.
            mButtons[i].state = 0;
            HandleButton(i);
        }
}

void Sprite_Case::RunAlways()
{
    VrelSprite::RunAlways();
    for (int cell = 0; cell < kCells; ++cell) {
        if (mCountdown[cell] <= 0) continue;
        // The step from 1 to 0 is when Draw shows the toy again, so the redraw and the sound
        // belong to this frame.
        if (mCountdown[cell] == 1) {
            SetDirty(true);
            PlayCaseSound(0);
        }
        --mCountdown[cell];
    }
    if (mReload) {
        // The flag is lowered before the rebuild. Countdowns are reset as well, because the cells
        // may stand for other toys afterwards.
        mReload = false;
        std::fill(std::begin(mCountdown), std::end(mCountdown), 0);
        BuildDrawer();
    }
}

void Sprite_Case::RunClicksGrabbed(const char*) { PushEventToAllKovi(2, this, nullptr, nullptr); }

void Sprite_Case::RunClicksDropped(const char*, const char*)
{
    // A speed of exactly 30 already counts as a throw and sends event 5.
    PushEventToAllKovi(mSpeed >= 30.0 ? 5 : 3, this, nullptr, nullptr);
}

void Sprite_Case::SetUsed(VrelSprite*)
{
    PlayCaseSound(Draw2(7) + 5);
    // In size 1, when the draw out of ten gives 0, one hosted toy is picked and thrown into the
    // scene. The door is hosted as well and is kept out of the choice.
    if (mCaseSize == 1 && Draw2(10) == 0) {
        tlvector<VrelSprite*> toys;
        GetHostList(toys, Match(eMatchAll), kHostClearFirst);
        tlvector<VrelSprite*> movable;
        for (VrelSprite* s : toys)
            if (s && s != mDoor.get()) movable.Append(s);
        if (movable.GetCount() > 0) {
            VrelSprite* toy = movable[Draw2(movable.GetCount())];
            g_Oberon.MoveVrelToHere(*toy, -1);
            toy->SetVelocity(XTPoint<int>(Draw2(11) - 5, Draw2(11) - 5));
        }
    }
    SetVelocity(XTPoint<int>(Draw2(3) - 1, Draw2(3) - 1));
}

// ---- toys ----

EDrop Sprite_Case::GetDropTest(const VrelSprite& dropped) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    // Without globals the pointer gets a position that no case rectangle on the stage holds, which
    // leaves the sprite's own point to decide.
    const XPoint pointer = g ? g->mCursorHistory[0] : XPoint(INT32_MIN, INT32_MIN);
    auto& sprite = const_cast<VrelSprite&>(dropped);
    const XPoint point = sprite.GetDrawPoint();
    const XRect r = GetDrawRect();
    if (!r.Contains(point) && !r.Contains(pointer)) return eDropNo;
    if (sprite.GetCaseable() && !sprite.GetContainsPet() && (mDropRect.Contains(point) || mDropRect.Contains(pointer)))
        return eDropTake;
    // Refused only while the case holds a control sprite; otherwise it has no say in the drop.
    return const_cast<Sprite_Case*>(this)->GetControlSprite() ? eDropRefuse : eDropNo;
}

// Puts a toy away by listing and deleting it: the drawer holds catalogue entries, so a later click
// builds a fresh one. A toy it does not know yet is added to the drawer and to the stored names.
// Sprites that are no toys, or lack the flag, are refused and stay as they are.
bool Sprite_Case::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    const LoadInfo& info = sprite.GetLoadInfo();
    if (!(info.flags & kCaseableFlag) || !sprite.GetIsToyz()) return false;
    const uint16_t classID = uint16_t(info.id);
    if (std::find(mPutAwayClasses.begin(), mPutAwayClasses.end(), classID) == mPutAwayClasses.end())
        mPutAwayClasses.push_back(classID);
    const bool known = std::any_of(mDrawer.begin(), mDrawer.end(), [&](const LoadInfo& d) {
        return SameName(d.name, info.name);
    });
    if (!known && !info.IsClothingSpec()) {
        // The stored list is read again before the new name is added, so the write below extends
        // what the settings hold.
        mNames = ReadStoredNames();
        mDrawer.push_back(info);
        mNames.emplace_back(info.DName);
        // The icon is added even when it is null, because icons are looked up by the toy's index
        // in mDrawer.
        mIcons.push_back(BuildIcon(info));
        WriteNames();
        FixDrawerScroll();
    }
    sprite.SetShouldIBeDeleted(true);
    if (from) sprite.PlayFoleySound(1, -1);
    SetDirty(true);
    return true;
}

void Sprite_Case::AddVrelExtraCode(VrelSprite& sprite)
{
    if (sprite.GetCleanUpOrder() == ECleanUpOrder(1)) sprite.SetCleanUpOrder(ECleanUpOrder(0));
    if (sprite.GetAdjValue(EAdj(14)) == 1) sprite.SetAdjValue(EAdj(14), 0);
    VrelSprite::AddVrelExtraCode(sprite);
}

void Sprite_Case::CleanUpPlaypen(bool all)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return;
    tlvector<VrelSprite*> sprites;
    area->GetHostList(sprites, Match(eMatchAll), kHostClearFirst);
    // What a pet carries is put away too: every pet lets go first.
    for (VrelSprite* sprite : sprites)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite))
            if (dynamic_cast<VrelSprite*>(pet->GetControlSprite()) || pet->GetPetIAmCarrying())
                pet->DetachSprites(-1, 666);
    for (int order = 0; order < 4; ++order) {
        // Fetched again for each pass, as the sprites changed in the pass before. Passes 0 to 3
        // put toys away in rising clean-up order.
        area->GetHostList(sprites, Match(eMatchAll), kHostClearFirst);
        for (int i = sprites.GetCount() - 1; i >= 0; --i) {
            VrelSprite* toy = sprites[i];
            if (!toy || !toy->GetIsToyz() || toy->GetShouldIBeDeleted()) continue;
            // Such a toy is deleted outright and does not get into the drawer.
            if (toy->GetAdjValue(EAdj(2)) == 16) {
                toy->SetShouldIBeDeleted(true);
                continue;
            }
            // The host must be the scene itself, so toys standing in a cabinet or another
            // container stay there.
            if (toy->GetCaseable() && int(toy->GetCleanUpOrder()) == order && toy->GetInHost() == area)
                MoveVrelInside(*toy, nullptr);
        }
    }
    if (all) {
        area->GetHostList(sprites, Match(eMatchAll), kHostClearFirst);
        // A full clean-up also removes toys that would not be saved, whether or not the case can
        // hold them.
        for (VrelSprite* toy : sprites)
            if (toy && toy->GetIsToyz() && !toy->GetSaveable()) toy->SetShouldIBeDeleted(true);
    }
    if (mSkin) SetSize(mCaseSize);
}

void Sprite_Case::DestroyAllToys()
{
    for (VrelSprite* s : GetHostSprites())
        if (s && s != mDoor.get()) s->SetShouldIBeDeleted(true);
}

Kovi5Filmstrip* Sprite_Case::BuildIcon(const LoadInfo& info) const
{
    // Gives null when the module has no picture or throws. Callers keep the null in the list, and
    // Draw leaves that cell blank. A result of another type is deleted here, as no one else holds
    // it.
    XDownload* built = nullptr;
    try {
        built = XDownload::DLLNew(kLoadTypeFilmstrip, info.DName, info.itemNumber);
    } catch (ErrorType) {
        XApex::ClearError();
        return nullptr;
    }
    auto* icon = dynamic_cast<Kovi5Filmstrip*>(built);
    if (!icon) delete built;
    return icon;
}

void Sprite_Case::ClearIcons()
{
    for (Kovi5Filmstrip* icon : mIcons) delete icon;
    mIcons.clear();
}

void Sprite_Case::WriteNames() const
{
    // With no names both keys go, so no list is left behind without its count.
    if (mNames.empty()) {
        g_DataFile.DelInstData(kListSizeKey);
        g_DataFile.DelInstData(kNameInfoKey);
        return;
    }
    // Capped at the limit of the reader: one name more and ReadStoredNames would turn down the
    // entire list.
    const size_t count = std::min(mNames.size(), size_t(kMaxNames));
    std::vector<char> bytes(count * kNameSize, 0);
    for (size_t i = 0; i < count; ++i)
        std::snprintf(bytes.data() + i * kNameSize, kNameSize, "%s", mNames[i].c_str());
    g_DataFile.SetInstData(kNameInfoKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary);
    g_DataFile.SetInstTLInt(kListSizeKey, int(count));
}

void Sprite_Case::FixDrawerScroll()
{
    const int count = int(mDrawer.size());
    // Starts the drawer near its middle. With 30 toys, three rows and five visible columns this
    // gives 10 / 2 - 5 / 2 = 3, and the last column is 9. On a track of 200 pixels the thumb then
    // stands at 3 * 200 / 9 = 66. A short list gives 0 for both.
    mFirstColumn = std::max(0, (count / kRows) / 2 - kColumns / 2);
    mLastColumn = std::max(0, count / kRows - 1);
    const XRect drawer = PartRect(kDrawerFrame, 0);
    const int track = std::max(1, int(drawer.Width() - 20));
    mThumb = mLastColumn > 0 ? mFirstColumn * track / mLastColumn : 0;
    FixRects(true);
}

void Sprite_Case::BuildDrawer()
{
    // The names decide what the drawer holds: stored ones first, then the defaults that are
    // missing. The toys themselves follow in the catalogue's order. A name without an installed
    // toy stays in the list, so the toy returns once it is installed again.
    mNames = ReadStoredNames();
    const CShlGlobals* g = Get_ShlGlobals();
    for (const char* toy : DefaultToys(g ? g->mRunMode : 2))
        if (std::none_of(mNames.begin(), mNames.end(), [&](const std::string& n) { return SameName(n.c_str(), toy); }))
            mNames.emplace_back(toy);
    // Entries and icons are emptied together and filled in the same order, since one index serves
    // both.
    mDrawer.clear();
    ClearIcons();
    for (const LoadInfo& info : DownloadInfo::s_DownloadedToyz) {
        if (!(info.flags & kCaseableFlag) || info.IsClothingSpec()) continue;
        if (std::any_of(mNames.begin(), mNames.end(), [&](const std::string& n) { return SameName(n.c_str(), info.DName); }))
            mDrawer.push_back(info);
    }
    WriteNames();
    for (const LoadInfo& info : mDrawer) mIcons.push_back(BuildIcon(info));
    FixDrawerScroll();
    SetDirty(true);
}

// ---- drawing ----

void Sprite_Case::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (!port || !where) return;
    if (!mSkin) {
        // Without a skin: a plain box, so the user still sees where the pets come from.
        XRect box = GetDrawRect();
        // Cut to the clip by hand, so the fill does not touch pixels outside the part being
        // redrawn.
        XRect shown;
        shown.Intersect(box, clip ? *clip : box);
        if (!shown.IsEmpty()) port->XFillRect(shown, CXRGBColor(120, 84, 52));
        return;
    }
    auto part = [&](short frame, XRect at) {
        if (at.IsEmpty()) return;
        mSkin->DrawFilmstripImage(frame, port, &at, clip);
    };
    part(SizeFrame(), GetDrawRect());
    // Whether anything drawn within r (one pixel wider and taller for a pressed button) reaches the clip.
    auto reaches = [clip](const XRect& r) {
        XRect shown;
        shown.Intersect(XRect(r.left, r.top, r.right + 1, r.bottom + 1), clip ? *clip : r);
        return !shown.IsEmpty();
    };
    // Pressed buttons show their art one pixel down and right, over a dark edge.
    for (int b = 0; b < kButtons; ++b) {
        const Button& button = mButtons[b];
        if (button.rect.IsEmpty() || !reaches(button.rect)) continue;
        const int first = mSkin->GetCommentIndex(kButtonArt[b]);
        if (first < 0) continue;
        XRect at = button.rect;
        if (button.offset) {
            XRect edge;
            // The art moves by one pixel when pressed, which bares a strip at the top and left;
            // the dark fill shows through there.
            edge.Intersect(at, clip ? *clip : at);
            if (!edge.IsEmpty()) port->XFillRect(edge, CXRGBColor(40, 28, 16));
            at.Offset(1, 1);
        }
        part(short(first + GetButtIndex(b)), at);
    }
    auto text = [&](const char* s, XRect r, int colour) {
        XRect shown;
        shown.Intersect(r, clip ? *clip : r);
        if (shown.IsEmpty() || !s || !*s) return;
        // Text draws in palette colours: the nearest of the ideal palette.
        port->XDrawText(s, &r, colour, -1, 8, -11, r.Width(), &shown);
    };
    for (int tag = 0; tag < kSlots && mCaseSize != 2; ++tag) {
        XRect r = mButtons[tag].rect;
        if (r.IsEmpty()) continue;
        r.Offset(mButtons[tag].offset, mButtons[tag].offset);
        // On a filled tag the name begins to the right of the profile button, so the two do not
        // overlap.
        if (mSlots[tag]) r.left = std::max(r.left, mButtons[eProfile0 + tag].rect.right);
        const char* name = mSlots[tag] ? mSlots[tag]->GetLoadInfo().name : "Pick A Pet";
        text(name, r, kTextColour);
    }
    const int goTo = mCaseSize == 2 ? eGoTo2 : eGoTo;
    if (XRect r = mButtons[goTo].rect; !r.IsEmpty()) {
        r.Offset(mButtons[goTo].offset, mButtons[goTo].offset);
        text("Go To", r, kTextColour);
    }
    const XRect drawer = mCaseSize == 1 ? PartRect(kDrawerFrame, 0) : XRect();
    // Rounded up, so a last column that is partly filled counts: ten cells in three rows make four
    // columns.
    const int columns = (kCells + kRows - 1) / kRows;
    if (!drawer.IsEmpty() && mCellWidth > 0 && mCellHeight > 0 &&
        reaches(XRect(drawer.left, drawer.top, drawer.left + columns * mCellWidth, drawer.top + kRows * mCellHeight))) {
        for (int cell = 0; cell < kCells; ++cell) {
            const int index = mFirstColumn * kRows + cell;
            if (index >= int(mIcons.size()) || mCountdown[cell] > 0 || !mIcons[size_t(index)]) continue;
            Kovi5Filmstrip* icon = mIcons[size_t(index)];
            const XRect cellRect = CellIn(drawer, cell, mCellWidth, mCellHeight);
            const XRect b = icon->GetBounds(short(0));
            XRect at(0, 0, b.Width(), b.Height());
            // Centres the icon in its cell. The 6 added to the height cancels the -6 set in the
            // constructor, so just the sideways shift shows.
            at.Offset(cellRect.GetCenter().x - b.Width() / 2 + mCellOffset[cell].x,
                      cellRect.GetCenter().y - b.Height() / 2 + mCellOffset[cell].y + 6);
            XRect inCell;
            // Limited to the cell as well as the clip, so a large icon cannot spill over its
            // neighbours.
            inCell.Intersect(clip ? *clip : cellRect, cellRect);
            if (!inCell.IsEmpty()) icon->DrawFilmstripImage(0, port, &at, &inCell);
        }
    }
    // The pet door last: its own picture with its lock, or without art a panel, dark while it stands open.
    if (Sprite_Door* door = mDoor; door && mCaseSize != 2 && door->GetFilmstrip()) {
        XRect r = door->GetDrawRect();
        XRect shown;
        shown.Intersect(r, clip ? *clip : r);
        if (!shown.IsEmpty()) door->Draw(&shown, &r, port, e);
    } else if (door && mCaseSize != 2) {
        XRect r = door->GetDrawRect();
        XRect shown;
        shown.Intersect(r, clip ? *clip : r);
        if (!shown.IsEmpty()) {
            // A closed door gets a lighter panel set in by 6 pixels on each side; an open one
            // stays plain and dark.
            port->XFillRect(shown, door->GetOpen() == eDoorClosed ? CXRGBColor(92, 60, 34) : CXRGBColor(24, 16, 10));
            const XRect inner(r.left + 6, r.top + 6, r.right - 6, r.bottom - 6);
            XRect innerShown;
            innerShown.Intersect(inner, shown);
            if (!innerShown.IsEmpty() && door->GetOpen() == eDoorClosed)
                port->XFillRect(innerShown, CXRGBColor(140, 98, 60));
        }
    }
}
