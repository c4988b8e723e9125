/*
 * Plays compiled animation scripts for a sprite. LoadScripts fills the tables, PushStoredAction
 * copies an action's words onto the current stack, and PopScript plays one step: it reads words
 * until one names a frame, carrying out the verbs on the way, then works out pose and place. Stack
 * words are read in the order they were pushed. The pose is built in mNext and becomes mShown at
 * the start of a later step, and pose parameters reach mNext through the fudgers. InitScriptSprite
 * must come before LoadScripts, because it makes the stacks. A clone shares the stacks of its
 * source, which lets steps be tried out and undone.
 */
#include "Model/script/ScriptSprite.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Model/description/Zavev.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <vector>

namespace {

// Angles here run 256 to a full turn, as the factor in SetTargetLocation shows, so 64 is a quarter
// turn and 128 a half. Sums of angles go through this before they are stored or compared.
int Normalize(int a) { return NormalizeAngleFunc(a); }

} // namespace

ScriptSprite::ScriptSprite()
{
    mNext.trailing[1] = 0;
}

ScriptSprite::~ScriptSprite()
{
    // A clone shares what it was made from; it frees none of it.
    if (mIsClone) return;
    // The saved environment is itself a clone, so its destructor returns early and leaves the
    // shared stacks alone. They are freed once, by the two loops below.
    delete mEnvironment;
    for (Stack*& s : mMainStacks) delete s, s = nullptr;
    for (Stack*& s : mLayerStacks) delete s, s = nullptr;
}

// Sizes the sprite for its mode and may run again, since old stacks are deleted before new ones
// are made. The number of main stacks limits how deep play verbs may nest: PushStackList refuses
// once depth + 1 reaches it, so 6 stacks allow five nested lists, 2 allow one and 1 allows none.
// The model may be null; the code that uses it checks.
void ScriptSprite::InitScriptSprite(XGlomz* model, int number, ScriptSpriteInitMode mode)
{
    mModel = model;
    mNumber = number;
    mInitMode = mode;
    switch (mode) {
    case eScriptSpriteFull: mCapacity = 5000, mNumMainStacks = 6, mNumLayerStacks = 5; break;
    case eScriptSpriteBody: mCapacity = 5000, mNumMainStacks = 2, mNumLayerStacks = 2; break;
    default: mCapacity = 1000, mNumMainStacks = 1, mNumLayerStacks = 0; break;
    }
    mShown = BallState();
    mNext = BallState();
    // The numbers are drawn once here and then handed out in turn by ScriptRand, so choosing a
    // script takes nothing further from the game's generator.
    for (int32_t& r : mRandomTable) r = platform::GameDraw();
    for (int i = 0; i < kMaxMainStacks; ++i) {
        delete mMainStacks[i];
        mMainStacks[i] = nullptr;
        if (i < mNumMainStacks) {
            mMainStacks[i] = new Stack();
            mMainStacks[i]->InitStack(mCapacity);
        }
    }
    // The loop covers slots beyond the mode's count as well, so that going from a larger mode to a
    // smaller one leaves null there and no old stack.
    for (int i = 0; i < kMaxLayers; ++i) {
        delete mLayerStacks[i];
        mLayerStacks[i] = nullptr;
        if (i < mNumLayerStacks) {
            mLayerStacks[i] = new Stack();
            mLayerStacks[i]->InitStack(mCapacity);
        }
    }
    mCurStack = mMainStacks[0];
    InitFudgers(mFudgers);
    ResetParams();
}

// Takes the scripts either from memory or from a base file with an optional child. Stacks must
// exist already. Afterwards the sprite stands in the neutral position with no current action, an
// empty plan and default parameters, whatever it was playing before.
void ScriptSprite::LoadScripts(const char* file, const char* child, const void* data, long size)
{
    mRandomIndex = (platform::GameDraw()) % kRandomTableSize;
    // A result of -1 differs from 0, so an else block with no tested block before it is skipped:
    // only a stored 0 opens an else.
    for (int32_t& r : mBlockResult) r = -1;
    for (Layer& l : mLayers) l.action = -1;
    // A size given without data also comes here and is passed on as an empty buffer, so the loader
    // reports it instead of the files being tried.
    if (data || size) {
        mTables.Load(static_cast<const uint8_t*>(data), data ? static_cast<size_t>(size) : 0, file, nullptr, 0,
                     nullptr);
    } else {
        XMemory base(GetLibraryList());
        base.XLoadFromFile(file, "rb", 0, true);
        const uint8_t* bytes = static_cast<const uint8_t*>(base.XLock());
        XMemory kid(GetLibraryList());
        const uint8_t* kidBytes = nullptr;
        if (child) {
            if (kid.XLoadFromFile(child, "rb", 0, false) == kErrNone) {
                kidBytes = static_cast<const uint8_t*>(kid.XLock());
            } else {
                platform::Trace(1, "#####WARNING:  Child script file \"%s\" didn't load", child);
                // A child that fails to load is no failure of the whole: the error is cleared,
                // kidBytes stays null, and Load takes null as having no child.
                XApex::ClearError();
            }
        }
        mTables.Load(bytes, bytes ? static_cast<size_t>(base.size) : 0, file, kidBytes,
                     kidBytes ? static_cast<size_t>(kid.size) : 0, child);
    }
    ResetStack(eResetHard, 5);
    mCurAction = -1;
    // Set after ResetStack, which writes both positions itself. From neutral the first action
    // needs no transition, because PushTransitionToNeutralPos pushes nothing when the plan stands
    // there.
    mPlannedPos = mCurPos = mTables.GetHeader().neutral;
    mSwingSprite = nullptr;
    mHeadTrackMode = 0;
    ResetParams();
}

// Replaces the earlier downloaded actions and returns true when at least one was added. Unloading
// first also withdraws a pending removal request, which would otherwise take away the new actions
// at a later action end. The file block may go at return, since the tables keep vectors of their
// own.
bool ScriptSprite::LoadDownloadedScripts(const char* file, const XLibraryList* libs)
{
    UnloadDownloadedScripts();
    XMemory block(libs);
    block.XLoadFromFile(file, "rb", 0, true);
    const uint8_t* bytes = static_cast<const uint8_t*>(block.XLock());
    return mTables.LoadDownloaded(bytes, bytes ? static_cast<size_t>(block.size) : 0, file);
}

void ScriptSprite::UnloadDownloadedScripts()
{
    mTables.UnloadDownloaded();
    mRemoveDownloadRequest = false;
}

// Turns -1 into the model's default ball and returns any other number as it is, -2 included. The
// result can be negative, also when there is no model, so it is no valid index until its range is
// checked.
int ScriptSprite::GetGlueBall(int ball) const
{
    if (ball != -1) return ball;
    const Zavev* z = mModel ? mModel->GetZavev() : nullptr;
    return z ? z->mDefaultGlueBall : -1;
}

int ScriptSprite::KeyBall(int key) const
{
    const Zavev* z = mModel ? mModel->GetZavev() : nullptr;
    return z ? z->mKeyBalls[key] : -1;
}

// Screen point of a ball in the pose being built, mNext, placed in the present draw rectangle. A
// ball number out of range, such as the -1 KeyBall gives without a model, yields the sprite's draw
// point, so callers need no test of their own.
XPoint ScriptSprite::BallPoint(int ball)
{
    if (!mModel || ball < 0 || ball >= mModel->GetNumBalls()) return GetDrawPoint();
    return mModel->GetBallPoint(mNext, mDrawRect, ball);
}

// Walks the pre-drawn table and begins again at its start, so the same run of numbers returns
// after kRandomTableSize calls.
int32_t ScriptSprite::ScriptRand()
{
    if (mRandomIndex >= kRandomTableSize) mRandomIndex = 0;
    return mRandomTable[mRandomIndex++];
}

// Reads one argument of a verb. At the end of the stack it raises a fault and returns 0, so the
// verb being handled still finishes with harmless numbers and the loop around it stops at mFault.
int32_t ScriptSprite::TakeArg(Stack& s)
{
    if (s.IsUsedUp()) {
        ScriptFault("a verb's arguments run past the end of the script", s.GetReadPosition());
        return 0;
    }
    return s.TakeNumber();
}

// Flag bits of a stored frame, or 0 for a negative frame, missing data or a failed read. Bit 1
// marks the start and bit 2 the end of a frame group for PushScript; the paw bits serve
// GetIfPawIsInAir. The flags are copied out before the frame is released, as the pointer must not
// be used after that.
int32_t ScriptSprite::FrameFlags(int32_t frame)
{
    if (!mModel || frame < 0) return 0;
    XGlomzData* data = mModel->_GetRealData(frame, false);
    if (!data) return 0;
    try {
        const BallFrame* f = data->GetRawFramePtr(frame);
        const int flags = f ? f->flags : 0;
        data->ReleaseRawFramePtr(frame);
        return flags;
    } catch (ErrorType) {
        XApex::ClearError();
        return 0;
    }
}

// Reports the first fault and raises mFault; later ones, which mostly follow from the first, stay
// silent until it is cleared. Nothing is reset here: PopScript leaves its loop and does that, so a
// verb halfway through its work does not lose the stack under it.
void ScriptSprite::ScriptFault(const char* what, long value)
{
    if (!mFault) platform::Trace(1, "###ERROR: %s (%ld); the script is reset", what, value);
    mFault = true;
}

// Appends a script to a stack, expanding sequence verbs into plain frame numbers, so that whoever
// reads or counts the stack finds one word per frame. For example, eVerbSequence2 with 12 and 9
// pushes 12, 11, 10, 9. A false return leaves the words pushed so far on the stack. Compress moves
// the stored words and a read mark does not survive it, so no caller may hold a mark across this
// call.
bool ScriptSprite::PushScript(const int32_t* script, int count, Stack* stack)
{
    if (!stack) return false;
    stack->Compress();
    auto bound = [&](int i) -> int32_t {
        // Bounds of the sequence verbs may be random choices, drawn now from the pre-drawn numbers.
        (void)i;
        return 0;
    };
    (void)bound;
    // With a count of 0 the end is found by eVerbEndPos alone, so such a script must carry one, as
    // PushScriptElements makes sure.
    const int limit = count > 0 ? count : 1 << 30;
    int i = 0;
    // Reads a sequence bound, which is one word or the three words eVerbRand2, low, high. Both
    // ends can be drawn: 10 and 13 give a span of 4, so 10 to 13. A high below the low gives a
    // span of 1 and so the low itself. The 64-bit sum keeps extreme bounds from overflowing.
    auto read = [&]() -> int32_t {
        if (script[i] == eVerbRand2) {
            const int32_t lo = script[i + 1], hi = script[i + 2];
            i += 3;
            return lo + ScriptRand() % std::max<int64_t>(int64_t(hi) - lo + 1, 1);
        }
        return script[i++];
    };
    while (i < limit) {
        const int32_t w = script[i];
        if (w == eVerbEndPos) break;
        if (w == eVerbSequence2 || w == eVerbSequenceToEnd1 || w == eVerbSequenceToStart1) {
            ++i;
            int32_t from = read();
            int64_t to = from;
            const int room = stack->GetCapacity() - stack->GetCount();
            if (w == eVerbSequence2) {
                to = read();
            } else {
                // Up to the first frame carrying the end (or start) mark; a run without one is cut at the room left.
                const int mark = w == eVerbSequenceToEnd1 ? 2 : 1;
                const int dir = w == eVerbSequenceToEnd1 ? 1 : -1;
                int64_t f = from;
                // Frame numbers end where verbs begin, so the walk stops at kScriptVerbBase as
                // well as below 0 and when the room is used up.
                for (int n = 0; n < room && f >= 0 && f < kScriptVerbBase; ++n, f += dir) {
                    to = f;
                    if (FrameFlags(static_cast<int32_t>(f)) & mark) break;
                    // Reached only when f carries no mark. If no further frame can be tried, -1
                    // stands for failure: it has no flags, so with a model the test below raises
                    // the fault, and without one the test for a negative end does.
                    if (n == room - 1 || (mModel && (f + dir < 0))) to = -1;
                }
                if (!(FrameFlags(static_cast<int32_t>(to)) & mark) && mModel) {
                    ScriptFault("a frame sequence has no end mark", from);
                    return false;
                }
            }
            const int64_t n = (to >= from ? to - from : from - to) + 1;
            // Checked before the first push, so a sequence goes on whole or not at all. The length
            // is reckoned in 64 bits, because the distance between two 32-bit bounds may not fit
            // in 32.
            if (from < 0 || to < 0 || n > room) {
                ScriptFault("a frame sequence does not fit the stack", static_cast<long>(n));
                return false;
            }
            for (int64_t f = from;; f += (to >= from ? 1 : -1)) {
                stack->Push(static_cast<int32_t>(f));
                if (f == to) break;
            }
            continue;
        }
        if (!stack->Push(w)) {
            ScriptFault("the script does not fit the stack", stack->GetCapacity());
            return false;
        }
        ++i;
    }
    return true;
}

