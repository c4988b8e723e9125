/*
 * Runs one scene of the game: its window placement, background, pets in transit, day and night,
 * weather and mini-game. Arriving goes through RealGoToArea, which builds the helpers and brings
 * in what the last scene left behind; RunUpdate then drives each frame, and RealExitArea tears the
 * helpers down. Pets cross between scenes in static lists: HideKovi fills them on the way out and
 * MoveKovi empties them on the way in, so the old scene must be left before the new one is
 * entered. Background changes are requested through mTargetVariant and carried out step by step by
 * RunBackground.
 */
#include "Kovi/world/Area.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/stage/XStage.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Hart.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/world/AreaDayNight.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Kovi/world/WeatherController.h"
#include "Kovi/world/WallpaperPath.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Shared by all areas, since one area fills the list and another empties it. An entry can have
// become null by the time it is read, so both readers test it.
tlvector<XTSmartPtr<VrelSprite>> Area::s_KoviList;
tlvector<XTSmartPtr<VrelSprite>> Area::s_IconList;
// True while RealGoToArea is at work, so that window moves made during the change are not recorded
// as the user's own.
bool Area::s_WMWinPosNoUpdate = false;

namespace {

// Least significant byte first, whatever the machine's byte order: 300 becomes 44, 1, 0, 0. The
// cast to unsigned gives negative coordinates defined shifts, and -2 becomes 254, 255, 255, 255.
void PutInt32(uint8_t* out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

// The inverse of PutInt32. Each byte is widened to uint32_t before the shift, because a byte of
// 128 or more moved up by 24 would not fit a signed int.
int32_t GetInt32(const uint8_t* in)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(in[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// The themed scenes that tell the user once how their mini-game starts.
struct FirstVisitHelp {
    // Compared with the area's name without regard to case.
    const char* area;
    // The setting that remembers the help was shown: 1 once it has been, read as 0 when absent.
    const char* key;
    int stringId;
};
constexpr FirstVisitHelp kFirstVisitHelp[] = {
    {"Wild West", "WildWest Help", 8371},      {"Fantasy Castle", "FantCast Help", 8370},
    {"Arabia", "Arabia Help", 8373},           {"Haunted Mansion", "HauntedMan Help", 8372},
    {"AsianTemple", "AsianTem Help", 8374},
};

// Shows string `stringId` as a notice: after the frame when one is being drawn, else through the main window.
void RequestNotice(int stringId, bool withTitle)
{
    // The string number travels in mPendingMessage on the in-frame path, as the queued request
    // carries only its kind; it must therefore be set before the request is queued. Without the
    // globals nothing is shown.
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    g->mPendingMessage = stringId;
    if (g_KoviApp.mInFrame) {
        ShellRequest request;
        request.kind = withTitle ? eShlReqNoticeWithTitle : eShlReqNotice;
        g_KoviApp.QueueOrRun(request);
    } else if (platform::WindowSystem* windows = platform::Windows()) {
        windows->PostMessage(g->mMainWindow, withTitle ? platform::kMsgPendingNoticeWithTitle : platform::kMsgPendingNotice,
                             platform::kPrivateMarker, stringId);
    }
}

// The area's saved values live under its own name: "NAME's WHAT".
int32_t ReadInt32Setting(const char* key, int32_t fallback)
{
    int32_t value = fallback;
    // A failed read returns the fallback itself and not `value`, which the call may have touched.
    if (!g_DataFile.GetInstData(key, &value, sizeof value, CDataFile::kTypeBinary)) return fallback;
    return value;
}

} // namespace

// The layout is fixed by hand so it does not depend on struct padding: four 32-bit edges in bytes
// 0 to 15, the two flags in 16 and 17, then two zero bytes. Read must follow the same offsets.
void AreaLocationData::Write(uint8_t (&out)[kSize]) const
{
    PutInt32(out, rect.left);
    PutInt32(out + 4, rect.top);
    PutInt32(out + 8, rect.right);
    PutInt32(out + 12, rect.bottom);
    out[16] = minimised ? 1 : 0;
    out[17] = maximised ? 1 : 0;
    out[18] = out[19] = 0;
}

bool AreaLocationData::Read(const uint8_t* in, size_t size)
{
    // A block of another size is refused before a field is touched, so a failed read leaves the
    // object as it was.
    if (!in || size != kSize) return false;
    rect = XRect(GetInt32(in), GetInt32(in + 4), GetInt32(in + 8), GetInt32(in + 12));
    minimised = in[16] != 0;
    maximised = in[17] != 0;
    return true;
}

Area::Area(const char* name) : mAdjRegions(kAdjRegionCount)
{
    SetName(name);
    mLoadInfo.loadType = kLoadTypeArea;
}

Area::~Area()
{
    // Taken off the global list first, so the area can no longer be found there while its pictures
    // go. The area owns the pictures in mPictures.
    g_Oberon.RemArea(*this);
    for (Kovi5Filmstrip*& picture : mPictures) {
        delete picture;
        picture = nullptr;
    }
}

void Area::SetName(const char* name)
{
    // A null name counts as empty. Each copy is cut to its own buffer's size and stays terminated,
    // so a long name can differ between the three fields.
    const char* n = name ? name : "";
    std::snprintf(mLoadInfo.BName, sizeof mLoadInfo.BName, "%s", n);
    std::snprintf(mLoadInfo.name, sizeof mLoadInfo.name, "%s", n);
    std::snprintf(mLoadInfo.displayName, sizeof mLoadInfo.displayName, "%s", n);
}

void Area::RemVrelExtraCode(VrelSprite& sprite)
{
    // The stage is only repaired for a sprite leaving the area on show.
    if (g_Oberon.GetCurrentArea() == this) sprite.FixStage();
}

void Area::InitArea() { RealInitArea(); }

std::unique_ptr<Kovi5Filmstrip> Area::LoadAreaIcon(const char*) const { return nullptr; }

void Area::RealInitArea()
{
    g_Oberon.AddArea(*this);
    InitHost(eOpenAll, false, 0);
    SetAdjRegion();
    LoadToyz();
}

// False until startup has completed, which keeps RealGoToArea from showing the main window too
// early.
bool Area::GetShowWind() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mStartupComplete;
}

void Area::GetMinWindowSize(int32_t& width, int32_t& height) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    width = 560;
    height = 440;
    if (!g) return;
    // A small work area lowers the minimum: 800 by 400 gives 560 by 400. RealGoToArea compares
    // this with the absolute minimum to detect a desktop that is too small.
    width = std::min(width, g->mWorkArea.Width());
    height = std::min(height, g->mWorkArea.Height());
}

void Area::GetMaxWindowSize(int32_t& width, int32_t& height) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowFrameSizes frame;
    if (platform::WindowSystem* windows = platform::Windows()) frame = windows->FrameSizes();
    // The limit is a picture of 1024 by 768 plus the window's trimmings. With a frame of 4, a menu
    // of 20 and a caption of 20 it is 1032 by 816, then cut to the work area.
    width = 1024 + 2 * frame.frameWidth;
    height = 768 + 2 * frame.frameHeight + frame.menu + frame.caption;
    if (!g) return;
    width = std::min(width, g->mWorkArea.Width());
    height = std::min(height, g->mWorkArea.Height());
}

