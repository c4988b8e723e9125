#include "Kovi/world/DownloadArea.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/stage/XStage.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/Sprite_Hart.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The sound class of each ground kind: 0 none, 1 and 2 soft, 3 hard, 5 deep.
constexpr int32_t kSurfaceSoundClass[16] = {0, 1, 2, 0, 0, 0, 5, 0, 0, 0, 0, 1, 3, 0, 0, 0};

// The print, hole or earth a ground kind takes.
const char* PrintName(int kind)
{
    switch (kind) {
    case 1: return "D1";
    case 2: return "G1";
    case 5: return "C1";
    case 11: return "S1";
    case 12: return "W1";
    default: return nullptr;
    }
}

int Draw() { return platform::GlobalRandom().Next() >> 2; }

// "\Art\Sprites\Area\" N "\Sounds_Area_" N ".txt" is the longest path of a scene.
static_assert(18 + 2 * DownloadArea::kMaxFolderName + 17 < CShlGlobals::kPathSize);

} // namespace

AreaLocationData DownloadArea::s_AreaLoc;

DownloadArea::~DownloadArea()
{
    if (s_AreaLoc.IsEmpty()) return;
    uint8_t bytes[AreaLocationData::kSize];
    s_AreaLoc.Write(bytes);
    g_DataFile.SetInstData(kAreaLocKey, bytes, sizeof bytes, CDataFile::kTypeBinary);
    s_AreaLoc = AreaLocationData();
}

int32_t DownloadArea::SurfaceSoundClass(int kind) { return kind >= 0 && kind < 16 ? kSurfaceSoundClass[kind] : 0; }

std::string DownloadArea::ScenePath(const char* prefix, const char* suffix) const
{
    return std::string(kAreaFolder) + mFolder + "\\" + prefix + mFolder + suffix;
}

void DownloadArea::DoInitDownload(LoadInfo const& info, XLibraryList* list)
{
    XSound::DoInitDownload(info, list);
    mLoadInfo = info;
    mFolder.clear();
    HINSTANCE const* modules = list ? list->GetInstanceList() : nullptr;
    if (modules && modules[0]) {
        char tag[256];
        if (XDownload::s_GetResourceTag(modules[0], tag, sizeof tag)) mFolder = tag;
    }
    // The folder name comes from the module and becomes part of every path of the scene, twice: it must stay one
    // plain name and leave every path whole.
    if (!mFolder.empty() && !IsSafeFileName(mFolder, kMaxFolderName)) {
        platform::Trace(platform::kTraceNote, "Scene \"%s\": folder name \"%s\" refused", info.BName, mFolder.c_str());
        mFolder.clear();
    }
    const auto setPath = [](char (&path)[CShlGlobals::kPathSize], const std::string& value) {
        std::snprintf(path, sizeof path, "%s", value.c_str());
    };
    setPath(mDayPath, mFolder.empty() ? std::string() : ScenePath("", ".bmp"));
    setPath(mNightPath, mFolder.empty() || !mDayNightEnabled ? std::string() : ScenePath("", "n.bmp"));
    setPath(mWeatherPath, mFolder.empty() || !mHasWeatherBackground ? std::string() : ScenePath("", "r.bmp"));
    RealInitArea();
}

void DownloadArea::InitSoundsAndPlace()
{
    if (!mFolder.empty()) XSoundInit(ScenePath("Sounds_Area_", ".txt").c_str());
    if (s_AreaLoc.IsEmpty()) {
        int32_t width = 0, height = 0;
        GetMaxWindowSize(width, height);
        s_AreaLoc.rect = XRect(0, 0, width, height);
        LoadAreaLoc(kAreaLocKey, s_AreaLoc);
    }
}

void DownloadArea::RealInitArea()
{
    InitSoundsAndPlace();
    mBanners.Clear();
    mSurfaces.Clear();
    if (!mFolder.empty()) {
        GetBannerDataFromFile(ScenePath("BEvent_", ".txt").c_str(), mBanners);
        try {
            SurfaceMap loaded(ScenePath("", ".srf").c_str(), GetLibraryList());
            if (!loaded.IsEmpty())
                mSurfaces.SetSurfaceMap(loaded.GetRows(), loaded.GetColumns(), loaded.GetCellSize(), loaded.GetCells(),
                                        loaded.GetHorizon(), loaded.GetWallRow());
        } catch (ErrorType e) {
            // A damaged map leaves the scene without one.
            platform::Trace(platform::kTraceNote, "Scene \"%s\": surface map refused (error %d)", GetName(), int(e));
            XApex::ClearError();
        }
    }
    Area::RealInitArea();
}

