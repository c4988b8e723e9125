/*
 * Builds a scene from the files in its module's folder and runs it: window place, sounds, event
 * captions, ground map, backgrounds and the pieces that stand in front. DoInitDownload settles the
 * folder name and picture paths and calls RealInitArea, which reads the scene's files;
 * LoadBackground loads the pictures separately. The ground kind under a point decides footstep
 * sounds, prints, holes and dirt. Module scenes share one window placement. A transition is a
 * scene that lasts a number of frames and then asks for the scene its own name leads to.
 */
#include "Kovi/world/DownloadArea.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/toys/Sprite_Hart.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/SceneFront.h"
#include "Platform/Random.h"
#include "Platform/SoundRandom.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstring>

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

} // namespace

DownloadArea::DownloadArea() : Area("") {}

// Shared by all objects of this class: the first RealInitArea that finds it empty fills it, and
// the first destructor that finds it filled stores it and empties it, so the destructors after
// that do not store it again.
AreaLocationData DownloadArea::s_AreaLoc;

DownloadArea::~DownloadArea()
{
    // The mice are the world's: they leave their holes before the holes go with the scene, unless the program
    // ends, when a hole takes what it holds with it as every host does.
    const CShlGlobals* g = Get_ShlGlobals();
    const bool shuttingDown = g && g->mShuttingDown;
    for (std::unique_ptr<Sprite_Lair>& lair : mMouseHoles) {
        if (shuttingDown) break;
        // The sprites are listed first, so that the removal below does not change the list being
        // walked.
        tlvector<VrelSprite*> inside;
        for (VrelSprite* sprite : lair->GetHostSprites())
            if (sprite) inside.Append(sprite);
        for (VrelSprite* sprite : inside) lair->RemVrel(*sprite);
    }
    mMouseHoles.clear();
    if (!s_AreaLoc.IsEmpty()) {
        uint8_t bytes[AreaLocationData::kSize];
        s_AreaLoc.Write(bytes);
        g_DataFile.SetInstData(kAreaLocKey, bytes, sizeof bytes, CDataFile::kTypeBinary);
        s_AreaLoc = AreaLocationData();
    }
}

int32_t DownloadArea::SurfaceSoundClass(int kind) { return kind >= 0 && kind < 16 ? kSurfaceSoundClass[kind] : 0; }

// For a folder named Yard, the prefix "Front_" and suffix ".txt" give Yard\Front_Yard.txt below
// kAreaFolder.
std::string DownloadArea::ScenePath(const char* prefix, const char* suffix) const
{
    return std::string(kAreaFolder) + mFolder + "\\" + prefix + mFolder + suffix;
}

void DownloadArea::DoInitDownload(LoadInfo const& info, XLibraryList* list)
{
    XSound::DoInitDownload(info, list);
    mLoadInfo = info;
    mLoadInfo.loadType = kLoadTypeArea;
    mFolder.clear();
    HINSTANCE const* modules = list ? list->GetInstanceList() : nullptr;
    if (modules && modules[0]) {
        char tag[256];
        if (XDownload::s_GetResourceTag(modules[0], tag, sizeof tag)) mFolder = tag;
    }
    // The folder name comes from the module and becomes part of every path of the scene.
    if (!mFolder.empty() && !IsSafeFileName(mFolder)) {
        platform::Trace(platform::kTraceNote, "Scene \"%s\": folder name \"%s\" refused", info.BName, mFolder.c_str());
        mFolder.clear();
    }
    // A path that does not fit with its terminator is stored as an empty one, not cut short, since
    // a cut path would name another file. LoadBackground skips empty paths.
    const auto keep = [](char (&out)[CShlGlobals::kPathSize], const std::string& path) {
        std::snprintf(out, sizeof out, "%s", path.size() < sizeof out ? path.c_str() : "");
    };
    keep(mDayPath, ScenePath("", ".bmp"));
    // The two flags are read only here, so they must be set by now; changing one later does not
    // change the stored path.
    keep(mNightPath, mDayNightEnabled ? ScenePath("", "n.bmp") : std::string());
    keep(mWeatherPath, mHasWeatherBackground ? ScenePath("", "r.bmp") : std::string());
    RealInitArea();
}

