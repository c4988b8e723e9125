#include "Kovi/toys/Sprite_Adpt.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/behaviour/states/DoorStates.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

XTSmartPtr<Sprite_Adpt> g_Adpt;

Sprite_Adpt* Get_g_Adpt() { return g_Adpt.get(); }

namespace {

// The pet's entrance when it is shown.
constexpr int kEntranceAction = 613;
// Session identifiers of candidates count up from here.
constexpr int16_t kFirstCandidateID = 3000;
constexpr uint32_t kCandidateFlag = Sprite_Adpt::kCandidateFlag;
// The breed flag that sorts a breed last also marks a pet that cannot carry young.
constexpr uint32_t kCannotBreedFlag = DownloadInfo::kBreedLastFlag;

constexpr const char* kSoundList = "\\Art\\Sprites\\Adpt\\Sounds_Adpt.txt";
constexpr const char* kCounterArt = "\\Art\\Sprites\\Adpt\\Adpt.spr";
constexpr const char* kIconArts[Sprite_Adpt::eIcons] = {
    "\\Art\\Sprites\\Adpt\\AdptIcon_CatF.spr", "\\Art\\Sprites\\Adpt\\AdptIcon_CatM.spr",
    "\\Art\\Sprites\\Adpt\\AdptIcon_DogF.spr", "\\Art\\Sprites\\Adpt\\AdptIcon_DogM.spr"};
constexpr const char* kButtonGroups[Sprite_Adpt::kButtons] = {"ButtA", "ButtB", "ButtC", "ButtD"};
constexpr const char* kIconGroups[Sprite_Adpt::kTags] = {"IconA", "IconB"};
// An icon lies this far inside its bed on the name tag.
constexpr XPoint kIconInset(2, 2);
// The pet door stands on the floor at the counter's left end: its bottom centre this far from the art's bottom left.
constexpr XPoint kDoorFoot(-26, 0);
// A name on a tag keeps clear of the icon at its left; centred, it keeps as clear of the right end.
constexpr int kTagTextInset = 34;

// The breed pictures are "<folder><name><breed>.bmp"; our breed modules name no picture of their own.
constexpr const char* kBreedPictureName = "";
// The colour that stands for "see-through" in a picture is drawn as the menu's ground colour instead.
constexpr uint8_t kPictureGround = 243;

// The counter's breed pictures, in catalogue order (null for a breed without one); there is one counter.
std::vector<std::unique_ptr<XDrawPort>>& BreedPictures()
{
    static std::vector<std::unique_ptr<XDrawPort>> pictures;
    return pictures;
}

XDrawPort* BreedPicture(int breed)
{
    const auto& pictures = BreedPictures();
    return breed >= 0 && breed < int(pictures.size()) ? pictures[size_t(breed)].get() : nullptr;
}

constexpr int kAdoptNameTagTitle = 5510;
constexpr int kNoCandidateTitle = 5511;
constexpr int kSorryHead = 5513;
constexpr int kNameWarningTitle = 5515;

// The counter's buttons on the scene's counter front, in stage coordinates from the stage's top left, where its
// art places them; a counter without its art keeps them there.
constexpr XRect kButtonPlaces[Sprite_Adpt::kButtons] = {
    XRect(580, 340, 764, 374), XRect(776, 340, 960, 374), XRect(580, 396, 764, 430), XRect(776, 396, 960, 430)};
// Where a candidate stands, below its name tag on the floor in front of the counter.
constexpr int kCandidateFloor = 600;
constexpr int kTextHeight = 16;

using buttonhistory::NewPress, buttonhistory::NewRelease;

// A new pet's file is made with no-replace: a file of that name that came meanwhile is never overwritten. The
// empty file is then replaced by the pet's whole record.
enum class EClaim { kClaimed, kExists, kFailed };
EClaim ClaimPetFile(const char* name, std::string& host)
{
    const std::string file = "\\Adopted Kovi\\" + DirSpyTask::SafePetName(name) + ".pet";
    if (platform::ThePathResolver().ResolveForReading(file).Ok()) return EClaim::kExists;
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForWriting(file, true);
    if (!where.Ok() && where.Refused()) return EClaim::kFailed;
    host = where.path.string();
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? EClaim::kExists : EClaim::kFailed;
    ::close(fd);
    return EClaim::kClaimed;
}

// The claim is given back when the pet could not be saved into it (only while it is still empty).
void ReleaseClaim(const std::string& host)
{
    struct stat st {};
    if (!host.empty() && ::stat(host.c_str(), &st) == 0 && st.st_size == 0) ::unlink(host.c_str());
}

// The save keeps the file it replaces as the backup: the empty claim is no version of the pet worth keeping.
void DropEmptyBackup(const std::string& host)
{
    struct stat st {};
    const std::string backup = host + ".bak";
    if (!host.empty() && ::stat(backup.c_str(), &st) == 0 && st.st_size == 0) ::unlink(backup.c_str());
}

} // namespace

