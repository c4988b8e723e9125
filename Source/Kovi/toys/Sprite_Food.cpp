/*
 * Keeps track of how much is left to eat and picks the matching pictures by a letter added to a
 * group name. Food and crumbs are simple; most of the code is the bowl, which holds a fill from 0
 * to 100 and a stage from 0, the fullest picture, up to its number of fill steps. Bites lower the
 * fill and raise the stage, while RunAlways counts down and takes the stage back one step at a
 * time. Animations are mostly queued only when nothing else is waiting.
 */
#include "Kovi/toys/Sprite_Food.h"

#include "Engine/core/Stack.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Platform/Random.h"

#include <algorithm>

namespace {

constexpr int kMostFillSteps = 5;

// For a draw of zero or more this gives 1280 to 1439 counts, and the fast one 320 to 399.
// RunAlways takes off one per call.
int SlowRefill() { return platform::GameDraw() % 160 + 1280; }
int FastRefill() { return platform::GameDraw() % 80 + 320; }

} // namespace

std::string ToyStepGroup(const char* stem, int step)
{
    // Step 2 gives the letter C, and step 9 is clamped to F.
    return std::string(stem) + char('A' + std::clamp(step, 0, kMostFillSteps));
}

// The caller's group is ignored, because the name has to carry the letter of this crumb's picture.
void Sprite_Crum::RunClicksGrabbed(const char*) { ToySprite::RunClicksGrabbed(ToyStepGroup("Grabbed", mPicture).c_str()); }

void Sprite_Crum::RunClicksDropped(const char*, const char*)
{
    ToySprite::RunClicksDropped(ToyStepGroup("Dropped", mPicture).c_str(), ToyStepGroup("Resting", mPicture).c_str());
}

bool Sprite_Food::Eat()
{
    if (mEatenSize <= GetFullyEatenSize()) return false;
    --mEatenSize;
    return true;
}

// The crumb is not kept here; the caller gets the only pointer this method hands out.
VrelSprite* Sprite_Food::GetNewCrum()
{
    Sprite_Crum* crumb = NewCrum();
    if (!crumb) return nullptr;
    crumb->InitToy(true, nullptr);
    crumb->SetDrawPoint(GetDrawPoint());
    return crumb;
}

Sprite_Bowl::Sprite_Bowl(int fillSteps, bool refills) : mRefills(refills), mCountdown(SlowRefill())
{
    SetFillSteps(fillSteps);
    SetAdjValue(eAdjToyz, 5);
}

void Sprite_Bowl::SetFillSteps(int n)
{
    // Six pictures hold at most five steps; a step count past them would read groups that are not there.
    mFillSteps = std::clamp(n, 0, kMostFillSteps);
    mStage = std::min(mStage, mFillSteps);
}

// Each step covers an equal band of fill. With 5 steps a band is 20, so 100 and 97 give stage 0,
// 79 gives 1 and 19 gives 4; an empty bowl gives 5. The early returns also keep zero steps out of
// the division.
int Sprite_Bowl::StageOfFill() const
{
    if (mFillSteps == 0) return 0;
    if (mFill <= 0) return mFillSteps;
    return std::clamp(mFillSteps - mFill / (100 / mFillSteps) - 1, 0, mFillSteps);
}

void Sprite_Bowl::SetBites(int bites)
{
    mFill = std::clamp(bites * mBiteSize, 0, 100);
    mStage = StageOfFill();
}

bool Sprite_Bowl::NothingQueued() const
{
    Kovi5Filmstrip* art = GetFilmstrip();
    Stack* queue = art ? art->GetQueue() : nullptr;
    return !queue || queue->GetRemaining() <= 0;
}

void Sprite_Bowl::QueueStep(const char* stem)
{
    if (Kovi5Filmstrip* art = GetFilmstrip()) art->PushGroup(ToyStepGroup(stem, mStage).c_str());
}

// At 3 per bite a full bowl is empty on the 34th bite. A bowl without fill steps never runs down
// and always answers false.
bool Sprite_Bowl::Eat()
{
    bool emptied = false;
    if (mFillSteps > 0) {
        mFill = std::max(0, mFill - mBiteSize);
        emptied = mFill == 0;
        mStage = StageOfFill();
    }
    // Each bite restarts the wait, so a bowl being eaten from steadily does not refill.
    mCountdown = mRush > 0 ? FastRefill() : SlowRefill();
    if (NothingQueued()) QueueStep("Used");
    return emptied;
}

