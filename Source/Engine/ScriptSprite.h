// The stage sprite a ball model animates: it plays compiled animation scripts one frame per step through the
// verb interpreter, drives the 59 pose parameters and walks through transitions between body positions.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/Fudger.h"
#include "Engine/ScriptFile.h"
#include "Engine/Stack.h"
#include "Engine/XGlomz.h"
#include "Engine/XSprite.h"

#include <cstdint>
#include <memory>

class XLibraryList;

enum ScriptSpriteInitMode : int32_t { eScriptSpriteFull = 0, eScriptSpriteBody = 1, eScriptSpriteLight = 2 };
enum ResetType : int32_t { eResetFinish = 0, eResetSoft = 1, eResetHard = 2, eResetType5 = 5 };
enum CallbackType : int32_t { eCallbackChance = 0, eCallbackCoin = 1 };
enum EScriptSpriteToken : int32_t { eTokenNone = 0, eTokenDefault = 1, eTokenOtherPet = 3 };

constexpr int kMaxLayers = 5;
constexpr int kMaxMainStacks = 6;
constexpr int kMaxBlockDepth = 9;
constexpr int kWalkBackMax = 100;
constexpr int kRandomTableSize = 150;

// The step result bits of PopScript.
enum : int32_t { kStepStackRanOut = 1, kStepTargetInFocus = 2 };

class ScriptSprite : public XSprite {
public:
    ScriptSprite();
    ~ScriptSprite() override;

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
    virtual void SetHeft(int heft)
    {
        mHeft = heft;
        mThrowDecayStep = heft;
    }
    virtual XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken) { return nullptr; }
    virtual int HandleCallbacks(CallbackType type, long value);
    virtual void AdvanceToNextBallState(bool step);
    virtual void UpdateFudgers();
    virtual bool PopStackList();
    virtual bool PushStackList();

    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

    // One frame of the current script; the step flags.
    int32_t PopScript();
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

protected:
    struct Layer {
        int32_t baseFrame = -1;
        int32_t action = -1;
        int32_t count = 0;
        int32_t callbackResult = 0;
        bool rotationSuspended = false;
    };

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
    void PlayActionVerb(int32_t verb, Stack& s);
    int CountFramesAhead(Stack& s, bool stopAtInterrupt, int32_t* collect, int collectMax);
    void StepLayers();
    // A script asked for something the sprite cannot do: trace it and reset instead of going on.
    void ScriptFault(const char* what, long value);

    Fudger mFudgers[kNumFudgers];
    ScriptSpriteInitMode mInitMode = eScriptSpriteFull;
    int mCapacity = 5000;
    int mNumMainStacks = 0;
    int mNumLayerStacks = 0;
    int mNumber = 0;
    Layer mLayers[kMaxLayers];
    int mStackListDepth = 0;
    std::unique_ptr<Stack> mMainStacks[kMaxMainStacks];
    Stack* mCurStack = nullptr;
    std::unique_ptr<Stack> mLayerStacks[kMaxLayers];
    // Per main stack: the planned position and the action to come back to after a pushed stack list.
    int32_t mSavedPlanned[kMaxMainStacks] = {};
    int32_t mSavedAction[kMaxMainStacks] = {};
    int mRandomIndex = 0;
    int32_t mRandomTable[kRandomTableSize] = {};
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
    XGlomz* mModel = nullptr;
    BallState mShown;
    BallState mNext;
    bool mChanged = false;
    bool mAdvanced = false;
    XPoint mLastDrawPoint;
    int32_t mGlueBall = -1;
    int32_t mBlendFrame = -1;
    int32_t mBlendAmount = 0;
    int32_t mBlendOffset[3] = {};
    int32_t mMotionScaleFrame = -1;
    int32_t mMotionScaleAmount = 0;
    bool mAlignFlag = false;
    bool mAlignArmed = false;
    bool mAlignActive = false;
    int32_t mDialogState = 0;
    XTSmartPtr<XSprite> mTargetSprite;
    XTSmartPtr<XSprite> mTrackedSprite;
    ScriptTables mTables;
    bool mFault = false;
    bool mInPop = false;
};