Sprite_Adpt::Sprite_Adpt() = default;

Sprite_Adpt::~Sprite_Adpt()
{
    delete mDoor;
    if (g_Adpt.get() == this) {
        g_Adpt = nullptr;
        BreedPictures().clear();
    }
}

int Sprite_Adpt::OfferedBreeds()
{
    // Every breed of our catalogue is adoptable: it holds no breeds kept back from the menu.
    return DownloadInfo::s_DownloadedKovi.GetCount();
}

void Sprite_Adpt::InitAdpt(Area& area, int16_t sessionID)
{
    LoadInfo info(sessionID, "Adpt");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    SetAdjValue(EAdj(6), 9);
    SetAdjValue(EAdj(7), 12);
    SetAdjValue(EAdj(8), 100);
    SetAdjValue(EAdj(9), 100);
    SetAdjValue(EAdj(10), 100);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    // The buttons' click; a counter without its list stays silent.
    try {
        XSoundInit(kSoundList);
    } catch (ErrorType) {
        XApex::ClearError();
    }
    LoadArt();
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHost(*this, area, -1);
    SetDepth(-40000);
    // The counter holds the scene's pet door in its host, its one spot.
    InitHost(eOpenClicks, true, 1);
    auto* door = new Sprite_Door;
    door->InitDoor(GetNewSessionID(1000), "Adpt");
    g_Oberon.MoveVrelToHost(*door, *this, -1);
    mDoor = door;
    g_Adpt = this;
    LoadKoviBMPs();
    FixRects(true);
}

void Sprite_Adpt::LoadArt()
{
    const auto load = [this](const char* name) {
        auto art = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        try {
            art->LoadFilmstrip(name);
            return art;
        } catch (ErrorType) {
            // Without its art the counter still works: plain plates, no icons.
            platform::Trace(platform::kTraceWarning, "adoption counter: no art %s", name);
            XApex::ClearError();
            return std::unique_ptr<Kovi5Filmstrip>();
        }
    };
    std::unique_ptr<Kovi5Filmstrip> counter = load(kCounterArt);
    const int first = counter ? counter->GetCommentIndex("SizeA") : -1;
    if (first >= 0) {
        const CShlGlobals* g = Get_ShlGlobals();
        const int edition = std::clamp(g ? g->mRunMode : CShlGlobals::kRunModeKovi, 0, 2);
        counter->JumpCut(short(first + edition));
        SetFilmstrip(counter.release());
    }
    for (int i = 0; i < eIcons; ++i) mIcons[i] = load(kIconArts[i]);
}

int Sprite_Adpt::GetButtIndex(int button) const
{
    const Kovi5Filmstrip* art = GetFilmstrip();
    const int first = art && button >= 0 && button < kButtons ? art->GetCommentIndex(kButtonGroups[button]) : -1;
    return first < 0 ? -1 : first + mButtons[button].state;
}

int Sprite_Adpt::GetIconIndex(int tag) const
{
    const Kovi5Filmstrip* art = GetFilmstrip();
    return art && tag >= 0 && tag < kTags ? art->GetCommentIndex(kIconGroups[tag]) : -1;
}

Sprite_Adpt::EIcon Sprite_Adpt::IconFor(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    const bool female = !record || record->isFemale;
    if (pet.GetLoadInfo().loadType == kLoadTypeDog) return female ? eDogFemale : eDogMale;
    return female ? eCatFemale : eCatMale;
}

