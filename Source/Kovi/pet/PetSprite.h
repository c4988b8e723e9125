// A dog or cat on the stage. So far it answers what the shell asks of a pet when it saves the pets left out in
// the playpen and when it shuts down, what breeding asks of the two parents, runs its behaviour states, goals
// and plans through the behaviour registry, plays species-neutral actions as its own species' actions, sounds
// its voice and keeps its biorhythm drives.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/PetPerception.h"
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
// The behaviour traits of a pet's personality, 0 to 100.
enum BehaviorTrait : int32_t {
    eTraitLiveliness = 0, eTraitPlayfulness, eTraitIndependence, eTraitConfidence, eTraitNaughtiness,
    eTraitAcrobaticness, eTraitPatience, eTraitKindness, eTraitNurturing, eTraitFinickiness, eTraitIntelligence,
    eTraitMessiness, eTraitQuirkiness, eTraitInsanity, eTraitConstitution, eTraitMetabolism, eTraitDogginess,
    eTraitLoveDestiny, eTraitFertility, eTraitLoveLoyalty, eTraitLibido, eTraitOffspringSex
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
    // The trait mapped linearly from low (at 0) to high (at 100).
    int MapTraitToRange(int trait, int low, int high) const;
    // A behaviour trait, 0 to 100. Until the personality gives its traits every trait is 50.
    virtual int GetTraitValue(int trait) const;
    // A pet that belongs to a scene rather than to the user.
    virtual bool AmIHostChar() const { return false; }
    // The emotion of a kind towards a sprite (0 none, until the emotions are kept) and the relationship with a
    // sprite that is not a pet (50, neutral, until relationships are kept).
    virtual int GetEmotionValueTowardsSprite(int kind, VrelSprite* sprite) const;
    virtual int GetSpriteRelationship(VrelSprite* sprite) const;
    // What hangs at a ball of the pet; nothing until the pet holds sprites.
    virtual VrelSprite* GetSpriteAttachedToBall(int ball) const;
    PetSprite* GetPetIAmCarrying() const { return mPetIAmCarrying; }
    int32_t GetLastEventSlot() const { return mLastEventSlot; }

    // Events: what happens around the pet is queued and handled by fixed reactions, then offered to the goal
    // search.
    virtual void PushEvent(EventName kind, VrelSprite* sprite1, VrelSprite* sprite2);
    virtual void HandleEvents();
    virtual bool IsThisATrainableTreat(VrelSprite* sprite);
    // True when the event is held back while the pet is on a ledge (or just was).
    virtual bool HandleOnLedge(EventToken& event);
    // Less than five seconds since the last ledge event, on the monotonic clock (its wrap included).
    bool WithinLedgeHoldOff() const;
    static constexpr uint32_t kLedgeHoldOffMs = 5000;
    virtual void EventAphrodisiac(EventToken& event, int intensity);
    virtual void EventBackgroundChange(EventToken& event, int intensity);
    virtual void EventCamera(EventToken& event, int intensity);
    virtual void EventClothed(EventToken& event, int intensity);
    virtual void EventCursor(EventToken& event, int intensity);
    virtual void EventDisciplineToy(EventToken& event, int intensity);
    virtual void EventIngested(EventToken& event, int intensity);
    virtual void EventLedgesRemoved(EventToken& event, int intensity);
    virtual void EventLoudNoise(EventToken& event, int intensity);
    virtual void EventMedicine(EventToken& event, int intensity);
    virtual void EventOverDisciplined(EventToken& event, int intensity);
    virtual void EventPaint(EventToken& event, int intensity);
    virtual void EventPet(EventToken& event, int intensity);
    virtual void EventTreat(EventToken& event, int intensity);
    virtual void EventUnfamiliarSprite(EventToken& event, int intensity);
    virtual void EventWateringCan(EventToken& event, int intensity);

    // Emotions: the manager hands each live emotion here every 20 frames.
    virtual void DispatchEmotions(EmotionToken& emotion);
    virtual void EmotionHappy(EmotionToken& emotion);
    virtual void EmotionSad(EmotionToken& emotion);
    virtual void EmotionAnger(EmotionToken& emotion);
    virtual void EmotionCrave(EmotionToken& emotion);
    virtual void EmotionFear(EmotionToken& emotion);
    virtual void EmotionJealous(EmotionToken& emotion);
    virtual void EmotionShame(EmotionToken& emotion);
    // The mood on the kind's pair, 0 to 100 (50 neutral); 0 for a kind outside 1 to 10.
    virtual int GetOverallEmotionValue(int kind);
    virtual const char* GetEmotionStringName(int kind);
    virtual int GetMaxPetEmotionName() { return kEmotionKindEnd; }
    EmotionManager* GetEmotionManager() const { return mEmotionManager.get(); }
    EventList& GetEventList() { return mEventList; }

