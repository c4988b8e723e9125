#include "Kovi/behaviour/states/CeilingStates.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/states/HandMove.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Model/script/ScriptVerbs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace statestep;

namespace {

constexpr int kCeilingLeap = 150;
constexpr int kCeilingSwing = 151;
constexpr int kCeilingHang = 152;
constexpr PetSoundType kHangCry = 22;
constexpr int kRepainted = 377;
constexpr int kPaintedLook = 378;
constexpr int kCurledStill = 483;
constexpr int kCurledRoll = 484;
constexpr EventName kEventBumped = static_cast<EventName>(38);
// The cat's layered actions while curled up: tucked in, rolling, bumped, and two looks about.
constexpr int kTuckIn = 1044;
constexpr int kRolling = 1411;
constexpr int kBumpedWall = 1465;
constexpr int kCurlLookA = 1042;
constexpr int kCurlLookB = 1456;
constexpr int kCurlStart = 1457;
constexpr int kLayerVoice = 0;
constexpr int kLayerBody = 2;

// The fluffed-up fur of a sprayed pet at each step 0 to 8; step 9 takes it off again.
constexpr int kFluffSteps = 9;
constexpr int kFluff[kFluffSteps] = {0, 3, 6, 9, 9, 7, 6, 4, 2};

using behaviorhelpers::IsCat;

using shellstate::PlayArea;

// The horizon over a rectangle's middle; without a scene the play area's top stands in for it.
int HorizonOver(const XRect& r)
{
    Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetHorizonAt(XPoint((r.left + r.right) / 2, r.top)) : PlayArea().top;
}

// A curled-up pet whose top reaches above the horizon is up in the air.
bool AboveHorizon(const XRect& r) { return r.top < HorizonOver(r); }

int Rotation(PetSprite& pet) { return pet.GetSpriteRotation1(&pet); }

// The one report of these states: later frames of the same state report nothing more.
void Report(PetSprite& pet, bool success)
{
    if (pet.mReactions.reported) return;
    pet.mReactions.reported = true;
    if (success) Succeed(pet);
    else Fail(pet);
}

void Offset(PetSprite& pet, int dx, int dy)
{
    XRect r = pet.GetDrawRect();
    r.Offset(dx, dy);
    pet.SetDrawRect(r);
}

} // namespace

void StateCatJumpToCeiling::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ReactionRecord& c = pet->mReactions;
    if (leaving) {
        pet->LookForward();
        return;
    }
    if (entering) {
        c = ReactionRecord();
        // Only a cat leaps up and hangs: a dog is sent back on its first frame.
        if (!IsCat(*pet)) return;
        VrelSprite* target = pet->Perception().target.get();
        pet->ResetStack(eResetSoft, 5);
        pet->SetHeadTracking(false, target, eHeadTrackPlain, 2000, false);
        pet->EyesSad();
        pet->ResetStack(eResetHard, 5);
        pet->SupressNextAutoTransition();
        const int rotation = Rotation(*pet) > 0 ? 64 : -64;
        pet->Perception().rotationTarget = rotation;
        pet->PushScriptElements({eVerbAlignFudgeBallToPtSetup2, kFudgerRotation, rotation, eVerbAlignBallToPtSetup3,
                                 pet->MapFromUBall(UBall(6)), pet->GetSpriteLocation1(nullptr).x, PlayArea().top,
                                 eVerbEndPos});
        pet->PushUAction(kCeilingLeap);
        return;
    }
    if (!IsCat(*pet)) {
        pet->NewState(eState);
        Report(*pet, false);
        return;
    }
    VrelSprite* target = pet->Perception().target.get();
    if (c.hanging && !IsGone(target)) {
        const int d = CharacterSprite::GetRoundedDistance(pet->GetSpriteLocation1(nullptr),
                                                          pet->GetSpriteLocation1(target));
        if (d < pet->GetInternals().edgeMarginX) {
            Report(*pet, false);
            return;
        }
    }
    if (StepScript(*pet) != Step::kFinished) return;
    if (!c.hanging) {
        // The leap may fall short of the top: the cat is lifted the rest of the way once.
        const int d = pet->GetBallPoint(pet->MapFromUBall(UBall(6))).y - PlayArea().top;
        if (d > 0) Offset(*pet, 0, -d);
    }
    c.hanging = true;
    ++c.scripts;
    if (c.scripts >= 4 && platform::GameChance(20)) {
        Report(*pet, true);
        return;
    }
    if (platform::GameChance(30)) pet->MapAndPlayPetSound(kHangCry);
    pet->PushUAction(Rotation(*pet) == 64 && platform::GameChance(20) ? kCeilingSwing : kCeilingHang);
    StepScript(*pet);
}

