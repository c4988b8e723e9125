// The base of every plan: the stepwise procedure that carries a goal out. One prototype per class lives in the
// behaviour registry; its Execute runs the current step and phase of the plan token it is given.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"

#include <cstdint>

class CharacterSprite;
class PlanToken;

class Plan : public XDownloadBase {
public:
    // A step that runs this many updates (five minutes) fails: no step waits for ever.
    static constexpr int32_t kStepTickLimit = 6000;

    Plan();
    Plan(PetPlanName planName, const char* name, unsigned long id);
    // Clones the library list; every other field, the registry index included, is copied.
    Plan(const Plan& other);
    Plan& operator=(const Plan&) = delete;
    ~Plan() override;

    // The base has no steps: the plan fails at once, so the goal decides what comes next.
    virtual void Execute(CharacterSprite& pet, PlanToken& token);
    virtual Plan* Clone() const;

    // The same id and the same name text: a plan from a module loaded again has new name strings but is the
    // same plan.
    bool operator==(const Plan& other) const;

    int32_t GetRegistryIndex() const { return mRegistryIndex; }
    void SetRegistryIndex(int32_t index) { mRegistryIndex = index; }
    const char* GetName() const { return mName; }
    uint32_t GetID() const { return mID; }
    PetPlanName GetPlanName() const { return mPlanName; }
    // Updates a step may last before the goal manager fails the plan.
    int32_t GetStepTickLimit() const { return mStepTickLimit; }

protected:
    // For a plan whose steps may rightly last longer (never shorter than the common limit).
    void SetStepTickLimit(int32_t ticks) { mStepTickLimit = ticks > kStepTickLimit ? ticks : kStepTickLimit; }

    const char* mName = "NOTAPLANNAME";
    int32_t mRegistryIndex = -1;
    uint32_t mID = kDefaultOwnerTag;
    PetPlanName mPlanName = eNoPlan;
    int32_t mStepTickLimit = kStepTickLimit;
};