// Pushes a few words given in place onto the current stack. At most 30 are taken, and reading
// stops at an eVerbEndPos among them; the one added here ends the list for PushScript.
void ScriptSprite::PushScriptElements(std::initializer_list<int32_t> elements)
{
    std::vector<int32_t> list;
    for (int32_t e : elements) {
        if (e == eVerbEndPos || list.size() >= 30) break;
        list.push_back(e);
    }
    list.push_back(eVerbEndPos);
    PushScript(list.data(), 0, mCurStack);
}

// Queues one script of an action and returns the index chosen, or -1 when the action is missing or
// nothing is loaded. The words go on in a fixed order: transition from the planned position,
// action start, the script, a line-up request for what follows, action done. The transition must
// come first, because it starts from the position the words queued earlier will end in.
int ScriptSprite::PushStoredAction(long action, int script, bool)
{
    if (!mTables.IsLoaded() || !mCurStack) return -1;
    const ActionRecord* r = mTables.GetAction(static_cast<int32_t>(action));
    if (!r) {
        platform::Trace(1, "###WARNING: no action %ld", action);
        return -1;
    }
    if (script == -1) script = ScriptRand();
    // Random draws and recalled indices alike are brought into range by the remainder. The action
    // must have at least one script, as its count is the divisor.
    const int i = script % r->scriptCount;
    const int32_t at = mTables.ScriptOffset(*r, i < 0 ? 0 : i);
    // The word at `at` is the script's length and counts itself: a length of 6 means five words,
    // starting at at + 1.
    const std::vector<int32_t>& pool = mTables.PoolOf(*r);
    PushTransitionToNeutralPos(r->startPos);
    PushScriptElements({eVerbActionStart1, static_cast<int32_t>(action)});
    // From startPos to endPos; the loader checked that both lie in the pool.
    PushScript(pool.data() + at + 1, pool[at] - 1, mCurStack);
    PushScriptElements({eVerbAlignScripts0, eVerbActionDone0});
    // The plan moves on to this action's end, so the next one queued starts its transition there.
    // An end of noChange leaves the plan, and a suppressed transition, as they were.
    if (r->endPos != mTables.GetHeader().noChange) {
        mSuppressNextTransition = false;
        mPlannedPos = r->endPos;
    }
    return i;
}

// Queues the actions that lead from the planned position to target, whichever position that is.
// True means that something was pushed. Without a chain it warns and pushes nothing, and the
// caller's action then follows directly.
bool ScriptSprite::PushTransitionToNeutralPos(int32_t target)
{
    const ScriptHeader& h = mTables.GetHeader();
    if (target == mPlannedPos || mSuppressNextTransition || target == h.noChange || mPlannedPos == h.noChange)
        return false;
    // Neutral joins to everything without a transition. The plan becomes neutral even when target
    // is another position; PushStoredAction then sets it to the end of the action it pushes.
    if (target == h.neutral || mPlannedPos == h.neutral) {
        mPlannedPos = h.neutral;
        return false;
    }
    int32_t chain[kMaxTransitionChain];
    if (!mTables.BuildTransition(chain, mPlannedPos, target)) {
        platform::Trace(1, "*****\n*****\n***** WARNING: no transition from position %d to %d\n*****\n*****",
                        mPlannedPos, target);
        return false;
    }
    for (int32_t a : chain) {
        // The chain holds at most five actions and is filled up with -1. Each link calls back into
        // PushStoredAction, which finds the plan already at the link's start when the links fit,
        // and so pushes no transition of its own.
        if (a == -1) break;
        PushStoredAction(a, -1, false);
    }
    return true;
}

bool ScriptSprite::PushTransitionToAction(int32_t action)
{
    const ActionRecord* r = mTables.GetAction(action);
    return r && PushTransitionToNeutralPos(r->startPos);
}

// Opens a fresh stack for nested actions. PopScript reads it to its end and then returns to the
// outer stack just behind the verb that opened it. The outer plan and action are kept for that
// return. False, with a fault, when the mode has no further stack.
bool ScriptSprite::PushStackList()
{
    if (mStackListDepth + 1 >= mNumMainStacks) {
        ScriptFault("stack lists pushed past the last stack", mStackListDepth + 1);
        return false;
    }
    mSavedPlanned[mStackListDepth] = mPlannedPos;
    mSavedAction[mStackListDepth] = mCurAction;
    ++mStackListDepth;
    mCurStack = mMainStacks[mStackListDepth];
    mCurStack->Empty();
    // What goes on the new stack is played at once, ahead of the words left on the outer one, so
    // its transitions start from the present position and not from the planned one.
    mPlannedPos = mCurPos;
    return true;
}

// Returns to the outer list with its plan and action. mCurPos is not put back: the sprite stands
// where the nested actions left it.
bool ScriptSprite::PopStackList()
{
    if (mStackListDepth <= 0) return false;
    --mStackListDepth;
    mCurStack = mMainStacks[mStackListDepth];
    mPlannedPos = mSavedPlanned[mStackListDepth];
    mCurAction = mSavedAction[mStackListDepth];
    return true;
}

int ScriptSprite::GetNumFramesRemainingInCurAction()
{
    return mCurStack ? CountFramesTo(*mCurStack, {eVerbActionDone0}) : 0;
}

int ScriptSprite::GetLayeredFramesRemaining(int layer)
{
    if (layer < 0 || layer >= mNumLayerStacks) return 0;
    return CountFramesTo(*mLayerStacks[layer], {});
}

// Looks ahead in the current action without using up any of it. Both results are -1 when no frame
// is left before the action's end, and either pointer may be null.
void ScriptSprite::GetFirstAndLastFrames(int* first, int* last)
{
    int32_t firstFrame = -1, lastFrame = -1;
    if (mCurStack) CountFramesTo(*mCurStack, {eVerbActionDone0}, &firstFrame, 1, &lastFrame);
    if (first) *first = firstFrame;
    if (last) *last = lastFrame;
}

// Breaks off what is queued. A finishing reset lets the current action play to its end and drops
// what follows; a hard one empties the stack at once. A soft reset picks one of the two from how
// far the action has come. The count n matters to the hard kind alone: it limits the frames
// blended over when a soft reset turned hard.
void ScriptSprite::ResetStack(ResetType type, int n)
{
    // With the depth at 0, EndBlock passes over the end of a loop still open, so an action left to
    // finish leaves its loops after the pass it is in.
    mBlockDepth = 0;
    mDialogState = 0;
    mDialogResume = -1;
    if (!mCurStack) return;
    const ActionRecord* cur = mTables.GetAction(mCurAction);
    // Only a soft reset that turns hard keeps its walk-back frames.
    const bool soft = type == eResetSoft;
    if (type == eResetSoft) {
        // An action is left to finish once it has shown at least two steps and is a transition or
        // may not be cut at once. Otherwise the soft reset becomes hard. ActionStart sets
        // mCutAtOnce for a glue ball of -2, and ActionDone sets it because nothing is running any
        // more.
        const bool transition = cur && cur->transition;
        if ((transition && mFrameCounter >= 2) || (!mCutAtOnce && mFrameCounter >= 2)) type = eResetFinish;
        else type = eResetHard;
        if (type == eResetFinish) n = 5;
    }
    if (type == eResetFinish || type == eResetType5) {
        Stack& s = *mCurStack;
        // The mark lets the reading run ahead to find the cut and then return to where the action
        // stands.
        s.PushMark();
        while (!s.IsUsedUp()) {
            const int32_t w = s.TakeNumber();
            if (w == eVerbActionDone0 || w == eVerbInterruptionsEnable0) break;
            // Arguments are passed over by count, since an argument may have the same value as a
            // verb looked for.
            if (w >= kScriptVerbBase) s.Skip(ScriptVerbArgCount(w));
        }
        // Taken before PopMark, which puts the reading position back. The cut lies just behind the
        // verb found, so that verb is still carried out.
        const int cut = s.GetReadPosition();
        s.PopMark();
        s.Truncate(cut);
        s.Compress();
        if (mStackListDepth > 0) {
            // Depth 0 means stack 0, so the nested stack still to be finished trades places with
            // it. Swapping the pointers keeps each stack owned once; what the outer ones hold is
            // dropped, since PushStackList empties a stack before using it again.
            std::swap(mMainStacks[0], mMainStacks[mStackListDepth]);
            mStackListDepth = 0;
            mCurStack = mMainStacks[0];
        }
        mPlannedPos = cur ? cur->endPos : mCurPos;
        // Carried out after the kept words have been played: the aim of fudger 0 is switched off,
        // layer rotation resumes for all layers, as -1 stands for each of them, and the next
        // script is lined up.
        PushScriptElements({eVerbDisableFudgeAim1, 0, eVerbResumeLayerRotation1, -1, eVerbAlignScripts0});
        return;
    }
    // Hard: ease back from the frames the action still had to show.
    mBlendFrame = -1;
    mBlendAmount = 0;
    int32_t glue = GetGlueBall(-1);
    if (cur) {
        mWalkBackLength = 0;
        mWalkBackIndex = 0;
        // Collects the frames the action still had to show before anything is emptied. The count
        // can exceed the array, hence the limit on the next line.
        const int left =
            CountFramesTo(*mCurStack, {eVerbActionDone0, eVerbInterruptionsEnable0}, mWalkBack, kWalkBackMax);
        mWalkBackLength = std::min(left, kWalkBackMax);
        // The nearer end of the action becomes the position. With 6 steps shown and 4 frames left
        // that is endPos; with 3 shown and 7 left it is startPos.
        const int32_t pos = mFrameCounter >= left ? cur->endPos : cur->startPos;
        if (pos != mTables.GetHeader().noChange) mPlannedPos = mCurPos = pos;
        // With n at 5 and three frames collected, three are kept. A negative n gives none.
        mWalkBackLength = std::clamp(n, 0, mWalkBackLength);
        const int balls = mModel ? mModel->GetNumBalls() : 0;
        // An action may name its own glue ball; -1, -2 or a number the model does not have falls
        // back to the default.
        if (cur->glueBall >= 0 && cur->glueBall < balls) glue = cur->glueBall;
        mGlueBall = glue;
        if (!soft) mWalkBackLength = 0;
    } else {
        mPlannedPos = mCurPos;
    }
    mBlockDepth = 0;
    mSuppressNextTransition = false;
    mStackListDepth = 0;
    mCurStack = mMainStacks[0];
    mCurStack->Empty();
    mAlign.armed = mAlign.active = false;
    // The cut action still gets its end verb, so the next step runs ActionDone, which clears
    // mCurAction and the dialog state.
    if (cur) PushScriptElements({eVerbActionDone0});
    PushScriptElements({eVerbDisableFudgeAim1, 0, eVerbGlueScriptsBall1, glue});
    for (Layer& l : mLayers) l.rotationSuspended = false;
}

// Puts the playing state back to its defaults. InitScriptSprite calls this before anything is
// loaded, so it must not look into the tables, and it allows for a missing stack.
void ScriptSprite::ResetParams()
{
    mBlockDepth = 0;
    mTargetSprite = nullptr;
    mTrackedSprite = nullptr;
    mSuppressNextTransition = false;
    mStackListDepth = 0;
    mCurStack = mMainStacks[0];
    if (mCurStack) mCurStack->Empty();
    ResetHeadEyes();
    mAlign.armed = mAlign.active = false;
    for (Fudger& f : mFudgers) f.Reset();
    mFocus[2] = 4;
    mCutAtOnce = true;
    mBlendFrame = -1;
    mBlendAmount = 0;
    mWalkBackLength = mWalkBackIndex = 0;
    mGlueBall = -1;
    mMotionScaleFrame = -1;
    mMotionScaleAmount = 0;
    mDialogState = 0;
    mRotationPivotBall = -2;
}

void ScriptSprite::InvalidateBallState()
{
    ++mNext.changeCount;
}

// Makes the pose of the last step the shown one. The comparison has to come before the copy. Only
// the BallPose part and trailing[1] are taken over, so the rest of mShown stays. mAdvanced keeps
// the next PopScript from doing this again, and step is false for a line-up frame, which does not
// count as a step.
void ScriptSprite::AdvanceToNextBallState(bool step)
{
    mChanged = !mShown.SamePose(mNext);
    static_cast<BallPose&>(mShown) = static_cast<const BallPose&>(mNext);
    mShown.trailing[1] = mNext.trailing[1];
    mAdvanced = true;
    if (step) ++mNext.stepCount;
}

// Answers a script's question; 0 makes the block that asked be skipped. With eCallbackChance a
// value of 30 succeeds for remainders below 30, so 0 never succeeds and 100 does each time.
int ScriptSprite::HandleCallbacks(CallbackType type, long value)
{
    if (type == eCallbackChance) return platform::GameDraw() % 100 < value ? 1 : 0;
    if (type == eCallbackCoin) return platform::GameDraw() & 1;
    return 0;
}

int ScriptSprite::GetNumDialogElements(long action)
{
    const ActionRecord* r = mTables.GetAction(static_cast<int32_t>(action));
    return r ? r->dialogElements : 0;
}

// Stops a layer at once. A base frame of -1 is what marks it idle for StepLayers. Layers beyond
// the mode's stacks have state but no stack, hence the two limits.
void ScriptSprite::ResetLayeredAction(int layer)
{
    if (layer < 0 || layer >= kMaxLayers) return;
    if (layer < mNumLayerStacks) mLayerStacks[layer]->Empty();
    mLayers[layer].baseFrame = -1;
    mLayers[layer].count = 0;
    mLayers[layer].rotationSuspended = false;
    mNext.diffFrom[layer] = -1;
}

