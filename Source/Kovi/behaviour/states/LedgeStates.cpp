/*
 * Runs a pet's life on edges and ledges: lining up a jump, jumping to a screen edge or ledge,
 * climbing, crawling along the top, staying on a ledge and landing on one after a drop. Each
 * Execute queues script on entry, steps it on later frames, and chooses what follows once the
 * stack runs out. Results go to the goal manager as a succeeded or failed plan step, or lead to a
 * new state. The states share Perception().ledges and reuse its fields with different meanings, so
 * a field must be set on entry before it is relied on.
 */
#include "Kovi/behaviour/states/LedgeStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace statestep {

// PopScript returning true means the frame's step is already done, so callers stop there and leave
// result unread. Otherwise the kStepStackRanOut bit separates a script that has ended from one
// still playing. Callers push new actions only on kFinished, or they would pile up behind the
// running one.
Step StepScript(PetSprite& pet)
{
    int result = 0;
    if (pet.PopScript(&result)) return Step::kAlreadyStepped;
    return result & kStepStackRanOut ? Step::kFinished : Step::kPlaying;
}

// Without a goal manager the report is dropped, and the state itself is left unchanged: only the
// plan step is marked.
void Succeed(PetSprite& pet)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(ePlanStepSucceeded);
}

void Fail(PetSprite& pet)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(ePlanStepFailed);
}

void StandAndFail(PetSprite& pet)
{
    pet.NewState(eState);
    Fail(pet);
}

// Get_EmptySprite() is a real object that stands for "no sprite", so a null test alone would take
// it for something present.
bool IsGone(VrelSprite* sprite) { return !sprite || sprite == Get_EmptySprite(); }

void PushAlignBall(PetSprite& pet, int ball, XPoint at)
{
    pet.PushScriptElements({eVerbAlignBallToPtSetup3, ball, at.x, at.y, eVerbEndPos});
}

// Moves the whole drawing rectangle by the distance the ball is off its mark. With the ball at
// (110, 200) and the mark at (100, 210), the rectangle shifts by (-10, 10) and its size stays the
// same.
void PutBallOn(PetSprite& pet, int ball, XPoint at)
{
    XRect r = pet.GetDrawRect();
    r.Offset(at - pet.GetBallPoint(ball));
    pet.SetDrawRect(r);
}

// The throw goes to either side with equal chance, since the angle drawn from 96 to 128 is negated
// half the time. A mouse gets length 80 and other sprites 50.
void Toss(PetSprite& pet, VrelSprite* sprite)
{
    if (!sprite) return;
    XPoint v;
    ProjectPoint(&v, rand2(96, 128) * PickFrom2(1, -1), pet.IsThisAMouse(sprite) ? 80 : 50);
    sprite->SetVelocity(v);
}

} // namespace statestep

using namespace statestep;

namespace {

using behaviorhelpers::IsCat;

using shellstate::PlayArea;

int Rotation(PetSprite& pet) { return pet.GetSpriteRotation1(&pet); }

int BodyWidth(PetSprite& pet) { return pet.GetInternals().edgeMarginX; }

int BodyHeight(PetSprite& pet) { return pet.GetInternals().edgeMarginY; }

int Energy(PetSprite& pet) { return PetSprite::GetPetBiorhythm2(&pet, eBioEnergy); }

GoalToken* RunningGoal(PetSprite& pet)
{
    GoalManager* goals = pet.GetGoalManager();
    return goals ? goals->GetActiveGoalToken() : nullptr;
}

// The -1 for "no goal" matches none of the goal kinds compared here, so callers can test the
// result without a null check.
int RunningGoalKind(PetSprite& pet)
{
    const GoalToken* goal = RunningGoal(pet);
    return goal ? goal->kind : -1;
}

// Entry to the climbing, ceiling and ledge states calls this, and their leaving branch calls
// ReleaseSocial. A new way out of those states must keep the pair, or the flag stays set after the
// state has ended.
void HoldSocial(PetSprite& pet) { pet.Perception().ledges.socialHeld = true; }

void ReleaseSocial(PetSprite& pet)
{
    pet.Perception().ledges.socialHeld = false;
    pet.StopAnySocialDiversion();
}

void PushNeutralOne(PetSprite& pet) { pet.PushTransitionToNeutralPos(pet.MapFromUNeutral(1)); }

// The climbing action a cat starts with: a tired cat takes the slower one.
int FirstCatClimb(PetSprite& pet) { return Energy(pet) <= platform::GamePercent() ? 303 : 464; }

// Width 49 is narrow and 50 is not. A missing ledge counts as not narrow, so the ordinary actions
// are used.
bool IsNarrow(const Ledge* ledge) { return ledge && ledge->GetBounds().Width() < 50; }

// The script list that aims the jump down, when there is a place to land.
void PushJumpDownScript(PetSprite& pet)
{
    // With no landing point nothing is queued here, and the jump action pushed by the caller plays
    // without an aim. When there is one, the rotation is held at its present value while ball 6 is
    // brought to the point.
    XPoint at;
    if (!pet.ComputeJumpDownPoint(at)) return;
    pet.PushScriptElements({eVerbAlignFudgeBallToPtSetup2, kFudgerRotation, Rotation(pet), eVerbAlignBallToPtSetup3,
                            pet.MapFromUBall(UBall(6)), at.x, at.y, eVerbEndPos});
}

// The jump down in each species' own action; a narrow ledge gets the cat's careful one when asked.
void PushJumpDown(PetSprite& pet, bool narrowCare)
{
    PushJumpDownScript(pet);
    if (IsCat(pet))
        pet.PushCatAction(narrowCare && pet.Perception().ledges.narrowLedge ? 1418 : 329);
    else
        pet.PushDogAction(1596);
    // From here on the pet counts as jumping down: KeepOnLedgeTop stops pulling it back,
    // WatchAround queues no second jump for a sink that went inactive, and the next finished
    // action reports success.
    pet.Perception().commandFlag = true;
}

} // namespace