void DownloadArea::ShowMyWindow() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || !windows->IsWindow(g->mMainWindow)) return;
    windows->ShowWindow(g->mMainWindow, s_AreaLoc.minimised ? platform::ShowCommand::kMinimise : platform::ShowCommand::kShow);
    windows->BringToFront(g->mMainWindow);
}

void DownloadArea::MoveMyWindow(bool show)
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || !windows->IsWindow(g->mMainWindow) || windows->IsMinimised(g->mMainWindow)) return;
    if (!s_AreaLoc.IsEmpty()) windows->MoveWindow(g->mMainWindow, s_AreaLoc.rect);
    if (!show) windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kHide);
}

void DownloadArea::AdjustNormalOrigin() const { Area::AdjustNormalOrigin(s_AreaLoc); }

int DownloadArea::HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first,
                                      intptr_t second, intptr_t&)
{
    if (message == platform::kMsgWindowMoved) RealCheckForWindowChanges(s_AreaLoc, window, message, first, second);
    return 0;
}

void DownloadArea::SeeAllSurfaces()
{
    if (g_Stage) mSurfaces.SeeAllSurfaces(g_Stage->GetDrawPort());
}

int DownloadArea::GetSmoothHorizonAt(const XPoint&) const
{
    if (mSurfaces.GetSmoothHorizon() < 0 && !mSurfaces.IsEmpty())
        const_cast<SurfaceMap&>(mSurfaces).ComputeSmoothHorizon();
    return mSurfaces.GetSmoothHorizon();
}

ESurfaceAdj DownloadArea::GetSurfaceAdjAt(const XPoint& p) const
{
    switch (SurfaceSoundClass(mSurfaces.GetSurfaceAt(p))) {
    case 3: return 0;
    case 1:
    case 2:
    case 4: return 1;
    case 5: return 2;
    default: return 3;
    }
}

DxSHandle DownloadArea::PlaySoundIndex(int index, bool loop, int volume, int pan, int frequency) const
{
    XSoundFX fx;
    fx.mVolume = volume;
    fx.mPan = pan;
    fx.mFrequency = frequency;
    fx.mLoop = loop;
    return const_cast<DownloadArea*>(this)->XSoundPlay(index, fx, this);
}

DxSHandle DownloadArea::PlaySoundIndexMaybe(int index, bool loop, int volume, int pan, int frequency) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && !g->mPlayAreaSounds) return DxSHandle();
    return PlaySoundIndex(index, loop, volume, pan, frequency);
}

// Footsteps come in groups of ten variants: by the ground's sound class, then dogs after cats, then the foot.
void DownloadArea::PlayFootstep(const XPoint& p, bool isDog, EFoot foot, bool noFootprints) const
{
    const int kind = mSurfaces.GetSurfaceAt(p);
    PlaySoundIndex(10 * (SurfaceSoundClass(kind) + 4 * (3 * int(isDog) + int(foot))) + Draw() % 10, false, 100, 0, 0);
    if (foot == eFootBody || noFootprints) return;
    const char* print = PrintName(kind);
    if (!print) return;
    auto* footprint = new Sprite_Foot;
    footprint->InitFoot(GetNewSessionID(kFootprintClass), p, print);
    g_Oberon.MoveVrelToHost(*footprint, const_cast<DownloadArea&>(*this), -1);
}

bool DownloadArea::GetHoleTypeName(const XPoint& p, char* out) const
{
    const int kind = mSurfaces.GetSurfaceAt(p);
    if (kind != 1 && kind != 2 && kind != 11) return false;
    std::strcpy(out, PrintName(kind));
    return true;
}