void ScriptSprite::ResetAllLayeredActions()
{
    for (int i = 0; i < kMaxLayers; ++i) ResetLayeredAction(i);
}

// Queues an action on a layer, which changes the picture by the difference between a base frame
// and the frame played. count is the number of runs, with 999 for no end; 0 does nothing. The
// words go behind those already on the layer's stack, while the count and action stored for
// repeats are replaced at once.
void ScriptSprite::PushLayeredAction(long action, int script, int count, int layer, int baseFrame)
{
    if (!mTables.IsLoaded() || count == 0) return;
    if (layer < 0 || layer >= mNumLayerStacks) {
        platform::Trace(1, "###WARNING: no layer %d", layer);
        return;
    }
    const ActionRecord* r = mTables.GetAction(static_cast<int32_t>(action));
    if (!r) return;
    mLayers[layer].count = count;
    mLayers[layer].action = static_cast<int32_t>(action);
    if (script == -1) script = ScriptRand();
    const int i = std::max(script % r->scriptCount, 0);
    const int32_t at = mTables.ScriptOffset(*r, i);
    const std::vector<int32_t>& pool = mTables.PoolOf(*r);
    Stack* s = mLayerStacks[layer];
    // The base frame is set by a verb on the layer's own stack, so it changes when these words are
    // reached and not while earlier ones still play. A base of -1 is resolved then to the first
    // frame queued.
    const int32_t head[] = {eVerbSetLayeredBaseFrame2, baseFrame, layer, eVerbEndPos};
    PushScript(head, 0, s);
    PushScript(pool.data() + at + 1, pool[at] - 1, s);
    // Wakes an idle layer, since StepLayers passes over a negative base frame. The verb pushed
    // above replaces this 0 before a frame is read.
    if (mLayers[layer].baseFrame == -1) mLayers[layer].baseFrame = 0;
}

// Gives each running layer one frame for this step. Layers know few verbs; others are passed over
// with their arguments. A layer that runs dry is refilled for its next run, and in that step mNext
// keeps the difference it already had.
void ScriptSprite::StepLayers()
{
    for (int i = 0; i < mNumLayerStacks; ++i) {
        Layer& layer = mLayers[i];
        if (layer.baseFrame < 0) continue;
        Stack& s = *mLayerStacks[i];
        bool found = false;
        while (!s.IsUsedUp() && !mFault) {
            const int32_t w = s.TakeNumber();
            if (w < kScriptVerbBase) {
                mNext.diffFrom[i] = layer.baseFrame;
                mNext.diffTo[i] = w;
                found = true;
                break;
            }
            switch (w) {
            case eVerbCueCode1: {
                const int32_t c = TakeArg(s);
                if (c >= 0 && c < 32) mLayerCueMask |= 1u << c;
                else platform::Trace(1, "###WARNING: cue %d out of range", c);
                break;
            }
            case eVerbStartBlockCallback2: {
                const int32_t l = TakeArg(s), v = TakeArg(s);
                layer.callbackResult = HandleCallbacks(static_cast<CallbackType>(l), v);
                // The result is held per layer, apart from the blocks of the main stack. The end
                // of a block has no case in this switch, so a block that is entered runs once.
                if (layer.callbackResult == 0) SkipToEndOfLoop(s);
                break;
            }
            case eVerbStartBlockElse0:
                if (layer.callbackResult != 0) SkipToEndOfLoop(s);
                break;
            case eVerbSetLayeredBaseFrame2: {
                int32_t f = TakeArg(s);
                int32_t n = TakeArg(s);
                if (n == -1) n = i;
                if (n < 0 || n >= mNumLayerStacks) break;
                // Looks ahead on the stack of layer n for its first plain frame, under a mark so
                // that nothing is used up. Without one the base is frame 0.
                if (f == -1) {
                    int32_t first = 0;
                    Stack& t = *mLayerStacks[n];
                    t.PushMark();
                    while (!t.IsUsedUp()) {
                        const int32_t x = t.TakeNumber();
                        if (x < kScriptVerbBase) {
                            first = x;
                            break;
                        }
                        t.Skip(ScriptVerbArgCount(x));
                    }
                    t.PopMark();
                    f = first;
                }
                mLayers[n].baseFrame = f;
                break;
            }
            case eVerbSuspendLayerRotation1:
            case eVerbResumeLayerRotation1: {
                int32_t n = TakeArg(s);
                if (n == -1) n = i;
                if (n >= 0 && n < kMaxLayers) mLayers[n].rotationSuspended = w == eVerbSuspendLayerRotation1;
                break;
            }
            default:
                if (!HandleSoundVerb(w, &s)) s.Skip(ScriptVerbArgCount(w));
            }
        }
        if (found) continue;
        if (--layer.count > 0) {
            // A count of 999 has just become 998 and is put back, so it never runs out; a count of
            // 3 gives three runs. The script index of -1 lets each run draw its script anew.
            if (layer.count == 998) layer.count = 999;
            PushLayeredAction(layer.action, -1, layer.count, i, -1);
        } else {
            layer.baseFrame = -1;
            layer.action = -1;
            mNext.diffFrom[i] = mNext.diffTo[i] = -1;
            layer.rotationSuspended = false;
        }
    }
    // Copied after the loop, because a verb on one layer may suspend or resume another.
    for (int i = 0; i < kMaxLayers; ++i) mNext.diffFlags[i] = mLayers[i].rotationSuspended ? 1 : 0;
}

// Turns a script's code into fudger numbers. A code below kNumFudgers means itself, 59 and 60 the
// pairs that UpdateFudgers feeds to the lids and their tilt, 61 the pair 19 and 20, and 72 the
// whole set. The caller's list must hold kNumFudgers entries for that last case.
bool ScriptSprite::FudgerCodeList(int32_t code, int list[kNumFudgers], int& n) const
{
    n = 0;
    if (code >= 0 && code < kNumFudgers) list[n++] = code;
    else if (code == 59) list[n++] = 6, list[n++] = 7;
    else if (code == 60) list[n++] = 8, list[n++] = 9;
    else if (code == 61) list[n++] = 19, list[n++] = 20;
    else if (code == 72)
        for (int i = 0; i < kNumFudgers; ++i) list[n++] = i;
    else {
        platform::Trace(1, "###WARNING: no pose parameter %d", code);
        return false;
    }
    return true;
}

// Carries out a verb on one or more pose parameters. The arguments are taken from the stack before
// the code is looked up, so that an unknown code still leaves the reading position at the next
// verb.
void ScriptSprite::FudgerVerb(int32_t verb, Stack& s)
{
    const int32_t code = TakeArg(s);
    int32_t args[5] = {};
    const int more = ScriptVerbArgCount(verb) - 1;
    for (int i = 0; i < more; ++i) args[i] = TakeArg(s);
    int list[kNumFudgers];
    int n = 0;
    if (!FudgerCodeList(code, list, n)) return;
    for (int k = 0; k < n; ++k) {
        Fudger& f = mFudgers[list[k]];
        switch (verb) {
        case eVerbSetFudgerNow2: f.SetFudgerNow(args[0]); break;
        case eVerbSetFudgerTarget2: f.SetAimTarget(args[0]); break;
        case eVerbSetFudgerRate2: f.SetAimRate(args[0]); break;
        case eVerbSetFudgerDrift2: f.SetDriftTarget(args[0]); break;
        case eVerbSetFudgeAimDefaults5: f.SetDefaultAimRate(args[0], args[1], args[2], args[3]); break;
        case eVerbResetFudger1: f.Reset(); break;
        case eVerbSuspendFudging1: f.Suspend(); break;
        case eVerbResumeFudging1: f.Resume(); break;
        case eVerbStopFudging1: f.StopFudging(); break;
        case eVerbDisableFudgeAim1: f.SetAimDisabled(true); break;
        case eVerbEnableFudgeAim1: f.SetAimDisabled(false); break;
        case eVerbAlignFudgeBallToPtSetup2: f.SetupAlign(args[0]); break;
        default: break;
        }
    }
    if (verb == eVerbAlignFudgeBallToPtSetup2) {
        // -12 stands for no ball: InitializeAlignRequest then sets the fudgers going and returns
        // before it tries any steps.
        mAlign.ball = -12;
        mAlign.armed = true;
    }
}

// Reads on past the end of the block whose start has just been read. Starts met on the way raise
// the nesting: for start, end, end the first end closes the inner block and the second is the one
// sought. The range test relies on the block-opening verbs being numbered in one run. Without an
// end the whole stack is used up.
void ScriptSprite::SkipToEndOfLoop(Stack& s)
{
    int nesting = 0;
    while (!s.IsUsedUp()) {
        const int32_t w = s.TakeNumber();
        if (w < kScriptVerbBase) continue;
        s.Skip(ScriptVerbArgCount(w));
        if (w >= eVerbStartBlockLoop1 && w <= eVerbStartBlockListen0) ++nesting;
        else if (w == eVerbEndBlock0 || w == eVerbEndBlockAlign0) {
            if (nesting-- == 0) return;
        }
    }
}

// Opens a block that runs r times, or skips it for 0. The result is stored at the outer depth,
// where an else following at the same level finds it: a failed chance stores 0 and the else opens,
// a taken one stores 1 and the else is skipped.
void ScriptSprite::OpenBlock(Stack& s, int32_t r)
{
    mBlockResult[mBlockDepth] = r;
    if (r == 0) {
        SkipToEndOfLoop(s);
        return;
    }
    if (mBlockDepth >= kMaxBlockDepth) {
        platform::Trace(1, "###ERROR:loop nesting overflow!");
        ScriptFault("blocks nested too deep", mBlockDepth + 1);
        return;
    }
    // Raised before the slots are written, so slot 0 is unused and a depth of 0 means that no
    // block is open.
    ++mBlockDepth;
    mBlockCount[mBlockDepth] = r;
    mBlockStart[mBlockDepth] = s.GetReadPosition();
}

// Ends one pass of the innermost block. A loop of 3 goes from 3 to 2 and back to its start, from 2
// to 1 and back, then from 1 to 0 and on: three passes. A count of 999 is not lowered, so such a
// loop lasts until a reset. An end with no block open does nothing.
void ScriptSprite::EndBlock(Stack& s, bool align, int& lineUpBall)
{
    if (mBlockDepth == 0) return;
    if (mBlockCount[mBlockDepth] != 999) --mBlockCount[mBlockDepth];
    if (mBlockCount[mBlockDepth] <= 0) {
        --mBlockDepth;
        return;
    }
    s.SetReadPosition(mBlockStart[mBlockDepth]);
    // Jumping back usually joins two unlike frames, so the first frame of the next pass is lined
    // up on the glue ball.
    if (align) lineUpBall = GetGlueBall(-1);
}

// Runs when an action's start verb is read, not when the action is queued, so the current action
// and position keep pace with what is shown.
void ScriptSprite::ActionStart(int32_t action)
{
    mCurAction = action;
    mFrameCounter = 0;
    const ActionRecord* r = mTables.GetAction(action);
    if (!r) return;
    mCutAtOnce = r->glueBall == -2;
    if (r->startPos != mTables.GetHeader().noChange) mCurPos = r->startPos;
    // An outer action's dialog state holds for the actions nested in it, so only a state of 0 is
    // replaced. ActionDone brings it back to 0 at the outermost level.
    if (mDialogState == 0) {
        switch (r->dialogMode) {
        case 0: mDialogState = 3; break;
        case 1: mDialogState = 4; break;
        case 2: {
            auto* other = dynamic_cast<ScriptSprite*>(GetSpritePtrFromGenericType(eTokenOtherPet));
            if (other) {
                // Mode 2 takes the opposite of the other pet's state: 3 there gives 4 here and 4
                // gives 3, while 5 leaves it to a coin. With no other pet, or one in another
                // state, this one stays at 0.
                const int32_t o = other->GetDialogState();
                if (o == 3) mDialogState = 4;
                else if (o == 4) mDialogState = 3;
                else if (o == 5) mDialogState = (platform::GameDraw() & 1) ? 4 : 3;
            }
            break;
        }
        case 3: mDialogState = 0; break;
        default: break;
        }
    }
}

// Closes the current action. mCurAction is cleared last, because the record lookup here and
// RemoveDownloadedActionsWhenSafe still need it.
void ScriptSprite::ActionDone()
{
    if (const ActionRecord* r = mTables.GetAction(mCurAction)) {
        if (r->endPos != mTables.GetHeader().noChange) mCurPos = r->endPos;
        // The end of a nested action leaves the dialog open. At the outermost level it closes, and
        // another pet in state 2, which eVerbStartListening0 sets, is released from waiting.
        if (mStackListDepth == 0) {
            mDialogState = 0;
            auto* other = dynamic_cast<ScriptSprite*>(GetSpritePtrFromGenericType(eTokenOtherPet));
            if (other && other->GetDialogState() == 2) other->StopWaitingForOtherPet(this);
        }
    }
    mCutAtOnce = true;
    mFudgers[0].SetAimDisabled(true);
    mRotationPivotBall = -2;
    // Trial steps run with mEnvironment set and have to leave no trace, so the tables are not
    // unloaded during them.
    if (GetHasRemoveDownloadActionReqest() && !mEnvironment) RemoveDownloadedActionsWhenSafe();
    mCurAction = -1;
}