// The rotation decides whether the jump may start. On entry a cat outside the window lo to hi
// queues a turn; once the script ends the window is asked for again and the new rotation tested,
// leading either to the state SetupForJump named or to a failed step.
void StatePrepareForJump::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    // Outside every window until SetupForJump names one: an edge that sets up no jump fails.
    int lo = 1, hi = 0;
    PetState next = eState;
    if (entering) {
        pet->SetHeadTracking(true, pet->GetUtilitySprite(0), eHeadTrackPlain, 2500, false);
        // With commandFlag already set no turn is queued, but the window is still tested when the
        // script ends.
        if (pet->Perception().commandFlag) return;
        pet->SetupForJump(&lo, &hi, &next);
        const int r = Rotation(*pet);
        const int edge = pet->Perception().edge;
        if ((r < lo || r > hi) && IsCat(*pet) && edge != 5) {
            // The same two turns serve both sides with their roles swapped. At edge 1 a rotation
            // of 70 plays 322 and one of 30 plays 323; at edge 2 it is the other way round.
            const bool wide = std::abs(r) >= 64;
            if (edge == 1 || edge == 7) pet->PushCatAction(wide ? 322 : 323);
            else if (edge == 2 || edge == 6) pet->PushCatAction(wide ? 323 : 322);
        }
        if (pet->percentChance(50)) pet->PushUAction(1);
        return;
    }
    if (StepScript(*pet) != Step::kFinished) return;
    pet->SetupForJump(&lo, &hi, &next);
    const int r = Rotation(*pet);
    if (r >= lo && r <= hi)
        pet->NewState(next);
    else
        Fail(*pet);
}

// Entry queues the whole jump at once, aimed with ball 6 at the point worked out from the utility
// sprite. Later frames only watch for a changed play area and, when the script ends, hand over to
// the climb.
void StateJumpToEdge::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    if (entering) {
        l.jumpAborted = false;
        const int ball = pet->MapFromUBall(UBall(6));
        XPoint target;
        int facing = 0;
        pet->GetOrientationInfo(ball, nullptr, pet->GetUtilitySprite(0), &target, &facing, nullptr);
        if (IsCat(*pet)) pet->PushCatAction(302);
        const int rotation = pet->Perception().rotationTarget;
        // For edge 5 only the rotation is aligned; the other edges also bring the ball to the
        // target point.
        if (pet->Perception().edge == 5)
            pet->PushScriptElements({eVerbAlignFudgeBallToPtSetup2, kFudgerRotation, rotation, eVerbEndPos});
        else
            pet->PushScriptElements({eVerbAlignFudgeBallToPtSetup2, kFudgerRotation, rotation,
                                     eVerbAlignBallToPtSetup3, ball, target.x, target.y, eVerbEndPos});
        if (IsCat(*pet)) pet->PushCatAction(936);
        else pet->PushDogAction(196);
        pet->PetGetsTiredAndHungry(2, 1);
        // Kept so later frames can notice that the play area changed in mid-jump, when the target
        // computed above no longer fits it. Edge 1 is exempt from that check.
        l.playArea = PlayArea();
        return;
    }
    if (!l.jumpAborted && PlayArea() != l.playArea && pet->Perception().edge != 1) {
        pet->MapAndPlayPetSound(32);
        l.jumpAborted = true;
        pet->ResetStack(eResetFinish, 5);
        Fail(*pet);
        return;
    }
    // A given-up jump has reported its failure already.
    if (StepScript(*pet) == Step::kFinished && !l.jumpAborted) pet->NewState(eStateCrawlUpEdge);
}