// The widest window is the starting value handed to LoadAreaLoc. Without a folder name no scene
// file is read, but the base set-up still runs. The fronts come after that set-up because they are
// moved into this area as their host.
void DownloadArea::RealInitArea()
{
    if (s_AreaLoc.IsEmpty()) {
        int32_t width = 0, height = 0;
        GetMaxWindowSize(width, height);
        s_AreaLoc.rect = XRect(0, 0, width, height);
        LoadAreaLoc(kAreaLocKey, s_AreaLoc);
    }
    if (!mFolder.empty()) LoadSceneFiles();
    Area::RealInitArea();
    if (!mFolder.empty()) MakeFronts();
}

void DownloadArea::MakeFronts()
{
    mFronts.clear();
    XMemory file(GetLibraryList());
    try {
        if (file.XLoadFromFile(ScenePath("Front_", ".txt").c_str(), "rt", 0, false) != kErrNone) return;
    } catch (ErrorType) {
        // Most scenes have nothing standing in front.
        XApex::ClearError();
        return;
    }
    const auto* bytes = static_cast<const char*>(file.XLock());
    const std::string text(bytes, bytes + std::max<long>(0, file.size));
    file.XUnlock();
    // One line a rectangle: "BASE LEFT TOP RIGHT BOTTOM"; the rectangles of one base make one piece.
    std::map<int, std::vector<XRect>> pieces;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        int base, left, top, right, bottom;
        char extra;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // The trailing %c catches anything after the fifth number. "300 10 20 110 80" reads 5
        // items and passes, the same line with an x at the end reads 6, and one with a number
        // missing reads 4. The space before %c swallows a carriage return. Rectangles without
        // width or height are refused as well.
        if (std::sscanf(line.c_str(), "%d %d %d %d %d %c", &base, &left, &top, &right, &bottom, &extra) != 5 ||
            left >= right || top >= bottom || std::abs(base) > 100000 || std::abs(left) > 100000 ||
            std::abs(top) > 100000 || std::abs(right) > 100000 || std::abs(bottom) > 100000) {
            platform::Trace(platform::kTraceNote, "Scene \"%s\": front line \"%s\" skipped", mFolder.c_str(),
                            line.c_str());
            continue;
        }
        pieces[base].push_back(XRect(left, top, right, bottom));
    }
    // The map is ordered by base, so the fronts are made from the lowest base up, one sprite and
    // one session ID for each base.
    for (const auto& [base, parts] : pieces) {
        auto front = std::make_unique<SceneFront>();
        front->InitFront(GetNewSessionID(kHoleAndDirtClass), base, parts);
        g_Oberon.MoveVrelToHost(*front, *this, -1);
        mFronts.push_back(std::move(front));
    }
}

void DownloadArea::LoadSceneFiles()
{
    XSoundInit(ScenePath("Sounds_Area_", ".txt").c_str());
    mBanners.Clear();
    GetBannerDataFromFile(ScenePath("BEvent_", ".txt").c_str(), mBanners);
    try {
        SurfaceMap loaded(ScenePath("", ".srf").c_str(), GetLibraryList());
        mSurfaces.SetSurfaceMap(loaded.GetRows(), loaded.GetColumns(), loaded.GetCellSize(), loaded.GetCells(),
                                loaded.GetHorizon(), loaded.GetWallRow());
        if (loaded.IsEmpty()) mSurfaces.Clear();
    } catch (ErrorType) {
        // A damaged map leaves the scene without one; the error was traced by the reader.
        XApex::ClearError();
        mSurfaces.Clear();
    }
}

// The horizon is worked out on first use: a negative value means it has not been computed, and the
// cast lets this const method store the result. An empty map is not computed, so its stored value
// comes back as it is. The point plays no part.
int DownloadArea::GetSmoothHorizonAt(const XPoint&) const
{
    if (mSurfaces.GetSmoothHorizon() < 0 && !mSurfaces.IsEmpty())
        const_cast<SurfaceMap&>(mSurfaces).ComputeSmoothHorizon();
    return mSurfaces.GetSmoothHorizon();
}

