#include "Kovi/world/Oberon.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XStage.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Hart.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Area_Crib.h"
#include "Kovi/world/Area_ScreenSaver.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

Oberon g_Oberon;
XTSmartPtr<Area> g_PlaysceneEditor;

namespace {

// What shows through a menu icon's clear parts: the system menu colour.
constexpr int kMenuColour = 231;

std::string IconKey(const char* name)
{
    std::string key(name ? name : "");
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// An area name as the areas know it: the user's language mapped back.
void Untranslate(char (&text)[256], const char* name)
{
    std::snprintf(text, sizeof text, "%s", name ? name : "");
    if (const CShlGlobals* g = Get_ShlGlobals()) g->InverseTranslateANSIString(text, sizeof text);
}

Area* BuildAreaFromModule(const char* path)
{
    XDownload* built = XDownload::DLLNew(kLoadTypeArea, path, 0);
    auto* area = dynamic_cast<Area*>(built);
    if (!area) delete built;
    return area;
}

// A scene the program cannot run without: "File Not Found" only when it is not there; a scene that is there but
// was refused is named with the reason.
[[noreturn]] void RaiseMissingHomeArea(const char* path)
{
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(path);
    const platform::ModuleRefusal& refusal = platform::LastModuleRefusal();
    if (where.Ok() && refusal.path.filename() == where.path.filename() &&
        refusal.status != platform::ModuleStatus::kNotFound && refusal.status != platform::ModuleStatus::kLoaded) {
        KoviRaiseText(kErrDataCorruption, platform::RefusalText(refusal, where.path).c_str());
    }
    KoviRaiseText(kErrFileNotFound, path);
}

const char* const kHomeAreas[] = {"\\Resource\\Area\\Family Room.env", "\\Resource\\Area\\Adoption Center.env",
                                  "\\Resource\\Area\\Editor.env"};

} // namespace

Oberon::~Oberon() = default;

void Oberon::InitOberon()
{
    auto* crib = new Area_Crib;
    crib->InitArea();

    // The fixed sprites, each registered and kept in the crib.
    auto* carryingCase = new Sprite_Case;
    g_Case = carryingCase;
    carryingCase->InitCase(GetNewSessionID(1000));
    AddVrel(*carryingCase);
    auto* heart = new Sprite_Hart;
    heart->InitHart(GetNewSessionID(1000));
    AddVrel(*heart);
    auto* cursor = new CursorSprite;
    cursor->InitCursorSprite(GetNewSessionID(1000));
    AddVrel(*cursor);
    auto* banner = new BannerSprite;
    banner->InitBannerSprite(GetNewSessionID(1000));
    AddVrel(*banner);
    auto* empty = new Sprite_Util;
    empty->InitUtil(GetNewSessionID(1000), "Empty");
    // The world's own placeholder lives in the crib and goes with it.
    MoveVrelToHost(*empty, *crib, -1);
    Set_EmptySprite(empty);

    Area* home[3] = {};
    for (int i = 0; i < 3; ++i) {
        home[i] = BuildAreaFromModule(kHomeAreas[i]);
        if (!home[i]) RaiseMissingHomeArea(kHomeAreas[i]);
    }
    g_PlaysceneEditor = home[2];

    auto* saver = new Area_ScreenSaver;
    saver->InitArea();
    auto* desktop = new Area_Fullscreen;
    desktop->InitArea();

    LoadArea();
    if (g_WinMenu) g_WinMenu->BuildGotoMenu();
    EnterStartArea(*home[0]);
}

void Oberon::EnterStartArea(Area& fallback)
{
    char name[256] = "Family Room";
    if (!g_DataFile.GetInstCString(kAreaKey, name, sizeof name)) std::snprintf(name, sizeof name, "Family Room");
    char untranslated[256];
    Untranslate(untranslated, name);
    Area* start = GetArea(untranslated);
    // The nursery is never where the program starts, nor a mode that takes the whole screen (an older run may
    // have saved desktop mode).
    if (!start || strcasecmp(start->GetName(), "Nursery") == 0 || dynamic_cast<Area_Transitory*>(start))
        start = &fallback;
    platform::Trace(platform::kTraceShell, "Start scene: \"%s\" (saved \"%s\")", start->GetName(), name);
    mCurrentArea = start;
    mPreviousArea = start;
    mNextArea = start;
    start->GoToArea();
}

void Oberon::LoadArea()
{
    for (const LoadInfo& info : DownloadInfo::s_DownloadedArea) {
        char name[256];
        Untranslate(name, info.BName);
        if (GetArea(name)) continue;
        // The area registers itself while it is initialised; one whose module builds nothing is skipped.
        if (XDownload* built = XDownload::DLLNew(kLoadTypeArea, info.DName, 0); built && !dynamic_cast<Area*>(built))
            delete built;
    }
    const UserAreaFindFiles& user = DownloadInfo::s_DownloadedUserArea;
    for (int i = 0; i < user.GetCount(); ++i) {
        char name[256];
        Untranslate(name, user.GetUserAreaName(i).c_str());
        if (GetArea(name) || !g_PlaysceneEditor) continue;
        g_PlaysceneEditor->CreateSiblingArea(name);
    }
}

void Oberon::KillOberon()
{
    if (Area* current = mCurrentArea) {
        current->ExitArea();
        if (std::strcmp(current->GetName(), "Screen Saver") != 0) {
            // Desktop mode is left as the scene behind it: the next start opens a window, not a screen with no
            // menu (the option to start in desktop mode still does that on purpose).
            const Area* saved = current;
            if (const auto* desktop = dynamic_cast<const Area_Fullscreen*>(current))
                saved = desktop->GetCameFrom() ? desktop->GetCameFrom() : GetArea("Family Room");
            g_DataFile.SetInstCString(kAreaKey, saved ? saved->GetName() : "Family Room");
        }
    }
    mCurrentArea = nullptr;
    mNextArea = nullptr;
    mPreviousArea = nullptr;
    // Each area's destructor takes it out of the list.
    while (mAreas.GetCount() > 0) {
        Area* area = mAreas[mAreas.GetCount() - 1];
        if (!area) {
            mAreas.RemoveAt(mAreas.GetCount() - 1);
            continue;
        }
        area->PersistContents();
        delete area;
    }
    // What the areas held and did not take with them goes now, and no scene's picture stays on the stage.
    FixShouldIBeDeleted();
    g_PlaysceneEditor = nullptr;
    // The next world loads the global captions and those of its own breeds and toys again.
    BannerSprite::s_BCycle.Free();
    BannerSprite::s_BCycleSources.clear();
    if (g_Stage) {
        g_Stage->KillTilePort();
        g_Stage->SetBrightness(1.0f);
        g_Stage->SetFullRedraw();
    }
}

VrelSprite& Oberon::AddVrel(VrelSprite& sprite)
{
    sprite.SetRegistered(true);
    if (Area* crib = GetArea("Crib")) MoveVrelToHost(sprite, *crib, -1);
    for (VrelSprite* s : mAllSprites)
        if (s == &sprite) return sprite;
    mAllSprites.Append(&sprite);
    return sprite;
}

VrelSprite& Oberon::RemVrel(VrelSprite& sprite)
{
    if (Host* host = sprite.GetInHost()) host->RemVrel(sprite);
    // Searched from the newest: the sprites that come and go every few frames (footprints) were added last.
    for (int i = mAllSprites.GetCount() - 1; i >= 0; --i)
        if (mAllSprites[i] == &sprite) {
            mAllSprites.RemoveAt(i);
            break;
        }
    return sprite;
}

void Oberon::MoveVrelToHost(VrelSprite& sprite, Host& host, int place) const
{
    if (sprite.GetInHost() == &host) return;
    if (Host* old = sprite.GetInHost()) old->RemVrel(sprite);
    host.AddVrel(sprite, place);
}

void Oberon::MoveVrelToHere(VrelSprite& sprite, int place) const
{
    if (!mCurrentArea) return;
    // A sprite already in the scene is taken out too, so it lands at the place asked (-1: on top).
    if (Host* old = sprite.GetInHost()) old->RemVrel(sprite);
    mCurrentArea->AddVrel(sprite, place);
    RenumberCurrentArea();
}

void Oberon::MoveCase()
{
    Sprite_Case* carryingCase = Get_g_Case();
    if (!carryingCase) return;
    if (mCurrentArea) {
        MoveVrelToHost(*carryingCase, *mCurrentArea, -1);
        RenumberCurrentArea();
    }
    carryingCase->AreaMoveCode();
}

void Oberon::RenumberCurrentArea() const
{
    if (!mCurrentArea) return;
    tlvector<VrelSprite*> all;
    mCurrentArea->GetHostList(all, Match(eMatchAll), kHostAll | kHostClearFirst);
    for (int i = 0; i < all.GetCount(); ++i)
        if (all[i]) all[i]->SetWorldIndex(i);
}

void Oberon::FixShouldIBeDeleted()
{
    tlvector<VrelSprite*> victims;
    const auto addVictim = [&victims](VrelSprite* sprite) {
        // Two pets may share one linked sprite: each victim is deleted once.
        for (VrelSprite* v : victims)
            if (v == sprite) return;
        victims.Append(sprite);
    };
    for (VrelSprite* sprite : mAllSprites) {
        if (!sprite || !sprite->GetShouldIBeDeleted()) continue;
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->mLinkedSpriteID != 65535) {
            for (VrelSprite* other : mAllSprites) {
                if (!other || uint16_t(other->GetSessionID()) != pet->mLinkedSpriteID) continue;
                if (!other->GetShouldIBeDeleted()) addVictim(other);
                break;
            }
        }
        addVictim(sprite);
    }
    // A victim that holds another victim deletes or marks it itself; the smart pointer sees that.
    tlvector<XTSmartPtr<VrelSprite>> held;
    for (VrelSprite* v : victims) held.Append(XTSmartPtr<VrelSprite>(v));
    for (XTSmartPtr<VrelSprite>& victim : held) {
        VrelSprite* sprite = victim.get();
        if (!sprite) continue;
        if (auto* pet = dynamic_cast<PetSprite*>(sprite)) pet->PersistPet();
        sprite->PersistContents();
        delete sprite;
    }
    // Modules whose last object died with the victims are freed here, never inside a sprite's own code.
    if (XLibraryList::s_DLLsToFree.GetCount() > 0) XLibraryList::s_FreeDLLs();
}