// Climbs in short bursts: each time the script runs out, another batch of actions is chosen and
// queued. Here jumpAborted means that the closing actions are queued, so the next time the script
// ends the step succeeds rather than fails.
void StateCrawlUpEdge::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    if (leaving) {
        ReleaseSocial(*pet);
        return;
    }
    if (entering) {
        HoldSocial(*pet);
        l.jumpAborted = false;
        l.climbAction = IsCat(*pet) ? FirstCatClimb(*pet) : 195;
        pet->PetGetsTiredAndHungry(2, 1);
        return;
    }
    if (StepScript(*pet) != Step::kFinished) return;
    if (l.jumpAborted) {
        Succeed(*pet);
        return;
    }
    if (!IsCat(*pet)) {
        pet->PushDogAction(l.climbAction);
        // Each dog climb has an even chance of being the last, so a dog makes two on average. The
        // flag is set after the push, so the last climb still plays out before success is
        // reported.
        if (pet->percentChance(50)) l.jumpAborted = true;
        StepScript(*pet);
        return;
    }
    const XRect play = PlayArea();
    const int below = pet->GetSpriteLocation1(nullptr).y - play.top;
    const int height = BodyHeight(*pet);
    const int edge = pet->Perception().edge;
    // Near the top, but more than a body height below it, the cat moves on to the ceiling. With a
    // height of 60 that means 61 to 179 pixels below the play area's top. Edge 5 is left out
    // because it may take the branch below instead.
    if (below > height && below < 3 * height && edge != 5) {
        pet->NewState(eStateCrawlAlongCeiling);
        return;
    }
    const Personality* personality = pet->GetPersonality();
    const bool ceiling =
        edge == 5 && personality && personality->MatchAttitude(DataValue(100, 1), 5) != 0;
    if (ceiling) {
        pet->LookForward();
        // climbSteps counts down the actions left in the present direction. A new direction is
        // chosen when it reaches zero or when the way ahead is closed, and from the fourth change
        // on the climb may end instead, when GamePercent gives less than 25.
        if (l.climbSteps == 0 || !pet->CanWeClimbInThisDirection(l.climbAction)) {
            pet->PushCatAction(490);
            l.climbSteps = rand2(2, 8);
            ++l.directionChanges;
            if (l.directionChanges < 4 || platform::GamePercent() >= 25) {
                // The chance is drawn last, so only for a direction that is possible and differs
                // from the present one. The draws follow one another: coming from 845 with all
                // three open, 464 gets 20%, 847 gets 25% of the remaining 80% (20%), 846 gets half
                // of the remaining 60% (30%), and the last 30% falls to PickFrom3.
                const auto open = [&](int action, int chance) {
                    return pet->CanWeClimbInThisDirection(action) && action != l.climbAction &&
                           pet->percentChance(chance);
                };
                if (open(464, 20)) l.climbAction = 464;
                else if (open(847, 25)) l.climbAction = 847;
                else if (open(846, 50)) l.climbAction = 846;
                else if (l.climbAction == 845) l.climbAction = PickFrom3(464, 847, 846);
                else l.climbAction = 845;
            } else {
                l.jumpAborted = true;
                PushNeutralOne(*pet);
            }
        }
        if (!l.jumpAborted) {
            pet->PushCatAction(l.climbAction);
            --l.climbSteps;
        }
    } else {
        if (pet->percentChance(20)) pet->PushCatAction(394);
        else pet->LookForward();
        const bool offScreen = !play.Contains(pet->GetSpriteLocation1(nullptr));
        // A cat whose location has left the play area ends the climb here, whatever the 90% draw
        // gives.
        if (pet->percentChance(90) && !offScreen) {
            int n = rand2(1, 4);
            if (pet->percentChance(25)) {
                // The lower the energy, the likelier the single 490. At energy 40 the limit is
                // (100 - 40) / 2 = 30, and at full energy it is 0.
                if (platform::GamePercent() < (100 - Energy(*pet)) / 2) {
                    l.climbAction = 490;
                    n = 1;
                } else {
                    l.climbAction = pet->percentChance(75) ? FirstCatClimb(*pet) : 491;
                }
            } else if (pet->percentChance(25)) {
                l.climbAction = PickFrom3(845, 846, 847);
            }
            // When neither 25% draw above hits, climbAction is unchanged and the cat goes on as
            // before, one to four times.
            for (int i = 0; i < n; ++i) pet->PushCatAction(l.climbAction);
        } else {
            l.jumpAborted = true;
            PushNeutralOne(*pet);
        }
    }
    // Starts the actions just queued in this same frame, instead of leaving the pet a frame
    // without any.
    StepScript(*pet);
}

