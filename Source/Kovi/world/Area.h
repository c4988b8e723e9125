// A play scene: a room the user visits, holding its sprites as a host. While it is current it sizes and places the
// main window, shows its background (with day and night and the fades between them), carries the pets and icons
// in from the scene left, puts the mice into its lairs and runs its extras every frame. Scene modules build on
// this class: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XRegion.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadInfo.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Host.h"
#include "Model/script/ScriptScene.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AreaDayNight;
class Kovi5Filmstrip;
class Ledge;
class MiniGameController;
class PetSprite;
class Sprite_Dirt;
class Sprite_Hole;
class Sprite_Lair;
class VrelSprite;
class WeatherController;
class XDrawPort;
class XLibraryList;

// The 31 adjacency regions of a scene (0 to 30).
using EAreaAdj = int32_t;
// Ground kinds (the surface map's cells) and their sound classes.
using ESurface = int32_t;
using ESurfaceAdj = int32_t;

// Where the main window stood in a scene: 20 bytes, saved as a binary instance-data value.
struct AreaLocationData {
    static constexpr size_t kSize = 20;

    XRect rect;
    bool minimised = false;
    bool maximised = false;

    bool IsEmpty() const { return rect.right <= rect.left || rect.bottom <= rect.top; }
    void Write(uint8_t (&out)[kSize]) const;
    // False, leaving the record as it was, unless size is exactly kSize.
    bool Read(const uint8_t* in, size_t size);
};

class Area : public Host, public ScriptScene {
public:
    static constexpr int kAdjRegionCount = 31;
    // Flag word bit: the quit question may not end the program here.
    static constexpr uint32_t kForbidsQuit = 0x20;
    // Background variants.
    enum EVariant : int32_t { eVariantDay = 0, eVariantNight = 1, eVariantWeather = 2, eVariantWeatherNight = 3 };

    // The name is the area's base name (its load record's BName).
    explicit Area(const char* name = "");
    ~Area() override;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // Host
    void RunUpdate() override;
    void RemVrelExtraCode(VrelSprite& sprite) override;

    // The operations this class adds, in slot order.
    // set-up
    virtual void RealInitArea() = 0;
    // Reads the saved window location under `key` into loc (what loc holds when nothing is saved).
    virtual void LoadAreaLoc(const char* key, AreaLocationData& loc);
    // The area's menu icon; null in the base.
    virtual std::unique_ptr<Kovi5Filmstrip> LoadAreaIcon(const char* name) const;
    // window switches
    virtual bool GetMoveCase() const { return true; }
    virtual bool GetMoveKovi() const { return true; }
    virtual bool GetShowWind() const;
    // window sizes
    virtual void GetMinWindowSize(int32_t& width, int32_t& height) const;
    virtual void GetMaxWindowSize(int32_t& width, int32_t& height) const;
    virtual void GetMinWindowSizeAbsolute(int32_t& width, int32_t& height) const;
    virtual EShlMode GetShlMode() const { return eShlNormal; }
    // window placement
    virtual void MoveMyWindow(bool) {}
    virtual void MoveMice();
    virtual void AdjustMaximizedOrigin(int32_t& x, int32_t& y, int32_t width, int32_t height) const;
    virtual void AdjustNormalOrigin() const = 0;
    virtual void AdjustNormalOrigin(const AreaLocationData& loc) const;
    // Records a move of the main window (the moved event) into loc; true when the event was the area's.
    virtual bool RealCheckForWindowChanges(AreaLocationData& loc, platform::WindowHandle window, uint32_t message,
                                           uintptr_t first, intptr_t second);
    // going and leaving
    virtual void GoToArea();
    virtual void ExitArea();
    virtual void RealGoToArea();
    virtual void RealExitArea();
    virtual void HideKovi();
    virtual void MoveKovi();
    // messages: nonzero when the area took the message (then `result` is the answer)
    virtual int HandleWindozMessage(platform::WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t&) { return 0; }
    // scene set-up
    virtual void InitTempVrel() {}
    virtual void KillTempVrel() {}
    virtual void InitArea();
    virtual Area* CreateSiblingArea(const char*) { return nullptr; }
    virtual void LoadBackground();
    virtual char* LoadAreaAboutText(const char*, char*, int) const { return nullptr; }
    // Moves an unheld physical sprite of this area for one frame.
    virtual void DoPhysics(VrelSprite* sprite) const;
    // world queries
    virtual const XLibraryList* GetAreaLibraryList() const { return nullptr; }
    virtual void GetLedgeList(tlvector<XTSmartPtr<Ledge>>& out, bool, bool all) const;
    virtual const XRegion& GetAdjRegion(EAreaAdj adj) const;
    // Adds a rectangle to one of the scene's regions (a region number out of range is ignored).
    void AddAdjRegionRect(EAreaAdj adj, const XRect& rect);
    virtual ESurface GetSurfaceAt(const XPoint&) const { return 0; }
    // The ground's sound class at a point: 0 hard, 1 and 2 soft, 3 none.
    virtual ESurfaceAdj GetSurfaceAdjAt(const XPoint&) const { return 0; }
    // The y of the scene's horizon at a screen point; a plain area has none above the screen.
    int GetHorizonAt(const XPoint&) const override { return 0; }
    virtual int GetLowestHorizonAt(int, int) const { return 0; }
    virtual int GetSmoothHorizonAt(const XPoint&) const { return 0; }
    // scene properties
    virtual bool GetIsNeeded() const { return true; }
    virtual bool GetIsIndoor() const { return true; }
    virtual const tlvector<Sprite_Lair*>& GetLairList() const { return mLairs; }
    virtual int GetTheWallAt(const XPoint&) const { return 0; }
    virtual double GetBounceyAt(const XPoint&, double) const { return 0.0; }
    // Whether pets may come out here.
    virtual bool GetKoviMenuEnabled() const { return true; }
    virtual int32_t GetLoveMood() const { return mLoveMood; }
    virtual bool GetHasClimbableWalls() const { return false; }
    virtual bool GetHasCockroaches() const { return false; }
    virtual bool GetHasMice() const { return false; }
    // The rectangle sprites of this area are kept inside: the play rectangle grown by 200 on every side.
    virtual void GetWorldBoundary(XRect& bounds) const;
    virtual void SetAdjRegion() {}
    virtual void SetAreaOption(int32_t) {}
    virtual bool UsesBackground() const { return false; }
    // scene actions: a hole or dirt where the ground takes one; a plain area makes none.
    virtual Sprite_Hole* MakeHoleHere(const XPoint&) const { return nullptr; }
    virtual Sprite_Dirt* MakeDirtHere(const XPoint&) const { return nullptr; }
    // Shows and raises the main window.
    virtual void ShowMyWindow() const;
    // A footstep at a screen point (the scenes with ground sounds and prints play it).
    void PlayFootstep(const XPoint&, bool /*running*/, EFoot, bool /*noFootprints*/) const override {}
    // debug views and hooks
    virtual void SeeAdjRegion();
    virtual void SeeAllLedges();
    virtual void SeeAllSurfaces() {}
    virtual bool PatchDownloadedScripts(PetSprite*, const char*, bool) { return false; }
    // Starts the scene's mini-game when the left button went down in rect with exactly one pet out.
    virtual bool CheckForMiniGameStart(const XRect& rect);