void Oberon::FixUglyVrelUserGrab()
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || g->mLeftButtonHistory[0] || g->mRightButtonHistory[0] || !VrelSprite::s_UserGrab) return;
    static const char* const kBanner[] = {
        "####    ####    ####    ####    ####    ####    ####    ####",
        "    ####    ####    ####    ####    ####    ####    ####    ",
        "                                                            ",
        "    For some reason something thought it was being held!    ",
    };
    for (int i = 0; i < 4; ++i) platform::Trace(platform::kTraceWarning, "%s", kBanner[i]);
    for (int i = 2; i >= 0; --i) platform::Trace(platform::kTraceWarning, "%s", kBanner[i]);
    VrelSprite::s_UserGrab->SetGrabbing(nullptr, nullptr);
    VrelSprite::s_UserGrab = nullptr;
}

void Oberon::PersistHosts()
{
    PersistPets();
    for (Area* area : mAreas)
        if (area) area->PersistContents();
    for (VrelSprite* sprite : mAllSprites) sprite->PersistContents();
}

void Oberon::PersistPets()
{
    for (VrelSprite* sprite : mAllSprites)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite)) pet->PersistPet();
}

Area& Oberon::AddArea(Area& area)
{
    for (Area* a : mAreas)
        if (a == &area) return area;
    mAreas.Append(XTSmartPtr<Area>(&area));
    return area;
}