void Area::GetMinWindowSizeAbsolute(int32_t& width, int32_t& height) const
{
    width = 560;
    height = 440;
}

void Area::AdjustMaximizedOrigin(int32_t& x, int32_t& y, int32_t width, int32_t height) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const XRect& w = g->mWorkArea;
    // Centred when more than one pixel is spare: width 1032 in a work area from 0 to 1280 gives x
    // = 124.
    if (w.Width() - width > 1) x = w.left + (w.Width() - width) / 2;
    // A window reaching past the right edge is pushed back, but never beyond the left edge: width
    // 1300 at x = 0 in 1280 gives max(-20, 0) = 0, so the left side stays in view.
    if (x + width > w.right) x = std::max<int32_t>(w.right - width, w.left);
    if (w.Height() - height > 1) y = w.top + (w.Height() - height) / 2;
    if (y + height > w.bottom) y = std::max<int32_t>(w.bottom - height, w.top);
}

void Area::AdjustNormalOrigin(const AreaLocationData& loc) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    // Acts only on a saved normal position, and below only on a window that is visible and not
    // minimised.
    if (!g || !windows || loc.minimised || loc.maximised || loc.IsEmpty()) return;
    if (windows->IsVisible(g->mMainWindow) && !windows->IsMinimised(g->mMainWindow))
        windows->MoveWindow(g->mMainWindow, loc.rect);
}

