// The stage sprite a ball model animates: it plays compiled animation scripts one frame per step through the
// verb interpreter, drives the 59 pose parameters and walks through transitions between body positions.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/core/Stack.h"
#include "Engine/stage/XSprite.h"
#include "Model/balls/XGlomz.h"
#include "Model/script/Fudger.h"
#include "Model/script/ScriptFile.h"
#include "Model/script/ScriptScene.h"

#include <cstdint>
#include <memory>

class Area;
class XLibraryList;

enum ScriptSpriteInitMode : int32_t { eScriptSpriteFull = 0, eScriptSpriteBody = 1, eScriptSpriteLight = 2 };
enum ResetType : int32_t { eResetFinish = 0, eResetSoft = 1, eResetHard = 2, eResetType5 = 5 };
enum CallbackType : int32_t { eCallbackChance = 0, eCallbackCoin = 1 };
enum EScriptSpriteToken : int32_t { eTokenNone = 0, eTokenDefault = 1, eTokenOtherPet = 3 };
enum HeadTrackMode : int32_t { eHeadTrackPlain = 0, eHeadTrackSide = 1 };
// Who carries whom on a control link: 0 this sprite carries the other, 1 the other carries this one.
enum EShiftMode : int32_t { eShiftCarry = 0, eShiftCarried = 1 };
enum EStackMode : int32_t { eStackModePlain = 0 };
// Sprite-neutral ball codes; the paws are 6 to 9.
enum UBall : int32_t { eUBallPaw1 = 6, eUBallPaw2 = 7, eUBallPaw3 = 8, eUBallPaw4 = 9 };
// Frame flag bits of the paws in the air.
enum EBFF : int32_t { eBffPaw1InAir = 8, eBffPaw2InAir = 16, eBffPaw3InAir = 32, eBffPaw4InAir = 64 };

constexpr int kMaxLayers = 5;
constexpr int kMaxMainStacks = 6;
constexpr int kMaxBlockDepth = 9;
constexpr int kWalkBackMax = 100;
constexpr int kRandomTableSize = 150;

// The step result bits of PopScript.
enum : int32_t { kStepStackRanOut = 1, kStepTargetInFocus = 2 };

// The plain state of a script sprite, which a snapshot copies as it stands; the links to other sprites, the
// stacks and the loaded scripts stay in ScriptSprite.
struct ScriptSpriteState {
    struct Layer {
        int32_t baseFrame = -1;
        int32_t action = -1;
        int32_t count = 0;
        int32_t callbackResult = 0;
        bool rotationSuspended = false;
    };

    // Moving ball b (-11: the rectangle's centre, -12: none) to a point over the frames up to the next stop.
    struct AlignRequest {
        bool active = false;
        bool armed = false;
        int32_t ball = -12;
        int32_t targetX = 0;
        int32_t targetY = 0;
        float shiftX = 0, shiftY = 0;
        float sumX = 0, sumY = 0;
        int32_t done = 0;
        int32_t planned = 0;
    };

    Fudger mFudgers[kNumFudgers];
    ScriptSpriteInitMode mInitMode = eScriptSpriteFull;
    int mCapacity = 5000;
    int mNumMainStacks = 0;
    int mNumLayerStacks = 0;
    int mNumber = 0;
    Layer mLayers[kMaxLayers];
    int mStackListDepth = 0;
    // Per main stack: the planned position and the action to come back to after a pushed stack list.
    int32_t mSavedPlanned[kMaxMainStacks] = {};
    int32_t mSavedAction[kMaxMainStacks] = {};
    int32_t mWalkBack[kWalkBackMax] = {};
    int mWalkBackLength = 0;
    int mWalkBackIndex = 0;
    int32_t mCurAction = -1;
    int32_t mFrameCounter = 0;
    int32_t mPlannedPos = -12;
    int32_t mCurPos = -12;
    bool mCutAtOnce = true;
    bool mSuppressNextTransition = false;
    int mBlockDepth = 0;
    int32_t mBlockCount[kMaxBlockDepth + 1] = {};
    int32_t mBlockStart[kMaxBlockDepth + 1] = {};
    int32_t mBlockResult[kMaxBlockDepth + 1] = {};
    uint32_t mCueMask = 0;
    uint32_t mLayerCueMask = 0;
    int32_t mHeft = 6;
    int32_t mThrowDecayStep = 6;
    int32_t mHeadTrackAcuteness = 24;
    int32_t mHeadTrackAcutenessDefault = 24;
    int32_t mHeadTrackMode = 0;
    bool mReverse = false;
    bool mEyesOnly = false;
    int32_t mRotationPivotBall = -2;
    int32_t mFocus[3] = {0, 0, 4};
    bool mChanged = false;
    bool mAdvanced = false;
    XPoint mLastDrawPoint;
    int32_t mGlueBall = -1;
    int32_t mBlendFrame = -1;
    int32_t mBlendAmount = 0;
    int32_t mMotionScaleFrame = -1;
    int32_t mMotionScaleAmount = 0;
    bool mAlignFlag = false;
    AlignRequest mAlign;
    int32_t mDialogState = 0;
    bool mSwingHeldX = false;
    bool mSwingHeldY = false;
    bool mSwingRange = false;
    int32_t mSwingLength = 147;
    double mSwingDamping = 0.2;
    Area* mHostArea = nullptr;
    // The waiting block last opened: where its script goes on after it, its stack list, the planned position
    // and the block depth before it; -1 when no block waits.
    int mDialogResume = -1;
    int mDialogStackList = 0;
    int32_t mDialogPlanned = 0;
    int mDialogBlockDepth = 0;
    XSoundFX mSoundFX;
    bool mSoundPanSet = false;
};

