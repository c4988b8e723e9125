// The base of every object that stands on the stage (toys, clothing, furniture, pets, the mouse, banners, the
// cursor sprite): its identity from its load record, its session identifier, the adjectives other objects test,
// what containers take it, its host, the sprites it holds, the hand's grip on it, its motion and its sounds.
// Add-on modules build on this class: keep the virtual operations in their order, and raise
// platform::kModuleInterfaceVersion whenever that order changes.
#pragma once
#include "Engine/files/LoadInfo.h"
#include "Engine/sound/DxSound.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/world/BannerAble.h"
#include "Kovi/world/Host.h"
#include "Model/script/ScriptSprite.h"

#include <cstdint>
#include <memory>
#include <vector>

class Area;
class CShlGlobals;
class Kovi5Filmstrip;
class Ledge;
class PetSprite;
class StochasticsManager;
class XDrawPort;

// The sprite adjectives; -1 means not set.
enum EAdj : int32_t {
    eAdjType = 0, eAdjChrz, eAdjToyz, eAdjProp, eAdjPart, eAdj3D, eAdjColor, eAdjFlavor, eAdjSize, eAdjMass,
    eAdjFriction, eAdjTasty, eAdjEdible, eAdjFatty, eAdjLiquid, eAdjDrug, eAdjMedicine, eAdjAphrodisiac,
    eAdjDiscipline, eAdjChew, eAdjTug, eAdjDensity, eAdjThickness, eAdjSoft, eAdjFuzzy, eAdjRound, eAdjBounce,
    eAdjSwatty, eAdjPretty, eAdjVain, eAdjPaint, eAdjGroom, eAdjBadNoisy, eAdjNiceNoisy, eAdjFlies, eAdjRideable,
    eAdjMouselike,
    eAdjCount
};
// The adjective names in order, followed by the words of the neighbouring enumerations ("Negative" ...
// "HomeRun").
extern const char* const g_AdjectiveNames[eAdjCount + 8];

// What a sprite answers when another is dropped on it.
enum EDrop : int32_t { eDropNo = 0, eDropRefuse = 1, eDropTake = 2 };
using ECleanUpOrder = int32_t;
// The sprite's kind, which becomes its Type adjective.
using EType = int32_t;
// The foley sounds: 0 taken, 1 let go, 2-4 contacts, 15-21 special.
using EFoleySound = int32_t;
// A sound flavour (the Flavor adjective); -1 takes the sprite's own.
using EFlavor = int32_t;
using E3DToyAttach = int32_t;

class VrelSprite : public ScriptSprite, public Host, public BannerAble {
public:
    VrelSprite();
    VrelSprite(const VrelSprite&) = delete;
    VrelSprite& operator=(const VrelSprite&) = delete;
    ~VrelSprite() override;

    // XDownload
    void DoInitDownload(LoadInfo const& info, XLibraryList* list) override;
    // XSprite
    bool GetIsVrel() const override { return true; }
    void SetDrawRect(const XRect& r) override;
    XPoint SetDrawPoint(XPoint p) override;
    XPoint GetHoldPoint() override;
    XPoint SetHoldPoint(XPoint p) override;
    void SetDirty(const XRegion& region, bool redraw) override;
    void SetDirty(const XRect& r, bool redraw) override;
    void SetDirty(bool redraw) override;
    void SetShouldIBeDeleted(bool on) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    using XSprite::GetIsBefore;
    using XSprite::GetIsBehind;
    // Host
    void RunClicks() override;
    void RunAlways() override;
    void RunUpdate() override;
    void AddVrelExtraCode(VrelSprite& sprite) override;
    void RemVrelExtraCode(VrelSprite& sprite) override;
    void RealFillOnce(ERunMode, bool) override {}
    // BannerAble
    XLibraryList const* GetLibraryListForBanner() const override { return GetLibraryList(); }