// Entry brings the pet to the top of the play area near the closer side, and each finished script
// then adds one crawl. As in the edge climb, jumpAborted marks the closing actions and leads to
// success. climbSteps counts upwards here, while the edge climb counts it down.
void StateCrawlAlongCeiling::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    const XRect play = PlayArea();
    if (leaving) {
        ReleaseSocial(*pet);
        return;
    }
    if (entering) {
        l.climbSteps = 0;
        HoldSocial(*pet);
        l.jumpAborted = false;
        // Keeps the body clear of the side. With a play area from 0 to 800 and a body width of 40
        // the margin is 60, so a pet at x 500 is placed at 740 and one at 300 goes to 60.
        const double margin = 1.5 * BodyWidth(*pet);
        const bool right = pet->GetSpriteLocation1(nullptr).x > (play.left + play.right) / 2;
        const int x = int(std::lround(right ? play.right - margin : play.left + margin));
        PushAlignBall(*pet, pet->MapFromUBall(UBall(6)), XPoint(x, play.top));
        pet->PetGetsTiredAndHungry(2, 1);
        return;
    }
    if (!IsCat(*pet)) {
        // Only cats walk the ceiling: a dog sent here has nothing to play and gives the step up at once.
        StandAndFail(*pet);
        return;
    }
    if (StepScript(*pet) != Step::kFinished) return;
    if (l.jumpAborted) {
        Succeed(*pet);
        return;
    }
    if (pet->percentChance(25)) pet->PushCatAction(394);
    else pet->LookForward();
    const int x = pet->GetSpriteLocation1(nullptr).x;
    // The zero test makes sure of one crawl for a cat inside the play area, whatever the draw.
    // Outside it, the crawl ends even on the first pass.
    if ((pet->percentChance(80) || l.climbSteps == 0) && x > play.left && x < play.right) {
        const int old = l.climbSteps++;
        // The first four crawls use 467 or 653. After that, a cat whose energy is above
        // GamePercent plays 445 instead.
        if (old < 4 || Energy(*pet) <= platform::GamePercent())
            pet->PushCatAction(pet->Perception().edge == 1 && pet->percentChance(20) ? 653 : 467);
        else
            pet->PushCatAction(445);
    } else {
        l.jumpAborted = true;
        PushNeutralOne(*pet);
        if (pet->percentChance(50)) pet->PushCatAction(210);
    }
    StepScript(*pet);
}

// The jump is aimed once, on entry, and the landing point kept. Cue 0 in the action marks the
// landing, where the pet is set exactly on that point; success waits until the script has ended.
void StateJumpToLedge::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    const int ball = pet->MapFromUBall(UBall(7));
    if (entering) {
        XPoint target;
        int facing = 0;
        pet->GetOrientationInfo(ball, nullptr, pet->GetUtilitySprite(0), &target, &facing, nullptr);
        Ledge* ledge = pet->Perception().ledge.get();
        l.narrowLedge = IsNarrow(ledge);
        const int rotation = pet->Perception().rotationTarget;
        if (IsCat(*pet)) pet->PushCatAction(934);
        pet->PushScriptElements({eVerbAlignFudgeBallToPtSetup2, kFudgerRotation, rotation, eVerbAlignBallToPtSetup3,
                                 ball, target.x, target.y, eVerbEndPos});
        if (IsCat(*pet)) pet->PushCatAction(l.narrowLedge ? 1417 : 286);
        else pet->PushDogAction(1595);
        pet->PetGetsTiredAndHungry(2, 1);
        // The ledge and its bounds as they were at take-off, the measure by which a later move of
        // the ledge can be told.
        l.reference = ledge;
        l.referenceBounds = ledge ? ledge->GetBounds() : XRect();
        l.landingPoint = target;
        l.jumpAborted = false;
        return;
    }
    const Step step = StepScript(*pet);
    // Cues are read only on frames where the script was not already stepped.
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(0)) {
        if (pet->IsShelfHere0()) {
            Sprite_Case* shelf = Get_g_Case();
            l.carrier = shelf;
            l.carrierMode = shelf ? 0 : -1;
            l.onShelf = true;
        }
        // Puts right whatever distance the animation left between ball 7 and the point aimed at.
        PutBallOn(*pet, ball, l.landingPoint);
    }
    // A jump given up when the ledge moved has reported its failure already.
    if (step == Step::kFinished && !l.jumpAborted) Succeed(*pet);
}

