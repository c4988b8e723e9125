// The mouse: a small animal that lives in a mouse hole, comes out to explore, runs from the pets and can be lifted
// by its tail by the user or carried off by a pet. The first two entries of g_MouseSprite are mice, any other is a
// cockroach. Its own machine runs the fine states 1 to 8; a global machine runs its life in and out of the hole.
#pragma once
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Model/script/StateMachine.h"

#include <cstdint>
#include <memory>

class MouseSprite;
class Sprite_Util;
class XGlomz;
class Zavev;

enum MouseState : int32_t {
    eMouseStateNone = 0,
    eMouseWaitInHole = 1,
    eMouseMightComeOut = 2,
    eMouseLocomote = 3,
    eMouseSniffingInterest = 4,
    eMouseLookAround = 5,
    eMouseDangling = 6,
    eMousePostDangling = 7,
    eMousePlayDead = 8,
};

enum MouseGlobalState : int32_t { eMouseGSNone = 0, eMouseGSInHole = 1, eMouseGSExplore = 2, eMouseGSFlee = 3 };

// 0 the urge to come out, 1 fear, 2 fill, 3 curiosity.
enum MouseBiorhythm : int32_t { eMouseBio0 = 0, eMouseBio1 = 1, eMouseBio2 = 2, eMouseBio3 = 3 };

// How ModifyVector weighs a sprite: towards draws the mouse to it, anything else pushes it away.
enum MouseInterestLevel : int32_t { eMouseInterestNone = 0, eMouseInterestTowards = 1, eMouseInterestAway = 2 };

// The mouse's life in and out of its hole: 0 none, 1 in the hole, 2 exploring, 3 fleeing.
class GlobalMouseStateMachine : public StateMachine {
public:
    void InitMouseGlobalState(MouseSprite* mouse);
    // The mouse's handler of the current global state.
    void Dispatch(bool entering, bool leaving) override;
    void NewState(MouseGlobalState state);
    int GetState() const { return GetCurState(); }

private:
    MouseSprite* mMouse = nullptr;
};

class MouseSprite : public CharacterSprite, public StateMachine {
    friend class GlobalMouseStateMachine;

public:
    static constexpr uint16_t kClassID = 300;
    // The tail end, where the mouse is held.
    static constexpr int kTailBall = 15;
    // Its paws, front left and right, then hind left and right: where it stands on the floor line.
    static constexpr int kPawBalls[4] = {10, 11, 12, 13};
    static constexpr int kDangleAction = 4, kCockroachDangleAction = 40, kKickLayer = 21, kLandingAction = 41;
    // A cockroach out of harm's way sinks under everything else.
    static constexpr int32_t kCockroachDepth = -40000;

    MouseSprite();
    ~MouseSprite() override;

    bool GetIsChrz() const override { return true; }
    bool GetIsMice() const override { return true; }
    uint16_t GetClassID() const override { return kClassID; }
    tlvector<XBrain>* GetBiorhythms() const override;

    // Identity "Mouse" ("Cockroach" after the first two of g_MouseSprite), body, scripts, both machines and
    // biorhythms; the mouse joins the world in the current area.
    void InitMouseSprite(int16_t sessionID);
    void InitBrain();
    void NewState(MouseState state);
    void Dispatch(bool entering, bool leaving) override;