// `loc` is both input and output: the rectangle it holds on entry is the default, centred and used
// when no valid saved location is found.
void Area::LoadAreaLoc(const char* key, AreaLocationData& loc)
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect work = g ? g->mWorkArea : XRect(0, 0, 1024, 768);
    uint8_t bytes[AreaLocationData::kSize] = {};
    AreaLocationData stored;
    // Moves the rectangle so its middle meets the work area's middle, keeping its size.
    const auto centre = [&work](XRect r) {
        const int dx = (work.left + work.right) / 2 - (r.left + r.right) / 2;
        const int dy = (work.top + work.bottom) / 2 - (r.top + r.bottom) / 2;
        r.Offset(dx, dy);
        return r;
    };
    if (key && g_DataFile.GetInstData(key, bytes, sizeof bytes, CDataFile::kTypeBinary) &&
        stored.Read(bytes, sizeof bytes)) {
        int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
        GetMinWindowSize(minW, minH);
        GetMaxWindowSize(maxW, maxH);
        XRect r = stored.rect;
        // The saved size is held within today's limits with the left edge kept, so a saved width
        // of 2000 under a maximum of 1032 becomes 1032. The inner max is needed because std::clamp
        // is undefined when its upper bound is below its lower one.
        r.right = r.left + std::clamp<int32_t>(r.Width(), minW, std::max(minW, maxW));
        r.bottom = r.top + std::clamp<int32_t>(r.Height(), minH, std::max(minH, maxH));
        // A window even partly outside the work area is centred again, as after a change to a
        // smaller screen. In a work area 0 to 1024 wide, 600 to 1200 becomes 212 to 812.
        const bool inside = r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
        loc.rect = inside ? r : centre(r);
        loc.minimised = stored.minimised;
        loc.maximised = stored.maximised;
        return;
    }
    loc.rect = centre(loc.rect);
    loc.minimised = false;
    loc.maximised = false;
}

// True means the message was a move of the main window while this area is current, even if nothing
// was recorded. `loc` is updated in place.
bool Area::RealCheckForWindowChanges(AreaLocationData& loc, platform::WindowHandle window, uint32_t message,
                                     uintptr_t, intptr_t)
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || g_Oberon.GetCurrentArea() != this || window != g->mMainWindow ||
        message != platform::kMsgWindowMoved)
        return false;
    if (s_WMWinPosNoUpdate) return true;
    const bool minimised = windows->IsMinimised(window);
    const XRect now = windows->RestoredRect(window);
    const char* const modes[] = {"NRM", "MIN", "MAX"};
    // Worked out before the flags are overwritten below; both the trace and the test for a normal
    // window need the old state.
    const int oldMode = loc.minimised ? 1 : loc.maximised ? 2 : 0;
    const int newMode = minimised ? 1 : 0;
    platform::Trace(platform::kTraceShell,
                    "DoUp, Old Min, Max= %s, %s, %s New Cmd= %s Old X,Y= %3d, %3d New X,Y= %3d, %3d",
                    loc.minimised ? "T" : "F", loc.maximised ? "T" : "F", modes[oldMode], modes[newMode],
                    int(loc.rect.left), int(loc.rect.top), int(now.left), int(now.top));
    const bool wasNormal = oldMode == 0;
    loc.minimised = minimised;
    loc.maximised = false;
    // The rectangle changes only on a move from normal to normal. Minimising or coming back leaves
    // the last normal position intact, and an empty rectangle is ignored.
    if (wasNormal && !minimised && now.Width() > 0 && now.Height() > 0) loc.rect = now;
    return true;
}