void StateSprayed::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ReactionRecord& c = pet->mReactions;
    GoalManager* goals = pet->GetGoalManager();
    if (leaving) {
        if (goals && !goals->GetGoalProcessing()) goals->SetGoalProcessing(true);
        pet->DefuzzPet();
        return;
    }
    if (entering) {
        c = ReactionRecord();
        if (goals) goals->SetGoalProcessing(false);
        pet->ResetStack(eResetHard, 5);
        pet->SupressNextAutoTransition();
        VrelSprite* target = pet->Perception().target.get();
        if (!IsGone(target)) pet->SetHeadTracking(true, target, eHeadTrackPlain, 2500, false);
        pet->PushUAction(pet->Perception().action);
        return;
    }
    // Fluffing up runs at the frame rate, whatever the script does.
    if (pet->Perception().commandFlag) {
        if (c.fluffStep < kFluffSteps) {
            if (XGlomz* model = pet->GetGlomz())
                if (Zavev* body = model->GetZavev())
                    for (int ball = 0; ball < body->GetNumBallsInUse(); ++ball)
                        body->SetExtraFuzz(ball, kFluff[c.fluffStep]);
            ++c.fluffStep;
        } else {
            pet->DefuzzPet();
        }
    }
    // The pet shakes off whatever it holds as the fur stands up.
    if (c.fluffStep == 5) pet->DetachSprites(100, 666);
    if (StepScript(*pet) != Step::kFinished) return;
    // The plan waits for this report. Goals come back on first, without the resume that would enter the step
    // (and spray the pet) anew.
    if (c.reported) return;
    if (goals) goals->SetGoalProcessingFlag(true);
    Report(*pet, true);
}

void StatePainted::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    ReactionRecord& c = pet->mReactions;
    bool& repainted = pet->Perception().painted;
    if (entering) {
        c = ReactionRecord();
        pet->PushUAction(repainted ? kRepainted : kPaintedLook);
        repainted = false;
        return;
    }
    // A fresh coat starts the reaction over once; the flag is spent by that restart.
    if (repainted) {
        pet->ResetStack(eResetFinish, 5);
        pet->PushUAction(kRepainted);
        repainted = false;
    }
    if (StepScript(*pet) != Step::kFinished) return;
    if (++c.scripts > 2) {
        Report(*pet, true);
        return;
    }
    pet->PushUAction(kPaintedLook);
    StepScript(*pet);
}