// Called at the end of an action while a removal request is pending. It may take several ends
// before the tables are unloaded; the request stays until UnloadDownloadedScripts clears it.
void ScriptSprite::RemoveDownloadedActionsWhenSafe()
{
    // Safe: an own action ends and no frame in view comes from the downloaded frames. Two safe ends in a row
    // are needed, so that the action after an unsafe one has also been seen through.
    const ActionRecord* r = mTables.GetAction(mCurAction);
    bool safe = r && mCurAction >= 0 && mCurAction < mTables.GetTableSize() && r->downloaded == 0;
    if (safe && mModel) {
        if (XGlomzData* downloaded = mModel->GetDownloadedFrames()) {
            // Both poses count: the shown one may still be drawn or blended from after the next
            // has moved on to a frame of the model's own.
            for (int32_t frame : {mShown.frame, mNext.frame})
                if (frame >= 0 && mModel->_GetRealData(frame, false) == downloaded) safe = false;
        }
    }
    if (!safe) {
        mSafeMark = false;
    } else if (!mSafeMark) {
        mSafeMark = true;
    } else if (mStackListDepth == 0 && mCurStack && mCurStack->IsUsedUp()) {
        // An empty stack is required besides, since words still queued could start a downloaded
        // action or name one of its frames. If it is not empty, the mark stays and the next safe
        // end tries again.
        platform::Trace(1, "#NOTE: calling UnloadDownloadedScripts because of m_HasRemoveDownloadActionReqest");
        UnloadDownloadedScripts();
    } else {
        platform::Trace(1, "#NOTE: safe actions, but stack was not empty");
    }
}

// Queues n runs of an action on a stack of their own, so they play before the rest of the present
// script. Each run chooses its script separately. A done-talking verb right behind the arguments
// is taken here too, because its words belong on the new stack; it opens one even when n is 0.
void ScriptSprite::PlayActionVerb(int32_t verb, Stack& s)
{
    const int32_t a = TakeArg(s);
    const int32_t n = TakeArg(s);
    bool doneTalking = false;
    int32_t doneTalkingFrames = -1; // doneTalking1's frame count; -1 for doneTalking0
    if (!s.IsUsedUp() && (s.Peek() == eVerbDoneTalking0 || s.Peek() == eVerbDoneTalking1)) {
        doneTalking = true;
        if (s.Pop() == eVerbDoneTalking1) doneTalkingFrames = std::max(TakeArg(s), 0);
    }
    if (n > 0 || doneTalking) {
        if (!PushStackList()) return;
    }
    // Where this verb's words begin, noted before the first push for PushDoneTalking.
    const int pushedFrom = mCurStack->GetCount();
    for (int32_t k = 0; k < n && !mFault; ++k) {
        int script = -1;
        if (verb == eVerbPlayActionRecall2) {
            script = mTables.GetLastScriptIndex(a);
            if (script < 0) {
                platform::Trace(1, "*****\n*****\n###WARNING:  Recalling script without storing *\n*****\n*****");
                // With nothing stored the recall becomes an ordinary random choice.
                script = -1;
            }
        }
        const int chosen = PushStoredAction(a, script, false);
        if (verb == eVerbPlayActionStore2) {
            // The choice is told to the other pet as well, so that a recall there plays the same
            // script. For a missing action the -1 is stored, which a recall treats as nothing
            // stored.
            SetLastScriptIndex(a, chosen);
            if (ScriptSprite* other = GetOtherPet()) other->SetLastScriptIndex(a, chosen);
        }
        if (mCurStack->GetCount() >= mCurStack->GetCapacity()) break;
    }
    if (doneTalking) PushDoneTalking(pushedFrom, doneTalkingFrames);
}

// Aims the eyes from key ball 2 towards a point, or straight ahead for null. The result is a tenth
// of the distance: a point 50 to the right gives dx = -50 and so a target of 5. With mReverse set
// both signs turn round. The fudgers carry the eyes there over the coming steps.
void ScriptSprite::SetEyesTarget(XPoint* point)
{
    if (point) {
        const XPoint b = BallPoint(KeyBall(2));
        int dx = b.x - point->x, dy = b.y - point->y;
        if (mReverse) dx = -dx, dy = -dy;
        mFudgers[10].SetAimTarget(dx / -10);
        mFudgers[11].SetAimTarget(dy / -10);
    } else {
        mFudgers[10].SetAimTarget(0);
        mFudgers[11].SetAimTarget(0);
    }
    mNext.lookMode = 1;
}

// Aims head and eyes at a point, or straight ahead for null. The head's turn is relative to the
// body's facing. side tells, for head track mode 1, whether the target stands before (-1) or
// behind (1) this sprite, with 0 for neither.
void ScriptSprite::SetHeadTarget(XPoint* point, int side)
{
    if (!point) {
        for (int i : {3, 4, 10, 11}) mFudgers[i].SetAimTarget(0);
        mNext.lookMode = 1;
        return;
    }
    SetEyesTarget(point);
    const XPoint b = BallPoint(KeyBall(2));
    int dx = b.x - point->x, dy = b.y - point->y;
    if (mReverse) dx = -dx, dy = -dy;
    int h = 0, v = 0;
    const int f = GetFacing();
    if (dx != 0 || dy != 0) {
        const double a = std::atan2(double(dy), double(dx));
        const int acuteness = mHeadTrackAcuteness > 0 ? mHeadTrackAcuteness : 24;
        // The turn grows with distance in steps, since the whole-number division comes first: at
        // acuteness 24, a distance of 100 gives 4 * 6 = 24, and anything under 24 gives 0. It is
        // capped at 64, a quarter turn.
        const int m = std::min(int(std::sqrt(double(dx) * dx + double(dy) * dy)) / acuteness * 6, 64);
        const int hx = int(std::cos(a) * m);
        v = int(std::sin(a) * m);
        if (mHeadTrackMode == 1) {
            // Seen from the far side the direction is mirrored about the half turn of 128. When
            // the depth order is not known, a facing beyond a quarter turn decides.
            if (side < 0 || (side == 0 && std::abs(f) > 64)) h = Normalize(128 - f - hx);
            else h = Normalize(hx - f);
        } else {
            h = hx - f;
        }
    }
    if (mHeadTrackMode == 0) {
        // Half a turn is 128, so a larger h names the same direction as a turn the other way
        // round: 140 equals -116. In the two cases tested h is held at a limit, so that
        // normalizing it does not swing the head across to the other side.
        const int lo = mFudgers[3].GetLowerLim(), up = mFudgers[3].GetUpperLim();
        if (h > up && h > 130 && Normalize(up - f) < -64) h = up;
        else if (h < up && h < -130 && Normalize(lo - f) > 64) h = lo;
    }
    mFudgers[3].SetAimTarget(Normalize(h));
    mFudgers[4].SetAimTarget(v);
}

// Turns the body towards a point by aiming fudger 0. A point exactly on key ball 9 has no
// direction and leaves the aim as it was.
void ScriptSprite::SetTargetLocation(XPoint* point)
{
    if (!point) return;
    const XPoint b = BallPoint(KeyBall(9));
    const int dx = b.x - point->x, dy = b.y - point->y;
    if (dx == 0 && dy == 0) return;
    const int r = int(std::lround(std::atan2(double(dy), double(dx)) * 256.0 / (2 * M_PI)));
    // The quarter turn makes 0 the direction straight down the screen: for a point below the ball
    // dx is 0 and dy negative, which gives -64 + 64 = 0. A point to its left gives 0 + 64 = 64.
    mFudgers[0].SetAimTarget(Normalize(r + 64));
}

// Moves the pose parameters on by one step and writes them into mNext. How many there are depends
// on the mode: three for a body, six for a light sprite, and twelve otherwise.
void ScriptSprite::UpdateFudgers()
{
    auto drive = [&](int i, int32_t& value) {
        // An idle fudger leaves the pose value alone, so what was put there directly, such as the
        // turn PopScript adds when lining up a frame, is not overwritten.
        Fudger& f = mFudgers[i];
        if (f.GetState() != kFudgeIdle || f.GetSetNow()) value = f.InternalUpdate(value);
    };
    drive(0, mNext.rotationY);
    drive(1, mNext.rotationZ);
    drive(2, mNext.tilt);
    if (mInitMode == eScriptSpriteBody) return;
    if (mInitMode == eScriptSpriteLight) {
        drive(39, mNext.extraRotationY);
        drive(40, mNext.extraRotationZ);
        drive(41, mNext.extraRotationX);
        return;
    }
    drive(3, mNext.headYaw);
    drive(4, mNext.headPitch);
    drive(5, mNext.headRoll);
    drive(6, mNext.lid[0]);
    drive(7, mNext.lid[1]);
    drive(8, mNext.lidTilt[0]);
    drive(9, mNext.lidTilt[1]);
    drive(10, mNext.lookX);
    drive(11, mNext.lookY);
}

