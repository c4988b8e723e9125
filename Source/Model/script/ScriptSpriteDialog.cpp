// The dialog turns of two sprites: the waiting blocks of the listener, the talker's "done talking" that ends
// them, and the hand-over that sends the listener on past its waiting block.
#include "Model/script/ScriptSprite.h"

#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <vector>

ScriptSprite* ScriptSprite::GetOtherPet()
{
    ScriptSprite* other = dynamic_cast<ScriptSprite*>(GetSpritePtrFromGenericType(eTokenOtherPet));
    return other == this ? nullptr : other;
}

void ScriptSprite::DoneTalking()
{
    mDialogState = 0;
    if (ScriptSprite* other = GetOtherPet()) other->StopWaitingForOtherPet(this);
}

void ScriptSprite::OpenDialogBlock(Stack& s, bool listen)
{
    if (!listen) {
        ScriptSprite* other = GetOtherPet();
        if (other && (other->GetDialogState() == 3 || other->GetDialogState() == 4)) {
            other->StopWaitingForOtherPet(this);
            if (mDialogState == 3) mDialogState = 1;
            else if (mDialogState == 4) mDialogState = 2;
            OpenBlock(s, 0);
            return;
        }
    } else {
        mDialogState = 2;
    }
    // Where the script goes on once the other sprite ends the wait.
    s.PushMark();
    SkipToEndOfLoop(s);
    mDialogResume = s.GetReadPosition();
    s.PopMark();
    mDialogStackList = mStackListDepth;
    mDialogPlanned = mPlannedPos;
    mDialogBlockDepth = mBlockDepth;
    OpenBlock(s, 999);
}

void ScriptSprite::StopWaitingForOtherPet(ScriptSprite*)
{
    if (mDialogState == 2 || mDialogState == 3) mDialogState = 1;
    else if (mDialogState == 4) mDialogState = 2;
    else return;
    if (mCurAction != -1 && mCurStack) {
        mWalkBackIndex = 0;
        const int left =
            CountFramesTo(*mCurStack, {eVerbActionDone0, eVerbInterruptionsEnable0}, mWalkBack, kWalkBackMax);
        mWalkBackLength = std::min(left, 5);
    }
    // Without a waiting block there is nothing to leave.
    const int d = mDialogStackList;
    if (mDialogResume < 0 || d + 1 >= mNumMainStacks || !mMainStacks[d + 1]) return;
    Stack& waiting = *mMainStacks[d];
    if (mDialogResume > waiting.GetCount()) {
        mDialogResume = -1;
        return;
    }
    const int32_t action = mStackListDepth > d ? mSavedAction[d] : mCurAction;
    waiting.SetReadPosition(mDialogResume);
    mDialogResume = -1;
    // The waiting block is left: its depth goes with it, or the next end verb would loop back into it.
    mBlockDepth = mDialogBlockDepth;
    mSavedPlanned[d] = mDialogPlanned;
    mSavedAction[d] = action;
    mStackListDepth = d + 1;
    mCurStack = mMainStacks[d + 1];
    mCurStack->Empty();
    mCurAction = action;
    mPlannedPos = mCurPos;
    PushScriptElements({eVerbActionDone0});
    PushScriptElements({eVerbGlueScripts0});
}

void ScriptSprite::PushDoneTalking(int from, int32_t frames)
{
    Stack& s = *mCurStack;
    // Where each pushed frame number stands; rand2 stands for one number over three words.
    std::vector<int> at;
    for (int i = from; i < s.GetCount();) {
        const int32_t w = s.GetElement(i);
        if (w == eVerbRand2 || w < kScriptVerbBase) {
            at.push_back(i);
            i += w == eVerbRand2 ? 3 : 1;
            continue;
        }
        ++i;
        for (int a = 0; a < ScriptVerbArgCount(w) && i < s.GetCount(); ++a) i += s.GetElement(i) == eVerbRand2 ? 3 : 1;
    }
    if (frames < 0 || at.empty()) {
        if (frames >= 0) {
            platform::Trace(1, "****************************************************\n"
                               "****************************************************\n"
                               "**  WARNING:  doneTalking1 IGNORED\t\t\t\t    **\n"
                               "**  It's been converted into regular doneTalking0  **\n"
                               "****************************************************\n"
                               "****************************************************");
        }
        PushScriptElements({eVerbDoneTalking0});
        return;
    }
    const int first = at.front() + (s.GetElement(at.front()) == eVerbRand2 ? 3 : 1);
    const int n = static_cast<int>(at.size());
    int place;
    if (frames == 0) {
        place = at.back() + (s.GetElement(at.back()) == eVerbRand2 ? 3 : 1);
    } else if (frames > n - 1) {
        platform::Trace(1, "###WARNING:  Starting doneTalking1 too many frames prior (over by %d).  LIMITING",
                        frames - (n - 1));
        place = first;
    } else {
        place = at[n - frames];
    }
    s.InsertElement(eVerbDoneTalking0, place);
}