void Area::GoToArea() { RealGoToArea(); }

void Area::ExitArea() { RealExitArea(); }

void Area::RealGoToArea()
{
    CShlGlobals* g = Get_ShlGlobals();
    if (g) g->mShlMode = GetShlMode();
    // Stays set until the window has been moved and shown and the sprites are in place.
    s_WMWinPosNoUpdate = true;
    // Comes before ApplyVariant, so a day or night picture replaces the wallpaper where the area
    // has one and the wallpaper stays where it has not.
    LoadBackground();

    // RealExitArea drops this object, so each visit makes a new one. It is ticked once before
    // GetNight is asked, as the first variant depends on the answer.
    if (mDayNightEnabled && !mDayNight) {
        mDayNight = std::make_unique<AreaDayNight>();
        mDayNight->Tick();
    }
    const bool night = mDayNight && mDayNight->GetNight();
    ApplyVariant(night ? eVariantNight : eVariantDay);
    // The scene comes in from black.
    mTargetVariant = mVariant + 1;
    // The target is stored as the variant plus one, so that 0 can mean no change is pending. Being
    // nonzero, it also stops RunBackground from choosing another variant until the fade-in ends.
    mRequestMode = 0;
    mFadingOut = false;
    mFadingIn = true;
    mFadeLevel = 0.0f;
    if (g_Stage) g_Stage->SetBrightness(mFadeLevel);

    if (mWeatherFlags[0] || mWeatherFlags[1]) {
        mWeather = std::make_unique<WeatherController>();
        mWeather->Start(mWeatherFlags[0], mWeatherFlags[1], mWeatherParam);
    }
    if (mMiniGameEnabled) mMiniGame = std::make_unique<MiniGameController>(this);
    if (VrelSprite* cursor = Get_g_CursorSprite()) g_Oberon.MoveVrelToHost(*cursor, *this, -1);

    if (g && g->mStartupComplete) MoveMyWindow(true);
    if (GetShowWind()) ShowMyWindow();
    InitTempVrel();
    // The case and pets arrive and the mice are placed first; the offscreen and depth-order passes
    // after them then cover the newcomers too.
    if (GetMoveCase()) g_Oberon.MoveCase();
    if (GetMoveKovi()) MoveKovi();
    MoveMice();
    g_Oberon.FixSpritesOffscreen();
    FixZOrder(true);

    CDlgGlobals* dlg = Get_DlgGlobals();
    platform::WindowSystem* windows = platform::Windows();
    // The request is cleared once the dialog has been raised, so later arrivals do not raise it
    // again.
    if (dlg && windows && windows->IsWindow(dlg->mPhotoDialog) && dlg->mPhotoDialogUp && dlg->mPhotoRequest) {
        windows->ShowWindow(dlg->mPhotoDialog, platform::ShowCommand::kShow);
        windows->BringToFront(dlg->mPhotoDialog);
        windows->PostMessage(dlg->mPhotoDialog, platform::kMsgPrivateFirst, platform::kPrivateMarker, 0);
        dlg->mPhotoRequest = false;
    }
    s_WMWinPosNoUpdate = false;

    int32_t minW = 0, minH = 0, absW = 0, absH = 0;
    GetMinWindowSize(minW, minH);
    GetMinWindowSizeAbsolute(absW, absH);
    // Warns when the work area has pushed either minimum below its absolute value: a height of 400
    // against 440 is enough.
    if ((minW < absW || minH < absH) && dlg && dlg->mWarnAboutWorkspace)
        WarnErr::WarningMessageWithShutoff(ErrorType(67), 5539, 5553, &dlg->mWarnAboutWorkspace);
}