    // The per-frame handlers.
    virtual void HandleBlinking();
    virtual void HandleMiscEnvironment();
    virtual void HandleCaseZSort();
    virtual void HandleBiorhythms();
    virtual void HandleUserTugging();
    virtual void HandlePetting();
    virtual void HandleSpriteDestroyed(VrelSprite* sprite, int16_t id);
    virtual void HandleMiscLayering();
    virtual void HandleCatnipped(bool quiet);
    virtual XTPoint<int> GetHandBorderPoint();
    virtual void SetHandBorderPoint(XTPoint<int> point, int dx, int dy);
    // The handlers in their order within the pet's update, after the first HandleEvents.
    void RunPerceptionHandlers();
    // The picked state of the pet's attitude towards a sprite kind (-1 when it has none).
    virtual int GetSpriteAttitudeState(int kind);

    // Behaviour commands: each stores its arguments, clears the script stack and enters one state.
    virtual void BeContactedBySprite4(VrelSprite* sprite, int kind, int action, bool flag);
    virtual void BeOnLedge1(XTSmartPtr<Ledge> ledge);
    virtual void BePaintedBySprite1(VrelSprite* sprite);
    virtual void BeSprayedBySprite3(VrelSprite* sprite, int action, bool flag);
    virtual void BlendDockToSprite1(VrelSprite* sprite);
    virtual void BounceContactDockToSprite2(VrelSprite* sprite, int action);
    virtual void BounceDockToSprite2(VrelSprite* sprite, int ball);
    virtual void BounceDockToSpriteHeldBySprite2(VrelSprite* sprite, VrelSprite* holder);
    virtual void BounceToRotation1(int rotation);
    virtual void CarryPetDockToPet1(VrelSprite* pet);
    virtual void CatFight2(VrelSprite* sprite, bool leader);
    virtual void CatMoment0();
    virtual void CatStalkSprite1(VrelSprite* sprite);
    virtual void Conceive2(int action, VrelSprite* sprite);
    virtual void CrawlToSprite1(VrelSprite* sprite);
    virtual void DropSprite2(int action, VrelSprite* sprite);
    virtual void EatCapturedSprite0();
    virtual void EatDrinkFromBowl1(VrelSprite* bowl);
    virtual void EatFromHand0();
    virtual void EnterPetDoor0();
    virtual void GimmeSpace0();
    virtual void InBasket3(VrelSprite* basket, bool jumpIn, bool endPeek);
    virtual void JumpOnAndRideSprite1(VrelSprite* sprite);
    virtual void JumpToCeiling1(VrelSprite* sprite);
    virtual void JumpToClosestEdgeAndClimb0();
    virtual void JumpToEdgeAndClimb2(int edge, bool flag);
    virtual void JumpToLedge2(XTSmartPtr<Ledge> ledge, int edge);
    virtual void JumpToSpriteLedge2(VrelSprite* sprite, int edge);
    virtual void LeanOnLedge2(XTSmartPtr<Ledge> ledge, VrelSprite* sprite);
    virtual void LocomoteToPoint2(int x, int y);
    virtual void LocomoteToSprite1(VrelSprite* sprite);
    virtual void LookAroundAtToys1(int action);
    virtual void MountSprite1(VrelSprite* sprite);
    virtual void NipAtPet2(VrelSprite* pet, bool nipper);
    virtual void PickUpSprite4(VrelSprite* sprite, int action, VrelSprite* holder, bool flag);
    virtual void PlayCatAction4(int catAction, bool flag, VrelSprite* sprite1, VrelSprite* sprite2);
    virtual void PlayDogAction4(int dogAction, bool flag, VrelSprite* sprite1, VrelSprite* sprite2);
    virtual void PlayDogSleepWalkAction4(int dogAction, bool flag, VrelSprite* sprite1, VrelSprite* sprite2);
    virtual void PlayUAction4(int action, bool flag, VrelSprite* sprite1, VrelSprite* sprite2, bool reset);
    virtual void PlayMaltoUAction4(int first, int second, bool flag, VrelSprite* sprite);
    virtual void PotatoBug2(int action, int roll);
    virtual void PounceOnSprite1(VrelSprite* sprite);
    virtual void PreStalkSprite1(VrelSprite* sprite);
    virtual void RegrabSprite1(VrelSprite* sprite);
    virtual void RideOnSprite1(VrelSprite* sprite);
    virtual void SitOnSpriteLedge1(VrelSprite* sprite);
    virtual void SkidorJumpDockToSprite2(VrelSprite* sprite, int action);
    virtual void SnagPounceOnSprite1(VrelSprite* sprite);
    virtual void StealToyFromSprite1(VrelSprite* sprite);
    virtual void SuckleSprite1(VrelSprite* sprite);
    virtual void SwatSprite1(VrelSprite* sprite);
    virtual void ThrowSprite1(int action);
    virtual void TossSpriteWithPet2(VrelSprite* toy, VrelSprite* pet);
    virtual void TugOfWarWithSprite1(VrelSprite* sprite);
    virtual void UserTugSprite1(VrelSprite* sprite);
    virtual void WaitAndWatchSprite3(VrelSprite* sprite, int action, bool flag);
    virtual void WrestlePet2(VrelSprite* pet, bool wrestler);
    // Looks: no state change.
    virtual void EyeTrackSprite1(VrelSprite* sprite);
    virtual void LookAtSprite1(VrelSprite* sprite);
    virtual void LookAtUserEarCock();
    virtual void SnootyNose();
    // The variable groups that commands and finishing states reset.
    virtual void ResetLocomoteVariables0();
    virtual void ResetDockingVariables0();
    virtual void ResetPickUpVariables0();
    // The current state of a pet (this pet's when given null).
    virtual int GetPetCurrentState1(VrelSprite* pet);
    static void IncrementPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int amount);
    virtual void SetPetIAmCarrying(PetSprite* pet);
    // Where and how to jump onto an edge: the edge chosen (0 when none can be used), the jump point and two
    // facing values.
    virtual int TryToTargetAnEdge6(int edge, bool strict, XPoint* point, int* first, int* second,
                                   XTSmartPtr<Ledge> ledge);
    // The hoardable toys of the current area within the haul distance of the point.
    virtual int CountHoardedObjects(XPoint point);
    static constexpr int cHaulDistance = 150;

    // What perception calls in the pet's other groups; least bodies until those come.
    virtual void DetachSprites(int a, int b);
    virtual bool GetIsNewborn() const;
    virtual bool GetIsAtBreedableAge() const;
    virtual PetSprite* GetDependentPet() const;
    virtual void LearnTrick(bool learn);
    virtual void GetSpriteRelationship(VrelSprite* sprite, RelationshipType& out, bool make);
    virtual void HandleDisciplined(VrelSprite* sprite1, VrelSprite* sprite2, bool flag);
    virtual void HandleRewarded(VrelSprite* sprite1, VrelSprite* sprite2, bool flag1, bool flag2);
    virtual void GotPlayedWith();
    virtual void ILoveYouMom(int goal);
    virtual void CleanUpAfterTugging(bool flag);
    virtual void UpdateZavevFileStuff();
    virtual void ModifyCourtshipStage(PetSprite* other, bool advance);
    virtual void InfectOthers(bool flag);
    virtual void HandleSocialAwareness();
    virtual void StopAnySocialDiversion();
    virtual bool AmIPetting() const;
    virtual void CleanUpAfterPetting();
    virtual void UpdatePettingCursor();
    virtual void UpdatePettingFuzz();
    virtual int WhichBallBeingPet();
    virtual int WhichRegionBeingPet();
    virtual void PetRegionSwitch(int region);
    virtual void InitPettingModes();
    virtual void PutUtilityAtJumpOnEdge(Ledge* ledge, int edge);
    virtual int PutUtilityAtClosestEdge();
    virtual void IncrementTraitValue3(VrelSprite* sprite, int trait, int amount);
    virtual void DecrementTraitValue3(VrelSprite* sprite, int trait, int amount);
    virtual void LookAtUser();

    PetPerception& Perception() { return mPerception; }
    const PetPerception& Perception() const { return mPerception; }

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
    // A goal request handed to the goal manager.
    void AddGoalRequest(int goal, int priority, VrelSprite* sprite1, VrelSprite* sprite2, int value1, int value2,
                        int value3);
    int GetTopGoalPriority() const;

    XGlomz* mGlomz = nullptr;

private:
    // One queued event through the rule chain; the event is the walk's own copy.
    void HandleOneEvent(EventToken& event);
    // A command's last two steps: the script stack cleared as asked, then the state entered.
    void EnterCommandState(int state, ResetType reset = eResetFinish, bool resetStack = true);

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
    EventList mEventList;
    std::unique_ptr<EmotionManager> mEmotionManager;
    PetPerception mPerception;
};