// Goes by the sound class, not the ground kind itself: kind 12 has class 3 and gives 0, kind 6 has
// class 5 and gives 2, and kind 0 has class 0 and gives 3.
int DownloadArea::GetSurfaceAdjAt(const XPoint& p) const
{
    switch (SurfaceSoundClass(GetSurfaceAt(p))) {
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

// Footsteps come in groups of ten variants: by the ground's sound class, then dogs after cats, then the foot. The
// variant comes from the sound stream: a step must not move the game's draws.
void DownloadArea::PlayFootstep(const XPoint& p, bool isDog, EFoot foot, bool noFootprints) const
{
    const int kind = GetSurfaceAt(p);
    // A foot value adds 40 to the index and a dog adds 120. A dog on kind 12 (class 3) with foot
    // value 0 gets 10 * (3 + 12), so a sound from 150 to 159.
    PlaySoundIndex(10 * (SurfaceSoundClass(kind) + 4 * (3 * int(isDog) + int(foot))) + platform::SoundDraw() % 10, false, 100, 0, 0);
    if (foot == eFootBody || noFootprints) return;
    const char* print = PrintName(kind);
    if (!print) return;
    auto* footprint = new Sprite_Foot;
    footprint->InitFoot(GetNewSessionID(kFootprintClass), p, print);
    g_Oberon.MoveVrelToHost(*footprint, const_cast<DownloadArea&>(*this), -1);
}

// The buffer needs room for three characters, a two-letter name and its terminator. Kinds 5 and 12
// take prints but no holes, and on a refused kind the buffer is left untouched.
bool DownloadArea::GetHoleTypeName(const XPoint& p, char* out) const
{
    const int kind = GetSurfaceAt(p);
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

void DownloadArea::AddMouseHole(const XRect& rect)
{
    auto lair = std::make_unique<Sprite_Lair>();
    lair->InitVrelSprite(LoadInfo(GetNewSessionID(kHoleAndDirtClass), "Mouse Hole"), 0);
    lair->InitHost(eOpenAll, false, 0);
    lair->SetDrawRect(rect);
    lair->SetPhysical(false);
    // Part of the scene: the hand cannot carry the hole off.
    lair->SetGrabable(false);
    g_Oberon.MoveVrelToHost(*lair, *this, -1);
    AddLair(lair.get());
    // Ownership moves last, because the move leaves lair null and the calls above still need it.
    mMouseHoles.push_back(std::move(lair));
    mHasMice = true;
}

Sprite_Dirt* DownloadArea::MakeDirtHere(const XPoint& p) const
{
    const int kind = GetSurfaceAt(p);
    auto* dirt = new Sprite_Dirt;
    dirt->InitDirt(GetNewSessionID(kHoleAndDirtClass), p, kind == 2 ? "Grass" : kind == 11 ? "Sand" : "Dirt");
    g_Oberon.MoveVrelToHost(*dirt, const_cast<DownloadArea&>(*this), -1);
    return dirt;
}

Kovi5Filmstrip* DownloadArea::GetBackground(int variant) const
{
    return variant >= 0 && variant < 3 ? mPictures[variant] : nullptr;
}

void DownloadArea::LoadBackground()
{
    const char* paths[3] = {mDayPath, mNightPath, mWeatherPath};
    for (int variant = 2; variant >= 0; --variant) {
        // The scene owns these pictures, so the old one goes before a reload. The slot is set to
        // null at once, so a load that fails or throws leaves no dangling pointer.
        delete mPictures[variant];
        mPictures[variant] = nullptr;
        // The folder is tested too, because the day path is composed even when the folder name is
        // empty.
        if (!paths[variant][0] || mFolder.empty()) continue;
        auto picture = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        try {
            if (picture->LoadBMP(paths[variant])) mPictures[variant] = picture.release();
        } catch (ErrorType) {
            XApex::ClearError();
        }
    }
    if (!g_Stage) return;
    // Only the day picture goes to the stage here, whichever variants were loaded; without it the
    // stage's old background is dropped.
    if (mPictures[0])
        g_Stage->LoadTilePort(*mPictures[0]);
    else
        g_Stage->KillTilePort();
    g_Stage->SetFullRedraw();
}

void DownloadArea::ShowMyWindow() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || !windows->IsWindow(g->mMainWindow)) return;
    // Shown normally, the window stands at the place module scenes share.
    if (!s_AreaLoc.minimised && !s_AreaLoc.IsEmpty() && !windows->IsMinimised(g->mMainWindow))
        windows->MoveWindow(g->mMainWindow, s_AreaLoc.rect);
    windows->ShowWindow(g->mMainWindow, s_AreaLoc.minimised ? platform::ShowCommand::kMinimise
                                                            : platform::ShowCommand::kShow);
    windows->BringToFront(g->mMainWindow);
}

// Hides the window when asked, but does not show it: that is left to ShowMyWindow. A minimised
// window is not touched at all.
void DownloadArea::MoveMyWindow(bool show)
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || !windows->IsWindow(g->mMainWindow) || windows->IsMinimised(g->mMainWindow)) return;
    if (!s_AreaLoc.IsEmpty()) windows->MoveWindow(g->mMainWindow, s_AreaLoc.rect);
    if (!show) windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kHide);
}