    void AddLedge(Ledge* ledge);
    void RemoveLedge(Ledge* ledge);
    int YProjectionToGround(int y, int z) const;
    int ZProjectionToGround(int y1, int y2) const;

    const char* GetName() const { return mLoadInfo.BName; }
    // Renames the area (its base name and item name).
    void SetName(const char* name);
    const LoadInfo& GetAreaLoadInfo() const { return mLoadInfo; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    bool GetNight() const { return mNight; }
    int32_t GetVariant() const { return mVariant; }
    // The fade now: level 0 (black) to 1, and whether it is going out or coming in.
    float GetFadeLevel() const { return mFadeLevel; }
    bool GetFadingOut() const { return mFadingOut; }
    bool GetFadingIn() const { return mFadingIn; }
    AreaDayNight* GetDayNight() const { return mDayNight.get(); }
    WeatherController* GetWeather() const { return mWeather.get(); }
    MiniGameController* GetMiniGame() const { return mMiniGame.get(); }
    void AddLair(Sprite_Lair* lair) { mLairs.Append(lair); }
    const tlvector<Ledge*>& GetLedges() const { return mLedges; }

    // The pets and icons carried from the scene left into the next one.
    static tlvector<XTSmartPtr<VrelSprite>> s_KoviList;
    static tlvector<XTSmartPtr<VrelSprite>> s_IconList;
    // Set while the program moves its own window, so that the move is not recorded as the user's.
    static bool s_WMWinPosNoUpdate;

protected:
    // Applies a background variant at once: its picture becomes the stage's tile (night for 1 and 3).
    void ApplyVariant(int32_t variant);
    // One step of the background choice and its fade.
    void RunBackground();
    void RunFirstVisitHelp();
    void RunBanner();
    void RunLairCovers();

    // Scene modules set the switches below before the area is entered; the base values are these.
    std::unique_ptr<XSmartObject> mTempObject;
    bool mNight = false;
    LoadInfo mLoadInfo;
    tlvector<Ledge*> mLedges;
    std::vector<XRegion> mAdjRegions;
    tlvector<Sprite_Lair*> mLairs;
    bool mCoverMouseHole = false;
    std::unique_ptr<AreaDayNight> mDayNight;
    bool mDayNightEnabled = false;
    Kovi5Filmstrip* mPictures[3] = {}; // day, night, weather; owned
    int32_t mVariant = eVariantDay;
    int32_t mLoveMood = 0;
    int32_t mNearDepth = 100;
    int32_t mFarDepth = 500;
    bool mHasWeatherBackground = false;
    char mDayPath[CShlGlobals::kPathSize] = {};
    char mNightPath[CShlGlobals::kPathSize] = {};
    char mWeatherPath[CShlGlobals::kPathSize] = {};
    std::unique_ptr<WeatherController> mWeather;
    bool mWeatherFlags[2] = {};
    uint8_t mWeatherParam = 0;
    bool mWeatherSwitch = false;
    int32_t mRequestMode = 0;
    int32_t mTargetVariant = 0; // variant + 1; 0 none
    bool mFadingOut = false;
    bool mFadingIn = false;
    float mFadeLevel = 1.0f;
    float mFadeStep = 0.125f;
    std::unique_ptr<MiniGameController> mMiniGame;
    bool mMiniGameEnabled = false;
    int32_t mMiniGameKind = 0;

private:
    uint32_t mFlags = 0;
};