void Sprite_Adpt::FixRects(bool force)
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XPoint origin = g ? XPoint(g->mShlRect.left, g->mShlRect.top) : XPoint(0, 0);
    const Kovi5Filmstrip* art = GetFilmstrip();
    XRect all;
    for (int b = 0; b < kButtons; ++b) {
        const int frame = GetButtIndex(b);
        XRect r = frame >= 0 ? art->GetBounds(short(frame)) : kButtonPlaces[b];
        r.Offset(origin);
        mButtons[b].rect = r;
        all = b == 0 ? r : XRect(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                                 std::max(all.bottom, r.bottom));
    }
    for (int t = 0; t < kTags; ++t) {
        const int bed = GetIconIndex(t);
        const Kovi5Filmstrip* icon = mIcons[eCatFemale].get();
        if (bed < 0 || !icon) {
            mIconRects[t] = XRect();
            continue;
        }
        const XRect size = icon->GetBounds(short(0));
        const XRect at = art->GetBounds(short(bed));
        mIconRects[t] = XRect(0, 0, size.Width(), size.Height());
        mIconRects[t].Offset(XPoint(at.left + kIconInset.x + origin.x, at.top + kIconInset.y + origin.y));
    }
    if (art) {
        all = art->GetBounds(short(art->GetCurrentFrame()));
        all.Offset(origin);
    }
    mArtRect = all;
    if (mDoor) {
        // The door's own art gives its size; it stands at the counter's foot and pets pass through all of it.
        XRect at = mDoor->GetDrawRect();
        if (const Kovi5Filmstrip* doorArt = mDoor->GetFilmstrip()) {
            const XRect shut = doorArt->GetBounds("DoorA");
            const XPoint foot(all.left + kDoorFoot.x, all.bottom + kDoorFoot.y);
            at = XRect(foot.x - shut.Width() / 2, foot.y - shut.Height(), foot.x - shut.Width() / 2 + shut.Width(),
                       foot.y);
        }
        if (mDoor->GetDrawRect() != at) mDoor->SetDrawRect(at);
        mDoor->SetOpeningRect(at);
        mDoor->FixRects(force);
        all = XRect(std::min(all.left, at.left), std::min(all.top, at.top), std::max(all.right, at.right),
                    std::max(all.bottom, at.bottom));
    }
    if (force || GetDrawRect() != all) SetDrawRect(all);
    SetDirty(true);
}

Sprite_Door* Sprite_Adpt::GetDoor() const { return mDoor; }

void Sprite_Adpt::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mDoor) {
        const XRect before = mDoor->GetDrawRect();
        const int frame = mDoor->GetFilmstrip() ? mDoor->GetFilmstrip()->GetCurrentFrame() : -1;
        mDoor->RunUpdate();
        // The counter draws the door: a swing or a lock that moved is drawn again.
        if (mDoor->GetDrawRect() != before ||
            (mDoor->GetFilmstrip() && mDoor->GetFilmstrip()->GetCurrentFrame() != frame))
            SetDirty(mDoor->GetDrawRect(), true);
    }
}

void Sprite_Adpt::GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const
{
    for (const XTSmartPtr<PetSprite>& pet : mTags)
        if (pet) out.Append(XTSmartPtr<VrelSprite>(pet.get()));
}

PetSprite* Sprite_Adpt::GetTagPet(int tag) const { return tag >= 0 && tag < kTags ? mTags[tag].get() : nullptr; }

void Sprite_Adpt::LoadKoviBMPs()
{
    BreedPictures().clear();
    for (int i = 0; i < OfferedBreeds(); ++i) {
        const LoadInfo& info = DownloadInfo::s_DownloadedKovi[i];
        const bool dog = info.loadType == kLoadTypeDog;
        char path[600];
        std::snprintf(path, sizeof path, "%s%s%.*s.bmp", dog ? "\\KviFiles\\Dog\\" : "\\KviFiles\\Cat\\",
                      kBreedPictureName, int(strnlen(info.name, sizeof info.name)), info.name);
        const DibBlock dib = OpenDIB(path);
        // A breed without its picture shows none; the menu still offers it.
        BreedPictures().push_back(dib.empty() ? nullptr
                                              : BitmapFromDibWithRemap(dib, XDrawPort::kTransparent, kPictureGround));
    }
}

bool Sprite_Adpt::PickLoadKovi()
{
    for (int i = 0; i < kTags; ++i)
        if (!mTags[i]) {
            mOpenTag = i;
            return true;
        }
    return false;
}