    // The operations this class adds, in slot order.
    virtual bool GetIsDependent() const { return false; }
    virtual bool GetIsBehindPetDoor() const { return false; }
    virtual bool GetBaskable() const { return mBaskable; }
    virtual bool GetCaseable() const { return mCaseable; }
    virtual bool SetCaseable(bool on) { return mCaseable = on; }
    virtual bool GetHoleable() const { return mHoleable; }
    virtual bool GetPCanable() const { return mPCanable; }
    virtual bool GetPresable() const { return mPresable; }
    virtual bool GetSBoxable() const { return mSBoxable; }
    virtual bool GetTBoxable() const { return mTBoxable; }
    virtual bool GetClipable() const { return mClipable; }
    virtual bool SetClipable(bool on) { return mClipable = on; }
    virtual bool GetPhotable() const { return mPhotable; }
    virtual bool SetPhotable(bool on) { return mPhotable = on; }
    virtual bool GetPhysical() const { return mPhysical; }
    virtual bool SetPhysical(bool on) { return mPhysical = on; }
    virtual bool GetSaveable() const { return mSaveable; }
    virtual bool SetSaveable(bool on) { return mSaveable = on; }
    virtual CursorType GetGrabCurs() { return mGrabCurs; }
    virtual CursorType SetGrabCurs(CursorType type) { return mGrabCurs = type; }
    // The item's class; 65535 until set. Concrete classes answer through this one.
    virtual uint16_t GetClassID() const { return mClassID; }
    virtual int GetAdjValue(EAdj adj) const;
    virtual int SetAdjValue(EAdj adj, int value);
    virtual void RunClicksClicked() {}
    virtual void RunClicksGrabbed(const char* group);
    virtual void RunClicksDropped(const char* group, const char* other);
    virtual void RunUpdateGrabbed();
    virtual EDrop GetDropTest(const VrelSprite& dropped) const;
    virtual bool GetMoreRoom() const { return false; }
    virtual void FixRects(bool) {}
    // Run for each sprite of an area when the area is left.
    virtual void FixSound() {}
    // With `inList` the order of the current area's list decides, else the depth-order fix values.
    virtual bool GetIsBefore(const XSprite& other, bool inList) const;
    virtual bool GetIsBehind(const XSprite& other, bool inList) const;
    // Directly or through nested hosts inside the container.
    virtual bool GetIsInside(const VrelSprite& container) const;
    // The host is the current area.
    virtual bool GetIsInHere() const;
    virtual ECleanUpOrder GetCleanUpOrder() { return mCleanUpOrder; }
    virtual ECleanUpOrder SetCleanUpOrder(ECleanUpOrder order) { return mCleanUpOrder = order; }
    virtual void PutStuffInShelf() {}
    // Taken this frame / let go this frame.
    virtual bool GetGrabbed() const { return mGrabbing && !mPreviousGrabber; }
    virtual bool GetDropped() const { return !mGrabbing && mPreviousGrabber; }
    virtual bool GetBounced() const { return mBounced; }
    virtual bool SetBounced(bool on) { return mBounced = on; }
    virtual bool GetFalling() const { return mFalling; }
    virtual bool GetNonGrabbableFlyingSprite() { return false; }
    virtual void FixLedgeMove(const Ledge&) {}
    virtual bool PatchDownloadedScripts(PetSprite*, const char*, bool) { return false; }
    virtual void SpurtFromShelf(int, int);
    // Takes the record (SetLoadInfo) and makes the sprite's type its Type adjective.
    virtual void InitVrelSprite(LoadInfo const& info, EType type);
    virtual void UpdateFilmstripAndRect();
    virtual void AddInHostExtraCode(Host& host);
    virtual void RemInHostExtraCode(Host& host, const char* group, const char* other);
    virtual XPoint GetHoldMagic() { return XPoint(128, 90); }
    // Keeps a sprite standing in an area inside the area's bounds.
    virtual void ClipToPlaypen();
    virtual void AddExtras() {}
    virtual bool GetContainsPet() const;
    virtual bool GetGrabable() const { return mGrabable; }
    virtual bool SetGrabable(bool on) { return mGrabable = on; }
    virtual VrelSprite* GetGrabbing() const { return mGrabbing; }
    // Who holds the sprite now, and who becomes the previous holder at the next click pass.
    virtual VrelSprite* SetGrabbing(VrelSprite* holder, VrelSprite* pending);
    virtual void AttachedToGrabbing();
    // The grab rectangle, or the draw rectangle while it is all zeros.
    virtual XRect GetGrabRect() const { return mGrabRect.IsNull() ? GetDrawRect() : mGrabRect; }
    virtual XRect SetGrabRect(const XRect& r) { return mGrabRect = r; }
    virtual XPoint GetGrabPoint() { return mGrabRect.GetCenter(); }
    virtual XPoint SetGrabPoint(XPoint& p);
    virtual bool GetMoved() const { return mMovedRect; }
    virtual bool SetMoved(bool on) { return mMovedRect = on; }
    virtual bool IsBasketLike() { return false; }
    virtual bool CanBeBasketLike() { return false; }
    virtual XPoint GetInBasketPoint() { return XPoint(); }
    virtual XPoint GetCenterLipPoint() { return XPoint(); }
    virtual int GetEatenSize() { return 0; }
    virtual bool Eat() { return false; }
    virtual XPoint GetEatOffset(int) { return XPoint(); }
    virtual int GetFullyEatenSize() { return 0; }
    virtual bool GetRooted() { return false; }
    virtual bool GetActive() const { return false; }
    virtual bool GetLove() { return false; }
    virtual bool IsThisAPet(XSprite* sprite) const { return sprite && sprite->GetIsKovi(); }
    virtual bool IsThisAMouse(XSprite* sprite) const { return sprite && sprite->GetIsMice(); }
    // Another sprite (or the user) uses this one, as a pet plays with a toy.
    virtual void SetUsed(VrelSprite* user);
    virtual void SetMagicked(bool) {}
    virtual double GetSpeed() { return mSpeed; }
    virtual double SetSpeed(double speed) { return mSpeed = speed; }
    virtual double GetAngle() { return mAngle; }
    virtual double SetAngle(double angle) { return mAngle = angle; }
    virtual XTPoint<double> GetVelocity();
    virtual XTPoint<double> SetVelocity(double speed, double angle);
    virtual XTPoint<double> SetVelocity(XTPoint<double> v);
    virtual XTPoint<int> SetVelocity(XTPoint<int> v);
    virtual XTPoint<double> AddVelocity(double speed, double angle);
    virtual XTPoint<double> AddVelocity(XTPoint<double> v);
    // Entry `index` of the sprite's own sound list.
    virtual DxSHandle PlaySoundIndex(int index, bool loop, int volume, int pan, int frequency) const;
    virtual void PlayFoleySound(EFoleySound sound, EFlavor flavour);
    virtual void PlaySurfaceContactSound();
    virtual void GetFreeBallToAttachTo(E3DToyAttach, int, int*, int*) {}
    // The named chance `label`, registered with `percent` the first time it is asked.
    virtual bool percentChance(int percent, const char* label) const;
    virtual bool percentChance(int percent) const;
    virtual void DoPhysics();
    virtual void DoDefaultPhysics(bool restart);
    virtual void Do2DPhysics();
    virtual void SmoothPolarOffset(double distance, double angle);
    virtual void MoveAwayFrameTo(int, XRect&, XPoint&) {}
    virtual void MoreAwayFrameTo(short, XRect&, XPoint&) {}
    virtual void DrawAwayFrameTo(XDrawPort*) {}
    // The choice (0 to 13) made in the popup menu this sprite opened.
    virtual void SetColor(int) {}
    // The choice shown as current when this sprite's popup menu opens; -1 for none.
    virtual int GetColor() const { return -1; }