class ScriptSprite : public XSprite, protected ScriptSpriteState {
public:
    ScriptSprite();
    ~ScriptSprite() override;
    ScriptSprite(const ScriptSprite&) = delete;
    ScriptSprite& operator=(const ScriptSprite&) = delete;

    // The model is shared, not owned; null plays scripts without posing anything (frame numbers still advance).
    void InitScriptSprite(XGlomz* model, int number, ScriptSpriteInitMode mode);
    // Raises the memory block's error, or 9 / 10 for a damaged file. With data, no file and no child are read.
    void LoadScripts(const char* file, const char* child, const void* data = nullptr, long size = 0);
    bool LoadDownloadedScripts(const char* file, const XLibraryList* libs);
    void UnloadDownloadedScripts();

    virtual void ResetStack(ResetType type, int n);
    virtual void ResetParams();
    virtual void InvalidateBallState();
    virtual void PushScriptElements(std::initializer_list<int32_t> elements);
    virtual int GetLayeredFramesRemaining(int layer);
    virtual int GetNumFramesRemainingInCurAction();
    virtual void GetFirstAndLastFrames(int* first, int* last);
    virtual void StopWaitingForOtherPet(ScriptSprite* other);
    // Pushes count words of script (0 or less: up to endPos); false when it could not all be pushed.
    virtual bool PushScript(const int32_t* script, int count, Stack* stack);
    virtual int GetNumDialogElements(long action);
    virtual int PushStoredAction(long action, int script, bool flag);
    virtual void ResetAllLayeredActions();
    virtual void ResetLayeredAction(int layer);
    virtual void PushLayeredAction(long action, int script, int count, int layer, int baseFrame);
    virtual void SupressNextAutoTransition() { mSuppressNextTransition = true; }
    virtual void SetTargetLocation(XPoint* point);
    virtual void SetHeadTarget(XPoint* point, int side);
    virtual void SetEyesTarget(XPoint* point);
    virtual void MakeFocusRect(XRect* out, XPoint* point, int w, int h, int divisor);
    virtual void MakeFocusRectBall(XRect* out, int ball, int w, int h, int divisor);
    virtual void SetHeft(int heft)
    {
        mHeft = heft;
        mThrowDecayStep = heft;
    }
    virtual void SetTargetSprite(XSprite* sprite) { mTargetSprite = sprite; }
    virtual void SetHeadTracking(bool on, XSprite* sprite, HeadTrackMode mode, int rate, bool eyesOnly);
    virtual void SetEyesTracking(XSprite* sprite);
    // Keeps a stage object on its area's ground and inside the play rectangle; changes rect in place.
    virtual void DoLocationClipping(XRect* rect);
    virtual int MapFromUBall(UBall) { return 0; }
    virtual bool GetIfPawIsInAir(EBFF bits);
    virtual void CheckForFootstepCues(unsigned long cueMask);
    virtual void SetBallPoint(int ball, XPoint point);
    virtual XPoint GetBallPoint(int ball);
    virtual ScriptSprite* SetControlSprite(ScriptSprite* sprite, EShiftMode shift, EStackMode stack, int a, int b);
    virtual ScriptSprite* GetControlSprite() { return mControlSprite; }
    virtual ScriptSprite* EndControlSprite();
    virtual void UpdateShiftSprite();
    virtual void Shift(XPoint point) { SetHoldPoint(point); }
    virtual void SetXYZRotation(int tilt, int rotation, int roll, bool now);
    virtual void GetXYZRotation(int* tilt, int* rotation, int* roll);
    virtual XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken) { return nullptr; }
    virtual int HandleCallbacks(CallbackType type, long value);
    virtual void AdvanceToNextBallState(bool step);
    virtual void UpdateFudgers();
    virtual void UpdateSwing();
    virtual bool PopStackList();
    virtual bool PushStackList();
    virtual bool GetHasRemoveDownloadActionReqest() const { return mRemoveDownloadRequest; }

    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    // Several pieces of an unchanged picture in one frame take one draw of the balls, not one each.
    void DrawPieces(const XRect* pieces, int count, const XRect* thenWhole, XRect* where, XDrawPort* port) override;
    void MarkIfChanged() override;
    // The hold ball's screen point, or the centre of the draw rectangle without one.
    XPoint GetHoldPoint() override;
    XSprite* Clone(bool currentStackOnly) const override;
    void RestoreFromClone(const XSprite* clone) override;
    // Copies the animation state; stacks are shared, not copied (see Clone).
    void CloneCopy(const ScriptSprite& source);
    // A snapshot to come back to after trying steps out: the steps then neither sound, clip nor leave footprints.
    void SaveEnvironment(bool currentStackOnly);
    void RestoreEnvironment();
    void ResetHeadEyes();
    void ResetEyes();

    // One frame of the current script; the step flags.
    int32_t PopScript();
    // A step without verbs: the pose drivers and the swing move, the stack is not read.
    void PopScriptLight();
    // A light step that keeps the hold point where it was.
    void PopScriptOnHoldPoint();
    bool PushTransitionToNeutralPos(int32_t target);
    bool PushTransitionToAction(int32_t action);
    bool BuildTransition(int32_t chain[kMaxTransitionChain], int32_t from, int32_t to) const
    {
        return mTables.BuildTransition(chain, from, to);
    }
    bool HandleSoundVerb(int32_t verb, Stack* stack);

    bool IsCued(int cue) const { return cue >= 0 && cue < 32 && (mCueMask >> cue) & 1u; }
    bool IsLayerCued(int cue) const { return cue >= 0 && cue < 32 && (mLayerCueMask >> cue) & 1u; }
    void SetLastScriptIndex(int32_t action, int32_t index) { mTables.SetLastScriptIndex(action, index); }
    int GetStackRemaining() const { return mCurStack ? mCurStack->GetRemaining() : 0; }
    int GetGlueBall(int ball) const;

    int32_t GetCurrentAction() const { return mCurAction; }
    int32_t GetPlannedPosition() const { return mPlannedPos; }
    int32_t GetCurrentPosition() const { return mCurPos; }
    int32_t GetDialogState() const { return mDialogState; }
    void SetDialogState(int32_t s) { mDialogState = s; }
    int GetStackListDepth() const { return mStackListDepth; }
    int GetBlockDepth() const { return mBlockDepth; }
    int GetWalkBackLength() const { return mWalkBackLength; }
    const int32_t* GetWalkBack() const { return mWalkBack; }
    int32_t GetFacing() const { return mNext.trailing[1]; }
    const ScriptTables& GetTables() const { return mTables; }
    Fudger& GetFudger(int i) { return mFudgers[i]; }
    XGlomz* GetGlomz() const { return mModel; }
    BallState& GetNextBallState() { return mNext; }
    BallState& GetShownBallState() { return mShown; }
    int32_t GetLayerBaseFrame(int layer) const { return layer >= 0 && layer < kMaxLayers ? mLayers[layer].baseFrame : -1; }
    Stack* GetCurrentStack() { return mCurStack; }
    int32_t GetHeadTrackMode() const { return mHeadTrackMode; }
    void SetHeadTrackMode(int32_t mode) { mHeadTrackMode = mode; }
    XSprite* GetSwingSprite() { return mSwingSprite; }
    void SetSwingSprite(XSprite* sprite) { mSwingSprite = sprite; }
    void SetSwingRange(bool on) { mSwingRange = on; }
    int32_t GetSwingLength() const { return mSwingLength; }
    bool IsAligning() const { return mAlign.active; }
    int32_t GetHoldBall() const { return mHoldBall; }
    ScriptSprite* GetShiftSprite() { return mShiftSprite; }
    ScriptSprite* GetShifter() { return mShifter; }
    XPoint GetLastDrawPoint() const { return mLastDrawPoint; }
    // The area holding the sprite; only a sprite standing in an area is clipped to it.
    Area* GetHostArea() const { return mHostArea; }
    void SetHostArea(Area* area) { mHostArea = area; }
    // The effects the sound verbs set for the sprite's next sounds; the pan mark stays until a sound plays.
    const XSoundFX& GetScriptSoundFX() const { return mSoundFX; }
    bool GetSoundPanSet() const { return mSoundPanSet; }
    // While a snapshot of the sprite is held its steps are a simulation: no sounds, clipping or footsteps.
    bool HoldsEnvironment() const { return mEnvironment != nullptr; }