void Sprite_Adpt::PickKovi(int tag)
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || tag < 0 || tag >= kTags) return;
    mOpenTag = tag;
    if (g->mPopupMenu) XMenu::Destroy(g->mPopupMenu);
    g->mPopupMenu = XMenu::Create();
    XMenu* menu = XMenu::Find(g->mPopupMenu);
    if (!menu) return;
    DirSpyTask::Lock(DirSpyTask::eDogBreeds);
    DirSpyTask::Lock(DirSpyTask::eCatBreeds);
    for (int i = 0; i < OfferedBreeds(); ++i) {
        const LoadInfo& info = DownloadInfo::s_DownloadedKovi[i];
        XMenuItem item;
        item.id = PetModule::kFirstBreedCommand + i;
        item.caption.assign(info.displayName, strnlen(info.displayName, sizeof info.displayName));
        item.checkedBitmap = BreedPicture(i);
        item.uncheckedBitmap = KoviIcons::s_Self.GetIcon(info);
        menu->InsertItem(menu->GetItemCount(), item);
    }
    DirSpyTask::Release(DirSpyTask::eDogBreeds, false);
    DirSpyTask::Release(DirSpyTask::eCatBreeds, false);
    const XRect& at = mButtons[tag].rect;
    g->mPopupPosition = XPoint(at.left, at.top);
    ShellRequest request;
    request.kind = eShlReqOwnerDrawnPopupMenu;
    request.menu = g->mPopupMenu;
    g_KoviApp.QueueOrRun(request);
}

bool Sprite_Adpt::LoadKovi(int command, bool show, bool warn)
{
    SetDirty(true);
    if (CShlGlobals* g = Get_ShlGlobals()) {
        g->mInterval = (15 + platform::GameDraw() % 30) * 20;
        g->mLastPetOutFrame = g->mFrameCount;
    }
    int tag = mOpenTag;
    if (tag < 0 || tag >= kTags || mTags[tag]) tag = PickLoadKovi() ? mOpenTag : -1;
    mOpenTag = -1;
    const int breed = command - PetModule::kFirstBreedCommand;
    if (tag < 0 || breed < 0 || breed >= DownloadInfo::s_DownloadedKovi.GetCount()) return false;

    LoadInfo record = DownloadInfo::s_DownloadedKovi[breed];
    record.id = GetNewSessionID(kFirstCandidateID);
    record.guid.Generate();
    XDownload* built = XDownload::DLLNew(kLoadTypeCat, record.DName, record.itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) {
        delete built;
        if (show && warn) WarnErr::BreedModuleMissing(record.flags, record.DName, record.displayName);
        return false;
    }
    pet->SetUpBreed(record, false);
    pet->GetLoadInfo().flags |= kCandidateFlag;
    const XRect& at = mButtons[tag].rect;
    pet->SetDrawPoint(XPoint(at.GetCenter().x, at.top + (kCandidateFloor - kButtonPlaces[0].top)));
    if (show) {
        // The candidate stands at its name tag at once. Through the door a second one would wait behind it while
        // the first is out, and then go back out of the scene, gone from its tag.
        StandInSceneWithoutDoor(*pet);
        pet->PushUAction(kEntranceAction);
    }
    mTags[tag] = pet;
    return true;
}

void Sprite_Adpt::KillKovi()
{
    for (XTSmartPtr<PetSprite>& pet : mTags) {
        if (pet) pet->SetShouldIBeDeleted(true);
        pet = nullptr;
    }
    SetDirty(true);
}

void Sprite_Adpt::HandleButton(int button)
{
    CDlgGlobals* dlg = Get_DlgGlobals();
    switch (button) {
    case eTag0:
    case eTag1:
        if (!mTags[button])
            PickKovi(button);
        else
            WarnErr::WarningMessageWithShutoff(kErrPutAwayFirst, kAdoptNameTagTitle, kSorryHead,
                                               dlg ? &dlg->mWarnUsedNametag : nullptr);
        break;
    case eAdoptNow:
        if (!mTags[0] && !mTags[1]) {
            WarnErr::ErrorMessage(kErrAdoptNeedsPetOut, kNoCandidateTitle, kSorryHead);
        } else {
            ShellRequest request;
            request.kind = eShlReqAdoptCertificate;
            g_KoviApp.QueueOrRun(request);
        }
        break;
    case eGoTo: {
        const XRect& r = mButtons[eGoTo].rect;
        g_Oberon.PickArea(XPoint(r.left, r.top));
        break;
    }
    default: break;
    }
    PlaySoundIndex(0, false, 100, 0, 0);
}