XPoint Sprite_Bowl::GetEatOffset(int x)
{
    // The clamp limits the sideways shift to 12: an x of 40 gives -10, and 50 gives -12.
    x = std::clamp(x, -50, 50);
    return XPoint(-(x / 4), -5);
}

void Sprite_Bowl::IncrementSize(int n) { mFill = std::min(100, mFill + n); }

int Sprite_Bowl::SetRush(int n)
{
    if (!mRefills) return 0;
    if (NothingQueued()) QueueStep("Used");
    mRush = std::min(mStage, n);
    // Taking the smaller value means a rush can shorten the wait under way but never lengthen it.
    mCountdown = std::min(mCountdown, mRush > 0 ? FastRefill() : SlowRefill());
    return mRush;
}

void Sprite_Bowl::SetUsed(VrelSprite*)
{
    if (NothingQueued()) {
        QueueStep("Used");
        QueueStep("Resting");
    }
    PlayFoleySound(1, -1);
}

void Sprite_Bowl::RunClicksGrabbed(const char*) { ToySprite::RunClicksGrabbed(ToyStepGroup("Grabbed", mStage).c_str()); }

void Sprite_Bowl::RunClicksDropped(const char*, const char*)
{
    ToySprite::RunClicksDropped(ToyStepGroup("Dropped", mStage).c_str(), ToyStepGroup("Resting", mStage).c_str());
}

void Sprite_Bowl::AddInHostExtraCode(Host& host)
{
    // A food store fills what does not fill itself.
    if (auto* store = dynamic_cast<VrelSprite*>(&host)) {
        const int kind = store->GetAdjValue(EAdj(0));
        if (kind == 4 || kind == 5) {
            if (!mRefills) {
                mFill = 100;
                mStage = 0;
            }
            if (GetAdjValue(EAdj(7)) == 6) SetAdjValue(EAdj(17), 0);
        }
    }
    ToySprite::AddInHostExtraCode(host);
}

void Sprite_Bowl::RemInHostExtraCode(Host& host, const char*, const char*)
{
    ToySprite::RemInHostExtraCode(host, ToyStepGroup("Grabbed", mStage).c_str(),
                                  ToyStepGroup("Resting", mStage).c_str());
}

void Sprite_Bowl::RunAlways()
{
    ToySprite::RunAlways();
    // A held bowl returns before the count, so its refill wait stands still until it is let go.
    if (GetGrabbing()) return;
    mCountdown = std::max(0, mCountdown - 1);
    if (mFillSteps <= 0 || mStage <= 0 || !mRefills || mCountdown != 0) return;
    mStage = std::max(0, mStage - 1);
    // The fill is worked out from the new stage: with 5 steps, stage 4 gives 20 and stage 0 gives
    // 100.
    mFill = (mFillSteps - mStage) * 100 / mFillSteps;
    // The pace is chosen before the rush is reduced, so the step that uses up the last of it still
    // sets a fast wait.
    mCountdown = mRush == 0 ? SlowRefill() : FastRefill();
    mRush = std::max(0, mRush - 1);
    // The refill happens in any host, but its animation is queued only in a fully open one.
    if (Host* host = GetInHost(); host && host->GetOpenMode() == eOpenAll) QueueStep("Used");
    SetDirty(true);
}

void Sprite_Bowl::RunUpdate()
{
    VrelSprite::RunUpdate();
    VrelSprite* holder = GetGrabbing();
    const bool heldByHand = holder && holder == s_CursorSprite.get();
    // Being held by something other than the cursor does not start the grabbed animation.
    if (NothingQueued() && (heldByHand || (!holder && GetControlSprite()))) QueueStep("Grabbed");
    UpdateFilmstripAndRect();
}

void Sprite_Bowl::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw layer)
{
    if (layer == 0 || layer == 1) {
        ToySprite::Draw(clip, where, port, layer);
        return;
    }
    if (layer != 2) return;
    // Stacked under a pet's head: the rim goes over the muzzle in the bowl.
    Kovi5Filmstrip* art = GetFilmstrip();
    if (!art) return;
    const int resting = art->GetCommentIndex("RestingA"), front = art->GetCommentIndex("FrontA");
    // Frames before "RestingA" get no rim, nor does art that lacks either group.
    if (resting < 0 || front < 0 || art->GetCurrentFrame() < resting) return;
    XRect rim = GetDrawRect();
    art->MoveFrameRect(rim, short(front), short(art->GetCurrentFrame()));
    art->DrawFilmstripImage(short(front), port, &rim, clip, 253);
}