namespace {

// The sprites of the current area whose Type is 5: sinks, weather makers and other busy things.
tlvector<VrelSprite*> BusySprites()
{
    tlvector<VrelSprite*> found;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return found;
    AdjMatch busy(eMatchAll);
    busy.Append(eAdjType, eTestEqual, 5);
    area->GetHostList(found, busy, kHostAll);
    return found;
}

// Takes the first sprite whose loaded name is exactly "Sink", case included. Null means there is
// none in the current area, or no current area at all, and SinkDrink then sends the pet down.
VrelSprite* FindSink()
{
    for (VrelSprite* sprite : BusySprites())
        if (sprite && std::strcmp(sprite->GetLoadInfo().name, "Sink") == 0) return sprite;
    return nullptr;
}

// Feet on the ledge top: a small slip is left alone, a middling one crept back a pixel a frame, a big one snapped.
void KeepOnLedgeTop(PetSprite& pet)
{
    const Ledge* ledge = pet.Perception().ledge.get();
    if (!ledge || pet.Perception().commandFlag) return;
    // The wanted place is 20 pixels below the ledge top. With the top at 300, a bottom of 330
    // gives d = 10 and moves up one pixel; 345 gives d = 25 and jumps up to 320 at once. Only a
    // pet too low is snapped: one too high creeps down a pixel at a time, however far off.
    const int d = pet.GetDrawRect().bottom - ledge->GetBounds().top - 20;
    if (std::abs(d) <= 5) return;
    XRect r = pet.GetDrawRect();
    if (d < 20) r.Offset(0, d <= 0 ? 1 : -1);
    else r.Offset(0, -d);
    pet.SetDrawRect(r);
}

// Findings that hold for a single frame, made afresh in Execute. OnFinishedAction fills in the
// flags, and SinkDrink and GeneralChecks read them. sinkBehind and keepWalking stay false unless
// the goal is eGoalSinkDrink.
struct LedgeFrame {
    PetSprite& pet;
    int goal;
    bool sinkBehind = false;
    bool keepWalking = false;
    bool roomToWalk = false;
};

// Works out where ball 4 would be after the walk and asks for 50 pixels to spare before the
// ledge's end. Positive facing heads left: on a ledge from 100 to 400 it needs x above 150, and
// the other way x below 350. The actions simulated must stay the same as those Walk queues.
bool RoomToWalk(PetSprite& pet)
{
    const Ledge* ledge = pet.Perception().ledge.get();
    if (!ledge) return false;
    const PetPerception::Ledges& l = pet.Perception().ledges;
    const bool neutral8 = pet.GetCurrentPosition() == pet.MapFromUNeutral(8);
    const int first = pet.MapFromUAction(neutral8 ? 4 : 68);
    const int second = neutral8 ? 0 : pet.MapFromUAction(4);
    const XPoint p = pet.GetBallPointAfterSimulation(pet.MapFromUBall(UBall(4)), first, second, l.ledgeFacing,
                                                     l.landingPoint, -1);
    const XRect r = ledge->GetBounds();
    return l.ledgeFacing > 0 ? p.x > r.left + 50 : p.x < r.right - 50;
}

void Walk(PetSprite& pet)
{
    if (pet.GetCurrentPosition() != pet.MapFromUNeutral(8)) pet.PushUAction(68);
    pet.PushUAction(4);
}

// directionChanges serves as the stage here: 0 looks about, 1 plays the action on the held thing,
// 2 watches it, 3 jumps down. Stages 0 and 2 repeat until a 50% draw moves them on. A pet holding
// nothing goes straight to stage 3.
void GravityGame(PetSprite& pet)
{
    PetPerception::Ledges& l = pet.Perception().ledges;
    PetPerception& p = pet.Perception();
    l.socialHeld = false;
    if (l.directionChanges == 0) {
        VrelSprite* held = pet.GetWhatThisSpriteIsHolding1(&pet);
        // Remembered before the thing is let go, because stage 2 looks at it after it has left the
        // pet.
        p.target = held ? held : Get_EmptySprite();
        if (!held) l.directionChanges = 3;
    }
    switch (l.directionChanges) {
    case 0:
        pet.LookForward();
        pet.GetFudger(kFudgerHeadTilt).SetAimTarget(-50);
        pet.GetFudger(kFudgerHeadCock).SetAimTarget(rand2(-20, 20));
        pet.PushUAction(1);
        if (pet.percentChance(50)) l.directionChanges = 1;
        break;
    case 1:
        p.action = PickFrom3(78, 79, 80);
        pet.PushUAction(p.action);
        l.directionChanges = 2;
        break;
    case 2:
        pet.LookAtSprite1(p.target.get());
        pet.PushUAction(1);
        if (pet.percentChance(50)) l.directionChanges = 3;
        break;
    default: PushJumpDown(pet, false); break;
    }
}

// Drinking from a sink at the ledge's end: false when the pet should rather walk on.
bool SinkDrink(PetSprite& pet, const LedgeFrame& f)
{
    PetPerception::Ledges& l = pet.Perception().ledges;
    VrelSprite* sink = l.ledgeTarget.get();
    if (!sink || !sink->GetActive()) {
        pet.ResetStack(eResetFinish, 5);
        PushJumpDown(pet, false);
        return true;
    }
    // Returning false leaves the frame to GeneralChecks, which queues the turn or the next stretch
    // of walk. drinkPhase stays where it is, so drinking starts only once the pet is in place.
    if (f.sinkBehind || f.keepWalking) return false;
    const Ledge* ledge = pet.Perception().ledge.get();
    switch (l.drinkPhase) {
    case 0:
        l.dockDone = false;
        pet.Perception().action = pet.GetIsAdult() ? 69 : PickFrom2(70, 69);
        l.targetPoint = pet.GetSpriteLocation1(nullptr);
        pet.PushScriptElements({eVerbSetFudgerRate2, kFudgerRotation, 2000, eVerbSetFudgerTarget2, kFudgerRotation,
                                Rotation(pet), eVerbEndPos});
        if (ledge) PushAlignBall(pet, pet.MapFromUBall(UBall(6)), XPoint(ledge->GetBounds().left, ledge->GetBounds().top));
        pet.PushUAction(pet.Perception().action);
        l.drinkPhase = 1;
        break;
    case 1:
        l.dockDone = true;
        pet.PushCatAction(1637);
        l.drinkPhase = 2;
        break;
    default: PushJumpDown(pet, false); break;
    }
    return true;
}

// A dog without a linked sprite may leave with action 1585; the other cases take the common jump
// down, with the careful action for a cat on a narrow ledge.
void LeaveLedge(PetSprite& pet)
{
    if (!IsCat(pet) && pet.mLinkedSpriteID == 65535 && platform::GamePercent() >= pet.MapTraitToRange(3, 50, 100)) {
        PushJumpDownScript(pet);
        pet.PushDogAction(1585);
        return;
    }
    PushJumpDown(pet, true);
}

void GeneralChecks(PetSprite& pet, const LedgeFrame& f)
{
    PetPerception::Ledges& l = pet.Perception().ledges;
    const bool cat = IsCat(pet);
    // The reasons to leave come first, so they win over walking, idling and the sink. For a cat
    // the limit is 5 on a narrow ledge and 20 on a wider one, so it tends to stay longer on the
    // narrow one.
    const bool leave = pet.mLinkedSpriteID != 65535 || (cat && platform::GamePercent() < (l.narrowLedge ? 5 : 20)) ||
                       (pet.GetAdjValue(eAdjChrz) == 1 && platform::GamePercent() < 50);
    if (leave) {
        LeaveLedge(pet);
        return;
    }
    if (cat && l.narrowLedge) {
        if (pet.percentChance(50)) pet.LookAtUser();
        else pet.LookAtRandomPoint();
        for (int i = 0; i < 5; ++i) pet.PushCatAction(1413);
        return;
    }
    if (f.goal == eGoalSinkDrink) {
        if (f.sinkBehind) pet.PushCatAction(1658);
        else if (f.keepWalking) pet.PushUAction(4);
        return;
    }
    if (cat && pet.percentChance(25) && f.roomToWalk) {
        Walk(pet);
        return;
    }
    if (cat) pet.PushUAction(421);
    else pet.PushDogAction(platform::GamePercent() >= pet.MapTraitToRange(3, 0, 100) ? 1454 : 1453);
    l.ledgeMoved = false;
}

// What a finished action leads to; false when the frame ends here.
bool OnFinishedAction(PetSprite& pet, LedgeFrame& f)
{
    PetPerception::Ledges& l = pet.Perception().ledges;
    PushEventToAllKovi(35, Get_EmptySprite(), &pet, &pet);
    if (f.goal != eGoalGravityGame) f.roomToWalk = RoomToWalk(pet);
    if (f.goal == eGoalSinkDrink) {
        l.ledgeTarget = FindSink();
        if (VrelSprite* sink = l.ledgeTarget.get()) {
            const XPoint at = pet.GetSpriteLocation1(sink);
            if (Sprite_Util* util = pet.GetUtilitySprite(0)) util->SetDrawPoint(at);
            // Distance to the sink measured along the facing, positive when it lies ahead. Facing
            // left with the sink 120 pixels to the left gives 120; with a body width of 40 that is
            // over the limit of 60, so the pet walks on if there is room.
            const int ahead = (at.x - pet.GetSpriteLocation1(nullptr).x) * (l.ledgeFacing > 0 ? -1 : 1);
            f.sinkBehind = ahead < 0;
            f.keepWalking = f.roomToWalk && ahead > 1.5 * BodyWidth(pet);
        }
    }
    if (pet.Perception().commandFlag) {
        Succeed(pet);
        return false;
    }
    if (l.ledgeMoved && IsCat(pet)) {
        pet.PushCatAction(1418);
        pet.Perception().commandFlag = true;
        return true;
    }
    if (f.goal == eGoalGravityGame) {
        GravityGame(pet);
        StepScript(pet);
        return false;
    }
    if (f.goal == eGoalSinkDrink && SinkDrink(pet, f)) {
        StepScript(pet);
        return false;
    }
    GeneralChecks(pet, f);
    return true;
}

bool IsScaryEvent(const EventToken& event)
{
    VrelSprite* s = event.GetSprite1();
    return event.kind == 14 && s && (s->GetAdjValue(eAdjDiscipline) == 100 || s->GetAdjValue(eAdjToyz) == 37);
}

// Checks that run whenever the frame goes on past the script step.
void WatchAround(PetSprite& pet, int goal)
{
    PetPerception::Ledges& l = pet.Perception().ledges;
    // ledgeTarget is the sink itself under this goal. When it goes inactive the pet drops what it
    // was doing and jumps down, once only, since commandFlag blocks a repeat on later frames.
    if (goal == eGoalSinkDrink && l.ledgeTarget && !l.ledgeTarget->GetActive()) {
        if (!pet.Perception().commandFlag) {
            pet.ResetStack(eResetFinish, 5);
            PushJumpDown(pet, false);
        }
        pet.Perception().commandFlag = true;
        return;
    }
    if (pet.WithinLedgeHoldOff() && IsScaryEvent(pet.Perception().pendingLedgeEvent)) {
        pet.ResetStack(eResetHard, 5);
        pet.PushUAction(474);
        PushJumpDown(pet, true);
        // Cleared so that one event frightens the pet once and not again on each following frame.
        pet.Perception().pendingLedgeEvent = EventToken();
    }
    if (goal == eGoalSinkDrink) return;
    if (l.ledgeTarget) {
        // With a 1% chance a frame the gaze rests on one sprite for about a hundred frames on
        // average before another is looked for.
        if (pet.percentChance(1)) l.ledgeTarget = nullptr;
        return;
    }
    for (VrelSprite* sprite : BusySprites()) {
        if (!sprite || !sprite->GetActive()) continue;
        l.ledgeTarget = sprite;
        platform::Trace(platform::kTraceBehaviour, ">>>>>>> looking at active sprite %s ", sprite->GetLoadInfo().name);
        pet.EyesNormal();
        pet.LookAtSprite1(sprite);
        break;
    }
}

} // namespace