void Sprite_Adpt::RunClicks()
{
    // The door takes its clicks through the counter's open host.
    VrelSprite::RunClicks();
    CShlGlobals* g = Get_ShlGlobals();
    auto* area = dynamic_cast<Area*>(GetInHost());
    if (!g || !area || area != g_Oberon.GetCurrentArea()) return;
    const XPoint at = g->mCursorHistory[0];
    if (s_UserGrab) {
        for (Button& b : mButtons)
            if (b.state == 1 && b.pressedLook && b.rect.Contains(at)) {
                b.pressedLook = false;
                SetDirty(b.rect, true);
            }
        return;
    }
    if (NewPress(*g)) {
        for (Button& b : mButtons) {
            if (b.rect.Contains(at)) {
                b.state = 1;
                b.pressedLook = true;
                g->mClickCountdown = 10;
            } else if (b.state == 1) {
                b.state = 0;
                b.pressedLook = false;
            }
            SetDirty(b.rect, true);
        }
    } else if (NewRelease(*g)) {
        for (Button& b : mButtons)
            if (b.state == 1) {
                b.state = b.rect.Contains(at) ? 2 : 0;
                b.pressedLook = false;
                SetDirty(b.rect, true);
            }
    } else if (g->mLeftButtonHistory[0]) {
        for (Button& b : mButtons)
            if (b.state == 1 && b.pressedLook != b.rect.Contains(at)) {
                b.pressedLook = b.rect.Contains(at);
                SetDirty(b.rect, true);
            }
    }
    if (CDlgGlobals* dlg = Get_DlgGlobals(); dlg && dlg->mAdoptNowPending) {
        dlg->mAdoptNowPending = false;
        mButtons[eAdoptNow].state = 2;
    }
    for (int i = 0; i < kButtons; ++i)
        if (mButtons[i].state == 2) {
            mButtons[i].state = 0;
            HandleButton(i);
        }
}

void Sprite_Adpt::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (!port || !where) return;
    Kovi5Filmstrip* art = GetFilmstrip();
    // The counter's art in its own place; the drawn rectangle reaches out to the door too.
    if (art) {
        XRect at = mArtRect;
        at.Offset(where->left - GetDrawRect().left, where->top - GetDrawRect().top);
        art->DrawFilmstripImage(short(art->GetCurrentFrame()), port, &at, clip, 253);
    }
    if (mDoor && mDoor->GetFilmstrip()) {
        XRect r = mDoor->GetDrawRect();
        XRect shown;
        shown.Intersect(r, clip ? *clip : r);
        if (!shown.IsEmpty()) mDoor->Draw(&shown, &r, port, e);
    }
    for (int b = 0; b < kButtons; ++b) {
        const Button& button = mButtons[b];
        XRect r = button.rect;
        XRect shown;
        shown.Intersect(r, clip ? *clip : r);
        if (shown.IsEmpty()) continue;
        // Held down with the pointer moved off it, a button stands out again until the pointer comes back.
        const int frame = GetButtIndex(b) - (button.state == 1 && !button.pressedLook ? 1 : 0);
        XRect face = r;
        if (frame >= 0) {
            art->DrawFilmstripImage(short(frame), port, &r, clip, 253);
        } else {
            // A raised plate: a dark edge, and the face one pixel in (down and right while pressed).
            port->XFillRect(shown, CXRGBColor(96, 62, 34));
            face = XRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
            if (button.pressedLook) face.Offset(1, 1);
            XRect faceShown;
            faceShown.Intersect(face, shown);
            if (!faceShown.IsEmpty())
                port->XFillRect(faceShown, b == eAdoptNow ? CXRGBColor(236, 150, 170) : CXRGBColor(250, 236, 200));
        }
        if (frame >= 0 && button.pressedLook) face.Offset(1, 1);
        const char* text = b == eAdoptNow ? "Adopt Now" : b == eGoTo ? "Go To" : nullptr;
        std::string caption = text ? text : "Pick A Pet";
        int inset = 0;
        if (b < kTags && mTags[b]) {
            const LoadInfo& info = mTags[b]->GetLoadInfo();
            caption.assign(info.name, strnlen(info.name, sizeof info.name));
            Kovi5Filmstrip* icon = mIcons[IconFor(*mTags[b])].get();
            if (icon && !mIconRects[b].IsEmpty()) {
                XRect at = mIconRects[b];
                if (button.pressedLook) at.Offset(1, 1);
                icon->DrawFilmstripImage(short(0), port, &at, clip, 253);
                inset = kTagTextInset;
            }
        }
        XRect textRect(face.left + inset, face.top, face.right - inset, face.bottom);
        textRect.top += (face.Height() - kTextHeight) / 2 - 1;
        XRect textClip;
        textClip.Intersect(textRect, shown);
        if (!textClip.IsEmpty())
            port->XDrawText(caption.c_str(), &textRect, 0, -1, 8, -kTextHeight, textRect.Width(), &textClip);
    }
}

