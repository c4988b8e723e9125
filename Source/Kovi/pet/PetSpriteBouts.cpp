// The pet's side of the two-pet bouts: the masters' action pickers, the slaves' mapping tables and the clean-ups
// that release both pets and report the end of the bout to the goal manager.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Model/balls/XGlomz.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <utility>

namespace {

// The tug plan's step that waits for the invited partner's tug.
constexpr int kTugWaitStep = 13;

// The pickers draw 0 to 100.
int Draw101() { return platform::GameDraw() % 101; }

int MapByTable(std::initializer_list<std::pair<int, int>> table, int action)
{
    for (const auto& [from, to] : table)
        if (from == action) return to;
    return 0;
}

// Clears the bout's flag, lets go of a pet held by the hold, and with endPlanStep reports success; nothing once
// the flag is clear, so a second clean-up in the same bout reports nothing.
void EndBout(PetSprite& pet, bool& inProgress, bool endPlanStep)
{
    if (!inProgress) return;
    inProgress = false;
    if (ScriptSprite* held = pet.GetControlSprite(); held && pet.IsThisAPet(held)) pet.DetachSprites(-1, 666);
    if (!endPlanStep) return;
    pet.ResetStack(eResetFinish, 5);
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(ePlanStepSucceeded);
}

} // namespace

void PetSprite::CleanUpAfterCatFighting(bool endPlanStep) { EndBout(*this, mBouts.catFighting, endPlanStep); }
void PetSprite::CleanUpAfterNipping(bool endPlanStep) { EndBout(*this, mBouts.nipping, endPlanStep); }
void PetSprite::CleanUpAfterWrestling(bool endPlanStep) { EndBout(*this, mBouts.wrestling, endPlanStep); }

int PetSprite::GetCatFighterAction()
{
    mBouts.freshAction = true;
    const int r = Draw101();
    return r < 30 ? 267 : r < 60 ? 268 : 269;
}

int PetSprite::MapCatFighterMasterToSlave(PetSprite* master)
{
    if (!master || !master->mBouts.freshAction) return 0;
    master->mBouts.freshAction = false;
    return MapByTable({{267, 270}, {268, 271}, {269, 272}}, master->mPerception.action);
}

int PetSprite::GetWrestlerAction()
{
    mBouts.freshAction = true;
    const int now = GetCurrentPosition();
    if (now == MapFromUNeutral(17)) {
        const int r = Draw101();
        return r < 30 ? 230 : r < 60 ? 232 : 236;
    }
    if (now == MapFromUNeutral(19)) {
        const int r = Draw101();
        return r < 15 ? 243 : r < 30 ? 241 : r < 55 ? 242 : r < 60 ? 238 : r < 65 ? 240 : 253;
    }
    return 0;
}

int PetSprite::MapWrestlerMasterToSlave(PetSprite* master)
{
    if (!master || !master->mBouts.freshAction) return 0;
    master->mBouts.freshAction = false;
    const int slave = MapByTable({{230, 231}, {232, 233}, {236, 245}, {238, 237}, {240, 239}, {241, 246},
                                  {242, 247}, {243, 248}, {253, 251}},
                                 master->mPerception.action);
    if (slave == 0)
        platform::Trace(platform::kTraceWarning, "## WARNING: Unknown wrestle master animation: MapWrestlerMasterToSlave");
    return slave;
}

int PetSprite::MapWrestlerSlaveToMaster(PetSprite* slave)
{
    const int master = slave ? MapByTable({{235, 234}, {249, 244}, {252, 250}}, slave->mPerception.action) : 0;
    if (master == 0)
        platform::Trace(platform::kTraceWarning, "## WARNING: Unknown wrestle slave animation: MapWrestlerSlaveToMaster");
    return master;
}

int PetSprite::GetNipperAction()
{
    PetSprite* partner = IsThisAPet(mPerception.target) ? static_cast<PetSprite*>(mPerception.target.get()) : nullptr;
    const int partnerRotation = GetSpriteRotation1(partner);
    const int d = NormalizeAngleFunc(GetSpriteRotation1(this) - partnerRotation - 128);
    const int r = Draw101();
    const int action = mPerception.action;
    if (partner && (std::abs(d) > 30 || action == 262 || action == 258 || action == 260)) {
        const XPoint nose = partner->GetNosePointIfFacingForward();
        mBouts.targetPoint = ProjectPointGivenRotation(nose, partnerRotation, XPoint(0, 25), false);
        const int facing = NormalizeAngleFunc(partnerRotation + rand2(120, 136));
        PushScriptElements({kScriptVerbBase + 57, 0, 2000, kScriptVerbBase + 58, 0, facing, kScriptVerbBase + 4,
                            MapFromUBall(UBall(10)), mBouts.targetPoint.x, mBouts.targetPoint.y,
                            kScriptVerbBase + 99});
        return 71;
    }
    return r < 10 ? 262 : r < 20 ? 258 : r < 30 ? 260 : r < 65 ? 254 : 256;
}