void DownloadArea::AdjustNormalOrigin() const { Area::AdjustNormalOrigin(s_AreaLoc); }

void DownloadArea::RealExitArea() { Area::RealExitArea(); }

int DownloadArea::HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first,
                                      intptr_t second, intptr_t&)
{
    const CShlGlobals* g = Get_ShlGlobals();
    // Only moves of the main window reach the shared placement, which is how the user's last
    // position comes to be stored by the destructor.
    if (g && message == platform::kMsgWindowMoved && window == g->mMainWindow)
        RealCheckForWindowChanges(s_AreaLoc, window, message, first, second);
    return 0;
}

std::unique_ptr<Kovi5Filmstrip> DownloadArea::LoadAreaIcon(const char* name) const
{
    if (!name || !IsSafeFileName(name)) return nullptr;
    const std::string path = std::string(kAreaFolder) + name + "\\Icon_" + name + ".bmp";
    try {
        XMemory file(GetLibraryList());
        if (file.XLoadFromFile(path.c_str(), "rb", 0, false) != kErrNone) return nullptr;
        DibBlock dib;
        DibLayout layout;
        const auto* bytes = static_cast<const uint8_t*>(file.XLock());
        const ErrorType read = ReadBmpBytes(bytes, size_t(file.size), dib);
        file.XUnlock();
        if (read != kErrNone || !GetDibLayout(dib.data(), dib.size(), layout)) return nullptr;
        // The icon's clear colour, before its colours meet the program palette.
        if (layout.header.biBitCount == 8)
            for (size_t i = layout.bitsOffset; i < layout.bitsOffset + layout.imageSize; ++i)
                if (dib[i] == 253) dib[i] = 231;
        XMemory remapped;
        remapped.XAllocate(long(dib.size()), 0);
        std::memcpy(remapped.XLock(), dib.data(), dib.size());
        remapped.XUnlock();
        auto icon = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        if (!icon->LoadBMP(&remapped)) return nullptr;
        return icon;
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
    // The first module that holds the string wins, so the order of the list matters. The answer
    // points into scratch and lasts only until scratch changes.
    for (HINSTANCE module : g->mResourceModules)
        if (module && module->LoadString(uint32_t(number), text, sizeof text)) {
            scratch = text;
            return scratch.c_str();
        }
    return nullptr;
}

// Each line holds a string number; the texts are joined with line breaks, without one at the end.
// A line without a number, or a number without a text, gives null and leaves the buffer empty.
// Text that is too long is cut: "A" and "B" join to four characters, and a buffer of size 4 keeps
// the first three and the terminator.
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

// A refused name or a file that does not load returns null before the buffer is touched, so
// callers must test the result and not the buffer.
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

// The pointer leads into the given list and is good only while that list lives unchanged. An empty
// list takes no random draw.
const Banner* DownloadArea::ChooseBanner(const tlvector<Banner>& banners)
{
    if (banners.GetCount() < 1) return nullptr;
    return &banners[platform::GameDraw() % banners.GetCount()];
}

// A visitor is built like any breed item and never saved with the scene. Naming it, its first steps in the scene
// and its notice to the photo album come with the pets themselves.
PetSprite* DownloadArea::CreateHostCharacter(char*, short dogBreed, char*, char* dogBanners, char*, bool,
                                             short catBreed, char*, char* catBanners, char*, bool)
{
    const CShlGlobals* g = Get_ShlGlobals();
    Area* here = g_Oberon.GetCurrentArea();
    if (!g || g->mNoHostsInScene || !here || here->GetHostSize(KoviMatch(), 0) >= 3) return nullptr;
    // Both draws must land on 85 to 99, so about 15 in 100 of 15 in 100 calls go on, roughly one
    // in 44. The second draw is taken only when the first passes.
    if (platform::GameDraw() % 100 <= 84 || platform::GameDraw() % 100 <= 84) return nullptr;
    bool dog = g->mRunMode == CShlGlobals::kRunModeRuvo;
    if (g->mRunMode == CShlGlobals::kRunModeKovi) dog = platform::GameDraw() % 2 == 0;
    const short breed = dog ? dogBreed : catBreed;
    const char* banners = dog ? dogBanners : catBanners;
    LoadInfo const* record = DownloadInfo::FindLoadInfo(dog ? kLoadTypeDog : kLoadTypeCat,
                                                        DownloadInfo::_MatchByClassID(breed));
    if (!record) return nullptr;
    // A copy takes the new session ID, so the breed's shared record keeps its own.
    LoadInfo info = *record;
    info.id = GetNewSessionID(kVisitorClass);
    XDownload* built = XDownload::DLLNew(info.loadType, info.DName, info.itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) {
        delete built;
        return nullptr;
    }
    pet->SetLoadInfo(info);
    // The flag goes in after SetLoadInfo, which would otherwise replace the record that carries
    // it.
    SetHostCharacterInfo(pet);
    // These two breeds are built and returned without being placed in the scene, so the caller
    // must not take a returned pet as already placed.
    if (breed != 1020 && breed != 1021) g_Oberon.MoveVrelToHere(*pet, -1);
    tlvector<Banner> events;
    if (banners) pet->GetBannerDataFromFile(banners, events);
    if (const Banner* event = ChooseBanner(events)) BannerAble::s_BEvent = *event;
    return pet;
}

// Does not call the inherited version, so a transition reads no captions, ground map or fronts and
// does not fill the shared window placement; it only uses one that a scene has left there.
void TransitionArea::RealInitArea()
{
    if (!mFolder.empty()) XSoundInit(ScenePath("Sounds_Area_", ".txt").c_str());
    g_Oberon.AddArea(*this);
    InitHost(eOpenAll, false, 0);
    SetAdjRegion();
}

// Drops the last three characters: "Crib123" gives "Crib". A name of three characters or fewer
// gives an empty string, which RunUpdate treats as having no target.
std::string TransitionArea::TargetName(const std::string& name)
{
    return name.size() > 3 ? name.substr(0, name.size() - 3) : std::string();
}

void TransitionArea::RealGoToArea()
{
    // Stays raised while the window is moved and shown, and is lowered on the last line; a return
    // added in between would leave it raised.
    s_WMWinPosNoUpdate = true;
    if (CShlGlobals* g = Get_ShlGlobals()) g->mShlMode = GetShlMode();
    mFrameCount = 0;
    // Read before the next line clears the flag, or the first visit would get the length of a
    // later one.
    mFrameLimit = mFirstVisit ? mFirstVisitFrames : mLaterVisitFrames;
    mFirstVisit = false;
    CDlgGlobals* dlg = Get_DlgGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (dlg && windows && windows->IsWindow(dlg->mPhotoDialog))
        windows->ShowWindow(dlg->mPhotoDialog, platform::ShowCommand::kHide);
    LoadBackground();
    ApplyVariant(eVariantDay);
    if (VrelSprite* cursor = Get_g_CursorSprite()) g_Oberon.MoveVrelToHost(*cursor, *this, -1);
    MoveMyWindow(true);
    if (GetShowWind()) ShowMyWindow();
    InitTempVrel();
    g_Oberon.FixSpritesOffscreen();
    FixZOrder(true);
    s_WMWinPosNoUpdate = false;
}

void TransitionArea::RealExitArea()
{
    KillTempVrel();
    // The heart is moved to the Crib on the way out, so that it does not stay hosted by a
    // transition that is over.
    if (VrelSprite* heart = Get_g_Hart())
        if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*heart, *crib, -1);
}

void TransitionArea::RunUpdate()
{
    Host::RunUpdate();
    RunLairCovers();
    if (++mFrameCount <= mFrameLimit) return;
    const std::string target = TargetName(GetName());
    // With a limit of 40 the scene stays for 40 updates and asks for its target from the 41st on,
    // again at each update until the scene changes. The frame test keeps the trace to that first
    // attempt, so a missing target is noted once a visit.
    if ((target.empty() || !g_Oberon.SetNextArea(target.c_str())) && mFrameCount == mFrameLimit + 1)
        platform::Trace(platform::kTraceNote, "Transition \"%s\" has no scene to go to", GetName());
}