// Entry resets the shared fields and counts the pet on the ledge. Each later frame steps the
// script, corrects the feet, handles cues, chooses what comes next if the script ended, and then
// looks around. Leaving undoes the count and the social hold.
void StateBeOnLedge::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    if (leaving) {
        l.ledgeTarget = nullptr;
        // The ledge may have gone with its scene: a weak pointer then reads null and nothing is lowered.
        if (Ledge* counted = l.counted.get()) counted->RemoveOccupant();
        l.counted = nullptr;
        ReleaseSocial(*pet);
        return;
    }
    if (entering) {
        // Raises a weaker goal to priority 100 for the stay; a goal already at 100 or above is
        // left alone.
        if (GoalToken* goal = RunningGoal(*pet); goal && goal->kind != -1 && goal->priority < 100)
            goal->priority = 100;
        Ledge* ledge = pet->Perception().ledge.get();
        pet->Perception().commandFlag = false;
        l.ledgeMoved = false;
        l.narrowLedge = IsNarrow(ledge);
        l.jumpAborted = false;
        HoldSocial(*pet);
        l.ledgeFacing = Rotation(*pet) > 0 ? 64 : -64;
        l.directionChanges = 0;
        l.drinkPhase = 0;
        l.ledgeTarget = nullptr;
        l.reference = ledge;
        l.referenceBounds = ledge ? ledge->GetBounds() : XRect();
        // Kept apart from Perception().ledge, which may point elsewhere by the time the state
        // ends. Leaving must lower the count of the same ledge that was raised here.
        l.counted = ledge;
        if (ledge) ledge->AddOccupant();
        return;
    }
    LedgeFrame f{*pet, RunningGoalKind(*pet)};
    // Holds the pet side-on each frame. The sink goal is left out because SinkDrink steers the
    // rotation through its own script.
    if (f.goal != eGoalSinkDrink) pet->GetFudger(kFudgerRotation).SetFudgerNow(l.ledgeFacing);
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    KeepOnLedgeTop(*pet);
    if (pet->Perception().commandFlag && pet->IsCued(0)) l.jumpAborted = true;
    if (pet->IsCued(3)) {
        // The sprite is fetched before DetachSprites, while the pet still has hold of it. Only
        // action 80 throws it; after the other gravity game actions it is simply let go.
        auto* held = dynamic_cast<VrelSprite*>(pet->GetControlSprite());
        pet->DetachSprites(-1, 666);
        if (held && pet->Perception().action == 80) Toss(*pet, held);
    }
    if (step == Step::kFinished) {
        if (!OnFinishedAction(*pet, f)) return;
        // Starts the action that OnFinishedAction has just queued, so that the pet does not lose a
        // frame.
        if (StepScript(*pet) == Step::kAlreadyStepped) return;
    }
    WatchAround(*pet, f.goal);
}