Sprite_Hole* DownloadArea::MakeHoleHere(const XPoint& p) const
{
    char name[8];
    if (!GetHoleTypeName(p, name)) return nullptr;
    auto* hole = new Sprite_Hole;
    hole->InitHole(GetNewSessionID(kHoleAndDirtClass), p, name);
    g_Oberon.MoveVrelToHost(*hole, const_cast<DownloadArea&>(*this), -1);
    return hole;
}

Sprite_Dirt* DownloadArea::MakeDirtHere(const XPoint& p) const
{
    const int kind = mSurfaces.GetSurfaceAt(p);
    auto* dirt = new Sprite_Dirt;
    dirt->InitDirt(GetNewSessionID(kHoleAndDirtClass), p, kind == 2 ? "Grass" : kind == 11 ? "Sand" : "Dirt");
    g_Oberon.MoveVrelToHost(*dirt, const_cast<DownloadArea&>(*this), -1);
    return dirt;
}

void DownloadArea::LoadBackground()
{
    const char* paths[3] = {mDayPath, mNightPath, mWeatherPath};
    for (int variant = 2; variant >= 0; --variant) {
        delete mPictures[variant];
        mPictures[variant] = nullptr;
        if (!paths[variant][0]) continue;
        auto picture = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        try {
            if (picture->LoadBMP(paths[variant])) mPictures[variant] = picture.release();
        } catch (ErrorType) {
            XApex::ClearError();
        }
    }
    if (mPictures[0] && g_Stage) {
        g_Stage->LoadTilePort(*mPictures[0]);
        g_Stage->SetFullRedraw();
    }
}

XDrawPort* DownloadArea::LoadAreaIcon(const char* name) const
{
    if (!name || !IsSafeFileName(name)) return nullptr;
    const std::string path = std::string(kAreaFolder) + name + "\\Icon_" + name + ".bmp";
    try {
        std::unique_ptr<XMemory> dib = XOpenDIB(path.c_str(), GetLibraryList(), false);
        if (!dib || !XRemapDibColor(dib.get(), XDrawPort::kTransparent, kColorMenu)) return nullptr;
        return XBitmapFromDib(dib.get()).release();
    } catch (ErrorType) {
        XApex::ClearError();
        return nullptr;
    }
}

const char* DownloadArea::EditionString(int number, std::string& scratch)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || number < 0) return nullptr;
    char text[kMaxAboutString + 1];
    for (HINSTANCE module : g->mResourceModules)
        if (module && module->LoadString(uint32_t(number), text, sizeof text)) {
            scratch = text;
            return scratch.c_str();
        }
    return nullptr;
}

char* DownloadArea::ComposeAboutText(XMemory& list, char* buffer, int size, StringLookup lookup)
{
    if (!buffer || size < 1) return nullptr;
    buffer[0] = 0;
    std::string text, scratch;
    char line[64];
    while (list.fgets(line, sizeof line)) {
        char* end = nullptr;
        const long number = std::strtol(line, &end, 10);
        if (end == line) {
            // A blank line (or the end of an over-long one) adds nothing.
            if (line[std::strspn(line, " \t\r\n")] == 0) continue;
            return nullptr;
        }
        const char* found = number >= 0 && number <= 0xFFFF ? lookup(int(number), scratch) : nullptr;
        if (!found) return nullptr;
        text.append(found, strnlen(found, kMaxAboutString));
        text += "\r\n";
    }
    if (text.size() >= 2) text.resize(text.size() - 2);
    const size_t kept = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = 0;
    return buffer;
}

char* DownloadArea::LoadAreaAboutText(const char* name, char* buffer, int size) const
{
    if (!name || !IsSafeFileName(name)) return nullptr;
    const std::string path = std::string(kAreaFolder) + name + "\\About_" + name + ".txt";
    XMemory list(GetLibraryList());
    try {
        if (list.XLoadFromFile(path.c_str(), "rt", 0, false) != kErrNone) return nullptr;
    } catch (ErrorType) {
        XApex::ClearError();
        return nullptr;
    }
    return ComposeAboutText(list, buffer, size, &EditionString);
}

void DownloadArea::SetHostCharacterInfo(PetSprite* pet)
{
    if (pet) pet->GetLoadInfo().flags |= 0x200;
}