    // Takes a record: its session identifier and GUID always, its names, load type and stamp only when the
    // sprite was not built through DoInitDownload (a pet always takes its name). Answers the sprite's copy.
    LoadInfo const& SetLoadInfo(LoadInfo const& info);
    LoadInfo const& GetLoadInfo() const { return mLoadInfo; }
    LoadInfo& GetLoadInfo() { return mLoadInfo; }
    // Makes the session identifier unique and at least 100; answers it.
    int16_t FixSessionID();
    // The host's name, or null when no host holds the sprite.
    const char* GetInHostName() const;
    Host* GetInHost() const { return mInHost; }
    // Owns the ledge; the one held before is deleted.
    Ledge* SetLedge(Ledge* ledge);
    Ledge* GetLedge() const { return mLedge; }
    void SetGrabbingOldNull() { mPreviousGrabber = nullptr; }
    VrelSprite* GetPreviousGrabber() const { return mPreviousGrabber; }
    // Takes this frame's click when the left button was newly pressed over the sprite and nothing took it yet.
    bool WasClicked();
    // How far a falling sprite's physics rectangle lies above the ground under it (depth ordering).
    int GetAddH() const;
    // r overlaps the sprite and reaches more than 10 pixels below it; never for the carrying case.
    bool IsLevitatingOverCase(const XRect& r) const;
    // (100 - Friction) / 100, never above 1; an unset Friction counts as a little friction.
    double GetFrictionFactor() const;
    // 0 falling, 1 on the floor, 2 on a ledge, 3 falling onto a resting sprite behind.
    int32_t GetPhysicsState() const { return mPhysicsState; }
    Ledge* GetCurrentLedge() const { return mCurrentLedge; }
    bool GetLandOnLedges() const { return mLandOnLedges; }
    void SetLandOnLedges(bool on) { mLandOnLedges = on; }
    bool GetStayOffScreen() const { return mStayOffScreen; }
    void SetStayOffScreen(bool on) { mStayOffScreen = on; }

