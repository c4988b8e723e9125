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

enum MouseBiorhythm : int32_t { eMouseBio0 = 0, eMouseBio1 = 1, eMouseBio2 = 2, eMouseBio3 = 3 };

enum MouseInterestLevel : int32_t { eMouseInterestNone = 0 };

// The mouse's life in and out of its hole: 0 none, 1 in the hole, 2 exploring, 3 fleeing.
class GlobalMouseStateMachine : public StateMachine {
public:
    void InitMouseGlobalState(MouseSprite* mouse);
    // The mouse's handler of the current global state.
    void Dispatch(bool entering, bool leaving) override;
    void NewState(MouseGlobalState state) { BaseNewState(state); }
    int GetState() const { return GetCurState(); }

private:
    MouseSprite* mMouse = nullptr;
};

class MouseSprite : public CharacterSprite, public StateMachine {
public:
    static constexpr uint16_t kClassID = 300;
    // The tail end, where the mouse is held.
    static constexpr int kTailBall = 15;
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
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    void DoPhysics() override;
    void RunClicks() override;
    void RunUpdate() override;
    void PlayFoleySound(EFoleySound, EFlavor) override {}
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken token) override;

    virtual bool AmIAboveHorizon();
    virtual bool IsMouseHoleCovered();
    virtual bool CheeseJustTakenOut() { return false; }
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
    virtual bool IsSpriteTooCloseForComfort(VrelSprite*) { return false; }
    // 100 is at ease.
    virtual int ComputeComfort(VrelSprite*) { return 100; }
    virtual bool IsMouseInDanger() { return false; }
    virtual void ModifyVector(XTPoint<int>*, VrelSprite*, MouseInterestLevel, int) {}
    virtual int MouseToPtAngle(XTPoint<int>* point);
    virtual bool CollisionDetect(VrelSprite*) { return false; }
    virtual VrelSprite* GetNextCuriosity() { return nullptr; }
    virtual bool TechnicalConstraintsOkay() { return true; }
    virtual VrelSprite* GetMouseHole() { return nullptr; }
    virtual void BumpAnyToys() {}
    virtual int GetNewMouseholeIndex() { return 0; }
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
    bool GetLanded() const { return mFalling; }
    const Zavev* GetZavev() const { return mZavev.get(); }

private:
    bool IsCaptorCursor() const;
    void PushDangleAction();
    void ResetTiltAndRoll();
    // Out of range for a rotation: SetXYZRotation leaves the turn alone.
    static constexpr int kKeepRotation = 1000;

    std::unique_ptr<Zavev> mZavev;
    std::unique_ptr<GlobalMouseStateMachine> mGlobalMachine;
    mutable tlvector<XBrain> mBiorhythms;
    bool mCockroach = false;
    int mInitZero = 0;
    // Post-dangling: true once the mouse has landed.
    bool mFalling = false;
    int mDangleCount = 0;
    int mConstructZero = 0;
    XTSmartPtr<VrelSprite> mCuriosity;
    XTSmartPtr<VrelSprite> mBehaviourSprite;
    XTSmartPtr<VrelSprite> mCaptor;
    uint8_t mFlags[5] = {};
    std::unique_ptr<Sprite_Util> mUtilitySprites[2];
    XTRefCountSmartPtr<XGlomz> mModel;
};

// The world's mice, exactly five entries while the pet module exists (null until start-up makes them).
extern tlvector<XTSmartPtr<MouseSprite>> g_MouseSprite;
