// The play scenes that area modules (".env") build: a DownloadArea finds its pictures, sounds, captions and surface
// map in its module under the scene's folder name, shares one saved window place with all module scenes, answers
// the ground queries from the surface map, plays footsteps and leaves prints, holes and dirt, and now and then
// brings a visiting pet. A TransitionArea is a short scene between two others that goes on to its target after a
// number of frames. A module sets its scene's switches through the setters in its factory, before InitDownload.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/sound/XSound.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerAble.h"
#include "Kovi/world/SurfaceMap.h"

#include <cstdint>
#include <string>

class Kovi5Filmstrip;
class PetSprite;
class XMemory;

class DownloadArea : public Area, public XSound, public BannerAble {
public:
    // Where module scenes keep their files: "\Art\Sprites\Area\" N "\" ..., N the scene's folder (string 1002).
    static constexpr const char* kAreaFolder = "\\Art\\Sprites\\Area\\";
    // The instance-data key of the window place all module scenes share.
    static constexpr const char* kAreaLocKey = "DownloadArea's AreaRect";
    // Session identifier classes of what a scene makes.
    static constexpr int16_t kHoleAndDirtClass = 2000;
    static constexpr int16_t kVisitorClass = 3000;
    static constexpr int16_t kFootprintClass = 4000;
    // The longest folder name: the longest path of the scene, which holds it twice, stays within a path's size.
    static constexpr size_t kMaxFolderName = 100;
    // The longest string of an About text.
    static constexpr int kMaxAboutString = 2048;

    DownloadArea() = default;
    // Saves the shared window place (when it holds one) and empties it.
    ~DownloadArea() override;

    // XDownload: keeps the module list and the record, reads the folder name N (string 1002; a name that would
    // leave the scenes' folder counts as none) and the picture paths, then RealInitArea.
    void DoInitDownload(LoadInfo const& info, XLibraryList* list) override;
    // BannerAble
    XLibraryList const* GetLibraryListForBanner() const override { return GetLibraryList(); }

    // Area
    // Loads the sound list, the captions and the surface map of the scene's folder and the shared window place,
    // then takes the steps of every area (registered, a host, its regions, its saved contents).
    void RealInitArea() override;
    XDrawPort* LoadAreaIcon(const char* name) const override;
    void MoveMyWindow(bool show) override;
    void AdjustNormalOrigin() const override;
    // The area's own leaving: every area's steps.
    void RealExitArea() override { Area::RealExitArea(); }
    int HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                            intptr_t& result) override;
    // DoInitDownload initialises a module scene.
    void InitArea() override {}
    // The night (with day and night), weather (with a weather background) and day pictures from the module; the
    // day picture becomes the stage's tile.
    void LoadBackground() override;
    char* LoadAreaAboutText(const char* name, char* buffer, int size) const override;
    XLibraryList const* GetAreaLibraryList() const override { return GetLibraryList(); }
    ESurface GetSurfaceAt(const XPoint& p) override { return mSurfaces.GetSurfaceAt(p); }
    ESurfaceAdj GetSurfaceAdjAt(const XPoint& p) const override;
    int GetHorizonAt(const XPoint& p) const override { return mSurfaces.GetHorizonAt(p); }
    int GetLowestHorizonAt(int x1, int x2) const override { return mSurfaces.GetLowestHorizonAt(x1, x2); }
    int GetSmoothHorizonAt(const XPoint& p) const override;
    bool GetIsNeeded() const override { return (mLoadInfo.flags & 0x4) != 0; }
    int GetTheWallAt(const XPoint& p) const override { return mSurfaces.GetTheWallAt(p); }
    double GetBounceyAt(const XPoint& p, double speed) const override { return mSurfaces.GetBounceyAt(p, speed); }
    Sprite_Hole* MakeHoleHere(const XPoint& p) const override;
    Sprite_Dirt* MakeDirtHere(const XPoint& p) const override;
    void ShowMyWindow() const override;
    void PlayFootstep(const XPoint& p, bool isDog, EFoot foot, bool noFootprints) const override;
    void SeeAllSurfaces() override;

    // The operations this class adds, in slot order.
    virtual bool GetIsTravelEnv() const { return (mLoadInfo.flags & 0x40) != 0; }
    // The name of the hole the ground takes at p ("D1", "G1", "S1") into out (room for 3); false where none.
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

    // Switches a module sets in its factory, before InitDownload.
    void SetDayNightEnabled(bool on) { mDayNightEnabled = on; }
    void SetWeatherBackground(bool on) { mHasWeatherBackground = on; }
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
    const tlvector<Banner>& GetBanners() const { return mBanners; }
    // The pictures LoadBackground found: 0 day, 1 night, 2 weather; null when not loaded.
    Kovi5Filmstrip* GetBackground(int variant) const { return variant >= 0 && variant < 3 ? mPictures[variant] : nullptr; }

    // The sound class of each ground kind (16 kinds); footsteps and the surface query read it.
    static int32_t SurfaceSoundClass(int kind);
    // One caption of the list chosen at random; null, drawing nothing, when the list is empty.
    static const Banner* ChooseBanner(const tlvector<Banner>& banners);
    // The About text of a list already read: see LoadAreaAboutText. The lookup answers a string's text or null.
    using StringLookup = const char* (*)(int number, std::string& scratch);
    static char* ComposeAboutText(XMemory& list, char* buffer, int size, StringLookup lookup);
    // String `number` of the edition's resource modules.
    static const char* EditionString(int number, std::string& scratch);

    // The one window place of all module scenes.
    static AreaLocationData s_AreaLoc;

protected:
    // "\Art\Sprites\Area\N\" + prefix + N + suffix.
    std::string ScenePath(const char* prefix, const char* suffix) const;
    // Loads the scene's sound list and the shared window place (the part transitions share).
    void InitSoundsAndPlace();

    std::string mFolder;
    tlvector<Banner> mBanners;
    SurfaceMap mSurfaces;
};

class TransitionArea : public DownloadArea {
public:
    TransitionArea() = default;

    // The sound list and the window place only: a transition keeps no captions, no surface map and no contents.
    void RealInitArea() override;
    // Counts a frame; once the count passes the limit the world goes on to the target.
    void RunUpdate() override;
    void LoadToyz() override {}
    bool SaveToyz(bool) override { return false; }
    // Starts the count (the first visit's frame count the first time, the later one after) and shows the scene.
    void RealGoToArea() override;
    void RealExitArea() override;
    bool GetKoviMenuEnabled() const override { return false; }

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
