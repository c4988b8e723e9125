// The pet's side of the two-pet bouts: the masters' action pickers, the slaves' mapping tables and the clean-ups
// that release both pets and report the end of the bout to the goal manager.
#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <utility>

namespace {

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
