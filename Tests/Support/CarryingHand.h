// The user's hand in an in-process headless run carrying a pet: it takes the pet by the scruff with the right
// button, moves it at most 80 px a frame until the pet's point is over the target, waits a frame under a still
// hand and lets go. Some games read where the pet hangs as it is let go; others read where it stands once it
// has landed, which lies off the hanging point by an offset the hand learns from each landing.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/pet/PetSprite.h"
#include "Support/HeadlessHand.h"

#include <algorithm>

namespace headlesshand {

class CarryingHand {
public:
    enum class Outcome { kIdle, kBusy, kSetDown, kMissed };

    explicit CarryingHand(bool aimsWhereThePetSettles) : mAimsWhereThePetSettles(aimsWhereThePetSettles) {}

    bool Busy() const { return mStep != Step::kIdle; }

    // Reaches for the pet's scruff and presses the right button; Frame carries it on.
    void PickUp(PetSprite& pet, XRect target, long now)
    {
        mTarget = target;
        MoveTo(pet.GetBallPoint(pet.MapFromUBall(UBall(2))));
        Windows().PressButton(platform::MouseButton::kRight, Screen(mCursor));
        mStep = Step::kReaching;
        mStepAt = now;
    }

    // One frame of the hand, called every frame with the pet as the game sees it (also while idle, so that the
    // hand sees where a pet it let go lands).
    Outcome Frame(PetSprite* pet, long now)
    {
        switch (mStep) {
        case Step::kIdle:
            Learn(pet);
            return Outcome::kIdle;
        case Step::kReaching:
            if (Holding(pet)) {
                mStep = Step::kCarrying;
                mStepAt = now;
                mMoved = true;
                return Outcome::kBusy;
            }
            LetGo();
            return Outcome::kMissed;
        case Step::kCarrying:
            break;
        }
        if (!Holding(pet) || now - mStepAt > 200) {
            LetGo();
            return Outcome::kMissed;
        }
        const XPoint held = pet->GetDrawPoint();
        const XPoint settles = Settled(held);
        const XRect inner(mTarget.left + kMargin, mTarget.top + kMargin, mTarget.right - kMargin,
                          mTarget.bottom - kMargin);
        if (inner.Contains(settles)) {
            // The pet swings under a moving hand: let it hang still for a frame first.
            if (mMoved) {
                mMoved = false;
                return Outcome::kBusy;
            }
            LetGo();
            mLetGoAt = held;
            mLanding = Landing::kFalling;
            return Outcome::kSetDown;
        }
        const XPoint centre = mTarget.GetCenter();
        const int dx = std::clamp(centre.x - settles.x, -80, 80), dy = std::clamp(centre.y - settles.y, -80, 80);
        MoveTo(XPoint(mCursor.x + dx, mCursor.y + dy));
        mMoved = true;
        return Outcome::kBusy;
    }

    // Lets go at once, wherever the pet is.
    void LetGo()
    {
        if (mStep != Step::kIdle) Windows().ReleaseButton(platform::MouseButton::kRight, Screen(mCursor));
        mStep = Step::kIdle;
    }

private:
    enum class Step { kIdle, kReaching, kCarrying };
    // A pet let go drops, plays its landing and goes on with what it was doing, often walking off at once.
    enum class Landing { kNone, kFalling, kDropped };
    static constexpr int kMargin = 12;

    static bool Holding(PetSprite* pet)
    {
        return pet && pet->GetGrabbing() && pet->GetGrabbing() == VrelSprite::s_CursorSprite.get();
    }

    XPoint Settled(XPoint held) const
    {
        return mAimsWhereThePetSettles ? XPoint(held.x + mSettle.x, held.y + mSettle.y) : held;
    }

    // The pet comes to rest where its drop ends: learnt from the last frame of the drop, before it walks on.
    // A pet taken up again before its drop ended teaches nothing.
    void Learn(PetSprite* pet)
    {
        if (mLanding == Landing::kNone || !pet) return;
        if (pet->GetGrabbing()) {
            // Still hanging until the release reaches it; taken up again once it has dropped.
            if (mLanding == Landing::kDropped) mLanding = Landing::kNone;
            return;
        }
        if (pet->GetCurrentState() == eStateDropped) {
            mLanding = Landing::kDropped;
            mRest = pet->GetDrawPoint();
            return;
        }
        if (mLanding == Landing::kDropped) {
            mSettle = XPoint(mRest.x - mLetGoAt.x, mRest.y - mLetGoAt.y);
            mLanding = Landing::kNone;
        }
    }

    void MoveTo(XPoint stage)
    {
        mCursor = stage;
        Windows().MoveMouse(Screen(stage));
    }

    const bool mAimsWhereThePetSettles;
    Step mStep = Step::kIdle;
    XRect mTarget;
    XPoint mCursor;
    long mStepAt = 0;
    bool mMoved = false;
    XPoint mLetGoAt;
    Landing mLanding = Landing::kNone;
    XPoint mRest;
    // Where a pet let go stands against where it hung, until a landing is seen: our dog held by the scruff.
    XPoint mSettle{0, -37};
};

} // namespace headlesshand