Area& Oberon::RemArea(Area& area)
{
    for (int i = 0; i < mAreas.GetCount(); ++i)
        if (mAreas[i] == &area) {
            mAreas.RemoveAt(i);
            break;
        }
    if (mCurrentArea == &area) mCurrentArea = nullptr;
    if (mNextArea == &area) mNextArea = nullptr;
    if (mPreviousArea == &area) mPreviousArea = nullptr;
    return area;
}

Area* Oberon::RemArea(const char* name)
{
    Area* found = GetArea(name);
    if (!found) return nullptr;
    for (int i = mAreas.GetCount() - 1; i >= 0; --i)
        if (mAreas[i] == found) mAreas.RemoveAt(i);
    return found;
}

Area* Oberon::GetArea(const char* name) const
{
    if (!name) return nullptr;
    char untranslated[256];
    Untranslate(untranslated, name);
    for (Area* a : mAreas)
        if (a && std::strcmp(a->GetName(), untranslated) == 0) return a;
    return nullptr;
}

Area* Oberon::NewArea(const char* name)
{
    Area* area = BuildAreaFromModule(name);
    if (!area) KoviRaiseText(kErrFileNotFound, name);
    return area;
}

Area* Oberon::SetNextArea(const char* name)
{
    mNextArea = GetArea(name);
    return mNextArea;
}

bool Oberon::RunTransitions()
{
    Area* next = mNextArea;
    if (!next || next == mCurrentArea.get()) {
        const CShlGlobals* g = Get_ShlGlobals();
        return g && g->mMinimised;
    }
    platform::Trace(platform::kTraceShell, "Scene change: \"%s\" to \"%s\"",
                    mCurrentArea ? mCurrentArea->GetName() : "", next->GetName());
    if (Area* current = mCurrentArea) current->ExitArea();
    FixShouldIBeDeleted();
    if (mPreviousArea != mCurrentArea) mPreviousArea = mCurrentArea.get();
    // The next area stays set: it now equals the current one, which ends the change.
    mCurrentArea = next;
    next->GoToArea();
    FixShouldIBeDeleted();
    return true;
}