void Area::RealExitArea()
{
    // A fade ends with the area that ran it.
    if (g_Stage) g_Stage->SetBrightness(1.0f);
    mDayNight.reset();
    const CShlGlobals* g = Get_ShlGlobals();
    // With the day and night object gone, the variant falls back to the global mode: night only
    // when night is forced, otherwise day.
    mVariant = (g && g->mDayNightMode == AreaDayNight::kModeNight) ? eVariantNight : eVariantDay;
    if (mWeather) mWeather->Stop();
    mWeather.reset();
    // The running game is ended while its controller still exists; the reset then frees the
    // controller.
    if (mMiniGame) mMiniGame->DeleteMiniGame();
    mMiniGame.reset();
    mTempObject.reset();
    KillTempVrel();

    tlvector<VrelSprite*> held;
    // The list is collected before any sprite is touched, so the loop does not walk the host's own
    // list while sprites are being reset.
    GetHostList(held, Match(eMatchAll), kHostAll | kHostClearFirst);
    for (VrelSprite* sprite : held) {
        if (!sprite) continue;
        sprite->AddExtras();
        if (auto* pet = dynamic_cast<PetSprite*>(sprite))
            pet->ResetPet();
        else if (auto* mouse = dynamic_cast<MouseSprite*>(sprite))
            mouse->ResetMouse();
    }
    if (VrelSprite* heart = Get_g_Hart())
        if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*heart, *crib, -1);
    // Last, so that the pets handed on have already been reset.
    HideKovi();
}

void Area::HideKovi()
{
    const KoviMatch pets(eMatchAll);
    // With no pet leaving, the lists stay as they are, and pets still waiting from an earlier exit
    // keep their place for the next arrival.
    if (GetHostSize(pets, 0) == 0) return;
    // Pets of an earlier change that never arrived anywhere go now.
    for (XTSmartPtr<VrelSprite>& waiting : s_KoviList)
        if (waiting) waiting->SetShouldIBeDeleted(true);
    GetHostList(s_KoviList, pets, kHostClearFirst);
    if (Sprite_Adpt* chooser = Get_g_Adpt(); chooser && chooser->GetInHost() == this) chooser->GetIconList(s_IconList);
    if (Sprite_Case* carryingCase = Get_g_Case(); carryingCase && carryingCase->GetInHost() == this)
        carryingCase->GetIconList(s_IconList);
}

void Area::MoveKovi()
{
    for (XTSmartPtr<VrelSprite>& entry : s_KoviList) {
        VrelSprite* pet = entry.get();
        // Skips pets that died in transit or were marked for deletion by HideKovi.
        if (!pet || pet->GetShouldIBeDeleted()) continue;
        g_Oberon.MoveVrelToHere(*pet, -1);
        if (auto* p = dynamic_cast<PetSprite*>(pet)) p->SwitchToNewEnvironment();
    }
    // The icons must be handed over before the lists are cleared.
    if (Sprite_Case* carryingCase = Get_g_Case()) carryingCase->SetIconList(s_IconList);
    s_KoviList.Clear();
    s_IconList.Clear();
}

void Area::MoveMice()
{
    const int lairs = mLairs.GetCount();
    // Without a lair the modulo below would divide by zero, so the mice stay where they are.
    if (lairs == 0) return;
    const MiceMatch mice(eMatchAll);
    tlvector<VrelSprite*> found;
    // Searches all sprites and not just this area's, so mice left in another scene move here too.
    mice.ScreenList(g_Oberon.GetAllSprites(), found, false);
    for (VrelSprite* mouse : found) {
        Sprite_Lair* lair = mLairs[platform::GameDraw() % lairs];
        if (lair) lair->MoveVrelInside(*mouse, nullptr);
    }
}