// Plays one step and returns the kStep flags. Verbs are carried out until a frame is named, which
// goes into mNext; then blending, tracking, layers and fudgers complete the pose, and the
// rectangle is moved, clipped and set. That order matters: the later parts read the frame and
// targets the earlier ones wrote.
int32_t ScriptSprite::PopScript()
{
    if (!mCurStack) return 0;
    // The pose of the previous step becomes the shown one now, so that during this step mShown is
    // what the new frame is lined up with.
    if (!mAdvanced) AdvanceToNextBallState(true);
    mAdvanced = false;
    mCueMask = mLayerCueMask = 0;
    mFault = false;
    int lineUpBall = -1;
    bool lookedAtUser = false;
    mAlignGoThisStep = mThrowThisStep = false;
    int32_t flags = 0;
    XRect rect = mDrawRect;

    for (;;) {
        if (mFault) break;
        if (mCurStack->IsUsedUp()) {
            // A nested list that has run out hands back to the outer one within the same step.
            // When the outermost is empty the loop ends with mNext.frame unchanged, so the sprite
            // holds its last frame.
            if (mStackListDepth > 0 && PopStackList()) continue;
            break;
        }
        Stack& s = *mCurStack;
        const int32_t w = s.TakeNumber();
        if (w < kScriptVerbBase) {
            if (w < 0) {
                ScriptFault("a negative frame number", w);
                break;
            }
            // The first frame after eVerbAlignScripts0 takes no step of its own. It is laid over
            // the last pose by the glue ball and made the shown one, and reading goes on; the
            // frame after it then moves relative to this one.
            if (mAlignFlag) {
                mAlignFlag = false;
                if (mModel) mModel->MoveFrameRect(rect, mNext, mShown);
                mNext.frame = w;
                if (mModel) {
                    const int d = mModel->CheckAlignment(w, mShown.frame);
                    if (d > 6 || d < -6) {
                        // Frames may be recorded facing different ways. A difference of more than
                        // 6 units is added to the rotation, so that the body keeps its direction;
                        // smaller ones are ignored. A head aimed at the user has to be aimed
                        // again, as it undoes the body's turn.
                        mNext.rotationY = Normalize(mNext.rotationY + d);
                        if (lookedAtUser) mFudgers[3].SetAimTarget(-mNext.rotationY);
                    }
                    const int glue = GetGlueBall(-1);
                    if (glue >= 0 && glue < mModel->GetNumBalls()) mModel->MoveFrameRectBall(rect, mNext, mShown, glue);
                }
                AdvanceToNextBallState(false);
                continue;
            }
            mNext.frame = w;
            break;
        }
        bool endStep = false;
        switch (w) {
        case eVerbStartPos:
        case eVerbAlignBallToPtStop0:
        case eVerbNull0:
        case eVerbEndPos: break;
        case eVerbActionStart1: ActionStart(TakeArg(s)); break;
        case eVerbActionDone0: ActionDone(); break;
        case eVerbAlignScripts0: mAlignFlag = true; break;
        case eVerbAlignBallToPtSetup3:
            // The arguments are taken in statements of their own, because they must leave the
            // stack in this order.
            mAlign.ball = TakeArg(s);
            mAlign.targetX = TakeArg(s);
            mAlign.targetY = TakeArg(s);
            mAlign.armed = true;
            break;
        case eVerbAlignBallToPtGo0:
            if (mAlign.armed) {
                mAlign.armed = false;
                // Only noted here. The request counts the frames that lie ahead, so it is carried
                // out once this step is finished.
                mAlignGoThisStep = true;
            }
            break;
        case eVerbBlendToFrame3:
            mNext.frame = TakeArg(s);
            mNext.blendFrame = TakeArg(s);
            mNext.blendPercent = TakeArg(s);
            // The verb names its frame itself, so it ends the step just as a plain frame word
            // does.
            endStep = true;
            break;
        case eVerbCueCode1: {
            const int32_t c = TakeArg(s);
            // The mask has 32 bits, and a shift by a number outside 0 to 31 is undefined in C++.
            if (c >= 0 && c < 32) mCueMask |= 1u << c;
            else platform::Trace(1, "###WARNING: cue %d out of range", c);
            break;
        }
        case eVerbDebugCode1: platform::Trace(1, "You got a debug code of %ld", long(TakeArg(s))); break;
        case eVerbDisableSwing0: mSwingSprite = nullptr; break;
        case eVerbEnableSwing1: {
            mSwingSprite = GetSpritePtrFromGenericType(static_cast<EScriptSpriteToken>(TakeArg(s)));
            if (mSwingRange) mSwingLength = (mDrawRect.bottom - mDrawRect.top) / 2;
            break;
        }
        // A done-talking verb right behind a play verb does not get here, since PlayActionVerb has
        // already taken it.
        case eVerbDoneTalking0: DoneTalking(); break;
        case eVerbDoneTalking1: TakeArg(s), DoneTalking(); break;
        case eVerbEndBlock0: EndBlock(s, false, lineUpBall); break;
        case eVerbEndBlockAlign0: EndBlock(s, true, lineUpBall); break;
        case eVerbGlueScripts0: lineUpBall = GetGlueBall(-1); break;
        case eVerbGlueScriptsBall1: lineUpBall = TakeArg(s); break;
        case eVerbLookAtLocation2:
        case eVerbLookAtLocationEyes2: {
            XPoint p;
            p.x = TakeArg(s);
            p.y = TakeArg(s);
            // The reset has to come before the new target, as it aims the eyes ahead and restores
            // the default acuteness. Tracking is dropped as well, or the end of this step would
            // aim at the tracked sprite instead.
            if (w == eVerbLookAtLocation2) ResetHeadEyes();
            else ResetEyes();
            mTrackedSprite = nullptr;
            if (w == eVerbLookAtLocation2) SetHeadTarget(&p, 0);
            else SetEyesTarget(&p);
            break;
        }
        case eVerbLookAtRandomPt0:
        case eVerbLookAtRandomPtEyes0: {
            // The play area; an empty one gives no point to look at.
            const XRect play = PlayRect();
            if (w == eVerbLookAtRandomPt0) ResetHeadEyes();
            else ResetEyes();
            mTrackedSprite = nullptr;
            if (play.right <= play.left || play.bottom <= play.top) {
                platform::Trace(1, "###WARNING: no area to look at");
                break;
            }
            XPoint p;
            p.x = play.left + (platform::GlobalRandom().Next() / 4) % (play.right - play.left);
            p.y = play.top + (platform::GlobalRandom().Next() / 4) % (play.bottom - play.top);
            if (w == eVerbLookAtRandomPt0) SetHeadTarget(&p, 0);
            else SetEyesTarget(&p);
            break;
        }
        case eVerbLookAtSprite1:
        case eVerbLookAtSpriteEyes1: {
            const int32_t o = TakeArg(s);
            ResetHeadEyes();
            XSprite* sprite = GetSpritePtrFromGenericType(static_cast<EScriptSpriteToken>(o));
            // An unknown sprite falls back to the default token's. Nothing is aimed here; the end
            // of this step and of each later one aims at wherever the tracked sprite then is.
            if (!sprite) sprite = GetSpritePtrFromGenericType(eTokenDefault);
            mTrackedSprite = sprite;
            mEyesOnly = w == eVerbLookAtSpriteEyes1;
            break;
        }
        case eVerbLookAtUser0:
            ResetHeadEyes();
            mFudgers[3].SetAimTarget(-mNext.rotationY);
            mFudgers[4].SetAimTarget(0);
            mTrackedSprite = nullptr;
            mNext.lookMode = 2;
            mNext.eyeEnlargement = 0;
            // Remembered for the rest of the step: if lining up a frame turns the body, the head's
            // aim must follow the new rotation.
            lookedAtUser = true;
            break;
        case eVerbLookFoward0:
            ResetHeadEyes();
            mTrackedSprite = nullptr;
            SetHeadTarget(nullptr, 0);
            break;
        case eVerbLookFowardEyes0:
            ResetEyes();
            mTrackedSprite = nullptr;
            SetEyesTarget(nullptr);
            break;
        case eVerbPlayAction2:
        case eVerbPlayActionRecall2:
        case eVerbPlayActionStore2: PlayActionVerb(w, s); break;
        case eVerbPlayLayeredAction3:
        case eVerbPlayLayeredAction4: {
            // Declarations separated by commas are evaluated from left to right. The same TakeArg
            // calls written as function arguments would have no fixed order and could mix the
            // words up.
            const int32_t a = TakeArg(s), n = TakeArg(s), t = TakeArg(s);
            const int32_t base = w == eVerbPlayLayeredAction4 ? TakeArg(s) : -1;
            PushLayeredAction(a, -1, n, t, base);
            break;
        }
        case eVerbPlayLayeredActionCallback5:
        case eVerbPlayLayeredActionCallback6: {
            const int32_t l = TakeArg(s), a1 = TakeArg(s), a2 = TakeArg(s), n = TakeArg(s), t = TakeArg(s);
            const int32_t base = w == eVerbPlayLayeredActionCallback6 ? TakeArg(s) : -1;
            const int r = HandleCallbacks(static_cast<CallbackType>(l), 0);
            PushLayeredAction(r ? a1 : a2, -1, n, t, base);
            break;
        }
        case eVerbPlayTransitionToAction1: PushTransitionToAction(TakeArg(s)); break;
        case eVerbSetBlendOffset3: {
            const int32_t frame = TakeArg(s), blendFrame = TakeArg(s);
            SetBlendOffset(frame, blendFrame, TakeArg(s));
            break;
        }
        case eVerbSetMotionScale1:
            // The one-argument form scales against the frame current when the verb is read, before
            // this step's own frame is known.
            mMotionScaleFrame = mNext.frame;
            mMotionScaleAmount = TakeArg(s);
            ClearBlendOffset();
            break;
        case eVerbSetMotionScale2:
            mMotionScaleFrame = TakeArg(s);
            mMotionScaleAmount = TakeArg(s);
            ClearBlendOffset();
            break;
        case eVerbSetRotationPivotBall1: mRotationPivotBall = TakeArg(s); break;
        case eVerbSetLayeredBaseFrame2: {
            const int32_t f = TakeArg(s), n = TakeArg(s);
            // On a layer's own stack -1 means that layer; the main stack has none to stand for it,
            // so the verb is refused here.
            if (n == -1)
                platform::Trace(1, "####WARNING:  Ambiguous track number specefied for setLayeredBaseFrame2.  Layer "
                                   "base frame NOT SET!!");
            else if (n < 0 || n >= kMaxLayers || mLayers[n].baseFrame < 0)
                platform::Trace(1, "####WARNING:  Calling verb 'setLayeredBaseFrame2', but you're not in a layer.  "
                                   "IGNORED");
            else mLayers[n].baseFrame = f;
            break;
        }
        case eVerbSuspendLayerRotation1:
        case eVerbResumeLayerRotation1: {
            const int32_t n = TakeArg(s);
            for (int i = 0; i < kMaxLayers; ++i)
                if (n == -1 || n == i) mLayers[i].rotationSuspended = w == eVerbSuspendLayerRotation1;
            break;
        }
        case eVerbSetHeadTrackAcuteness1: {
            const int32_t n = TakeArg(s);
            mHeadTrackAcuteness = n > 0 ? n : mHeadTrackAcutenessDefault;
            break;
        }
        case eVerbSetHeadTrackMode1: mHeadTrackMode = TakeArg(s); break;
        case eVerbSetReverseHeadTrack1: mReverse = TakeArg(s) != 0; break;
        case eVerbStartListening0: mDialogState = 2; break;
        case eVerbStartBlockLoop1: OpenBlock(s, TakeArg(s)); break;
        case eVerbStartBlockCallback2: {
            const int32_t l = TakeArg(s), v = TakeArg(s);
            OpenBlock(s, HandleCallbacks(static_cast<CallbackType>(l), v));
            break;
        }
        case eVerbStartBlockChance1: {
            const int32_t p = TakeArg(s);
            OpenBlock(s, platform::GameDraw() % 100 < p ? 1 : 0);
            break;
        }
        case eVerbStartBlockElse0: OpenBlock(s, mBlockResult[mBlockDepth] == 0 ? 1 : 0); break;
        case eVerbStartBlockDialogSynch0: OpenDialogBlock(s, false); break;
        case eVerbStartBlockListen0: OpenDialogBlock(s, true); break;
        case eVerbTargetSprite4: {
            const int32_t o = TakeArg(s), wd = TakeArg(s), ht = TakeArg(s), d = TakeArg(s);
            if (o == 0) {
                mTargetSprite = nullptr;
            } else {
                mTargetSprite = GetSpritePtrFromGenericType(static_cast<EScriptSpriteToken>(o));
                mFocus[0] = wd;
                mFocus[1] = ht;
                // A zero divisor would divide by zero when the focus is built.
                mFocus[2] = d != 0 ? d : 1;
                if (d == 0) platform::Trace(1, "###WARNING: targetSprite4 with divisor 0 takes 1");
            }
            break;
        }
        case eVerbThrowMe0:
            mFudgers[2].StopFudging();
            mFudgers[1].StopFudging();
            mThrowThisStep = true;
            break;
        case eVerbTailSetNeutral1:
        case eVerbTailSetRestoreNeutral1:
        // These verbs have no effect here, yet their argument has to be taken, or it would be read
        // as a frame.
        case eVerbTailSetWag1: TakeArg(s); break;
        default:
            if (w >= eVerbNull1 && w <= eVerbNull6) {
                s.Skip(ScriptVerbArgCount(w));
            } else if (w == eVerbSetFudgerNow2 || w == eVerbSetFudgerTarget2 || w == eVerbSetFudgerRate2 ||
                       w == eVerbSetFudgerDrift2 || w == eVerbSetFudgeAimDefaults5 || w == eVerbResetFudger1 ||
                       w == eVerbSuspendFudging1 || w == eVerbResumeFudging1 || w == eVerbStopFudging1 ||
                       w == eVerbDisableFudgeAim1 || w == eVerbEnableFudgeAim1 ||
                       w == eVerbAlignFudgeBallToPtSetup2) {
                FudgerVerb(w, s);
            } else if (!HandleSoundVerb(w, &s)) {
                platform::Trace(1, "verb %d not recognized", w);
            }
        }
        if (endStep) break;
    }

    if (mFault) {
        // Empties the stack without easing back from the old frames. The step still goes on with
        // the frame mNext holds, so the sprite stays placed and drawn, and the next step runs the
        // words the reset pushed.
        ResetStack(eResetHard, 0);
        mFault = false;
        mAlignGoThisStep = mThrowThisStep = false;
    }
    ++mFrameCounter;
    mNext.followBall = mRotationPivotBall;
    if (mCurStack->IsUsedUp()) {
        // With nothing queued the plan falls back to the present position, so the next action
        // starts its transition from where the sprite really stands. The flag tells the caller
        // that the current stack has run dry.
        mPlannedPos = mCurPos;
        flags |= kStepStackRanOut;
    }
    if (mTargetSprite) {
        XPoint p = mTargetSprite->GetDrawPoint();
        // Repeated each step, so the body keeps turning after a target that moves. The flag is
        // raised when the target's draw point lies in the focus area, whose right and bottom edges
        // do not belong to it.
        SetTargetLocation(&p);
        XRect focus;
        MakeFocusRectBall(&focus, KeyBall(0), mFocus[0], mFocus[1], mFocus[2]);
        if (p.x >= focus.left && p.x < focus.right && p.y >= focus.top && p.y < focus.bottom)
            flags |= kStepTargetInFocus;
    }
    if (mMotionScaleAmount != 0) {
        // Motion scale uses the same two blend fields as easing back. The walk-back below is
        // written later and so wins while it lasts.
        mNext.blendFrame = mMotionScaleFrame;
        mNext.blendPercent = mMotionScaleAmount;
    }
    if (mWalkBackIndex != 0 && mWalkBackIndex == mWalkBackLength) {
        // The step after the last eased frame: the blend is switched off and the sprite lined up
        // on the glue ball once. Raising the index past the length keeps this from happening
        // again.
        lineUpBall = GetGlueBall(mGlueBall);
        ++mWalkBackIndex;
        mNext.blendFrame = -1;
        mNext.blendPercent = 0;
    }
    if (mWalkBackIndex < mWalkBackLength) {
        // After a reset the new frames are blended with those the cut action had left. For a
        // length of 2 the percentages are 1 * 100 / 3 = 33 and 2 * 100 / 3 = 66, and the step
        // after that has no blend. Dividing by the length + 1 keeps the value below 100.
        mNext.blendFrame = mWalkBack[mWalkBackIndex++];
        if (mWalkBackIndex == 1) {
            // The eased-back frames are shifted so that the glue ball stays where the new frame has it.
            SetBlendOffset(mNext.frame, mNext.blendFrame, GetGlueBall(mGlueBall));
            // The easing is no longer than the frames the new action still has, but at least one
            // step. It is settled at the first eased frame, when the new words are on the stack.
            mWalkBackLength = std::min(mWalkBackLength, std::max(GetNumFramesRemainingInCurAction(), 1));
        }
        mNext.blendPercent = mWalkBackIndex * 100 / (mWalkBackLength + 1);
    }
    if (mTrackedSprite) {
        XPoint p = mTrackedSprite->GetDrawPoint();
        if (mEyesOnly) SetEyesTarget(&p);
        else SetHeadTarget(&p, GetIsBefore(*mTrackedSprite) ? -1 : GetIsBehind(*mTrackedSprite) ? 1 : 0);
    }
    // The swing sets targets that the fudgers move towards, so it comes first. Layers and fudgers
    // both write into mNext and must be done before the rectangle is worked out from it.
    if (mSwingSprite) UpdateSwing();
    StepLayers();
    UpdateFudgers();
    const int align = mModel ? mModel->GetAlignment(mNext.frame) : 0;
    mNext.trailing[1] = Normalize(mNext.rotationY - align + 64);
    if (mModel) {
        // With a ball to line up on, the new frame is first turned to the old direction and then
        // placed by that ball. Without one it is placed by the ordinary frame movement.
        if (lineUpBall >= 0 && lineUpBall < mModel->GetNumBalls()) {
            const int d = mModel->CheckAlignment(mNext.frame, mShown.frame);
            if (d > 6 || d < -6) {
                mNext.rotationY = Normalize(mNext.rotationY + d);
                if (lookedAtUser) mFudgers[3].SetAimTarget(-mNext.rotationY);
            }
            mModel->MoveFrameRectBall(rect, mNext, mShown, lineUpBall);
        } else {
            mModel->MoveFrameRect(rect, mNext, mShown);
        }
    }
    if (mAlign.active) ProcessAlignRequest(rect);
    // These two fudgers shift the rectangle and have no value in the pose. They start from 0 at
    // each step, so what they return is this step's shift alone.
    const int dy = mFudgers[13].InternalUpdate(0), dx = mFudgers[12].InternalUpdate(0);
    rect.left += dx, rect.right += dx, rect.top += dy, rect.bottom += dy;
    mLastDrawPoint = GetDrawPoint();
    // While an environment is saved, steps are being tried out: no footstep may sound, and the
    // place predicted is the one before clipping.
    if (!mEnvironment) {
        DoLocationClipping(&rect);
        CheckForFootstepCues(mCueMask);
    }
    // A step that leaves the sprite where it was marks nothing for drawing: the stage asks MarkIfChanged whether
    // the picture changed, so that a pet standing or asleep is not drawn again every frame.
    const XRect before = mDrawRect;
    const bool moved = mMoved, redraw = mRedraw;
    SetDrawRect(rect);
    // SetDrawRect marks the sprite as moved and to be redrawn. If it stays in place and has a
    // picture already, both marks go back to what they were.
    if (mRedrawOnlyWhenChanged && mDrawnValid && mDrawRect == before) mMoved = moved, mRedraw = redraw;
    // The next script pushed will then have its first frame used for lining up, as at the end of a
    // stored action.
    if (flags & kStepStackRanOut) PushScriptElements({eVerbAlignScripts0});
    // Both requests look ahead on the stack as it stands after this step. The align request tries steps out,
    // which clear the marks: both are taken first.
    const bool alignGo = mAlignGoThisStep, throwMe = mThrowThisStep;
    mAlignGoThisStep = mThrowThisStep = false;
    if (alignGo) InitializeAlignRequest(rect);
    if (throwMe) InitializeThrowRequest(rect);
    return flags;
}