const tlvector<VrelSprite*>& Oberon::GetScenePets()
{
    const Area* area = mCurrentArea.get();
    if (mScenePetsKept && area == mScenePetsArea && mScenePetsChanges == Host::s_ListChanges) return mScenePets;
    mScenePets.Clear();
    const auto walk = [this](const Host& host, const auto& self) -> void {
        for (VrelSprite* sprite : host.GetHostSprites()) {
            if (!sprite) continue;
            if (sprite->GetIsKovi()) mScenePets.Append(sprite);
            if (sprite->GetHostInitialized()) self(*sprite, self);
        }
    };
    if (area) walk(*area, walk);
    mScenePetsArea = area;
    mScenePetsChanges = Host::s_ListChanges;
    mScenePetsKept = true;
    return mScenePets;
}

void Oberon::Run()
{
    RenumberCurrentArea();
    if (Area* area = mCurrentArea) {
        area->RunClicks();
        area->RunAlways();
        area->RunUpdate();
    }
    if (Area* area = mCurrentArea) {
        area->FixZOrder(false);
        area->GetHostList(mDrawList, Match(eMatchAll), kHostClearFirst);
    } else {
        mDrawList.Clear();
    }
    if (g_Stage) g_Stage->DrawSprites(XSpriteList(mDrawList));
    VrelSprite::s_UserStop = nullptr;
    FixShouldIBeDeleted();
    // Every new sprite and every one marked for deletion passes through the crib, which is never the current scene:
    // its free slots went nowhere, so each footprint grew it by two and made every later deletion search them all.
    for (Area* area : mAreas)
        if (area && area != mCurrentArea.get()) area->DropFreeSlots();
    FixUglyVrelUserGrab();
}

int Oberon::HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                                intptr_t& result)
{
    CShlGlobals* g = Get_ShlGlobals();
    if (message == platform::kMsgGetSizeLimits) {
        platform::Trace(platform::kTraceNote, "Handling WM_GETMINMAXINFO in Oberon");
        if (g)
            if (platform::WindowSystem* windows = platform::Windows()) g->mWorkArea = windows->WorkArea();
        auto* limits = reinterpret_cast<platform::WindowSizeLimits*>(second);
        if (limits) {
            limits->maxPosition.x = std::max(limits->maxPosition.x, 0);
            limits->maxPosition.y = std::max(limits->maxPosition.y, 0);
            if (Area* area = mCurrentArea) {
                int32_t w = 0, h = 0;
                area->GetMinWindowSize(w, h);
                limits->minTrack = XPoint(w, h);
                area->GetMaxWindowSize(w, h);
                limits->maxTrack = XPoint(w, h);
                limits->maxSize = XPoint(w, h);
                int32_t x = limits->maxPosition.x, y = limits->maxPosition.y;
                area->AdjustMaximizedOrigin(x, y, w, h);
                limits->maxPosition = XPoint(x, y);
            }
        }
        result = 0;
        return 1;
    }
    if (message == platform::kMsgCommand && (first & 0xFFFF) >= 3000 && (first & 0xFFFF) <= 3999) {
        const int number = int(first & 0xFFFF);
        Area* current = mCurrentArea;
        if (current && std::strcmp(current->GetName(), "Adoption Center") == 0) {
            if (Sprite_Adpt* chooser = Get_g_Adpt()) chooser->LoadKovi(number, true, true);
        } else if (Sprite_Case* carryingCase = Get_g_Case(); carryingCase && ThisPetIsStillHere(int16_t(number))) {
            carryingCase->LoadKovi(number, true, true, true);
        }
        result = 0;
        return 1;
    }
    // The walk keeps its own list: an area may come or go while it handles the message.
    tlvector<XTSmartPtr<Area>> areas;
    for (Area* a : mAreas) areas.Append(XTSmartPtr<Area>(a));
    for (Area* area : areas)
        if (area && area->HandleWindozMessage(window, message, first, second, result)) return 1;
    return 0;
}