// Lands the pet on the ledge and then hands it over to a fresh eGoalBeOnLedge goal. The mark lies
// under ball 8 at the height of the ledge top, and cue 1 sets ball 4 exactly on it. Until the
// script ends, the head is aimed at a point far below.
void StateDroppedOntoLedge::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    const int feet = pet->MapFromUBall(UBall(4));
    if (entering) {
        pet->GetFudger(kFudgerRotation).SetFudgerNow(Rotation(*pet) >= 0 ? 64 : -64);
        const Ledge* ledge = pet->Perception().ledge.get();
        const XPoint paw = pet->GetBallPoint(pet->MapFromUBall(UBall(8)));
        l.targetPoint = XPoint(paw.x, ledge ? ledge->GetBounds().top : paw.y);
        PushAlignBall(*pet, feet, l.targetPoint);
        pet->PushUAction(125);
        return;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(1)) PutBallOn(*pet, feet, l.targetPoint);
    pet->SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
    XPoint below = pet->GetSpriteLocation1(nullptr) + XPoint(0, 1000);
    pet->SetHeadTarget(&below, 0);
    if (step != Step::kFinished) return;
    GoalManager* goals = pet->GetGoalManager();
    if (!goals) return;
    // Through the manager, so a goal waiting to be replaced is deleted and a paused plan resumes.
    goals->SetGoalProcessing(true);
    // An equal goal already running is removed first, so the one added next starts the stay anew
    // instead of standing beside it. Priority 100 is also what StateBeOnLedge raises its goal to.
    if (const GoalToken* goal = goals->GetActiveGoalToken(); goal && goal->kind == eGoalBeOnLedge && goal->priority == 100)
        goals->DeleteGoal(0, true);
    goals->AddGoal(GoalToken(eGoalBeOnLedge, 100, Get_EmptySprite(), Get_EmptySprite(), 1, -1, -1));
}