protected:
    // Gives the draw rectangle the size of the pose Draw will show, its corner kept (so no ball moves): a sprite
    // posed outside its steps keeps the size of its last step's pose otherwise.
    void FitDrawRectToDrawnPose();

    // The screen point of a ball in the next state; the draw point without a model.
    XPoint BallPoint(int ball);
    int KeyBall(int key) const;
    int32_t ScriptRand();
    int32_t TakeArg(Stack& s);
    int32_t FrameFlags(int32_t frame);
    bool FudgerCodeList(int32_t code, int list[kNumFudgers], int& n) const;
    void FudgerVerb(int32_t verb, Stack& s);
    void OpenBlock(Stack& s, int32_t result);
    void SkipToEndOfLoop(Stack& s);
    void EndBlock(Stack& s, bool align, int& lineUpBall);
    void ActionStart(int32_t action);
    void ActionDone();
    void RemoveDownloadedActionsWhenSafe();
    void PlayActionVerb(int32_t verb, Stack& s);
    void StepLayers();
    // Dialog turns: the other sprite of a dialog (never this one), ending this sprite's turn, the waiting blocks,
    // and the doneTalking0 that a playAction verb leaves among the elements it pushed from `from` on.
    ScriptSprite* GetOtherPet();
    void DoneTalking();
    void OpenDialogBlock(Stack& s, bool listen);
    void PushDoneTalking(int from, int32_t frames);
    // A script asked for something the sprite cannot do: trace it and reset instead of going on.
    void ScriptFault(const char* what, long value);
    // The shell's play rectangle; the draw rectangle when there is no shell.
    XRect PlayRect() const;
    // The frame numbers ahead on s up to (not past) one of the stop verbs or the end, nothing consumed; the first
    // collectMax of them go into collect and the last into lastFrame, when given.
    int CountFramesTo(Stack& s, std::initializer_list<int32_t> stops, int32_t* collect = nullptr, int collectMax = 0,
                      int32_t* lastFrame = nullptr);
    // The next state's blend offset becomes how far the ball lies in `frame` from where it lies in `blendFrame`
    // (the raw offset), or none when the model lacks either frame or the ball.
    void SetBlendOffset(int32_t frame, int32_t blendFrame, int ball);
    void ClearBlendOffset();
    void InitializeAlignRequest(XRect& rect);
    void ProcessAlignRequest(XRect& rect);
    void InitializeThrowRequest(XRect& rect);
    // Whether a draw now shows nothing of the sprite (a subclass that hides it).
    virtual bool IsDrawnHidden() { return false; }
    // What a draw now would show: the pose and model it draws, where, and whether hidden.
    struct Looks {
        BallPose pose;
        const XGlomz* model = nullptr;
        uint32_t modelLooks = 0;
        XRect where;
        uint8_t clip = 0;
        int32_t clipDepth = 0;
        XRect clipRect;
        int32_t depthAdjust = 0;
        bool hidden = false;
        // A picture that can change without any of the above: carried sprites, twitching whiskers.
        bool unique = false;
    };
    Looks CurrentLooks(const XRect& where);
    // Called by every draw of the sprite: what a later frame compares with.
    void NoteDrawn(const XRect& where) { mDrawn = CurrentLooks(where), mDrawnValid = true; }

    // Owned unless this sprite is a clone, which shares the stacks of the sprite it was made from.
    Stack* mMainStacks[kMaxMainStacks] = {};
    Stack* mCurStack = nullptr;
    Stack* mLayerStacks[kMaxLayers] = {};
    int mRandomIndex = 0;
    int32_t mRandomTable[kRandomTableSize] = {};
    XGlomz* mModel = nullptr;
    BallState mShown;
    BallState mNext;
    XTSmartPtr<XSprite> mTargetSprite;
    XTSmartPtr<XSprite> mTrackedSprite;
    XTSmartPtr<XSprite> mSwingSprite;
    XTSmartPtr<ScriptSprite> mControlSprite;
    XTSmartPtr<ScriptSprite> mShiftSprite;
    XTSmartPtr<ScriptSprite> mShifter;
    int32_t mHoldBall = -1;
    // Raised by subclasses: unload the downloaded actions once nothing on show comes from them.
    bool mRemoveDownloadRequest = false;
    bool mSafeMark = true;
    // The step's marks: requests that start once the step is done.
    bool mAlignGoThisStep = false;
    bool mThrowThisStep = false;
    bool mIsClone = false;
    bool mCurrentStackOnly = false;
    bool mSimulating = false;
    ScriptSprite* mEnvironment = nullptr;
    ScriptTables mTables;
    bool mFault = false;
    bool mInPop = false;
    // Set by a subclass whose every draw goes through Draw here (or NoteDrawn): its steps then mark it for drawing
    // only when its picture changed.
    bool mRedrawOnlyWhenChanged = false;
    Looks mDrawn;
    bool mDrawnValid = false;
};