int PetSprite::MapNipperMasterToSlave(PetSprite* master)
{
    if (!master || !master->mBouts.nipFresh) return 1;
    const int action = master->mPerception.action;
    if (action == 71) return PickFrom2(1, 255);
    const int slave =
        MapByTable({{254, 255}, {256, 257}, {258, 259}, {260, 261}, {262, 263}, {264, 265}}, action);
    if (slave == 0)
        platform::Trace(platform::kTraceWarning, "## WARNING: Unknown nip master animation: MapNipperMasterToSlave");
    return slave;
}

void PetSprite::CleanUpAfterTugging(bool endPlanStep)
{
    const bool wasTugging = mBouts.tugging;
    // The user's tug is over too: left set, the pet would never be petted or tugged by the hand again.
    mPerception.userTugging = false;
    if (wasTugging) {
        mBouts.tugging = false;
        mBouts.heldToyBall = -1;
        // The reply to this pet's invitation is over: its tug plan, waiting for it, goes on to the game's end
        // once goals are back on. The tug may have come under another goal (defending the rope from the reply's
        // steal), so the waiting plan is looked for below the top too, by the plan: it is the plan that waits,
        // whichever goal runs it.
        if (GoalManager* goals = GetGoalManager())
            for (int slot = 0; slot < GoalManager::kSlots; ++slot) {
                PlanToken& plan = goals->GetGoal(slot).plan;
                if (goals->GetGoal(slot).kind == -1 || plan.kind != ePlanTugOnSprite ||
                    plan.stepIndex / 4 != kTugWaitStep)
                    continue;
                plan.goToStep = MakePlanStepIndex(kTugWaitStep + 1, eStepEnter);
                break;
            }
    }
    if (endPlanStep) ResetStack(eResetFinish, 5);
    // The tug states turned goal processing off; a tug left for any other state must not leave it off. Last,
    // because turning it on resumes the plan, which may start the pet's next state at once.
    if (wasTugging || endPlanStep)
        if (GoalManager* goals = GetGoalManager()) goals->SetGoalProcessing(true);
}

void PetSprite::TuggeeBecomesTugger(VrelSprite* toy)
{
    VrelSprite* partner = mPerception.target.get();
    if (auto* holder = dynamic_cast<CharacterSprite*>(partner)) holder->DetachSprites(-1, 666);
    AttachSprite(toy, MapFromUBall(UBall(3)), 1, -1, partner, true, eStackModePlain);
    MapAndPlayPetSound(38);
    PushUAction(208);
    NewState(eStateTugger);
}

void PetSprite::TuggeeDraw(VrelSprite* toy)
{
    if (!toy) return;
    const XPoint mouth = GetBallPoint(MapFromUBall(UBall(3)));
    XRect rect = GetSpriteDrawRect1(this);
    const bool inTugPose = GetCurrentPosition() == MapFromUNeutral(15);
    XPoint move;
    if (mBouts.cursorTug) {
        if (!inTugPose) {
            // The pet has the toy and the cursor follows it.
            toy->SetDrawPoint(mouth);
            if (XCursor::theirCursor) XCursor::theirCursor->SetCursorPosition(GetSpriteLocation1(toy));
            return;
        }
        const CShlGlobals* g = Get_ShlGlobals();
        if (!g) return;
        move = XPoint(g->mCursorHistory[0].x - g->mCursorHistory[1].x, g->mCursorHistory[0].y - g->mCursorHistory[1].y);
    } else {
        XPoint target = GetSpriteLocation1(toy);
        if (toy->GetAdjValue(eAdj3D) == 100 && mBouts.heldToyBall != -1) target = toy->GetBallPoint(mBouts.heldToyBall);
        const auto* partner = dynamic_cast<PetSprite*>(mPerception.target.get());
        const int partnerAction = partner ? partner->mPerception.action : 0;
        if (inTugPose && partnerAction != 206 && std::abs(target.x - mouth.x) <= 5 && std::abs(target.y - mouth.y) <= 5)
            return;
        move = XPoint(target.x - mouth.x, target.y - mouth.y);
    }
    rect.left += move.x;
    rect.right += move.x;
    rect.top += move.y;
    rect.bottom += move.y;
    SetDrawRect(rect);
}

void PetSprite::EndUserTugToyTugging()
{
    if (!mBouts.freshAction) DetachSprites(-1, 666);
    CShlGlobals* g = Get_ShlGlobals();
    if (MMouseDevice* mouse = g ? g->mTactileMouse.get() : nullptr; mouse && mouse->GetLastForce() == kUserTugForce) {
        mouse->SetForce(1.0f);
        mouse->Disable();
    }
    if (VrelSprite* toy = mBouts.userTugToy.get()) {
        if (auto* toy3D = dynamic_cast<ToySprite3D*>(toy)) {
            toy3D->SetTuggingPet(nullptr);
            toy3D->SetTugMode(GetControlSprite() == toy ? 1 : 0);
        }
        if (XGlomz* model = toy->GetGlomz()) model->ShowOrHideBall(13, true);
    }
    for (int f : {int(kFudgerRotation), int(kFudgerHeadRotation), int(kFudgerHeadTilt)}) GetFudger(f).Reset();
}