void Area::ShowMyWindow() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || !windows->IsWindow(g->mMainWindow)) return;
    windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kShow);
    windows->BringToFront(g->mMainWindow);
}

void Area::LoadBackground()
{
    if (!UsesBackground()) {
        if (g_Stage) g_Stage->KillTilePort();
        return;
    }
    CShlGlobals* g = Get_ShlGlobals();
    char path[CShlGlobals::kPathSize] = {};
    auto picture = std::make_unique<Kovi5Filmstrip>(nullptr);
    bool loaded = false;
    if (g && MakeWallpaperPath(g->mPlaypenWallpaper, path, sizeof path)) {
        try {
            loaded = picture->LoadFilmstrip(path);
        } catch (ErrorType) {
            // An unreadable picture is treated as a failed load and not as an error of the whole
            // program, so the pending error is cleared as well.
            XApex::ClearError();
            loaded = false;
        }
    }
    if (!loaded) {
        // A wallpaper that cannot be shown gives way to the logo the next time.
        if (g) std::snprintf(g->mPlaypenWallpaper, sizeof g->mPlaypenWallpaper, "%s", kDefaultWallpaper);
        if (g_Stage) g_Stage->KillTilePort();
        return;
    }
    if (!g_Stage) return;
    g_Stage->LoadTilePort(*picture);
    g_Stage->SetFullRedraw();
}

void Area::DoPhysics(VrelSprite* sprite) const
{
    if (sprite) sprite->DoDefaultPhysics(false);
}

// Appends to `out` without clearing it. Ledges closed to pets are included only when `all` is
// true; the unnamed flag has no effect here.
void Area::GetLedgeList(tlvector<XTSmartPtr<Ledge>>& out, bool, bool all) const
{
    for (Ledge* ledge : mLedges)
        if (ledge && (all || ledge->GetPetsAllowed())) out.Append(XTSmartPtr<Ledge>(ledge));
}

const XRegion& Area::GetAdjRegion(EAreaAdj adj) const
{
    // A bad index reads the nearest valid region, while AddAdjRegionRect drops one.
    const int i = std::clamp<int>(adj, 0, kAdjRegionCount - 1);
    return mAdjRegions[size_t(i)];
}

void Area::GetWorldBoundary(XRect& bounds) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    bounds = g ? g->mShlRect : XRect();
    // The world reaches 200 pixels past the shell's rectangle on each side: 0, 0, 800, 600 becomes
    // -200, -200, 1000, 800.
    bounds = XRect(bounds.left - 200, bounds.top - 200, bounds.right + 200, bounds.bottom + 200);
}

void Area::AddAdjRegionRect(EAreaAdj adj, const XRect& rect)
{
    if (adj < 0 || adj >= kAdjRegionCount) return;
    mAdjRegions[size_t(adj)].JustAppend(rect);
}

void Area::SeeAdjRegion()
{
    XDrawPort* port = XDrawPort::theirScreenDrawPort;
    if (!port) return;
    for (int i = 0; i < kAdjRegionCount; ++i) {
        const XRegion& region = mAdjRegions[size_t(i)];
        for (int r = 0; r < region.GetCount(); ++r) port->XFrameRect(region.GetRect(r), i);
    }
}

void Area::SeeAllLedges()
{
    XDrawPort* port = XDrawPort::theirScreenDrawPort;
    if (!port) return;
    for (Ledge* ledge : mLedges)
        if (ledge) port->XFrameRect(ledge->GetBounds(), 251);
}

// Beside the scene's start check, which says the same.
void MiniGameController::SayOnePetWanted(int pets) { RequestNotice(pets == 0 ? 8361 : 8362, false); }