namespace {

// The pixels of some rectangles of a port, kept while the renderer draws over them and then put back. The bytes
// go to a store kept from one draw to the next (one per nesting, as a carried sprite may keep its own), so a
// frame allocates nothing for them.
class KeptPixels {
public:
    // Gives the nesting level back if one was taken. Objects must end in the reverse order of
    // their first Keep, as nested locals do, or two would share a store.
    ~KeptPixels()
    {
        if (mStore) --Depth();
    }
    // Copies one rectangle of the port, given in the port's own coordinates, row by row to the end
    // of the store. It is clipped to the port first, and an empty rest keeps nothing and takes no
    // store. There is room for four rectangles.
    void Keep(XDrawPort& port, const XRect& r)
    {
        const XPoint o = port.GetOrigin();
        XRect moved = r;
        moved.Offset(o.x, o.y);
        XRect c;
        c.Intersect(moved, port.GetBounds());
        if (c.IsEmpty()) return;
        if (!mStore) mStore = &Take();
        mRects[mCount++] = c;
        const size_t bytes = size_t(c.Width()) * size_t(port.GetDepth() / 8);
        for (int y = c.top; y < c.bottom; ++y) {
            const uint8_t* row = Row(port, y) + size_t(c.left) * size_t(port.GetDepth() / 8);
            mStore->insert(mStore->end(), row, row + bytes);
        }
    }
    // Writes the bytes back in the order Keep stored them, so one running offset is enough. The
    // object is empty afterwards.
    void PutBack(XDrawPort& port)
    {
        size_t at = 0;
        for (int i = 0; i < mCount; ++i) {
            const XRect& c = mRects[i];
            const size_t bytes = size_t(c.Width()) * size_t(port.GetDepth() / 8);
            for (int y = c.top; y < c.bottom; ++y, at += bytes)
                std::memcpy(Row(port, y) + size_t(c.left) * size_t(port.GetDepth() / 8), mStore->data() + at, bytes);
        }
        mCount = 0;
        if (mStore) mStore->clear();
    }

private:
    // Rows are stored bottom up: in a port 100 high, y = 0 is row 99 of the memory and y = 99 is
    // row 0.
    static uint8_t* Row(XDrawPort& port, int y)
    {
        return port.GetBits() + size_t(port.GetSize().y - 1 - y) * size_t(port.GetRowBytes());
    }
    static int& Depth()
    {
        static int depth = 0;
        return depth;
    }
    // The store of this nesting, emptied; stores live in a list so that a new one moves no other.
    static std::vector<uint8_t>& Take()
    {
        static std::list<std::vector<uint8_t>> stores;
        int& depth = Depth();
        if (int(stores.size()) <= depth) stores.emplace_back();
        std::vector<uint8_t>& store = *std::next(stores.begin(), depth++);
        store.clear();
        return store;
    }
    // Draw keeps at most the four strips around what it may paint.
    XRect mRects[4];
    int mCount = 0;
    std::vector<uint8_t>* mStore = nullptr;
};

} // namespace

// Gathers what the picture depends on, so that two draws can be compared. unique marks a picture
// that no comparison can settle, because it may differ from draw to draw.
ScriptSprite::Looks ScriptSprite::CurrentLooks(const XRect& where)
{
    Looks l;
    // The pose Draw takes: the next one, with the step count of the one shown.
    l.pose = static_cast<const BallPose&>(mNext);
    // The whisker question needs the real step count. After that it is set to 0, so that two steps
    // with the same pose compare as equal.
    l.pose.stepCount = mShown.stepCount;
    l.unique = mModel && mModel->TwitchesWhiskers(l.pose);
    // Nothing else draws by the step count.
    l.pose.stepCount = 0;
    l.model = mModel;
    l.modelLooks = mModel ? mModel->GetLooksCount() : 0;
    l.where = where;
    l.clip = mShown.clip;
    l.clipDepth = mShown.clipDepth;
    l.clipRect = mShown.clipRect;
    l.depthAdjust = mShown.depthAdjust;
    l.hidden = IsDrawnHidden();
    // A carried sprite changes by rules of its own that these fields do not show, so one is enough
    // to make the picture unique.
    for (int i = 0; i < mShown.stackedSprites.GetCount() && !l.unique; ++i) l.unique = mShown.stackedSprites[i];
    if (mShown.stackedExtra) l.unique = true;
    return l;
}

// Gives the draw rectangle the size of the pose in mNext, with the top left corner staying where
// it is. Nothing is set when width and height already fit.
void ScriptSprite::FitDrawRectToDrawnPose()
{
    if (!mModel) return;
    mModel->GetCartesianCoordinates(mNext);
    const XRect frame = mNext.frameRect;
    if (mDrawRect.Width() == frame.Width() && mDrawRect.Height() == frame.Height()) return;
    SetDrawRect(XRect(mDrawRect.left, mDrawRect.top, mDrawRect.left + frame.Width(), mDrawRect.top + frame.Height()));
}

// Marks the sprite for redrawing when its picture would differ from the one last drawn. Without an
// earlier picture to compare with, or with both marks already set, there is nothing to decide.
void ScriptSprite::MarkIfChanged()
{
    if (!mRedrawOnlyWhenChanged || !mDrawnValid || (mMoved && mRedraw)) return;
    const Looks now = CurrentLooks(mDrawRect);
    const Looks& was = mDrawn;
    const bool same = !now.unique && !was.unique && now.pose.SamePose(was.pose) &&
                      now.model == was.model && now.modelLooks == was.modelLooks && now.where == was.where &&
                      now.clip == was.clip && now.clipDepth == was.clipDepth && now.clipRect == was.clipRect &&
                      now.depthAdjust == was.depthAdjust && now.hidden == was.hidden;
    if (!same) SetDirty(true);
}

void ScriptSprite::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw)
{
    if (!mModel || !port || !where) return;
    NoteDrawn(*where);
    // What the draw can reach: the pet and what it carries, drawn in their own places.
    XRect reach = *where;
    for (int i = 0; i < mShown.stackedSprites.GetCount(); ++i)
        if (XSprite* s = mShown.stackedSprites[i]) reach.Union(s->GetDrawRect());
    if (XSprite* s = mShown.stackedExtra) reach.Union(s->GetDrawRect());
    XRect inside = reach;
    if (clip) inside.Intersect(*clip, reach);
    // The renderer draws the whole pet: a draw clipped to a piece of it (the stage redrawing one piece of a split
    // area) keeps the rest as it was, or the pet would paint over what stands in front of it.
    const bool piece = inside != reach && port->GetBits();
    // Each draw has its own: what the pet carries may be a sprite drawn the same way.
    KeptPixels kept;
    if (piece) {
        if (inside.IsEmpty()) {
            kept.Keep(*port, reach);
        } else {
            // Four strips that do not overlap surround the part to be painted. For a reach of (0,
            // 0, 100, 80) and an inside of (20, 10, 60, 50) they are y 0 to 10 and 50 to 80 at
            // full width, then x 0 to 20 and 60 to 100 between them.
            kept.Keep(*port, XRect(reach.left, reach.top, reach.right, inside.top));
            kept.Keep(*port, XRect(reach.left, inside.bottom, reach.right, reach.bottom));
            kept.Keep(*port, XRect(reach.left, inside.top, inside.left, inside.bottom));
            kept.Keep(*port, XRect(inside.right, inside.top, reach.right, inside.bottom));
        }
    }
    // A step sets the draw rectangle for the pose it made, which becomes the shown one only at the next step (and
    // where an action begins, the shown one is the frame it was lined up with): drawing another pose in that
    // rectangle put parts of the pet outside it, where nothing ever erased them.
    if (!mShown.SamePose(mNext)) {
        // The copy takes its pose from mNext, while what else mShown holds beside the pose stays
        // as shown. mShown itself must not change here, since the next step still lines up against
        // it.
        BallState made = mShown;
        static_cast<BallPose&>(made) = static_cast<const BallPose&>(mNext);
        made.trailing[1] = mNext.trailing[1];
        // The whiskers' twitch draws from the game's numbers by the step count: keep the one shown.
        made.stepCount = mShown.stepCount;
        mModel->DisplayGlomzFrame(*port, *where, made);
    } else {
        mModel->DisplayGlomzFrame(*port, *where, mShown);
    }
    if (piece) kept.PutBack(*port);
}