namespace {

int Sign(int v) { return v < 0 ? -1 : 1; }

// Friction: a slow roll loses 3 more a frame; a roll comes to a stop and never turns backwards.
int AfterFriction(int speed)
{
    if (speed > 0 && speed < 35) speed -= 3;
    if (speed > 0) speed -= 1;
    return std::max(speed, 0);
}

// A bounce takes a third of the speed's distance from 50 off a moving pet, down to a stop at most.
int AfterBounce(int speed) { return speed > 0 ? std::max(speed - std::abs(50 - speed) / 3, 0) : speed; }

bool NewPressOfEitherButton(const CShlGlobals& g)
{
    return (g.mLeftButtonHistory[0] && !g.mLeftButtonHistory[1]) ||
           (g.mRightButtonHistory[0] && !g.mRightButtonHistory[1]);
}

bool ButtonsUp(const CShlGlobals& g) { return !g.mLeftButtonHistory[0] && !g.mRightButtonHistory[0]; }

// Pushed back inside the play area at its sides and bottom, and down below the horizon: answers whether it
// had to move.
bool KeepInside(PetSprite& pet, bool belowHorizon)
{
    const XRect play = PlayArea();
    XRect r = pet.GetDrawRect();
    const XRect was = r;
    if (belowHorizon) {
        const int horizon = HorizonOver(r);
        if (r.top < horizon) r.Offset(0, horizon - r.top);
    }
    if (r.bottom > play.bottom) r.Offset(0, play.bottom - r.bottom);
    if (r.left < play.left) r.Offset(play.left - r.left, 0);
    else if (r.right > play.right) r.Offset(play.right - r.right, 0);
    if (r == was) return false;
    pet.SetDrawRect(r);
    return true;
}

void Grab(PetSprite& pet, VrelSprite* cursor)
{
    ReactionRecord& c = pet.mReactions;
    pet.SetGrabbing(cursor, nullptr);
    c.rollSpeed = 0;
    pet.ResetStack(eResetHard, 5);
    pet.SupressNextAutoTransition();
    pet.PushUAction(kCurledRoll);
    pet.PushCatLayeredAction(kRolling, 1, kLayerBody);
    pet.PushCatLayeredAction(kTuckIn, 1, kLayerVoice);
}

// Let go by the hand: the ball flies off as fast as the hand last moved, half of it; let go up in the air it
// drops at once, at 50 or faster, turned to within 30 steps of straight down.
void Flick(PetSprite& pet, const CShlGlobals& g)
{
    ReactionRecord& c = pet.mReactions;
    pet.SetGrabbing(nullptr, nullptr);
    const HandMove hand = HandsLastMove(pet, g);
    c.rollSpeed = hand.distance / 2;
    c.rollDirection = hand.angle;
    if (AboveHorizon(pet.GetDrawRect())) {
        c.airborne = true;
        c.rollSpeed = std::max(c.rollSpeed, 50);
        const int turn = CharacterSprite::Map0To100ToRange(std::abs(c.rollDirection % 100), 0, 30);
        c.rollDirection = Sign(c.rollDirection) * turn;
    }
    pet.ResetStack(eResetHard, 5);
    pet.SupressNextAutoTransition();
    pet.PushCatLayeredAction(kTuckIn, 1, kLayerVoice);
    pet.PushCatLayeredAction(kRolling, 1, kLayerBody);
    pet.PushUAction(kCurledRoll);
}

// One frame of rolling: the move, the bounces off the sides, the bottom and the horizon; answers whether it
// bounced.
bool Roll(PetSprite& pet, bool grabbed)
{
    ReactionRecord& c = pet.mReactions;
    XPoint to = pet.GetSpriteLocation1(nullptr);
    ProjectPoint(&to, c.rollDirection, c.rollSpeed);
    pet.SetDrawPoint(to);
    const XRect play = PlayArea();
    XRect r = pet.GetDrawRect();
    bool bounced = false;
    if (r.left < play.left) {
        r.Offset(2 * (play.left - r.left), 0);
        c.rollDirection = -std::abs(c.rollDirection);
        bounced = true;
    } else if (r.right > play.right) {
        r.Offset(-2 * (r.right - play.right), 0);
        c.rollDirection = std::abs(c.rollDirection);
        bounced = true;
    }
    const int horizon = HorizonOver(r);
    if (!c.airborne && !grabbed && r.top < horizon) {
        r.Offset(0, 2 * (horizon - r.top));
        if (std::abs(c.rollDirection) > 64) c.rollDirection = NormalizeAngleFunc(128 - c.rollDirection);
        bounced = true;
    }
    if (r.bottom > play.bottom) {
        r.Offset(0, -2 * (r.bottom - play.bottom));
        if (std::abs(c.rollDirection) < 64) c.rollDirection = NormalizeAngleFunc(128 - c.rollDirection);
        bounced = true;
    }
    pet.SetDrawRect(r);
    if (c.airborne && r.top >= HorizonOver(r)) c.airborne = false;
    // A bounce of twice the overshoot may carry a big pet past the far side of a small area: the area wins.
    KeepInside(pet, !c.airborne && !grabbed);
    return bounced;
}

// Every third frame a rolling pet knocks the toys it rolls into and bumps a pet it rolls against.
void BumpAlong(PetSprite& pet)
{
    pet.BumpAnyToys();
    XTSmartPtr<CharacterSprite> other;
    if (!pet.GetOtherSuitablePet(other, -1) || !other) return;
    auto* otherPet = dynamic_cast<PetSprite*>(other.get());
    if (!otherPet || otherPet == &pet) return;
    const XPoint ball = pet.GetBallPoint(pet.MapFromUBall(UBall(15)));
    if (pet.TouchNudges(*otherPet, otherPet->GetDrawRect().Contains(ball), !pet.AmIAChildToYou(otherPet)))
        otherPet->PushEvent(kEventBumped, Get_EmptySprite(), &pet);
}

// The body leans with the roll: faster rolls lean further, and middling ones as far as a fast one.
void LeanWithRoll(PetSprite& pet)
{
    const ReactionRecord& c = pet.mReactions;
    const double a = std::numbers::pi * c.rollDirection / 128 + std::numbers::pi / 2;
    const int s = c.rollSpeed > 20 && c.rollSpeed < 75 ? 75 : c.rollSpeed;
    pet.GetFudger(kFudgerRotation).SetDriftTarget(int(-std::cos(a) * s * 0.5));
    pet.GetFudger(kFudgerTilt).SetDriftTarget(int(std::sin(a) * s * 0.5));
}

} // namespace

