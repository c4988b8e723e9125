// A dog or cat on the stage. So far it answers what the shell asks of a pet when it saves the pets left out in
// the playpen and when it shuts down, what breeding asks of the two parents, and runs its behaviour states, goals
// and plans through the behaviour registry.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Model/script/StateMachine.h"

#include <cstdint>
#include <memory>

class LnzInfo;
class XGlomz;
class XPhenotype;
class GoalManager;

class PetSprite : public CharacterSprite {
public:
    PetSprite();
    ~PetSprite() override;

    bool GetIsKovi() const override { return true; }

    // Leaves the current state (its Execute with leaving set) and enters the new one (entering set).
    virtual void NewState(int state);
    // The state machine's dispatch: the current state through the registry.
    void Dispatch(bool entering, bool leaving);
    // One frame of the current state.
    void UpdateState() { mStateMachine.UpdateState(); }
    int GetCurrentState() const { return mStateMachine.GetCurState(); }

    void DispatchGoals(int goal, GoalToken& token) override;
    void DispatchPlans(PlanToken& token) override;
    // Created with the pet and owned by it.
    GoalManager* GetGoalManager() const { return mGoalManager.get(); }
    // Takes the manager (a test puts its own in).
    void SetGoalManager(GoalManager* manager);

    // A young pet that goes with its mother.
    bool GetIsDependent() const override;
    bool GetIsBehindPetDoor() const override;

    // The breed module's hook, run for each parent before a child's bodies are made.
    virtual void DoDownloadPreBreeding(LnzInfo& child, XPhenotype& phenotype, PetSprite const& other) const;
    // True when the breed module has built the child's bodies itself.
    virtual bool DoDownloadBreeding(LnzInfo& child, XPhenotype& phenotype, PetSprite const& other) const;
    // The pet's index in the adopted-pet list (matched by its record's GUID), or -1.
    int GetMyAdoptedPetIndex(bool) const;

    KoviInfo* GetKoviInfo() const { return mKoviInfo.get(); }
    void SetKoviInfo(KoviInfo* info) { mKoviInfo = info; }
    // The frame data of the pet's ball model; null until it has one.
    XGlomz* GetGlomz() const { return mGlomz; }

    // Flag word bit: the destructor does not save the pet (it was saved already).
    static constexpr uint32_t kDontSaveInDestructor = 0x200;
    uint32_t mPetFlags = 0;

protected:
    XGlomz* mGlomz = nullptr;

private:
    // Runs the pet's states: each switch and each frame come back to the pet's Dispatch.
    class PetStateMachine : public StateMachine {
    public:
        explicit PetStateMachine(PetSprite& pet) : mPet(pet) {}
        void Dispatch(bool entering, bool leaving) override { mPet.Dispatch(entering, leaving); }

    private:
        PetSprite& mPet;
    };

    XTSmartPtr<KoviInfo> mKoviInfo;
    PetStateMachine mStateMachine{*this};
    std::unique_ptr<GoalManager> mGoalManager;
};
