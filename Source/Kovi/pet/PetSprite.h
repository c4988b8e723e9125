// A dog or cat on the stage. So far it answers what the shell asks of a pet when it saves the pets left out in
// the playpen and when it shuts down, what breeding asks of the two parents, runs its behaviour states, goals
// and plans through the behaviour registry, plays species-neutral actions as its own species' actions, sounds
// its voice and keeps its biorhythm drives.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Kovi/pet/UActionTables.h"
#include "Kovi/pet/VoiceTable.h"
#include "Model/script/StateMachine.h"

#include <cstdint>
#include <memory>

class LnzInfo;
class XGlomz;
class XPhenotype;
class GoalManager;
class Personality;
class XBrain;

// The nine biorhythm drives of a pet's record.
enum PetBiorhythm : int32_t {
    eBioEnergy = 0, eBioFullness, eBioFatness, eBioSickness, eBioCatnipped, eBioFleas, eBioHorniness, eBioNeglect,
    eBioAge,
    eBioCount
};
// A pet's vocal sounds, 1 to 57; any other number is no sound.
using PetSoundType = int32_t;
// How loud a cat purrs; 0 is silent.
using PurrLevel = int32_t;
// A resting pose between actions (0 to 28), in words both species understand.
using UNeutral = int32_t;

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
    // The forced goals of the pet's situation come with its needs; so far an idle pet runs a goal search.
    void GenerateNewGoal() override;
    // The prototype of the goal in slot 0 of the goal stack.
    Goal* GetActiveGoal() const override;
    // Made for the pet when first asked; it reads the pet's record.
    Personality* GetPersonality() const override;
    WatchWindow* GetGoalWatchWindow() const override { return mWatchWindow; }
    // Not owned; null closes the view.
    void SetGoalWatchWindow(WatchWindow* window) { mWatchWindow = window; }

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

    // Leaving a scene resets the pet; entering one tells it where it is now.
    virtual void ResetPet() {}
    virtual void SwitchToNewEnvironment() {}
    // The species-neutral action layer: a UAction, neutral position or ball becomes the number the pet's own
    // species uses (cat for kind 0, dog otherwise), and actions go onto the script stack. Numbers outside the
    // tables answer -1 and are traced.
    virtual int MapFromUNeutral(UNeutral neutral);
    // An unmapped action is traced and the species' stand-in for it (UAction 68) plays.
    virtual void PushUAction(int u);
    virtual int MapFromUAction(int u);
    // Only for a cat; a number that is no action of the loaded scripts plays the cat's UAction 1.
    virtual void PushCatAction(int action);
    // Only for a dog; a number that is no action of the loaded scripts plays the dog's UAction 1.
    virtual void PushDogAction(int action);
    // An action on a layer over the running one; an unmapped action is traced and skipped.
    virtual void PushLayeredUAction(int u, int value, int layer);
    virtual void PushCatLayeredAction(int action, int value, int layer);
    virtual void PushDogLayeredAction(int action, int value, int layer);
    // The voice actions (620 to 727): the species' voice table, read on first use; -1 where it has none.
    virtual int MapFromExtraUAction(int u);
    virtual bool IsThisADogLieDownNeutral(int neutral);
    int MapFromUBall(UBall ball) override;
    // 0: a percent chance of value; 1: whether the pet sounds grown up; anything else 0.
    int HandleCallbacks(CallbackType type, long value) override;

    // The voice: a sound chosen from the pet's feelings towards a sprite (null for none), a sound by number on
    // layer 0, the voice action of a sound for this pet's age, and a cat's purr.
    virtual void MakeVocalSound(VrelSprite* sprite);
    virtual void MapAndPlayPetSound(PetSoundType sound);
    virtual int MapPetSound(PetSoundType sound);
    virtual void SetPurring(PurrLevel level);
    PurrLevel GetPurrLevel() const { return mPurrLevel; }

    // Biorhythms: configured (and kept or reset) when the record is taken into the pet, worn down by activity.
    virtual void LoadPetBiorhythms();
    virtual void PetGetsTiredAndHungry(int energy, int food);
    // The running goal decides: sleep-walking, or sleeping alone or together while its first value is 1.
    bool AreWeAsleep() const override;
    virtual bool CanISoundAdult() const;
    bool IsOffspringDue() const;
    // Ages compared: grown (50 or more) against young (30 or less).
    bool AmIAnAdultToYou(VrelSprite* other) const;
    bool AmIOlderThanYou(VrelSprite* other) const { return AmIAnAdultToYou(other); }
    bool AmIAChildToYou(VrelSprite* other) const;
    bool AmIYoungerThanYou(VrelSprite* other) const;
    // Family: by the parents' identifiers in the two records.
    bool AmIYourChild(const PetSprite& other) const;
    bool AmIYourParent(const PetSprite& other) const;
    // The record's drives (null without a record).
    tlvector<XBrain>* GetBiorhythms() const;
    // A pet's drive; 50 for a sprite that is no pet or has no record.
    static int GetPetBiorhythm2(const VrelSprite* sprite, PetBiorhythm which);
    static void SetPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int value);
    // A pet that belongs to a scene rather than to the user.
    virtual bool AmIHostChar() const { return false; }
    // The emotion of a kind towards a sprite (0 none, until the emotions are kept) and the relationship with a
    // sprite that is not a pet (50, neutral, until relationships are kept).
    virtual int GetEmotionValueTowardsSprite(int kind, VrelSprite* sprite) const;
    virtual int GetSpriteRelationship(VrelSprite* sprite) const;
    // What hangs at a ball of the pet; nothing until the pet holds sprites.
    virtual VrelSprite* GetSpriteAttachedToBall(int ball) const;
    void SetPetIAmCarrying(PetSprite* pet) { mPetIAmCarrying = pet; }
    PetSprite* GetPetIAmCarrying() const { return mPetIAmCarrying; }
    int32_t GetLastEventSlot() const { return mLastEventSlot; }

    // Flag word bit: the destructor does not save the pet (it was saved already).
    static constexpr uint32_t kDontSaveInDestructor = 0x200;
    uint32_t mPetFlags = 0;
    // The session ID of the sprite that lives and dies with this pet; 65535 for none.
    uint16_t mLinkedSpriteID = 65535;

protected:
    // 0 a cat, any other kind a dog.
    bool IsCat() const { return GetAdjValue(eAdjChrz) == 0; }
    bool IsValidSpeciesAction(int action) const;
    void TraceUnmapped(int u) const;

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
    mutable std::unique_ptr<Personality> mPersonality;
    WatchWindow* mWatchWindow = nullptr;
    PurrLevel mPurrLevel = 0;
    XTSmartPtr<PetSprite> mPetIAmCarrying;
    int32_t mLastEventSlot = -1;
    // Read on the first voice action.
    std::unique_ptr<VoiceTable> mVoiceTable;
};