bool Area::CheckForMiniGameStart(const XRect& rect)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || !mMiniGame || mMiniGame->GetIsRunning()) return false;
    // Down now and up in the entry before: only a fresh press counts, so holding the button does
    // not ask again each time.
    if (!g->mLeftButtonHistory[0] || g->mLeftButtonHistory[1]) return false;
    // A click made while the hand holds something belongs to that object and not to the game.
    if (VrelSprite* cursor = Get_g_CursorSprite(); cursor && cursor->GetGrabbing()) return false;
    if (VrelSprite::s_UserGrab) return false;
    if (!rect.Contains(g->mCursorHistory[0])) return false;
    Area* current = g_Oberon.GetCurrentArea();
    const int pets = current ? current->GetHostSize(KoviMatch(eMatchAll), 0) : 0;
    // Exactly one pet is needed. None and several get different notices, and neither starts the
    // game.
    if (pets == 1) return mMiniGame->StartMiniGame(MiniGameType(mMiniGameKind));
    MiniGameController::SayOnePetWanted(pets);
    return false;
}

void Area::AddLedge(Ledge* ledge)
{
    if (ledge) mLedges.Append(ledge);
}

void Area::RemoveLedge(Ledge* ledge)
{
    // Only the first match goes, and the return is needed because the indexes shift after the
    // removal.
    for (int i = 0; i < mLedges.GetCount(); ++i)
        if (mLedges[i] == ledge) {
            mLedges.RemoveAt(i);
            return;
        }
}

// How far below `y` the ground lies at depth `z`, in a straight line from 0 at the far depth to
// the full distance at the near one. With bottom 600, y 400, near 0 and far 1000, z = 250 gives
// 200 / 1000 * 750 = 150. The guard also avoids dividing by an empty depth range.
int Area::YProjectionToGround(int y, int z) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    const int bottom = g ? g->mShlRect.bottom : 0;
    if (z >= mFarDepth || mFarDepth == mNearDepth) return 0;
    return int(double(bottom - y) / double(mFarDepth - mNearDepth) * double(mFarDepth - z));
}

// Turns a drop from `y1` to `y2` back into a depth. With bottom 600, y1 400, near 0 and far 1000,
// a depth unit is 0.2 pixels, so y2 = 500 gives 1000 - 500 = 500. No drop means the far depth, and
// the last 10 pixels give a fixed depth just inside the near one.
int Area::ZProjectionToGround(int y1, int y2) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    const int bottom = g ? g->mShlRect.bottom : 0;
    if (y2 <= y1) return mFarDepth;
    if (y2 > bottom - 10) return mNearDepth + 20;
    const double perDepth = double(bottom - y1) / double(mFarDepth - mNearDepth);
    if (perDepth == 0.0) return mFarDepth;
    return mFarDepth - int(double(y2 - y1) / perDepth);
}

void Area::RunUpdate()
{
    Host::RunUpdate();
    // Day and night and the weather tick before RunBackground reads them, so a change is noticed
    // in the same update.
    if (mDayNight) mDayNight->Tick();
    if ((mWeatherFlags[0] || mWeatherFlags[1]) && mWeather) mWeather->Tick();
    if (mMiniGameEnabled && mMiniGame) mMiniGame->RunGame();
    RunFirstVisitHelp();
    RunBackground();
    RunBanner();
    RunLairCovers();
}

void Area::RunFirstVisitHelp()
{
    for (const FirstVisitHelp& help : kFirstVisitHelp) {
        if (strcasecmp(GetName(), help.area) != 0) continue;
        // Called on every update, so this stored 1 is what keeps the notice from coming back.
        if (ReadInt32Setting(help.key, 0) == 1) return;
        // The key is set first, so the help shows once even when the notice fails.
        const int32_t one = 1;
        g_DataFile.SetInstData(help.key, &one, sizeof one, CDataFile::kTypeBinary);
        RequestNotice(help.stringId, true);
        return;
    }
}