void Sprite_Adpt::RunAdoptCertificate()
{
    bool adopted[kTags] = {};
    int count = 0;
    for (int tag = 0; tag < kTags; ++tag) {
        const XTSmartPtr<PetSprite> candidate(mTags[tag].get());
        if (!candidate || candidate->GetShouldIBeDeleted()) continue;
        KoviInfo* info = candidate->GetKoviInfo();
        LoadInfo record = candidate->GetLoadInfo();
        // The naming box names the sex by this flag of its copy: it is the one drawn for this pet.
        if (info) record.flags = info->isFemale ? record.flags | kFemaleNameFlag : record.flags & ~kFemaleNameFlag;
        // The world runs on while the boxes are up: a candidate gone meanwhile is not adopted.
        if (!DoNameAndAdoptPetDialog(record, info, false) || !candidate || candidate->GetShouldIBeDeleted()) continue;
        PetSprite* pet = candidate.get();
        info = pet->GetKoviInfo();

        std::string claim;
        switch (ClaimPetFile(record.name, claim)) {
        case EClaim::kExists:
            // The name's file came while the boxes were up: that pet is not overwritten.
            WarnErr::WarningMessageWithShutoff(kErrNameTaken, kNameWarningTitle, kSorryHead, nullptr);
            continue;
        case EClaim::kFailed:
        case EClaim::kClaimed: break;
        }

        LoadInfo& own = pet->GetLoadInfo();
        SafeStringCopy(own.name, record.name, sizeof own.name);
        pet->CreateHeadShot(ColorTypes(243));
        if (info) {
            // Whatever the record brought along, the pet comes home anew: its drives start afresh.
            info->headerFlag = 0;
            // The adoption's stamp, and its day, which the pet's profile shows.
            info->instanceStamp = KoviInfo::NewInstanceStamp();
            if (info->ancestry) info->ancestry->secondValue = int32_t(platform::LocalTime().seconds);
            info->biorhythms[KoviInfo::kAge].SetVal(KoviInfo::GetJuvenileAge());
            // A pet of a breed so marked carries no young (its profile shows no pregnancy): it comes neutered.
            if (own.flags & kCannotBreedFlag) info->isNeutered = 1;
        }
        own.flags &= ~kCandidateFlag;
        // The adopted-pet list owns the record from now on.
        if (KoviInfo* owned = pet->ReleaseOwnRecord()) {
            KoviInfo::s_AdoptedPetLoadInfo.Append(own);
            KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(owned));
            DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
            const bool saved = KoviInfo::SaveAnAdoptedPet(own, *owned, true);
            DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
            if (!saved) ReleaseClaim(claim);
            else DropEmptyBackup(claim);
        }
        adopted[tag] = true;
        ++count;
    }
    if (count == 0) return;
    // The carrying case takes the new pets into its free name tags, so they go home with the user as its own.
    if (Sprite_Case* carryingCase = Get_g_Case()) {
        tlvector<XTSmartPtr<VrelSprite>> slots;
        carryingCase->GetIconList(slots);
        int next = 0;
        for (int slot = 0; slot < slots.GetCount(); ++slot) {
            while (next < kTags && !adopted[next]) ++next;
            if (slots[slot] || next >= kTags) continue;
            slots[slot] = mTags[next].get();
            ++next;
        }
        carryingCase->SetIconList(slots);
    }
    for (int tag = 0; tag < kTags; ++tag)
        if (!adopted[tag] && mTags[tag]) mTags[tag]->SetShouldIBeDeleted(true);
    for (XTSmartPtr<PetSprite>& pet : mTags) pet = nullptr;
    SetDirty(true);
    g_Oberon.SetNextArea("Family Room");
    if (CSSvGlobals* ssv = Get_SSvGlobals()) ssv->SetNumAdoptedKovi();
}