void Oberon::FixSpritesOffscreen()
{
    Area* area = mCurrentArea;
    if (!area) return;
    tlvector<XTSmartPtr<VrelSprite>> sprites;
    for (VrelSprite* s : area->GetHostSprites()) sprites.Append(XTSmartPtr<VrelSprite>(s));
    for (VrelSprite* sprite : sprites)
        if (sprite && !sprite->GetShouldIBeDeleted()) sprite->ClipToPlaypen();
}

void Oberon::PickArea(XPoint where)
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || !g_WinMenu) return;
    g_WinMenu->SetGotoMenuEnableState();
    // The shell turns the stage point into a screen point when it opens the menu.
    g->mPopupPosition = where;
    g->mPopupMenuUp = false;
    ShellRequest request;
    request.kind = eShlReqOwnerDrawnPopupMenu;
    request.menu = g_WinMenu->GetGotoMenu();
    g_KoviApp.QueueOrRun(request);
}

Host& Oberon::SeeHost(Host& host) const
{
    const char* tabs = host.GetHostTabs();
    platform::Trace(platform::kTraceNote, "\n%sHost %s:", tabs, host.GetHostName());
    for (VrelSprite* sprite : host.GetHostSprites()) {
        if (!sprite) continue;
        platform::Trace(platform::kTraceNote, "%sHost %s contains %s", tabs, host.GetHostName(),
                        sprite->GetLoadInfo().name);
        if (sprite->GetHostSprites().GetCount() > 0) {
            ++Host::s_HostNest;
            SeeHost(*sprite);
            --Host::s_HostNest;
        }
    }
    platform::Trace(platform::kTraceNote, "%sHost %s complete!\n", tabs, host.GetHostName());
    return host;
}

XDrawPort* Oberon::LoadAreaIcon(const char* name) const
{
    if (!name) return nullptr;
    auto it = mAreaIcons.find(IconKey(name));
    if (it != mAreaIcons.end()) return it->second.get();
    // The scene's module draws it; names no scene has (the scene groups) are the crib's to answer.
    const Area* area = nullptr;
    for (const Area* a : mAreas)
        if (a && a->GetName() && strcasecmp(a->GetName(), name) == 0) area = a;
    if (!area) area = GetArea("Crib");
    if (!area) return nullptr;
    std::unique_ptr<Kovi5Filmstrip> picture = area->LoadAreaIcon(name);
    if (!picture || picture->GetMode() != Kovi5Filmstrip::kModePicture) return nullptr;
    // Copied into a port of its own, so the menu keeps it when the scene's module goes.
    const XRect bounds = picture->GetBounds(short(0));
    if (bounds.IsNull()) return nullptr;
    const XRect size(0, 0, bounds.Width(), bounds.Height());
    auto icon = std::make_unique<XDrawPort>();
    icon->XInitPort(&size, 24, false, true, false);
    icon->XFillRect(size, kMenuColour);
    picture->DrawFilmstripImage(0, icon.get(), &size, nullptr);
    XDrawPort* shown = icon.get();
    // Kept like an icon given to SetAreaIcon; the one world manager is never a const object.
    const_cast<Oberon*>(this)->SetAreaIcon(name, std::move(icon));
    return shown;
}

void Oberon::SetAreaIcon(const char* name, std::unique_ptr<XDrawPort> icon)
{
    if (icon)
        mAreaIcons[IconKey(name)] = std::move(icon);
    else
        mAreaIcons.erase(IconKey(name));
}

namespace {
KoviEventWatcher theEventWatcher = nullptr;
}

void SetKoviEventWatcher(KoviEventWatcher watcher) { theEventWatcher = watcher; }

// The mice hear of destruction with their own behaviour; until then only the pets are told.
void PushEventToAllKovi(int event, VrelSprite* a, VrelSprite* b, VrelSprite* except)
{
    if (theEventWatcher) theEventWatcher(event, a, b);
    if (event == 11) {
        // The mice let go of a dying sprite (a crumb they carry) before any pet hears of it.
        tlvector<XTSmartPtr<VrelSprite>> mice;
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite && sprite != except && dynamic_cast<MouseSprite*>(sprite)) mice.Append(sprite);
        for (const XTSmartPtr<VrelSprite>& sprite : mice)
            if (auto* mouse = dynamic_cast<MouseSprite*>(sprite.get())) mouse->HandleSpriteDestroyed(a);
    }
    // A pet's reaction may register or drop sprites, so the walk runs over a copy.
    tlvector<XTSmartPtr<VrelSprite>> pets;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite && sprite != except && sprite->GetIsKovi()) pets.Append(sprite);
    for (const XTSmartPtr<VrelSprite>& sprite : pets)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite.get())) pet->PushEvent(EventName(event), a, b);
}