void StatePotatoBug::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ReactionRecord& c = pet->mReactions;
    PetPerception& p = pet->Perception();
    if (leaving) {
        p.ledges.autoTurn = true;
        pet->GetFudger(kFudgerRotation).SetDriftTarget(0);
        pet->GetFudger(kFudgerTilt).SetDriftTarget(0);
        pet->GetFudger(kFudgerRotation).SetAimTarget(0);
        if (pet->GetGrabbing()) pet->SetGrabbing(nullptr, nullptr);
        return;
    }
    if (entering) {
        c = ReactionRecord();
        c.rollDirection = Rotation(*pet);
        // The command worked out how hard the pet sets off rolling (0 curls up where it lies).
        c.rollSpeed = std::max(p.rollAmount, 0);
        p.ledges.ledgeMoved = false;
        p.ledges.autoTurn = false;
        pet->EyesClosed();
        pet->PushCatLayeredAction(PickFrom2(kCurlStart, kCurlLookA), 1, kLayerVoice);
        pet->PushUAction(p.action);
        return;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    const CShlGlobals* g = Get_ShlGlobals();
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    if (!c.curled) {
        if (KeepInside(*pet, true)) c.rollSpeed = 0;
    } else {
        if (g && cursor && NewPressOfEitherButton(*g) && !pet->GetWhatThisSpriteIsHolding1(cursor) &&
            pet->GetDrawRect().Contains(g->mCursorHistory[0]))
            Grab(*pet, cursor);
        else if (g && cursor && pet->GetGrabbing() == cursor && ButtonsUp(*g))
            Flick(*pet, *g);
        const bool grabbed = cursor && pet->GetGrabbing() == cursor;
        if (Roll(*pet, grabbed)) {
            c.rollSpeed = AfterBounce(c.rollSpeed);
            pet->PushCatLayeredAction(kBumpedWall, 1, kLayerBody);
            if (pet->GetLayeredFramesRemaining(kLayerVoice) <= 0 && platform::GameChance(40))
                pet->PushCatLayeredAction(PickFrom2(kCurlLookB, kCurlLookA), 1, kLayerVoice);
        }
        c.rollSpeed = AfterFriction(c.rollSpeed);
        if (pet->GetFrameCounter() % 3 == 0 && !grabbed && c.rollSpeed > 0) BumpAlong(*pet);
        LeanWithRoll(*pet);
    }
    if (step != Step::kFinished) return;
    if (platform::GameChance(3)) {
        Report(*pet, true);
        return;
    }
    c.curled = true;
    if (c.rollSpeed < 1) {
        c.rollSpeed = 0;
        pet->PushUAction(kCurledStill);
    } else {
        pet->PushCatLayeredAction(kRolling, 1, kLayerBody);
        pet->PushUAction(kCurledRoll);
    }
    StepScript(*pet);
}