void Area::ApplyVariant(int32_t variant)
{
    mVariant = variant;
    mNight = variant == eVariantNight || variant == eVariantWeatherNight;
    // Both weather variants share the third picture and differ only in mNight. A missing picture
    // leaves the current background in place.
    Kovi5Filmstrip* picture = variant == eVariantDay ? mPictures[0] : variant == eVariantNight ? mPictures[1] : mPictures[2];
    if (picture && g_Stage) {
        g_Stage->LoadTilePort(*picture);
        g_Stage->SetFullRedraw();
    }
}

void Area::RunBackground()
{
    // A new variant is chosen only when no change is under way; one that arises during a fade is
    // picked up after it.
    if (mTargetVariant == 0 && mRequestMode == 0) {
        const bool weather = mHasWeatherBackground && mWeather && mWeather->GetActive();
        const bool night = mDayNight && mDayNight->GetNight();
        const int32_t wanted = weather ? (night ? eVariantWeatherNight : eVariantWeather)
                                       : (night ? eVariantNight : eVariantDay);
        if (wanted != mVariant) {
            mTargetVariant = wanted + 1;
            // With mWeatherSwitch set, day to weather and back use request modes 1 and 2 in place
            // of the fade. Changes to or from a night variant still fade.
            if (mWeatherSwitch && mVariant == eVariantDay && wanted == eVariantWeather)
                mRequestMode = 1;
            else if (mWeatherSwitch && mVariant == eVariantWeather && wanted == eVariantDay)
                mRequestMode = 2;
            else
                mFadingOut = true;
        }
    }
    if (mTargetVariant == 0 && mRequestMode == 0) return;
    switch (mRequestMode) {
    case 2:
    case 4:
        // These modes swap the picture at once at full brightness. Mode 4 also ends itself here,
        // while mode 2 stays set.
        if (mTargetVariant) ApplyVariant(mTargetVariant - 1);
        mTargetVariant = 0;
        mFadeLevel = 1.0f;
        if (mRequestMode == 4) mRequestMode = 0;
        break;
    case 0:
        if (mFadingOut) {
            // With a step of 0.25 the scene is black after four updates, the picture changes
            // unseen, and four more bring it back. Only then is the target cleared.
            mFadeLevel -= mFadeStep;
            // Black reached: the new picture goes in and the scene comes back.
            if (mFadeLevel <= 0.0f) {
                ApplyVariant(mTargetVariant - 1);
                mFadingOut = false;
                mFadingIn = true;
                mFadeLevel = 0.0f;
            }
        } else if (mFadingIn) {
            mFadeLevel += mFadeStep;
            if (mFadeLevel >= 1.0f) {
                mFadeLevel = 1.0f;
                mFadingIn = false;
                mTargetVariant = 0;
            }
        } else {
            // A target with neither fade running is dropped, so that choosing can start again.
            mTargetVariant = 0;
        }
        break;
    default:
        // Other modes leave picture, brightness and target alone, so the pending variant is kept.
        return;
    }
    if (g_Stage) g_Stage->SetBrightness(mFadeLevel);
}

void Area::RunBanner()
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    if (VrelSprite* banner = Get_g_BannerSprite()) {
        // The host tests make each move happen once per change of the flag and not on every
        // update. While unwanted, the banner is kept in the Crib.
        if (g->mWantBannerHelp && banner->GetInHost() != this) {
            g_Oberon.MoveVrelToHost(*banner, *this, -1);
            banner->SetDirty(true);
        } else if (!g->mWantBannerHelp && banner->GetInHost() == this) {
            if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*banner, *crib, -1);
        }
    }
}

void Area::RunLairCovers()
{
    const CShlGlobals* g = Get_ShlGlobals();
    // The area keeps its own copy of the setting, so the lairs are only redrawn when it differs.
    if (!g || g->mCoverMouseHole == mCoverMouseHole) return;
    mCoverMouseHole = g->mCoverMouseHole;
    for (Sprite_Lair* lair : mLairs)
        if (lair) lair->FixFrame(mCoverMouseHole);
}