    // Unique among live sprites and adopted pets; -1 (65535) until one is given.
    int16_t GetSessionID() const { return mLoadInfo.id; }
    void SetSessionID(int16_t id) { mLoadInfo.id = id; }
    // Set by the world manager when it takes the sprite in.
    bool GetRegistered() const { return mRegistered; }
    void SetRegistered(bool on) { mRegistered = on; }
    int32_t GetDepth() const { return mDepth; }
    void SetDepth(int32_t depth) { mDepth = depth; }
    bool GetHeldMarker() const { return mHeldMarker; }
    void SetHeldMarker(bool on) { mHeldMarker = on; }
    int32_t GetHostIndex() const { return mHostIndex; }
    // The sprite's place among everything the current area holds, renumbered by the world every frame.
    int32_t GetWorldIndex() const { return mWorldIndex; }
    void SetWorldIndex(int32_t index) { mWorldIndex = index; }
    // The sprite this one is placed against in its host, and how (0 behind, 1 directly behind, 2 directly in
    // front, 3 in front, -1 none).
    VrelSprite* GetTarget() const { return mTarget; }
    void SetTarget(VrelSprite* target, int32_t relation)
    {
        mTarget = target;
        mTargetRelation = relation;
    }
    int32_t GetTargetRelation() const { return mTargetRelation; }
    int32_t GetDepthFix() const { return mDepthFix; }
    // A container class's own number `index` (0 or 1); -1 where the class keeps none.
    int32_t GetContainerValue(int index) const { return mContainerValues[index & 1]; }
    void SetDepthFix(int32_t value) { mDepthFix = value; }
    // The last (up to) eight draw rectangles, newest first.
    const std::vector<XRect>& GetGrabHistory() const { return mGrabHistory; }
    // The sprite's recent draw rectangles, newest first.
    const std::vector<XRect>& GetRectHistory() const { return mRectHistory; }
    Kovi5Filmstrip* GetFilmstrip() const { return mFilmstrip; }
    // Owns the filmstrip; the one held before is deleted.
    void SetFilmstrip(Kovi5Filmstrip* filmstrip);
    StochasticsManager* GetStochastics() const { return mStochastics; }
    void SetStochastics(StochasticsManager* manager) { mStochastics = manager; }
    // A ball-model toy carried in a pet's mouth (its ball for universal ball 20): 1, else 0.
    int32_t GetCarriedInMouth() const { return mCarriedInMouth; }
    void SetCarriedInMouth(int32_t on) { mCarriedInMouth = on; }
    bool GetFrameFlag() const { return mFrameFlag; }
    void SetFrameFlag(bool on) { mFrameFlag = on; }

    // The shared foley sound list ("\Art\AutoBuild\Sounds_Global.txt"), loaded on first use and freed by
    // FreeSharedSounds while the sound device still runs.
    static std::unique_ptr<XSound> s_Sound;
    static bool s_SoundInit;
    static void FreeSharedSounds();
    // The sprite in the user's hand, and the one that took this frame's click.
    static XTSmartPtr<VrelSprite> s_UserGrab;
    static XTSmartPtr<VrelSprite> s_UserStop;
    // The cursor sprite, the hand's stand-in among the sprites; null until it exists.
    static XTSmartPtr<VrelSprite> s_CursorSprite;