// Draws several pieces with one run of the renderer: the area is saved, the sprite drawn once in
// full, and what lies outside the pieces put back. The pieces may overlap. Pictures that cannot be
// drawn this way go through the base class piece by piece.
void ScriptSprite::DrawPieces(const XRect* pieces, int count, const XRect* thenWhole, XRect* where, XDrawPort* port)
{
    // One piece, or the whole alone, is one draw already. A picture that draws from the game's numbers or draws
    // other sprites (twitching whiskers, carried sprites) or that saves what it clips is drawn as before.
    const bool several = count + (thenWhole ? 1 : 0) >= 2;
    if (!several || !mRedrawOnlyWhenChanged || !mModel || !port || !port->GetBits() || !where) {
        XSprite::DrawPieces(pieces, count, thenWhole, where, port);
        return;
    }
    const Looks looks = CurrentLooks(*where);
    if (looks.unique || looks.clip || looks.hidden) {
        XSprite::DrawPieces(pieces, count, thenWhole, where, port);
        return;
    }
    if (thenWhole) {
        // The whole is drawn last and over every piece.
        XRect clip = *thenWhole;
        Draw(&clip, where, port, eStackDrawPlain);
        return;
    }
    // Everything the draw can reach is kept; after one draw of all of it, only the pieces keep what it drew.
    XRect reach = *where;
    const XPoint o = port->GetOrigin();
    XRect kept = reach;
    kept.Offset(o.x, o.y);
    kept.Intersect(kept, port->GetBounds());
    if (kept.IsEmpty()) {
        XRect clip = reach;
        Draw(&clip, where, port, eStackDrawPlain);
        return;
    }
    const int bytesPerPixel = port->GetDepth() / 8;
    const auto row = [port](int y) {
        return port->GetBits() + size_t(port->GetSize().y - 1 - y) * size_t(port->GetRowBytes());
    };
    const size_t keptRow = size_t(kept.Width()) * size_t(bytesPerPixel);
    // The buffer is kept between calls to save allocating it. Swapping it into a local means that
    // a further call during Draw finds an empty one and cannot overwrite these pixels; it is
    // handed back at the end.
    static std::vector<uint8_t> before;
    std::vector<uint8_t> saved;
    saved.swap(before);
    saved.resize(keptRow * size_t(kept.Height()));
    for (int y = kept.top; y < kept.bottom; ++y)
        std::memcpy(saved.data() + size_t(y - kept.top) * keptRow, row(y) + size_t(kept.left) * size_t(bytesPerPixel),
                    keptRow);
    XRect clip = reach;
    Draw(&clip, where, port, eStackDrawPlain);
    // What the draw made outside the pieces goes back to what was there; inside them it stays.
    for (int y = kept.top; y < kept.bottom; ++y) {
        uint8_t* line = row(y);
        const uint8_t* old = saved.data() + size_t(y - kept.top) * keptRow;
        // Each line is walked in runs. With a width of 100 and pieces at 20 to 40 and 30 to 60, 0
        // to 20 is restored, x jumps to 40 and then to 60, and 60 to 100 is restored. Both
        // branches move x forward, so the walk ends.
        int x = kept.left;
        while (x < kept.right) {
            // The end of the run outside every piece that starts at x, or of the piece that holds x.
            int inside = -1, next = kept.right;
            for (int i = 0; i < count; ++i) {
                XRect p = pieces[i];
                p.Offset(o.x, o.y);
                if (y < p.top || y >= p.bottom || p.right <= x) continue;
                if (p.left <= x) {
                    inside = std::min(p.right, kept.right);
                    break;
                }
                next = std::min(next, p.left);
            }
            if (inside >= 0) {
                x = inside;
                continue;
            }
            std::memcpy(line + size_t(x) * size_t(bytesPerPixel), old + size_t(x - kept.left) * size_t(bytesPerPixel),
                        size_t(next - x) * size_t(bytesPerPixel));
            x = next;
        }
    }
    saved.swap(before);
}

XRect ScriptSprite::PlayRect() const
{
    if (const CShlGlobals* g = Get_ShlGlobals()) return g->mShlRect;
    return mDrawRect;
}

// Counts the frames up to one of the stop verbs, or to the end of the stack when none is given or
// met. A mark puts the reading position back. A loop's frames count once, and frames of actions a
// play verb would add are not included. collect takes the first collectMax frames, but the count
// returned goes on beyond that.
int ScriptSprite::CountFramesTo(Stack& s, std::initializer_list<int32_t> stops, int32_t* collect, int collectMax,
                                int32_t* lastFrame)
{
    s.PushMark();
    int frames = 0;
    while (!s.IsUsedUp()) {
        const int32_t w = s.TakeNumber();
        if (w < kScriptVerbBase) {
            if (collect && frames < collectMax) collect[frames] = w;
            if (lastFrame) *lastFrame = w;
            ++frames;
            continue;
        }
        if (std::find(stops.begin(), stops.end(), w) != stops.end()) break;
        // Arguments are often small numbers and would otherwise be counted as frames.
        s.Skip(ScriptVerbArgCount(w));
    }
    s.PopMark();
    return frames;
}

// Stores the shift between two frames as measured at a ball. It is asked of the model only when
// both frames have data.
void ScriptSprite::SetBlendOffset(int32_t frame, int32_t blendFrame, int ball)
{
    XTVector3<int32_t> offset;
    if (mModel && mModel->_GetRealData(frame, false) && mModel->_GetRealData(blendFrame, false))
        offset = mModel->GetRawOffset(frame, blendFrame, ball);
    mNext.blendOffsetX = offset.x;
    mNext.blendOffsetY = offset.y;
    mNext.blendOffsetZ = offset.z;
}

void ScriptSprite::ClearBlendOffset() { mNext.blendOffsetX = mNext.blendOffsetY = mNext.blendOffsetZ = 0; }

// Head and eyes go back to their defaults, with the eyes aimed ahead. The tracked sprite is left
// alone, so callers that mean to stop tracking clear it themselves.
void ScriptSprite::ResetHeadEyes()
{
    mHeadTrackAcuteness = mHeadTrackAcutenessDefault;
    mNext.lookMode = 1;
    mNext.eyeEnlargement = 0;
    mEyesOnly = false;
    SetEyesTarget(nullptr);
}

void ScriptSprite::ResetEyes()
{
    mNext.lookMode = 1;
    mNext.eyeEnlargement = 0;
}

// Starts or ends following a sprite from outside the scripts. Ending it, or passing no sprite,
// aims the head ahead and resets both head fudgers. The head's cock is levelled either way.
void ScriptSprite::SetHeadTracking(bool on, XSprite* sprite, HeadTrackMode mode, int rate, bool eyesOnly)
{
    ResetHeadEyes();
    mEyesOnly = eyesOnly;
    mReverse = false;
    if (on && sprite) {
        mFudgers[kFudgerHeadRotation].SetAimRate(rate);
        mFudgers[kFudgerHeadTilt].SetAimRate(rate);
        mHeadTrackMode = mode;
        // Kept as a bare pointer and read at each later step, so the sprite has to exist until
        // tracking is ended or changed.
        mTrackedSprite = sprite;
    } else {
        SetHeadTarget(nullptr, 0);
        mFudgers[kFudgerHeadRotation].Reset();
        mFudgers[kFudgerHeadTilt].Reset();
        mTrackedSprite = nullptr;
    }
    mFudgers[kFudgerHeadCock].SetAimTarget(0);
}

void ScriptSprite::SetEyesTracking(XSprite* sprite)
{
    ResetEyes();
    mTrackedSprite = sprite;
    mEyesOnly = true;
}