    bool GetShouldIDoHorizon() const override;
    int MapFromUBall(UBall ball) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    // Out of sight in its hole, once the frame that hid it is drawn, nothing of the mouse needs drawing again.
    void SetDirty(const XRegion& region, bool redraw) override;
    void SetDirty(const XRect& r, bool redraw) override;
    void SetDirty(bool redraw) override;
    void DoPhysics() override;
    void RunClicks() override;
    void RunUpdate() override;
    void PlayFoleySound(EFoleySound, EFlavor) override {}
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken token) override;

    virtual bool AmIAboveHorizon();
    virtual bool IsMouseHoleCovered();
    // Cheese was just put into the scene: a calm mouse waiting in its hole peeks out for it at once.
    virtual void CheeseJustTakenOut();
    virtual bool IsSpriteInShelf(VrelSprite*) { return false; }
    virtual void DoGSInMouseHole(bool entering, bool leaving);
    virtual void DoGSMouseExplore(bool entering, bool leaving);
    virtual void DoGSMouseFlee(bool entering, bool leaving);
    virtual void DoMouseDangling(bool entering, bool leaving);
    virtual void DoMousePostDangling(bool entering, bool leaving);
    virtual MouseSprite* GetOther();
    virtual void HandleSpriteDestroyed(VrelSprite* sprite);
    virtual bool IsSpriteBeingHeldByCursor(VrelSprite* sprite);
    virtual void ResetMouse();
    virtual void DoMouseWaitInHole(bool entering, bool leaving);
    virtual void DoMouseMightComeOut(bool entering, bool leaving);
    virtual void DoMouseLocomote(bool entering, bool leaving);
    virtual void DoMouseSniffingInterest(bool entering, bool leaving);
    virtual void DoMouseLookAround(bool entering, bool leaving);
    virtual void DoMousePlayDead(bool entering, bool leaving);
    // Null asks about every pet of the scene.
    virtual bool IsSpriteTooCloseForComfort(VrelSprite* sprite);
    // Nearer than 100 to 150 pixels, the farther the more frightened the mouse is.
    virtual bool ComputeComfort(VrelSprite* sprite);
    virtual bool IsMouseInDanger();
    // Adds to sum a pull towards the sprite, or a push away from it, of length weight.
    virtual void ModifyVector(XTPoint<int>* sum, VrelSprite* sprite, MouseInterestLevel level, int weight);
    virtual int MouseToPtAngle(XTPoint<int>* point);
    // The mouse's nose has reached the sprite.
    virtual bool CollisionDetect(VrelSprite* sprite);
    virtual VrelSprite* GetNextCuriosity();
    // Whether this character may be out at all: the scene, the settings and, for cockroaches, time.
    virtual bool TechnicalConstraintsOkay();
    // The point sprite that stands for home, placed at the current hole.
    virtual VrelSprite* GetMouseHole();
    virtual void BumpAnyToys();
    virtual int GetNewMouseholeIndex();
    virtual int MapBiorhythmToRange(MouseBiorhythm which, int a, int b);
    virtual bool PositiveTrait(MouseBiorhythm which);

    // A character takes the mouse: it dangles from it. False while the mouse cannot be taken (in or at its hole).
    bool CaughtBy(VrelSprite* captor);
    // The character holding the mouse lets it go.
    void ReleasedByCaptor();

    GlobalMouseStateMachine* GetGlobalStateMachine() const { return mGlobalMachine.get(); }
    bool GetIsCockroach() const { return mCockroach; }
    VrelSprite* GetCaptor() const { return mCaptor.get(); }
    VrelSprite* GetCuriosity() const { return mCuriosity.get(); }
    void SetCuriosity(VrelSprite* sprite) { mCuriosity = sprite; }
    int GetDangleCount() const { return mDangleCount; }
    int GetHoleIndex() const { return mHoleIndex; }
    int GetFacing() const { return mFacing; }
    bool GetLureShy() const { return mLureShy; }
    void SetLureShy(bool on) { mLureShy = on; }
    bool GetBusy() const { return mBusy; }
    void SetBusy(bool on) { mBusy = on; }
    bool GetBannerShown() const { return mBannerShown; }
    // The user took hold of the mouse in its hole: it is pulled out on its next frame there.
    void RequestPullOut() { mPullOutRequest = true; }
    int GetStepCounter() const { return mStepCounter; }
    void SetStepCounter(int steps) { mStepCounter = steps; }
    XBrain& GetDrive(MouseBiorhythm which) { return mBiorhythms[which]; }
    // Frames a mouse must have run, and days since the first start, before any cockroach shows itself.
    static constexpr uint32_t kCockroachFrames = 24000;
    static constexpr int kCockroachDays = 7;
    // Mouse script actions.
    static constexpr int kWalkAction = 1, kSniffAction = 7, kGrabLayer = 10, kTakeAction = 11, kSlowWalkAction = 19,
                         kPeekAction = 22, kHoleAction = 28, kLookAction = 29, kRunAction = 30, kNibbleLayer = 31,
                         kLookAgainAction = 32, kPlayDeadAction = 33, kFleeAction = 41, kLookUpAction = 43;
    bool GetLanded() const { return mFalling; }
    const Zavev* GetZavev() const { return mZavev.get(); }

private:
    bool IsCaptorCursor() const;
    void PushDangleAction();
    void ResetTiltAndRoll();
    bool EvaluateInHole();
    void Nibble();
    void WalkStep(int action);
    bool IsHome(VrelSprite* sprite) const;
    bool AnyThreatNear();
    void TraceChange(bool global, int from, int to) const;
    // Out of range for a rotation: SetXYZRotation leaves the turn alone.
    static constexpr int kKeepRotation = 1000;

    std::unique_ptr<Zavev> mZavev;
    std::unique_ptr<GlobalMouseStateMachine> mGlobalMachine;
    mutable tlvector<XBrain> mBiorhythms;
    bool mCockroach = false;
    // Frames begun waiting in the hole, 0 elsewhere.
    int mFramesInHole = 0;
    bool HiddenInHole() const;
    int mInitZero = 0;
    // Post-dangling: true once the mouse has landed.
    bool mFalling = false;
    int mDangleCount = 0;
    int mConstructZero = 0;
    XTSmartPtr<VrelSprite> mCuriosity;
    XTSmartPtr<VrelSprite> mBehaviourSprite;
    XTSmartPtr<VrelSprite> mCaptor;
    int32_t mHoleIndex = -1;
    bool mPeekDone = false;
    int32_t mStepCounter = 0;
    int32_t mStepLimit = 20;
    bool mNoBait = false;
    bool mPullOutRequest = false;
    bool mBannerShown = false;
    bool mLureShy = false;
    bool mBusy = false;
    int32_t mFacing = 0;
    int32_t mWalkAction = kWalkAction;
    std::unique_ptr<Sprite_Util> mUtilitySprites[2];
    XTRefCountSmartPtr<XGlomz> mModel;
};

// The world's mice, exactly five entries while the pet module exists (null until start-up makes them).
extern tlvector<XTSmartPtr<MouseSprite>> g_MouseSprite;
