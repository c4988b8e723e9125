// The play scenes that area modules (".env") build: a DownloadArea finds its pictures, sounds, captions and surface
// map in its module under the scene's folder name, answers the ground queries from the surface map, plays
// footsteps and leaves prints, holes and dirt. A TransitionArea is a short scene between two others that goes on
// to its target after a number of frames. A module sets its scene's switches through the setters in its factory.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/sound/XSound.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerAble.h"
#include "Kovi/world/SurfaceMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Kovi5Filmstrip;
class PetSprite;
class Sprite_Dirt;
class Sprite_Lair;
class SceneFront;
class XMemory;

class DownloadArea : public Area, public XSound, public BannerAble {
public:
    // Where module scenes keep their files: "\Art\Sprites\Area\" N "\" ..., N the scene's folder (string 1002).
    static constexpr const char* kAreaFolder = "\\Art\\Sprites\\Area\\";
    // Session identifier classes of what a scene makes.
    static constexpr int16_t kHoleAndDirtClass = 2000;
    static constexpr int16_t kVisitorClass = 3000;
    static constexpr int16_t kFootprintClass = 4000;
    // The longest About text.
    static constexpr int kMaxAboutString = 2048;

    DownloadArea();
    ~DownloadArea() override;

    // XDownload: keeps the module list and the record, reads the folder name N (string 1002; a name that would
    // leave the scenes' folder counts as none) and the picture paths, then RealInitArea.
    void DoInitDownload(LoadInfo const& info, XLibraryList* list) override;
    // BannerAble
    XLibraryList const* GetLibraryListForBanner() const override { return GetLibraryList(); }

    // Area
    // Loads the sound list, the captions and the surface map of the scene's folder and the shared window place,
    // then registers the scene.
    void RealInitArea() override;
    // "\Art\Sprites\Area\NAME\Icon_NAME.bmp" from the module, its index 253 shown as 231; null when missing.
    std::unique_ptr<Kovi5Filmstrip> LoadAreaIcon(const char* name) const override;
    // Places the main window at the place all module scenes share (unless it is minimised).
    void MoveMyWindow(bool show) override;
    void AdjustNormalOrigin() const override;
    void RealExitArea() override;
    int HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                            intptr_t& result) override;
    // A module scene is initialised by its module (DoInitDownload).
    void InitArea() override {}
    // Loads the night, weather and day pictures that the switches ask for; the day picture becomes the tile.
    void LoadBackground() override;
    // "\Art\Sprites\Area\NAME\About_NAME.txt": each line the number of a string of the edition's resource
    // modules; the strings joined by line breaks into the buffer. Null when the file or a string is missing.
    char* LoadAreaAboutText(const char* name, char* buffer, int size) const override;
    XLibraryList const* GetAreaLibraryList() const override { return GetLibraryList(); }
    int GetSurfaceAt(const XPoint& p) const override { return mSurfaces.GetSurfaceAt(p); }
    int GetLowestHorizonAt(int x1, int x2) const override { return mSurfaces.GetLowestHorizonAt(x1, x2); }
    int GetSmoothHorizonAt(const XPoint& p) const override;
    int GetTheWallAt(const XPoint& p) const override { return mSurfaces.GetTheWallAt(p); }
    double GetBounceyAt(const XPoint& p, double speed) const override { return mSurfaces.GetBounceyAt(p, speed); }
    bool GetIsNeeded() const override { return (GetLoadInfo().flags & 0x4) != 0; }
    int GetHorizonAt(const XPoint& p) const override { return mSurfaces.GetHorizonAt(p); }
    void PlayFootstep(const XPoint& p, bool isDog, EFoot foot, bool noFootprints) const override;
    int GetSurfaceAdjAt(const XPoint& p) const override;
    Sprite_Hole* MakeHoleHere(const XPoint& p) const override;
    Sprite_Dirt* MakeDirtHere(const XPoint& p) const override;
    void ShowMyWindow() const override;

    // The operations this class adds, in slot order.
    virtual bool GetIsTravelEnv() const { return (GetLoadInfo().flags & 0x40) != 0; }
    // The name of the hole the ground takes at p ("D1", "G1", "S1"); false where none can be dug.
    virtual bool GetHoleTypeName(const XPoint& p, char* out) const;
    // Entry `index` of the scene's sound list; an invalid handle when it does not play.
    virtual DxSHandle PlaySoundIndex(int index, bool loop, int volume, int pan, int frequency) const;
    // The same, only while "Play Area Sounds" is on.
    virtual DxSHandle PlaySoundIndexMaybe(int index, bool loop, int volume, int pan, int frequency) const;
    // Now and then a visiting pet of the dog or the cat breed given (by the edition; either in the combined one),
    // with one of the captions of its banner file as the pending event caption. Null when "No Hosts in Scene"
    // is on, the scene has three pets or more, the draws say no, or the breed cannot be built.
    virtual PetSprite* CreateHostCharacter(char* scene, short dogBreed, char* dogName, char* dogBanners,
                                           char* dogExtra, bool dogFlag, short catBreed, char* catName,
                                           char* catBanners, char* catExtra, bool catFlag);

    // Marks the pet as a visitor: never saved with the scene it visits.
    static void SetHostCharacterInfo(PetSprite* pet);

    // Switches a module sets in its factory, before the scene initialises.
    void SetDayNightEnabled(bool on) { mDayNightEnabled = on; }
    void SetWeatherBackground(bool on) { mHasWeatherBackground = on; }
    // A mouse hole at that stage rectangle: the scene then has mice, who live in it.
    void AddMouseHole(const XRect& rect);
    bool GetHasMice() const override { return mHasMice; }
    void SetWeather(bool first, bool second, uint8_t param)
    {
        mWeatherFlags[0] = first;
        mWeatherFlags[1] = second;
        mWeatherParam = param;
    }
    void SetWeatherSwitch(bool on) { mWeatherSwitch = on; }
    void SetMiniGame(bool on, int32_t kind)
    {
        mMiniGameEnabled = on;
        mMiniGameKind = kind;
    }
    void SetLoveMood(int32_t mood) { mLoveMood = mood; }
    void SetGroundDepths(int32_t nearDepth, int32_t farDepth)
    {
        mNearDepth = nearDepth;
        mFarDepth = farDepth;
    }
    bool GetDayNightEnabled() const { return mDayNightEnabled; }
    bool GetHasWeatherBackground() const { return mHasWeatherBackground; }

    const std::string& GetFolderName() const { return mFolder; }
    const char* GetDayPath() const { return mDayPath; }
    const char* GetNightPath() const { return mNightPath; }
    const char* GetWeatherPath() const { return mWeatherPath; }
    const SurfaceMap& GetSurfaceMap() const { return mSurfaces; }
    const std::vector<std::unique_ptr<SceneFront>>& GetFronts() const { return mFronts; }
    // The pictures LoadBackground found: 0 day, 1 night, 2 weather; null when not loaded.
    Kovi5Filmstrip* GetBackground(int variant) const;
    LoadInfo const& GetLoadInfo() const { return mLoadInfo; }

    // The one window place of all module scenes, kept under kAreaLocKey.
    static AreaLocationData s_AreaLoc;
    static constexpr const char* kAreaLocKey = "DownloadArea's AreaRect";

    // The sound class of each ground kind (16 kinds); footsteps and the surface query read it.
    static int32_t SurfaceSoundClass(int kind);
    // One caption of the list chosen at random; null, drawing nothing, when the list is empty.
    static const Banner* ChooseBanner(const tlvector<Banner>& banners);
    // The About text of a list already read: see LoadAreaAboutText. The lookup answers a string's text or null.
    using StringLookup = const char* (*)(int number, std::string& scratch);
    static char* ComposeAboutText(XMemory& list, char* buffer, int size, StringLookup lookup);
    // The edition's resource modules' string `number`.
    static const char* EditionString(int number, std::string& scratch);