// Makes a rectangle of w by h whose centre lies off the point in the direction the sprite faces.
// The distance is the rectangle's diagonal over the divisor: 30 by 40 with divisor 4 gives 50 / 4
// = 12. A null argument leaves out untouched.
void ScriptSprite::MakeFocusRect(XRect* out, XPoint* point, int w, int h, int divisor)
{
    if (!out || !point) return;
    // A zero divisor focuses on the point itself.
    const int d = divisor != 0 ? int(std::sqrt(double(w) * w + double(h) * h)) / divisor : 0;
    const int r = Normalize(mNext.rotationY), t = Normalize(mNext.tilt);
    // The table values are taken as scaled by 256, so a product of two is divided by 65536 and a
    // single one by 256. With rotation and tilt at 0 both sines are 0 and the rectangle is centred
    // on the point. The 64-bit product cannot overflow for large rectangles.
    const int x = point->x - int(int64_t(theSinTablePtr[r]) * theCosTablePtr[t] * d / 65536);
    const int y = point->y - int(int64_t(theSinTablePtr[t]) * d / 256);
    *out = XRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

void ScriptSprite::MakeFocusRectBall(XRect* out, int ball, int w, int h, int divisor)
{
    XPoint p = BallPoint(ball);
    MakeFocusRect(out, &p, w, h, divisor);
}

XPoint ScriptSprite::GetBallPoint(int ball)
{
    return BallPoint(ball);
}

// Moves the whole sprite by the distance between where the ball is and where it should be; the
// pose stays the same.
void ScriptSprite::SetBallPoint(int ball, XPoint point)
{
    const XPoint now = BallPoint(ball);
    XPoint p = GetDrawPoint();
    p.x += point.x - now.x;
    p.y += point.y - now.y;
    SetDrawPoint(p);
}

XPoint ScriptSprite::GetHoldPoint()
{
    if (mHoldBall == -1) return GetDrawPoint();
    return BallPoint(mHoldBall);
}

// Reads the flags of the frame in mNext. A frame without readable data has no flags, so its paws
// count as being on the ground.
bool ScriptSprite::GetIfPawIsInAir(EBFF bits)
{
    return (FrameFlags(mNext.frame) & bits) != 0;
}

// Plays the footsteps cued in this step, if there is a scene. Cues 19 to 22 are the first kind for
// the four paws, 23 to 26 the second, and 27 the body at the bottom of the drawing; paw index 2,
// for example, answers to 21 and 25. If both kinds are cued for a paw, the first is played.
void ScriptSprite::CheckForFootstepCues(unsigned long)
{
    const ScriptScene* area = ScriptScene::Current();
    if (!area) return;
    const bool noPrints = !GetShouldIDoFootprints();
    for (int paw = 0; paw < 4; ++paw) {
        const bool first = IsCued(19 + paw), second = IsCued(23 + paw);
        if (!first && !second) continue;
        const XPoint p = GetBallPoint(MapFromUBall(static_cast<UBall>(eUBallPaw1 + paw)));
        area->PlayFootstep(p, GetIsRuvo(), first ? eFootFirst : eFootSecond, noPrints);
    }
    if (IsCued(27)) area->PlayFootstep(XPoint(GetDrawPoint().x, mDrawRect.bottom), GetIsRuvo(), eFootBody, noPrints);
}

// Keeps a step's rectangle where the sprite may stand. Characters are first brought down to the
// horizon and kept off the front edge of the floor; then any sprite this applies to is kept from
// leaving the play area altogether. The rectangle is changed in place and not set here.
void ScriptSprite::DoLocationClipping(XRect* rect)
{
    const CShlGlobals* shell = Get_ShlGlobals();
    if (!rect || !GetIsVrel() || !shell) return;
    const XRect play = shell->mShlRect;
    if (!mHostArea) {
        // A character held by another (a pet pinned in a wrestle) stands in its holder, not in a scene: it keeps
        // to the holder's play area, its feet no nearer the user than the floor's front edge.
        if (!GetIsChrz() || !mShifter || !mShifter->GetHostArea()) return;
        if (rect->bottom > play.bottom) rect->Offset(0, play.bottom - rect->bottom);
    } else if (const ScriptScene* area = ScriptScene::Current(); area && GetIsChrz() && GetShouldIDoHorizon()) {
        const XPoint k((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
        if (rect->top < area->GetHorizonAt(k)) {
            // Paws in the air are normally left out, as they may be above the horizon. Within 5
            // pixels of the play area's left or right edge, or when the horizon must be kept, they
            // count too.
            const bool all = GetMustIDoHorizon() || rect->right - play.left < 5 || play.right - rect->left < 5;
            int m = 0;
            for (int paw = 0; paw < 4; ++paw) {
                if (!all && GetIfPawIsInAir(static_cast<EBFF>(eBffPaw1InAir << paw))) continue;
                const XPoint p = GetBallPoint(MapFromUBall(static_cast<UBall>(eUBallPaw1 + paw)));
                // The largest gap decides: one paw 10 above the horizon and another 5 below it
                // give 10, and the whole rectangle goes down by that.
                m = std::max(m, area->GetHorizonAt(p) - p.y);
            }
            if (m > 0) rect->top += m, rect->bottom += m;
        }
        // A character that walks stands in front of the furniture it overlaps, where one that fell there lands:
        // the bottom of its drawing reaches the lowest horizon under it.
        bool onGround = GetMustIDoHorizon();
        for (int paw = 0; paw < 4 && !onGround; ++paw)
            onGround = !GetIfPawIsInAir(static_cast<EBFF>(eBffPaw1InAir << paw));
        if (onGround && !rect->IsEmpty()) {
            // The horizon changes by columns of the scene's surface map, which are wider than the step.
            int lowest = area->GetHorizonAt(XPoint(rect->right - 1, rect->bottom));
            // Samples every fourth column. The rightmost one is taken before the loop, since the
            // steps may miss it: for a width of 10 they touch offsets 0, 4 and 8, not 9.
            for (int x = rect->left; x < rect->right; x += 4)
                lowest = std::max(lowest, area->GetHorizonAt(XPoint(x, rect->bottom)));
            if (rect->bottom < lowest) rect->Offset(0, lowest - rect->bottom);
            // The floor ends where the play area does: a step towards the front never carries the feet past it.
            if (rect->bottom > play.bottom) rect->Offset(0, play.bottom - rect->bottom);
        }
    }
    // A sprite wholly past an edge is brought back until it touches that edge; one that is partly
    // inside is left where it is.
    if (rect->right < play.left) rect->Offset(play.left - rect->right, 0);
    if (rect->bottom < play.top) rect->Offset(0, play.top - rect->bottom);
    if (rect->left > play.right) rect->Offset(play.right - rect->left, 0);
    if (rect->top > play.bottom) rect->Offset(0, play.bottom - rect->top);
}

// Links this sprite with another, ending an earlier link first. a is the hold ball on this sprite
// and b the one on the other. With eShiftCarry this sprite moves the other, with eShiftCarried the
// other way round. Each side points at the other, so a link must be ended through
// EndControlSprite, which clears both.
ScriptSprite* ScriptSprite::SetControlSprite(ScriptSprite* sprite, EShiftMode shift, EStackMode stack, int a, int b)
{
    if (mControlSprite) EndControlSprite();
    mControlSprite = sprite;
    // Both shift modes write into the other sprite: without one there is no link to make.
    if (sprite && shift == eShiftCarry) {
        sprite->mShifter = this;
        sprite->mHoldBall = b;
        mShiftSprite = sprite;
        mHoldBall = a;
        SetDirty(sprite->GetDrawRect(), false);
    } else if (sprite && shift == eShiftCarried) {
        mShifter = sprite;
        mHoldBall = a;
        sprite->mShiftSprite = this;
        sprite->mHoldBall = b;
        sprite->SetDirty(GetDrawRect(), false);
    }
    XGlomz::SetStackedSprite(mNext, sprite, stack, a);
    return sprite;
}

// Ends the link on both sides and returns the sprite that was linked, or null. Neither sprite is
// deleted.
ScriptSprite* ScriptSprite::EndControlSprite()
{
    if (mModel) XGlomz::EndStackedSprite(mNext);
    mShiftSprite = nullptr;
    mShifter = nullptr;
    mHoldBall = -1;
    ScriptSprite* c = mControlSprite;
    if (c) {
        c->mShiftSprite = nullptr;
        c->mShifter = nullptr;
        c->mHoldBall = -1;
        mControlSprite = nullptr;
    }
    return c;
}

// Brings the carried sprite to the hold point after this one has moved.
void ScriptSprite::UpdateShiftSprite()
{
    if (mShiftSprite && mHoldBall >= 0) {
        mShiftSprite->Shift(GetHoldPoint());
        // Taken into this sprite, a character held up to the point still keeps its feet inside the play area.
        if (!mShiftSprite->GetHostArea()) {
            XRect r = mShiftSprite->GetDrawRect();
            mShiftSprite->DoLocationClipping(&r);
            if (r != mShiftSprite->GetDrawRect()) mShiftSprite->SetDrawRect(r);
        }
    }
    if (mControlSprite) {
        // The linked sprite's place and its own dirty region are marked on this sprite as well, so
        // the areas it covers are redrawn along with it.
        SetDirty(mControlSprite->GetDrawRect(), false);
        SetDirty(mControlSprite->GetDirtyRegion(), false);
    }
}

// Sets or aims the three rotations of the body. A value outside -128 to 128 leaves its axis alone,
// so passing 999 for roll changes tilt and rotation only.
void ScriptSprite::SetXYZRotation(int tilt, int rotation, int roll, bool now)
{
    const std::pair<int, int> values[] = {{kFudgerTilt, tilt}, {kFudgerRotation, rotation}, {kFudgerRoll, roll}};
    for (const auto& [i, v] : values) {
        if (v < -128 || v > 128) continue;
        if (now) {
            mFudgers[i].SetFudgerNow(v);
        } else {
            // Scripts can switch an aim off with eVerbDisableFudgeAim1, so it is switched on again
            // for the new target to take effect.
            mFudgers[i].SetAimDisabled(false);
            mFudgers[i].SetAimTarget(v);
        }
    }
}

void ScriptSprite::GetXYZRotation(int* tilt, int* rotation, int* roll)
{
    if (tilt) *tilt = mFudgers[kFudgerTilt].GetValue();
    if (rotation) *rotation = mFudgers[kFudgerRotation].GetValue();
    if (roll) *roll = mFudgers[kFudgerRoll].GetValue();
}

// Feeds the place of the sprite this one swings from to the roll and tilt fudgers as their swing
// targets; UpdateFudgers then moves them.
void ScriptSprite::UpdateSwing()
{
    if (!mSwingSprite) return;
    const XPoint p = mSwingSprite->GetDrawPoint();
    if (mSwingRange) mSwingLength = std::max(mSwingLength, (mDrawRect.bottom - mDrawRect.top) / 2);
    // The constant is a divisor below, so a model without one, or no model, takes 6.
    const int c = mModel && mModel->GetTiltConstant() != 0 ? mModel->GetTiltConstant() : 6;
    mFudgers[kFudgerRoll].SetSwingTarget(-p.x, mSwingHeldX, mSwingLength, mSwingDamping);
    mFudgers[kFudgerTilt].SetSwingTarget(-(p.y / c), mSwingHeldY, mSwingLength, mSwingDamping);
}

// A step without script words: only swing and fudgers move the sprite, and the stack is not read.
// Unlike PopScript it makes the new pose the shown one before it returns.
void ScriptSprite::PopScriptLight()
{
    if (mSwingSprite) UpdateSwing();
    UpdateFudgers();
    XRect rect = mDrawRect;
    if (mModel) mModel->MoveFrameRect(rect, mNext, mShown);
    // Made equal before comparing, so that a different step count alone does not pass for a
    // changed pose.
    mShown.stepCount = mNext.stepCount;
    const bool differ = !mShown.SamePose(mNext);
    if (differ || !(rect == mDrawRect)) SetDrawRect(rect);
    mChanged = differ;
    // Copied last, because moving the rectangle needs the old pose to measure from.
    static_cast<BallPose&>(mShown) = static_cast<const BallPose&>(mNext);
    mShown.trailing[1] = mNext.trailing[1];
}

// A light step after which the hold point is back where it was. Turning the pose moves that ball,
// and the rectangle is shifted by the opposite amount.
void ScriptSprite::PopScriptOnHoldPoint()
{
    const XPoint before = GetHoldPoint();
    PopScriptLight();
    const XPoint after = GetHoldPoint();
    if (after.x != before.x || after.y != before.y) {
        XRect r = mDrawRect;
        r.Offset(before.x - after.x, before.y - after.y);
        SetDrawRect(r);
    }
}

// Makes a snapshot, not an independent sprite: it points to the same stacks, so it must not
// outlive its source. Both flags have to be set before CloneCopy, which decides by them what to do
// with the stacks.
XSprite* ScriptSprite::Clone(bool currentStackOnly) const
{
    auto* clone = new ScriptSprite();
    clone->mIsClone = true;
    clone->mCurrentStackOnly = currentStackOnly;
    clone->CloneCopy(*this);
    return clone;
}

void ScriptSprite::RestoreFromClone(const XSprite* clone)
{
    if (const auto* c = dynamic_cast<const ScriptSprite*>(clone)) CloneCopy(*c);
}

// Serves both directions, taking a snapshot and putting one back. The pointers to other sprites
// and to the stacks are copied as they are, so the stacks' contents need the separate step at the
// end. Copying the stack pointers back also undoes a swap ResetStack made in between.
void ScriptSprite::CloneCopy(const ScriptSprite& source)
{
    XSprite::CloneCopy(source);
    static_cast<ScriptSpriteState&>(*this) = source;

    mModel = source.mModel;
    mShown = source.mShown;
    mNext = source.mNext;
    mControlSprite = source.mControlSprite;
    mShiftSprite = source.mShiftSprite;
    mShifter = source.mShifter;
    mSwingSprite = source.mSwingSprite;
    mTargetSprite = source.mTargetSprite;
    mTrackedSprite = source.mTrackedSprite;
    mHoldBall = source.mHoldBall;

    mCurStack = source.mCurStack;
    std::copy(std::begin(source.mMainStacks), std::end(source.mMainStacks), std::begin(mMainStacks));
    std::copy(std::begin(source.mLayerStacks), std::end(source.mLayerStacks), std::begin(mLayerStacks));

    auto eachStack = [&](bool (Stack::*op)()) {
        for (Stack* s : mMainStacks)
            if (s) (s->*op)();
        for (Stack* s : mLayerStacks)
            if (s) (s->*op)();
    };
    // The clone's pointers are the source's stacks, so marking or saving through them acts on the
    // originals. Putting back must use the same way as saving did: the mark on the current stack,
    // or the state of each stack. That is why the environment's own flag is asked, and why
    // mEnvironment must still be set during a restore.
    if (mIsClone) {
        // Taking a snapshot: remember where the shared stacks stand.
        if (mCurrentStackOnly) {
            if (mCurStack) mCurStack->PushMark();
        } else {
            eachStack(&Stack::SaveState);
        }
    } else if (mEnvironment) {
        if (mEnvironment->mCurrentStackOnly) {
            if (mCurStack) mCurStack->PopMark();
        } else {
            eachStack(&Stack::RestoreState);
        }
    }
}

// There is one level of saving: a call while an environment is held does nothing, and the older
// state is the one RestoreEnvironment returns to.
void ScriptSprite::SaveEnvironment(bool currentStackOnly)
{
    if (mEnvironment) return;
    mEnvironment = static_cast<ScriptSprite*>(Clone(currentStackOnly));
}

void ScriptSprite::RestoreEnvironment()
{
    if (!mEnvironment) return;
    RestoreFromClone(mEnvironment);
    delete mEnvironment;
    mEnvironment = nullptr;
}

// Arranges for a ball to reach a given point at the end of a run of frames. The steps are played
// in a trial to see where the ball would land, the sprite is put back, and the distance missing is
// spread over the real steps by ProcessAlignRequest.
void ScriptSprite::InitializeAlignRequest(XRect&)
{
    // Trying the steps out must not start another trial inside the first.
    if (mSimulating || !mCurStack) return;
    // The run ends at the stop verb, or at the end or start of an action if that comes first. With
    // no frame in it there is nothing to spread the way over.
    const int n = CountFramesTo(*mCurStack, {eVerbAlignBallToPtStop0, eVerbActionDone0, eVerbActionStart1});
    if (n < 1) return;
    // Set going before the trial, so that the steps tried out move the pose in the same way the
    // real ones will.
    for (Fudger& f : mFudgers) f.AlignOverStepsGo(n);
    if (mAlign.ball == -12) return;
    // The whole stacks are saved: the trial steps may push and compress, which a read mark does not survive.
    SaveEnvironment(false);
    mSimulating = true;
    for (int i = 0; i < n; ++i) PopScript();
    XPoint predicted;
    // A ball number means that ball, and -11 the centre of the draw rectangle.
    if (mAlign.ball >= 0) predicted = BallPoint(mAlign.ball);
    else if (mAlign.ball == -11)
        predicted = XPoint((mDrawRect.left + mDrawRect.right) / 2, (mDrawRect.top + mDrawRect.bottom) / 2);
    mSimulating = false;
    const int32_t ball = mAlign.ball, x = mAlign.targetX, y = mAlign.targetY;
    RestoreEnvironment();
    mAlign.ball = ball;
    mAlign.targetX = x;
    mAlign.targetY = y;
    // A target of 130 with a prediction of 100 over 8 steps gives a shift of 3.75 a step.
    mAlign.shiftX = float(x - predicted.x) / float(n);
    mAlign.shiftY = float(y - predicted.y) / float(n);
    mAlign.sumX = mAlign.sumY = 0;
    mAlign.done = 0;
    mAlign.planned = n;
    mAlign.active = true;
}

// Moves the rectangle by this step's share of the way. The running sum is kept as a fraction, and
// the step is the difference of its whole parts, so no rounding is lost: at 3.75 a step the moves
// are 3, 4, 4, 4, 3, 4, 4, 4, together 30.
void ScriptSprite::ProcessAlignRequest(XRect& rect)
{
    const float sumX = mAlign.sumX + mAlign.shiftX, sumY = mAlign.sumY + mAlign.shiftY;
    const int dx = int(sumX) - int(mAlign.sumX), dy = int(sumY) - int(mAlign.sumY);
    rect.Offset(dx, dy);
    mAlign.sumX = sumX;
    mAlign.sumY = sumY;
    if (++mAlign.done >= mAlign.planned) mAlign.active = false;
}

// Lets the sprite fly off with the speed of the cursor. Tilt and roll are aligned over the frames
// left in the action, less one, while the two translation fudgers carry the movement. With no such
// frames both rotations are reset at once and no flight begins.
void ScriptSprite::InitializeThrowRequest(XRect&)
{
    // The swing would otherwise go on setting targets for the same tilt and roll fudgers at each
    // step.
    mSwingSprite = nullptr;
    const int n = (mCurStack ? CountFramesTo(*mCurStack, {eVerbActionDone0}) : 0) - 1;
    Fudger& tilt = mFudgers[kFudgerTilt];
    Fudger& roll = mFudgers[kFudgerRoll];
    if (n < 1) {
        tilt.Reset();
        roll.Reset();
        return;
    }
    for (Fudger* f : {&tilt, &roll}) {
        f->SetupAlign(0);
        f->AlignOverStepsGo(n);
    }
    XPoint h[3];
    if (const CShlGlobals* g = Get_ShlGlobals()) std::copy(g->mCursorHistory, g->mCursorHistory + 3, h);
    auto speed = [](int a0, int a1, int a2) {
        // The latest move counts for 0.4 and the one before for 0.1: cursor places 200, 150 and
        // 130 give 20 + 2 = 22. The limit of 125 either way keeps a jerk of the mouse from
        // throwing the sprite too far in one step.
        return std::clamp(int((a0 - a1) * 0.4) + int((a1 - a2) * 0.1), -125, 125);
    };
    const int vx = speed(h[0].x, h[1].x, h[2].x), vy = speed(h[0].y, h[1].y, h[2].y);
    Fudger& xt = mFudgers[kFudgerXTrans];
    Fudger& yt = mFudgers[kFudgerYTrans];
    xt.SetDriftTarget(0);
    // Down the screen is positive, so the vertical drift towards 20 pulls the sprite down, while
    // the sideways drift goes to 0.
    yt.SetDriftTarget(20);
    xt.DecayToTarget(0, vx, mThrowDecayStep);
    yt.DecayToTarget(0, vy, mThrowDecayStep);
}