    // Where the foley and surface sounds go: entry `index` of the shared list with this sprite's effects. The
    // default plays through s_Sound; tests install a recorder.
    using FoleySink = void (*)(const VrelSprite& sprite, int index);
    static void SetFoleySink(FoleySink sink) { theirFoleySink = sink; }

protected:
    // The entry of the shared list that sound `sound` of flavour `flavour` plays, or -1 for none; draws one
    // random number where the entry is a choice.
    static int FoleyEntry(EFoleySound sound, EFlavor flavour);
    void PlayFoley(int index);
    bool LoadSharedSounds();

    bool mBaskable = false;
    bool mCaseable = false;
    bool mHoleable = false;
    bool mPCanable = false;
    bool mPresable = false;
    bool mSBoxable = false;
    bool mTBoxable = false;
    bool mLandOnLedges = true;
    bool mStayOffScreen = false;
    bool mClipable = true;
    bool mFrameFlag = true;
    bool mGrabable = true;
    bool mPhotable = true;
    bool mPhysical = true;
    bool mSaveable = true;
    CursorType mGrabCurs = 4;
    // Container classes keep their own numbers here.
    int32_t mContainerValues[2] = {-1, -1};
    Ledge* mLedge = nullptr;
    XTSmartPtr<Ledge> mCurrentLedge;
    XRect mLedgeRect;
    bool mFilmstripChanged = true;
    uint16_t mClassID = 65535;
    LoadInfo mLoadInfo;
    int32_t mAdjValues[eAdjCount];
    XTSmartPtr<Host> mInHost;
    bool mRegistered = false;
    int32_t mDepth = 0;
    int32_t mSavedDepth = 0;
    bool mHeldMarker = false;
    XTSmartPtr<VrelSprite> mTarget;
    int32_t mTargetRelation = -1;
    int32_t mDepthFix = -1;
    int32_t mHostIndex = -1;
    int32_t mWorldIndex = -1;
    bool mPlacementMark = false;
    ECleanUpOrder mCleanUpOrder = 1;
    bool mBounced = false;
    bool mBounceSound = false;
    bool mFalling = false;
    std::vector<XRect> mGrabHistory;
    bool mDragWithHand = true;
    XRect mGrabRect;
    bool mDragOffset = false;
    int32_t mDragX = 0;
    int32_t mDragY = 0;
    bool mMovedRect = true;
    double mSpeed = 0;
    double mAngle = 0;
    double mRemainderX = 0;
    double mRemainderY = 0;
    double mFallDepth = 0;
    double mFallDepthStep = 0;
    XRect mPhysicsRect;
    int32_t mPhysicsState = 1;
    bool mFreshFall = true;
    std::vector<XRect> mRectHistory;
    Kovi5Filmstrip* mFilmstrip = nullptr;
    StochasticsManager* mStochastics = nullptr;
    XTSmartPtr<VrelSprite> mGrabbing;
    XTSmartPtr<VrelSprite> mPreviousGrabber;
    XTSmartPtr<VrelSprite> mPendingGrabber;
    int32_t mCarriedInMouth = 0;

    friend class Host;
    friend struct VrelInfo;

private:
    // The hand lets go: the speed of the last frame's move, and a slow drop is offered to what lies below.
    void Release(CShlGlobals& g, VrelSprite& cursor);
    bool DefaultPhysicsPass(bool restart);
    void MoveWithRemainders(XRect& r);
    XRect GatherRestingRect(const Area& area, const XRect& r) const;
    XRect InverseProjection(const XRect& r, const XRect& bounds) const;
    XRect Projection(const XRect& bounds) const;
    void ScaleHorizontalSpeed(double factor);
    void StandOnLedge(Ledge& ledge);

    static inline FoleySink theirFoleySink = nullptr;
};

// A session identifier that no registered sprite and no adopted pet's record uses: the first free one counting
// up from start.
int16_t GetNewSessionID(int16_t start);
// The sprite holding this one: the cursor sprite, or a pet of the current area that carries it; null when none.
VrelSprite* GetSpriteHoldingThis(VrelSprite* sprite);