protected:
    // The sound list, captions and surface map of the scene's folder.
    void LoadSceneFiles();
    // "\Art\Sprites\Area\N\" + prefix + N + suffix.
    std::string ScenePath(const char* prefix, const char* suffix) const;

    std::string mFolder;
    SurfaceMap mSurfaces;

private:
    bool mHasMice = false;
    // The scene's own mouse holes.
    std::vector<std::unique_ptr<Sprite_Lair>> mMouseHoles;
    // The pieces of furniture drawn again over what stands behind them (Front_N.txt of the scene's folder).
    std::vector<std::unique_ptr<SceneFront>> mFronts;
    void MakeFronts();
};

class TransitionArea : public DownloadArea {
public:
    TransitionArea() = default;

    // Loads the sound list only: a transition keeps no captions, no surface map and no contents.
    void RealInitArea() override;
    void LoadToyz() override {}
    bool SaveToyz(bool) override { return false; }
    bool GetKoviMenuEnabled() const override { return false; }
    // Starts the count (the first visit's frame count the first time, the later one after), shows the picture
    // and the window; no pets, case or mice come along.
    void RealGoToArea() override;
    void RealExitArea() override;
    // Counts a frame; once the count passes the limit the world goes on to the target.
    void RunUpdate() override;

    // Frame counts a module sets in its factory (0 unless set).
    void SetFrameCounts(int32_t firstVisit, int32_t laterVisits)
    {
        mFirstVisitFrames = firstVisit;
        mLaterVisitFrames = laterVisits;
    }
    // The scene a transition leads to: its own name without the three letters of "Trn" at the end. A name of
    // three characters or fewer has no target (empty).
    static std::string TargetName(const std::string& name);
    int32_t GetFrameCount() const { return mFrameCount; }
    int32_t GetFrameLimit() const { return mFrameLimit; }

private:
    bool mFirstVisit = true;
    int32_t mFrameCount = 0;
    int32_t mFirstVisitFrames = 0;
    int32_t mLaterVisitFrames = 0;
    int32_t mFrameLimit = 0;
};