const Banner* DownloadArea::ChooseBanner(const tlvector<Banner>& banners)
{
    if (banners.GetCount() < 1) return nullptr;
    return &banners[Draw() % banners.GetCount()];
}

// A visitor is built like any breed item and never saved with the scene. Naming it, its first steps in the scene
// and its notice to the photo album come with the pets themselves.
PetSprite* DownloadArea::CreateHostCharacter(char*, short dogBreed, char*, char* dogBanners, char*, bool,
                                             short catBreed, char*, char* catBanners, char*, bool)
{
    const CShlGlobals* g = Get_ShlGlobals();
    Area* here = g_Oberon.GetCurrentArea();
    if (!g || g->mNoHostsInScene || !here || here->GetHostSize(KoviMatch(), 0) >= 3) return nullptr;
    if (Draw() % 100 <= 84 || Draw() % 100 <= 84) return nullptr;
    bool dog = g->mRunMode == CShlGlobals::kRunModeRuvo;
    if (g->mRunMode == CShlGlobals::kRunModeKovi) dog = Draw() % 2 == 0;
    const short breed = dog ? dogBreed : catBreed;
    const char* banners = dog ? dogBanners : catBanners;
    LoadInfo const* record = DownloadInfo::FindLoadInfo(dog ? kLoadTypeDog : kLoadTypeCat,
                                                        DownloadInfo::_MatchByClassID(breed));
    if (!record) return nullptr;
    LoadInfo info = *record;
    info.id = GetNewSessionID(kVisitorClass);
    XDownload* built = XDownload::DLLNew(info.loadType, info.DName, info.itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) {
        delete built;
        return nullptr;
    }
    pet->SetLoadInfo(info);
    SetHostCharacterInfo(pet);
    if (breed != 1020 && breed != 1021) g_Oberon.MoveVrelToHere(*pet, -1);
    tlvector<Banner> events;
    if (banners) pet->GetBannerDataFromFile(banners, events);
    if (const Banner* event = ChooseBanner(events)) BannerAble::s_BEvent = *event;
    return pet;
}

void TransitionArea::RealInitArea()
{
    InitSoundsAndPlace();
    g_Oberon.AddArea(*this);
    InitHost(eOpenAll, false, 0);
    SetAdjRegion();
}

std::string TransitionArea::TargetName(const std::string& name)
{
    return name.size() > 3 ? name.substr(0, name.size() - 3) : std::string();
}

void TransitionArea::RealGoToArea()
{
    CShlGlobals* g = Get_ShlGlobals();
    s_WMWinPosNoUpdate = true;
    if (g) g->mShlMode = GetShlMode();
    mFrameCount = 0;
    mFrameLimit = mFirstVisit ? mFirstVisitFrames : mLaterVisitFrames;
    mFirstVisit = false;
    CDlgGlobals* dlg = Get_DlgGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (dlg && windows && windows->IsWindow(dlg->mPhotoDialog))
        windows->ShowWindow(dlg->mPhotoDialog, platform::ShowCommand::kHide);
    LoadBackground();
    if (VrelSprite* cursor = Get_g_CursorSprite()) g_Oberon.MoveVrelToHost(*cursor, *this, -1);
    MoveMyWindow(true);
    ShowMyWindow();
    InitTempVrel();
    g_Oberon.FixSpritesOffscreen();
    FixZOrder(true);
    s_WMWinPosNoUpdate = false;
}

void TransitionArea::RunUpdate()
{
    Host::RunUpdate();
    if (const CShlGlobals* g = Get_ShlGlobals(); g && g->mCoverMouseHole != mCoverMouseHole) {
        mCoverMouseHole = g->mCoverMouseHole;
        for (Sprite_Lair* lair : mLairs)
            if (lair) lair->FixFrame(mCoverMouseHole);
    }
    if (++mFrameCount <= mFrameLimit) return;
    const std::string target = TargetName(GetName());
    if ((target.empty() || !g_Oberon.SetNextArea(target.c_str())) && mFrameCount == mFrameLimit + 1)
        platform::Trace(platform::kTraceNote, "Transition \"%s\" has no scene to go to", GetName());
}

void TransitionArea::RealExitArea()
{
    KillTempVrel();
    if (VrelSprite* heart = Get_g_Hart())
        if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*heart, *crib, -1);
}
