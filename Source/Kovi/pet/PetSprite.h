// A dog or cat on the stage: a character with its own behaviour state machine, its persistent record and the
// managers of its goals, emotions, named chances and debugging. A breed module builds its own subclass of CatSprite
// or DogSprite and calls InitPetSprite; every frame the pet runs its clicks and its update.
// Add-on modules build on this class: keep the virtual operations in their order (the groups below), and raise
// platform::kModuleInterfaceVersion whenever that order changes.
#pragma once
#include "Engine/pictures/Xdib.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/BoutRecord.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Kovi/pet/CourtshipRecord.h"
#include "Kovi/pet/DramaVariableToken.h"
#include "Kovi/pet/EatingRecord.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/HeldRecord.h"
#include "Kovi/pet/PetPerception.h"
#include "Kovi/pet/LocomotionRecord.h"
#include "Kovi/pet/PettingRecord.h"
#include "Kovi/pet/ReactionRecord.h"
#include "Kovi/pet/ScriptStateRecord.h"
#include "Kovi/pet/StalkRecord.h"
#include "Kovi/pet/SuckleRecord.h"
#include "Kovi/pet/SwatRecord.h"
#include "Kovi/pet/TrickRecord.h"
#include "Kovi/pet/UActionTables.h"
#include "Kovi/pet/VoiceTable.h"
#include "Model/description/XSpeciesInfo.h"
#include "Model/script/StateMachine.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

class CharacterDebugManager;
class EmotionManager;
class EmotionToken;
class GlobalPetStateMachine;
class Ledge;
class LnzInfo;
class Match;
class XGlomz;
class XPhenotype;
class GoalManager;
class Personality;
class SliderWindow;
class Sprite_Util;
class StochasticsManager;
class XBrain;
struct KoviInternals;

// The nine biorhythm drives of a pet's record.
enum PetBiorhythm : int32_t {
    eBioEnergy = 0, eBioFullness, eBioFatness, eBioSickness, eBioCatnipped, eBioFleas, eBioHorniness, eBioNeglect,
    eBioAge,
    eBioCount
};
// The species a pet is built as.
enum EChrz : int32_t { eChrzCat = 0, eChrzDog = 1 };
// A pet's vocal sounds, 1 to 57; any other number is no sound.
using PetSoundType = int32_t;
// How loud a cat purrs; 0 is silent.
using PurrLevel = int32_t;
// A resting pose between actions (0 to 28), in words both species understand.
using UNeutral = int32_t;
// The edges of the stage and of a ledge that a pet can jump to.
using EdgeName = int32_t;
// Where and how the user pets a pet.
using PettingRegion = int32_t;
using PettingMode = int32_t;
// How a pet stands towards a sprite (GetSpriteRelationship answers the attitude and writes whether it knows it).
using RelationshipType = int32_t;
// A relationship as the pet-to-pet filters read it: the attitude (50 unknown), known, and the affinity kind and
// level towards another pet (1 and 0 when there is none or the sprite is no pet).
struct RelationshipRecord {
    int32_t attitude = 50;
    bool known = false;
    int32_t affinityType = 1;
    int32_t affinityModifier = 0;
};
// The relationships a two-pet goal accepts. Only the bounds' affinity kinds and levels are read; low.affinityType
// is also the depth of the test: -1 none, below 1 the initiator's kind alone, 1 both kinds, 2 or more both kinds
// and levels. adultRule: 0 only when neither pet is an adult to the other, 2 only when one is, any other value
// always.
struct RelationshipRange {
    RelationshipRecord low;
    RelationshipRecord high;
    int32_t adultRule = 1;
};
// What the user did with the cursor that a pet may learn a trick for.
using GestureType = int32_t;
// A behaviour trait and a gene's level of it.
using BehaviorTrait = int32_t;
using TraitLevel = int32_t;

class PetSprite : public CharacterSprite {
public:
    PetSprite();
    // Saves nothing and never throws: the world persists the pet first (PersistPet).
    ~PetSprite() override;

    bool GetIsKovi() const override { return true; }
    // Host
    void RunClicks() override;
    void RunUpdate() override;
    // XSprite
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    // Hidden while it goes out through the pet door or conceives with its show mark off.
    bool IsDrawnHidden() override;
    void SetShouldIBeDeleted(bool yes) override;
    void DebugDump() override;
    // The stage's horizon shadow and footprints: none in the screen saver, the backyard or the states that leave
    // the ground; PerformLocomote must draw the shadow when the pet is turned far round.
    bool GetShouldIDoHorizon() const override;
    bool GetMustIDoHorizon() const override;
    bool GetShouldIDoFootprints() const override;
    // VrelSprite
    bool GetIsDependent() const override;
    bool GetIsBehindPetDoor() const override;
    // CharacterSprite
    // Both map the number (MapGoal, MapPlan) and hand the token to the registry; nothing else happens around it.
    void DispatchGoals(int goal, GoalToken& token) override;
    void DispatchPlans(PlanToken& token) override;
    // After a goal finished or was replaced: queues a look-around (20 %) or a pause goal unless the finished goal,
    // the pet, the next goal or the user's involvement says otherwise; true when it queued one.
    bool MaybeAddPauseGoal(int goal) override;
    // Clears the z-order anchor and the hide-behind link, and lets go of what the mouth holds unless paired.
    void CleanUpAfterPreviousGoal() override;
    // Also lets go of where the head aims.
    void ResetStack(ResetType type, int n) override;
    // The pet's own markers are found by their session ID as well, so a walk's script can aim at them.
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken token) override;
    // The goals the pet's situation forces (a screen-saver prop, neglect, a trip through the pet door, carrying
    // its young), else a goal search.
    void GenerateNewGoal() override;
    // A new goal of priority 75 and the 75 goals already stacked make room for each other.
    void FilterGoal(int goal, int* priority, VrelSprite* target1, VrelSprite* target2) override;
    // The prototype of the goal in slot 0 of the goal stack.
    Goal* GetActiveGoal() const override;
    // Made with the pet (or when first asked, for a pet never initialised); it reads the pet's record.
    Personality* GetPersonality() const override;
    WatchWindow* GetGoalWatchWindow() const override { return mWatchWindow; }
    // The running goal decides: sleep-walking, or sleeping alone or together while its first value is 1.
    bool AreWeAsleep() const override;
    int MapFromUBall(UBall ball) override;
    // 0: a percent chance of value; 1: whether the pet sounds grown up; anything else 0.
    int HandleCallbacks(CallbackType type, long value) override;

    // The whole initialisation, called once by the breed module that built the pet.
    void InitPetSprite(const LoadInfo& info, EChrz chrz, const char* lnzName, const char* scriptName,
                       const char* scriptPath, bool doorFlag, int petIndex);

    // 1. Initialisation, life stage and breeding.
    virtual void InitPetSprite_SetUtilitySprites();
    virtual void InitPetSprite_SetStateMachine(EChrz chrz);
    virtual void InitPetSprite_SetFudgerValues();
    virtual void InitPetSprite_SetBaseVariables(const char* lnzName);
    virtual void InitPetSprite_SetPetManagers();
    virtual void InitNewPetSprite(int petIndex);
    virtual void ConstructGenome(Genome& genome);
    virtual PetGoalName MapGoal(PetGoalName goal) { return goal; }
    virtual PetPlanName MapPlan(PetPlanName plan) { return plan; }
    virtual PetState MapState(PetState state) { return state; }
    virtual void AddBreedSpecificGoal() {}
    virtual void InitBreedSprite(LoadInfo const&, const char*, bool, bool) {}
    // The breed's own set-up: its pet calls InitPetSprite with its body description, scripts and door flag.
    // Called with the adopted pet's record when the case brings a pet out, when a grown offspring is rebuilt
    // (false) and when the screen saver builds a pet (true).
    virtual void SetUpBreed(const LoadInfo& info, bool reused) = 0;
    // The breed's second operation; the program never calls it.
    virtual void RefreshBreedLooks() = 0;
    virtual bool GetIsFullyInitialized() const { return mFullyInitialized; }
    // The 108 x 80 picture of the pet (and of its dependant beside it) that replaces the record's head shot.
    virtual void CreateHeadShot(ColorTypes color);
    // The record's head shot; null until one is made.
    virtual XDib* GetAdptIcon() const;
    virtual bool GetIsNewborn() const;
    virtual bool GetIsInfant() const;
    virtual bool GetIsJuvenile() const;
    virtual bool GetIsAdult() const;
    virtual bool GetIsAtBreedableAge() const;
    virtual int GetSwatCone(bool) const { return 30; }
    // The breed module's hook, run for each parent before a child's bodies are made.
    virtual void DoDownloadPreBreeding(LnzInfo& child, XPhenotype& phenotype, PetSprite const& other) const;
    // True when the breed module has built the child's bodies itself.
    virtual bool DoDownloadBreeding(LnzInfo& child, XPhenotype& phenotype, PetSprite const& other) const;
    virtual void FixupTrait(ETrait trait, XPhenotype& phenotype) const;
    // At most one script step a frame: true (nothing popped) when this frame already popped one.
    virtual bool PopScript(int* result);
    // The plain step, for callers that step the script themselves.
    using ScriptSprite::PopScript;

    // 2. Hooks of the behaviour states.
    virtual void SnagHangDraw();
    virtual void SetupPounce();
    virtual int GetInitialBasketPeekType(VrelSprite* basket);
    virtual PetSprite* GetOtherPetInBasket(VrelSprite* basket);
    virtual void ForcePetInBasket(VrelSprite* basket);
    virtual void DoBasketAnimation(bool on);
    virtual void DoBasketClipping(bool on);
    virtual void CleanUpAfterCatFighting(bool normal);
    virtual int MapCatFighterMasterToSlave(PetSprite* master);
    virtual int GetCatFighterAction();
    virtual XPoint GetBounceDockPoint(VrelSprite* sprite, int side);
    virtual void InitDramaManager();
    virtual void IngestSprite(VrelSprite* sprite);
    virtual void PetJustAteSomething(VrelSprite* sprite);
    virtual bool MeetFoodFinickinessRequirement(VrelSprite* sprite);
    virtual VrelSprite* FindSomethingToEat();
    virtual bool AmITooCloseToSprite(VrelSprite* sprite);
    // True when it turned a pet that wandered out of the play area back towards it.
    virtual bool IfOffscreenThenAnimateOnscreen();
    virtual void ResumeAfterHeld(bool dropped);

    // 3. Per-frame handlers and the hand border.
    virtual void HandleBlinking();
    virtual void HandleMiscEnvironment();
    virtual void HandleCaseZSort();
    virtual void HandleBiorhythms();
    virtual void HandleUserTugging();
    virtual void HandlePetting();
    virtual void HandleSpriteDestroyed(VrelSprite* sprite, short int how);
    virtual void HandleMiscLayering();
    virtual void HandleCatnipped(bool on);
    virtual XPoint GetHandBorderPoint();
    virtual void SetHandBorderPoint(XTPoint<int> point, int a, int b);
    virtual bool ComputeJumpDownPoint(XTPoint<int>& point);
    virtual void HandleLedgeMoveDuringJump();
    virtual void HandleLedgeMoveWhenOnLedge();
    virtual bool SetupForJump(int* x, int* y, PetState* state);

    // 4. Locomotion, jumping and ledges.
    virtual bool PutUtilityAtJumpOnEdge(XTSmartPtr<Ledge> const& ledge, EdgeName edge);
    virtual EdgeName PutUtilityAtClosestEdge();
    virtual XRect GetJumpOnSpriteRect(VrelSprite* sprite, EdgeName edge);
    virtual bool CanWeClimbInThisDirection(int direction);
    // 1 well inside the play area, 2 inside it, 3 outside.
    virtual int GetSpriteScreenArea(VrelSprite* sprite);
    // How far apart this pet and `sprite` stand side to side: centre distance less half of each one's width.
    int GetGapToSprite1(VrelSprite* sprite);
    virtual bool IsLocomotionTargetReached(VrelSprite* sprite);
    // Standing against the case with the target away from it: no dock from there reaches the target.
    bool AtTheCaseAwayFrom(VrelSprite* target);
    virtual bool GetOnscreenIfNeeded(XTPoint<int>* point);
    virtual bool TargetACornerToAvoidSprite(VrelSprite* sprite, XTPoint<int>* point);
    virtual void BumpAnyToys();
    // Whether this pet, touching `other` (or not) at the end of a step that may nudge, nudges it now: once per
    // contact, not again until this pet has left it.
    bool TouchNudges(const PetSprite& other, bool touching, bool mayNudge);
    virtual bool CheckForCustomLocomoteConditions();
    virtual int GetNumFramesInJumpOrSkid(UAction action);
    virtual bool ComputeCatchToyStuff(XTPoint<int> from, XTPoint<int> to, UAction* action, XTPoint<int>* point,
                                      UAction fallback);
    virtual bool CheckForBlendAlign();
    virtual XPoint GetMyLocomoteFuturePt(int frames);
    virtual void StartLocomotionLayering(UAction action);
    virtual void StopLocomotionLayering();
    virtual void DoLocomoteHeadTracking(int mode);
    virtual int GetPostureLayerToDo();

    // 5. Courtship, kinship and nipping.
    virtual bool AmILoyalToSomeoneElse(PetSprite* other);
    virtual bool AmIFertile();
    virtual bool AreWeDestinedToBeInLove(PetSprite* other);
    virtual int GetFreeLoveMode(PetSprite* other);
    virtual int GetMyCompatibilityWithYou(PetSprite* other);
    virtual int GetOurCombinedCompatibility(PetSprite* other);
    virtual bool MutualHorniness(PetSprite* other);
    virtual bool AreWeIncestuous(PetSprite* other);
    virtual bool AreEitherOfUsParents(PetSprite* other);
    virtual int GetCourtshipRate(PetSprite* other);
    virtual void ModifyCourtshipStage(PetSprite* other, bool up);
    virtual int32_t ComputeMatchmakerID();
    virtual bool AmIYourFather(PetSprite* other);
    virtual bool AmIYourMother(PetSprite* other);
    virtual bool AmIYourSibling(PetSprite* other);
    virtual int GetNipperAction();
    virtual void CleanUpAfterNipping(bool normal);
    virtual int MapNipperMasterToSlave(PetSprite* master);

    // 6. Petting.
    virtual void InitPettingModes();
    virtual int WhichBallBeingPet();
    virtual void DefuzzPet();
    virtual void PetRegionSwitch(PettingRegion region);
    virtual void SetPettingMode(PettingMode mode);
    virtual PettingMode GetPettingModeHistory(int back);
    virtual bool IsPetGettingMoreIntimate();
    virtual PettingRegion WhichRegionBeingPet();
    virtual int GetCursorMovement();
    virtual bool HasUserStoppedPetting();
    virtual void CleanUpAfterPetting();
    virtual int GetBadPetReaction();
    virtual void UpdatePettingCursor();
    virtual void UpdatePettingFuzz();
    virtual bool CanGoToSleepAfterPetting();
    virtual bool AmIPetting();

    // 7. Social awareness, tugging and wrestling.
    virtual void HandleSocialAwareness();
    virtual void StopAnySocialDiversion();
    virtual void ResumeSocialDiversion() { mResumeSocialDiversion = true; }
    // Social awareness leaves a pet alone while the flag is clear (the bouts clear it).
    void ClearSocialDiversion() { mResumeSocialDiversion = false; }
    virtual long GetFrameLastNoticed(short int id);
    virtual void SetFrameLastNoticed(short int id, long int frame);
    virtual void InfectOthers(bool on);
    virtual int GetSwatMissDistance();
    virtual int GetTargetHeight(VrelSprite* sprite, int mode);
    virtual void TuggeeBecomesTugger(VrelSprite* sprite);
    virtual void CleanUpAfterTugging(bool normal);
    virtual void TuggeeDraw(VrelSprite* sprite);
    virtual void EndUserTugToyTugging();
    virtual void CleanUpAfterWrestling(bool normal);
    virtual int MapWrestlerMasterToSlave(PetSprite* master);
    virtual int MapWrestlerSlaveToMaster(PetSprite* slave);
    virtual int GetWrestlerAction();

    // 8. Behaviour commands: each starts a state and answers whether it could.
    virtual bool BeContactedBySprite4(VrelSprite* sprite, int how, UAction action, bool flag);
    virtual bool BeOnLedge1(XTSmartPtr<Ledge> const& ledge);
    virtual bool BePaintedBySprite1(VrelSprite* sprite);
    virtual bool BeSprayedBySprite3(VrelSprite* sprite, UAction action, bool flag);
    virtual bool BlendDockToSprite1(VrelSprite* sprite);
    virtual bool BounceContactDockToSprite2(VrelSprite* sprite, UAction action);
    virtual bool BounceDockToSprite2(VrelSprite* sprite, int side);
    virtual bool BounceDockToSpriteHeldBySprite2(VrelSprite* sprite, VrelSprite* holder);
    virtual bool BounceToRotation1(int rotation);
    virtual bool CarryPetDockToPet1(VrelSprite* pet);
    virtual bool CatFight2(VrelSprite* other, bool master);
    virtual bool CatMoment0();
    virtual bool CatStalkSprite1(VrelSprite* sprite);
    virtual bool Conceive2(UAction action, VrelSprite* other);
    virtual bool CrawlToSprite1(VrelSprite* sprite);
    virtual bool DropSprite2(UAction action, VrelSprite* sprite);
    virtual bool EatCapturedSprite0();
    virtual bool EatDrinkFromBowl1(VrelSprite* bowl);
    virtual bool EatFromHand0();
    virtual bool EnterPetDoor0();
    virtual bool EyeTrackSprite1(VrelSprite* sprite);
    virtual bool GimmeSpace0();
    virtual bool InBasket3(VrelSprite* basket, bool a, bool b);
    virtual bool JumpOnAndRideSprite1(VrelSprite* sprite);
    virtual bool JumpToCeiling1(VrelSprite* sprite);
    virtual bool JumpToClosestEdgeAndClimb0();
    virtual bool JumpToEdgeAndClimb2(EdgeName edge, bool flag);
    virtual bool JumpToLedge2(XTSmartPtr<Ledge> const& ledge, EdgeName edge);
    virtual bool JumpToSpriteLedge2(VrelSprite* sprite, EdgeName edge);
    virtual bool LeanOnLedge2(XTSmartPtr<Ledge> const& ledge, VrelSprite* sprite);
    virtual bool LocomoteToPoint2(int x, int y);
    virtual bool LocomoteToSprite1(VrelSprite* sprite);
    virtual bool LookAroundAtToys1(UAction action);
    virtual bool LookAtSprite1(VrelSprite* sprite);
    virtual bool LookAtUserEarCock();
    virtual bool MountSprite1(VrelSprite* sprite);
    virtual bool NipAtPet2(VrelSprite* pet, bool master);
    virtual bool PickUpSprite4(VrelSprite* sprite, UAction action, VrelSprite* from, bool flag);
    virtual bool PlayCatAction4(int action, bool flag, VrelSprite* a, VrelSprite* b);
    virtual bool PlayDogAction4(int action, bool flag, VrelSprite* a, VrelSprite* b);
    virtual bool PlayDogSleepWalkAction4(int action, bool flag, VrelSprite* a, VrelSprite* b);
    virtual bool PlayUAction4(UAction action, bool flag, VrelSprite* a, VrelSprite* b, bool more);
    virtual bool PlayMaltoUAction4(UAction first, UAction second, bool flag, VrelSprite* other);
    virtual bool PounceOnSprite1(VrelSprite* sprite);
    virtual bool PreStalkSprite1(VrelSprite* sprite);
    virtual bool RegrabSprite1(VrelSprite* sprite);
    virtual bool RideOnSprite1(VrelSprite* sprite);
    virtual bool SitOnSpriteLedge1(VrelSprite* sprite);
    virtual bool SkidorJumpDockToSprite2(VrelSprite* sprite, UAction action);
    virtual bool SnagPounceOnSprite1(VrelSprite* sprite);
    virtual bool StealToyFromSprite1(VrelSprite* sprite);
    virtual bool SuckleSprite1(VrelSprite* sprite);
    virtual bool SwatSprite1(VrelSprite* sprite);
    virtual bool ThrowSprite1(UAction action);
    virtual bool TossSpriteWithPet2(VrelSprite* sprite, VrelSprite* pet);
    virtual bool TugOfWarWithSprite1(VrelSprite* sprite);
    virtual bool UserTugSprite1(VrelSprite* sprite);
    virtual bool WaitAndWatchSprite3(VrelSprite* sprite, UAction action, bool flag);
    virtual bool WrestlePet2(VrelSprite* pet, bool master);

    // 9. Command variables, resets and queries. A pet's drive reads 50 for a sprite that is no pet or has no
    // record; the static forms serve callers that hold no pet.
    virtual int GetPetCurrentState1(VrelSprite* sprite);
    static int GetPetBiorhythm2(const VrelSprite* sprite, PetBiorhythm which);
    static void SetPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int value);
    virtual void IncrementPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int by) const;
    virtual void SetPetIAmCarrying(PetSprite* pet);
    virtual PetSprite* GetPetIAmCarrying() const;
    virtual void ResetLocomoteVariables0();
    virtual void ResetDockingVariables0();
    virtual void ResetPickUpVariables0();
    // The edge actually chosen (0 when none can be used), with the jump point and two facing values.
    virtual EdgeName TryToTargetAnEdge6(EdgeName edge, bool flag, XTPoint<int>* point, int* a, int* b,
                                        XTSmartPtr<Ledge> const& ledge);
    virtual bool PotatoBug2(int x, int y);
    virtual int CountHoardedObjects(XTPoint<int> where);
    virtual bool SnootyNose();

    // 10. Attitudes and toys, debug prints.
    virtual bool AmINeverAfraid();
    // The attitude towards a sprite (50 when unknown or in the screen saver), with known set to 1 when the pet
    // knows it; unless quiet, an unfamiliar sprite may be pushed as event 22.
    virtual int GetSpriteRelationship(VrelSprite* sprite, RelationshipType& known, bool quiet);
    virtual void SetFreshPetAffinity(PetSprite* other);
    virtual VrelSprite* GetFavoriteToy();
    virtual void PrintPhenotype() {}
    virtual void PrintAssociationMatrix() {}

    // 11. Emotions.
    virtual void EmotionHappy(EmotionToken& token);
    virtual void EmotionSad(EmotionToken& token);
    virtual void EmotionAnger(EmotionToken& token);
    virtual void EmotionFear(EmotionToken& token);
    virtual void EmotionCrave(EmotionToken& token);
    virtual void EmotionJealous(EmotionToken& token);
    virtual void EmotionShame(EmotionToken& token);

    // 12. Events.
    virtual void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor);
    virtual void HandleEvents();
    virtual bool IsThisATrainableTreat(VrelSprite* sprite);
    virtual bool HandleOnLedge(EventToken& token);
    virtual bool EventAphrodisiac(EventToken& token, int slot);
    virtual bool EventBackgroundChange(EventToken& token, int slot);
    virtual bool EventCamera(EventToken& token, int slot);
    virtual bool EventClothed(EventToken& token, int slot);
    virtual bool EventCursor(EventToken& token, int slot);
    virtual bool EventDisciplineToy(EventToken& token, int slot);
    virtual bool EventIngested(EventToken& token, int slot);
    virtual bool EventLedgesRemoved(EventToken& token, int slot);
    virtual bool EventLoudNoise(EventToken& token, int slot);
    virtual bool EventMedicine(EventToken& token, int slot);
    virtual bool EventOverDisciplined(EventToken& token, int slot);
    virtual bool EventPaint(EventToken& token, int slot);
    virtual bool EventPet(EventToken& token, int slot);
    virtual bool EventTreat(EventToken& token, int slot);
    virtual bool EventUnfamiliarSprite(EventToken& token, int slot);
    virtual bool EventWateringCan(EventToken& token, int slot);

    // 13. Goal policy.
    virtual bool AlreadyInvolvedWith(VrelSprite* sprite, EventName event, bool strict);
    virtual bool IsPetInAnAlignmentGoal(PetSprite* other);
    virtual bool AmIOKToDoStuff();
    virtual bool GotPlayedWith();
    virtual bool IFeelOKAbout(VrelSprite* sprite);
    virtual bool IFeelFinickyAbout(VrelSprite* sprite);
    virtual int ChanceOfInteractingWithNearbyPet();
    virtual void PrintRelationships() {}
    virtual void RunGoalDiagnostics();
    // The whole Execute of a face-to-face goal: meet (the approach plan), then play the pair of actions, the
    // initiator the first, the responder the second; a failure in either ends the goal.
    virtual bool StandardFaceToFaceGoalLogic(GoalToken& goal, UAction first, UAction second, int meetDistance);
    // Its two stages: the approach plan (inviting the other pet with the event), then the pair of actions.
    virtual bool SetupFaceToFaceMaltoscript(GoalToken& goal, int meetDistance, EventName invitation, int contactKind);
    virtual bool StartFaceToFaceMaltoscript(GoalToken& goal, UAction first, UAction second);
    // The filter of the two-pet goals: whether this pet proposes the goal towards target2 (event 19, another pet
    // near) or answers target2's invitation (events 24 to 37 while target2 runs the same goal), and the weight.
    virtual int MCIFilter(int goal, CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& p1, int& p2,
                          int& p3, RelationshipRange range, EventName answerEvent);
    virtual bool MatchRelationships(XTSmartPtr<VrelSprite>& other, RelationshipRange range, bool initiating);
    // The adult rule alone.
    virtual bool MatchRelationshipRangeCheck(RelationshipRange range, bool adultPair);

    // 14. Vocal sounds: a sound chosen from the pet's feelings towards a sprite (null for none), a sound by
    // number on layer 0, the voice action of a sound for this pet's age, and a cat's purr.
    virtual void MakeVocalSound(VrelSprite* sprite);
    virtual void MapAndPlayPetSound(PetSoundType sound);
    virtual int MapPetSound(PetSoundType sound);
    virtual void SetPurring(PurrLevel level);

    // 15. Toy finding: null when nothing fits.
    virtual VrelSprite* FindABouncyBallishProp();
    virtual VrelSprite* FindAFetchProp();
    virtual VrelSprite* FindAFoodProp();
    virtual VrelSprite* FindBouncyBallishPropNearSprite(VrelSprite* sprite);
    virtual VrelSprite* GenericFindToyMatch(Match const& match, bool deep);
    virtual VrelSprite* GenericFindDesktopToyMatch(Match const& match, bool deep);
    virtual VrelSprite* FindBuryToy();
    virtual VrelSprite* FindChewToy();
    virtual VrelSprite* FindPlayToy();
    virtual VrelSprite* FindSweetKindToy();
    virtual VrelSprite* FindGroomVanityToy();
    virtual VrelSprite* FindChildToy();
    virtual VrelSprite* FindSmallDesktopToy();
    virtual VrelSprite* FindRomanticToy();
    virtual VrelSprite* FindFetchToy();
    virtual VrelSprite* FindRideableToy();
    virtual VrelSprite* FindSharpenableToy();
    virtual VrelSprite* FindSniffableToy();
    virtual VrelSprite* FindAttackableToy();
    virtual VrelSprite* FindTossToy();
    virtual VrelSprite* FindTugToy();
    virtual VrelSprite* FindFetchPartner();
    virtual VrelSprite* FindTugPartner();
    virtual void DebugFindToy() {}

    // 16. Trick learning.
    virtual void InitTrickMemory();
    virtual void PrintTrickMemory() {}
    virtual bool GetTrickToDo(VrelSprite* sprite, GestureType gesture, VrelSprite* other, PetPlanName* plan,
                              int* a, int* b);
    // A row of the fresh-trick tables; null for a gesture outside 0 to 4.
    virtual const TrickMemoryType* GetRandomNewTrickForThisGesture(GestureType gesture);
    virtual void LearnTrick(bool rewarded);
    virtual int GetCurrentLearningRate(bool rewarded);
    virtual GestureType GetCurrentGesture();
    virtual void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b);
    virtual void HandleDisciplined(VrelSprite* sprite, VrelSprite* by, bool a);
    virtual void LearnByReinforcement(GoalToken& goal, bool a, bool b, bool c);

    // 17. Action pushing: a UAction, neutral position or ball becomes the number the pet's own species uses
    // (cat for kind 0, dog otherwise), and actions go onto the script stack. Numbers outside the tables answer
    // -1 and are traced.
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
    // The breed's third operation: a species action by number (below 728).
    virtual void PushSpeciesAction(int action) = 0;

    // 18. Miscellaneous and persistence.
    virtual bool IsThisADogLieDownNeutral(int neutral);
    // Biorhythms: configured (and kept or reset) when the record is taken into the pet, worn down by activity.
    virtual void PetGetsTiredAndHungry(int energy, int food);
    virtual VrelSprite* FindSleepToy(tlvector<VrelSprite*> const& toys);
    virtual bool CanISoundAdult() const;
    virtual void LoadPetBiorhythms();
    virtual void LoadZavevFileStuff(const char* lnzName);
    virtual void UpdateZavevFileStuff();
    virtual XPoint GetNosePointIfFacingForward();
    virtual XPoint GetBallPointAfterSimulation(int ball, int a, int b, int c, XTPoint<int> point, int d);
    // The pet's index in the adopted-pet list (matched by its record's GUID), or -1.
    virtual int GetMyAdoptedPetIndex(bool) const;
    virtual bool GetIsEatableSizeObject(VrelSprite* sprite);
    virtual void FailSafe();
    // Links the adopted pet's record of that index (or a fresh record for -1) and takes its bodies.
    virtual void LoadKoviInfo(int petIndex);
    // Stamps the record with the time and the sprite's state; `all` saves the whole adopted list.
    virtual void SaveKoviInfo(bool all);
    // Writes the pet's file; false when it could not be written (the record stays in memory).
    virtual bool SavePetToDisk() const;
    // The full reset: a quiet pet without goals in the current scene.
    virtual void ResetPet();
    // Reset and placed off the stage to the left, ready to walk into the new scene.
    virtual void SwitchToNewEnvironment();

    // 19. Relationships, mouse hole, hoarding, ledges and genes. Ages compared: grown (50 or more) against
    // young (30 or less).
    virtual bool AmIAnAdultToYou(VrelSprite* other) const;
    virtual bool AmIAChildToYou(VrelSprite* other) const;
    virtual bool AmIOlderThanYou(VrelSprite* other) const { return AmIAnAdultToYou(other); }
    virtual bool AmIYoungerThanYou(VrelSprite* other) const;
    // A pet that belongs to a scene rather than to the user.
    virtual bool AmIHostChar() const { return mHostCharacter; }
    virtual bool PutUtilityAtMouseHole();
    virtual bool AreAnyMiceOut(bool strict);
    virtual bool GetPointNearMouseHole(XTPoint<int>* point);
    virtual VrelSprite* GetHoardingSprite();
    virtual int DetermineDistance(XTPoint<int> a, XTPoint<int> b);
    virtual XPoint GetHaulToPoint();
    virtual bool InMySnubCone(VrelSprite* sprite);
    virtual void KnockRandomToyOffShelf();
    virtual void BumpNearbyToys();
    virtual VrelSprite* GetCloseToy(VrelSprite* sprite);
    virtual Ledge* GetLedgeNearby();
    virtual void HandleLedgeHasMoved(Ledge const& ledge);
    // Both keep the list's order and answer its new size.
    virtual int RemoveSpritesWeDontKnowAbout(tlvector<XTSmartPtr<VrelSprite>>& sprites);
    virtual int RemoveRootedSprites(tlvector<XTSmartPtr<VrelSprite>>& sprites);
    // The pet's size as a distance unit (its reach and the room it keeps), and where it hoards in this scene.
    int32_t mBodySize = 70;
    XPoint mHoardPoint;
    virtual bool GetOkToBeGrabbed();
    virtual void EZSetGeneGoalTrait(Genome& genome, BehaviorTrait trait, TraitLevel level);
    virtual void EZSetGeneSpriteTrait(Genome& genome, EAdj adj, TraitLevel level);
    virtual XRect GetSpriteDrawRectLog(VrelSprite* sprite, int frames);
    virtual XPoint GetSpriteDrawPointLog(VrelSprite* sprite, int frames);
    virtual bool GetOffEdgePoint(CharacterSprite& character, XTPoint<int>& point) const;
    virtual bool GetAnyOffEdgePoint(CharacterSprite& character, XTPoint<int>& point) const;
    virtual bool ILoveYouMom(PetGoalName goal);

    // Not in the module interface.

    // How far a pet of that age has grown from its young body towards its breed's (0 to 100), and how much a
    // pet younger than juvenile shrinks.
    struct Growth {
        int growth, shrink;
    };
    static Growth GrowthForAge(int age);
    // Frames before a pet placed off stage by a scene change walks in.
    int32_t GetEntryCountdown() const { return mEntryCountdown; }
    // The direction from the pet to a point (0 where they meet), and how far the pet's facing is off it.
    int WalkAngleTo(XPoint point);
    int WalkFacingOff(XPoint point);
    // The walk's markers: where a point walk (and a clamped or offset walk) goes, and a detour's point.
    Sprite_Util* GetWalkMarker() const { return mUtilitySprites[1].get(); }
    Sprite_Util* GetDetourMarker() const { return mUtilitySprites[2].get(); }
    // How many steps the blend-align trial may try before it gives up.
    static constexpr int kMostBlendAlignPops = 101;
    // Fills a genome for a pet without one.
    void CreateGenome(Genome& genome);
    // A loaded memory is untrusted: a slot with an unknown plan or a strength outside 0 to 100 gets a fresh trick
    // of strength 10.
    void CheckTrickMemory();
    // Saves a saveable, fully initialised pet once (head shot, record, file); run by the world before it deletes
    // the pet and at shutdown. Never throws.
    void PersistPet() noexcept;
    // How the program builds an adopted pet from its entry when its young grow up; a test installs its own.
    using OffspringBuilder = PetSprite* (*)(const LoadInfo& entry);
    static void SetOffspringBuilder(OffspringBuilder builder);
    static OffspringBuilder GetOffspringBuilder();
    // Conception: a litter of `a` and `b` is kept in the mother's record and her file written. False when the
    // pair may not mate, or when the litter cannot be made or written: both records are then as they were.
    static bool Mate(const PetSprite& a, PetSprite& b);
    // Birth, run by the mother: young `index` of her pending litter becomes a new adopted pet with its own file
    // in "Adopted Kovi". Null, with a warning, when the litter, its breed or a free name is missing.
    PetSprite* MakeOffspring(int index);

    // Leaves the current state (its Execute with leaving set) and enters the new one (entering set).
    virtual void NewState(int state);
    // The state machine's dispatch: the current state through the registry.
    void Dispatch(bool entering, bool leaving);
    // One frame of the current state.
    void UpdateState() { mStateMachine.UpdateState(); }
    int GetCurrentState() const { return mStateMachine.GetCurState(); }
    StateMachine& GetStateMachine() { return mStateMachine; }
    GlobalPetStateMachine* GetGlobalStateMachine() const { return mGlobalStateMachine.get(); }

    // Created with the pet and owned by it.
    GoalManager* GetGoalManager() const { return mGoalManager.get(); }
    // Takes the manager (a test puts its own in).
    void SetGoalManager(GoalManager* manager);
    EmotionManager* GetEmotionManager() const { return mEmotionManager.get(); }
    // The pet's side of its emotions: dispatch with the ledge hold-off, and the mood on a kind's pair (0 to 100,
    // 50 neutral; 0 for a kind outside 1 to 10).
    void DispatchEmotions(EmotionToken& emotion) override;
    int GetOverallEmotionValue(int kind) const override;
    const char* GetEmotionStringName(int kind) const override;
    int GetMaxPetEmotionName() const override;
    // Less than five seconds since the last ledge event, on the monotonic clock (its wrap included).
    bool WithinLedgeHoldOff() const;
    static constexpr uint32_t kLedgeHoldOffMs = 5000;
    // The pet's dependant in the current area, found by its identifier.
    PetSprite* GetDependentPet() const;
    EventList& GetEventList();
    PetPerception& Perception() { return mPerception; }
    const PetPerception& Perception() const { return mPerception; }
    // A pet lying on a bed stands higher on the screen than the bed's front edge, so by its feet alone the bed would
    // be drawn over it: the sleep plan keeps it in front of the bed while it lies there, as a sprite on the stool is.
    void KeepInFrontOfBed(VrelSprite* bed, bool on);
    // Each frame: a plan dropped for another goal gets no call of its own, so the link is let go here once that
    // plan no longer runs on that bed.
    void LetGoOfTheBedOnceOffIt();
    static constexpr int cHaulDistance = 150;
    CharacterDebugManager* GetDebugManager() const { return mDebugManager.get(); }
    SliderWindow* GetSliderWindow() const { return mSliderWindow.get(); }
    // The watch window of the pet's emotions (null unless the settings ask for it).
    WatchWindow* GetEmotionWatchWindow() const { return mOwnWatchWindows[1].get(); }
    const tlvector<DramaVariableToken>& GetDramaManager() const { return mDramaManager; }
    // Not owned; null closes the view.
    void SetGoalWatchWindow(WatchWindow* window) { mWatchWindow = window; }
    KoviInternals& GetInternals() { return *mInternals; }
    // The whole relationship: GetSpriteRelationship's answer with the stored affinity towards a known pet.
    using SpriteRelationship = RelationshipRecord;
    SpriteRelationship ReadSpriteRelationship(VrelSprite* sprite, bool quiet);
    // Neglect at or above the record's threshold with the last attention a whole day or more ago, in a display
    // mode other than 0 and outside the screen saver.
    bool IsNeglectedForADay() const;
    // The host character's way out: the marker put off a stage edge, the stack emptied, what it holds let go and
    // a walk to the marker.
    void WalkOffTheEdge();

    KoviInfo* GetKoviInfo() const { return mKoviInfo.get(); }
    // Hands over the record the pet made for itself (an adoption candidate's); null when it has none of its own.
    KoviInfo* ReleaseOwnRecord()
    {
        return mOwnRecord && mOwnRecord.get() == mKoviInfo.get() ? mOwnRecord.release() : nullptr;
    }
    void SetKoviInfo(KoviInfo* info) { mKoviInfo = info; }
    // The frame data of the pet's ball model; null until it has one.
    XGlomz* GetGlomz() const { return mGlomz; }

    // The voice actions (620 to 727): the species' voice table, read on first use; -1 where it has none.
    virtual int MapFromExtraUAction(int u);
    PurrLevel GetPurrLevel() const { return mPurrLevel; }
    bool IsOffspringDue() const;
    // Family: by the parents' identifiers in the two records.
    bool AmIYourChild(const PetSprite& other) const;
    bool AmIYourParent(const PetSprite& other) const;
    // The record's drives (null without a record).
    tlvector<XBrain>* GetBiorhythms() const;
    // The emotion of a kind towards a sprite (0 none, until the emotions are kept).
    virtual int GetEmotionValueTowardsSprite(int kind, VrelSprite* sprite) const;
    // What the pet carries on a ball of its own (null for none).
    virtual VrelSprite* GetSpriteAttachedToBall(int ball) const;
    // The picked state of the pet's attitude towards a sprite kind (-1 when it has none). Last of the virtual
    // operations, so the slots before it stay where they were.
    virtual int GetSpriteAttitudeState(int kind);
    int32_t GetLastEventSlot() const { return mLastEventSlot; }

    // Identity and family: the pet's own identifier, its dependant's (-1 none) and its carer's (-1 none).
    int16_t GetPetID() const { return mPetID; }
    int16_t GetDependentID() const { return mDependentID; }
    // The pet this one is coupled with (its young, a carried pet) as the 16-bit number the goal gates test;
    // 65535 when none.
    uint16_t GetPairedPetNumber() const { return uint16_t(mDependentID); }
    void SetDependentID(int16_t id) { mDependentID = id; }
    int16_t GetCarerID() const { return mCarerID; }
    void SetCarerID(int16_t id) { mCarerID = id; }
    // -1 idle, 0 after initialisation, 1 offspring due in the nursery, 3 birth dialog requested.
    int32_t GetBirthStage() const { return mBirthStage; }
    void SetBirthStage(int32_t stage) { mBirthStage = stage; }
    void SetBehindPetDoor(bool on) { mBehindPetDoor = on; }
    bool GetDoorFlag() const { return mDoorFlag; }
    bool GetShow() const { return mShow; }
    void SetShow(bool on) { mShow = on; }
    void SetHostCharacter(bool on) { mHostCharacter = on; }
    // Frames the pet waits before it carries its newborn; 0 when it does not wait.
    int32_t GetCarryBabyCountdown() const { return mCarryBabyCountdown; }
    void SetCarryBabyCountdown(int32_t frames) { mCarryBabyCountdown = frames; }
    int32_t GetNurseryFrames() const { return mNurseryFrames; }
    long GetFrameCounter() const { return mFrameCounter; }
    // For the resets that start the pet's frames over.
    void SetFrameCounter(long frames) { mFrameCounter = frames; }
    bool GetScreenSaverGoals() const { return mScreenSaverGoals; }
    // The walk's target point: where a point walk goes, and where a chase expects to meet its target.
    XPoint GetLocomoteDestination() const { return mLocomoteDestination; }
    void SetLocomoteDestination(XPoint at) { mLocomoteDestination = at; }
    std::time_t GetBuildTime() const { return mBuildTime; }
    Sprite_Util* GetUtilitySprite(int i) const { return i >= 0 && i < 3 ? mUtilitySprites[i].get() : nullptr; }
    // The birth, and the growing up of a mother's offspring; the growing up answers how many grew up.
    void RunBirth();
    int RunGrowingUp();
    // The pet of that identifier among all registered sprites; null for -1 or none.
    static PetSprite* FindPet(int16_t id);
    // The ball model the pet draws; null before its species is set up.
    XGlomz* GetModel() const { return mGlomz; }

    // Flag word bit: the pet is not saved (it was saved already, or it must not be).
    static constexpr uint32_t kDontSaveInDestructor = 0x200;
    uint32_t mPetFlags = 0;
    // The session ID of the sprite that lives and dies with this pet; 65535 for none.
    uint16_t mLinkedSpriteID = 65535;
    // The sprite linked to the pet for one frame, cleared both ways at the next update.
    XTSmartPtr<PetSprite> mOneFrameLink;
    // The object of the trick being trained, found by the trick's set-up.
    XTSmartPtr<VrelSprite> mTrickSprite;
    int32_t mOneFrameMarker = -1;
    // Set while the left button stays down after it was set.
    bool mLeftHeldFlag = false;
    // Goal generation, the run home of a frightened pet and the posture queries (with the body size above): the
    // point off the stage edge the pet walks to, the exit flag that the door, dropped, ledge and script states
    // also use, and whether the pet is away in the backyard.
    XTPoint<int> mOffEdgePoint;
    bool mExitFlag = false;
    bool mInBackyard = false;
    // The petting states and operations keep their values here.
    PettingRecord mPetting;
    // The script, door and space states keep their values here.
    ScriptStateRecord mScriptStates;
    // The held and dropped states keep their values here.
    HeldRecord mHeld;
    // The suckling states keep the bottle and the sips here.
    SuckleRecord mSuckle;
    // The eating states and the pet's meals keep their values here.
    EatingRecord mEating;
    // The two-pet bouts (wrestling, nipping, cat fights, tugs, tosses, contacts) keep their values here.
    BoutRecord mBouts;
    // The walk and its side states keep their values here; the general state variables any state may use.
    LocomotionRecord mWalk;
    int32_t mStateVariables[3] = {};
    // The earth a sleep-walk dig made here; it goes when the state ends.
    XTSmartPtr<VrelSprite> mWalkDirt;
    // The stalk and pounce states and the basket states keep their values here.
    StalkRecord mStalk;
    BasketRecord mBasket;
    // The current trick and the discipline history.
    TrickRecord mTricks;
    // Courtship and the conceive state keep their values here.
    CourtshipRecord mCourtship;
    // The swatting states keep their values here.
    SwatRecord mSwat;
    // The ceiling hang, sprayed, painted and curled-up states keep their values here.
    ReactionRecord mReactions;
    bool mCatnipEnded = false;

protected:
    // 0 a cat, any other kind a dog.
    bool IsCat() const { return GetAdjValue(eAdjChrz) == 0; }
    bool IsValidSpeciesAction(int action) const;
    void TraceUnmapped(int u) const;
    // The grab square around ball 2, and whether the pet sits on the carrying case's shelf.
    XRect GetGrabSquare() const;
    bool IsOnCaseShelf() const;
    // Places the pet just outside the play rectangle and queues its screen-saver idling.
    void StartOutsidePlayRect();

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
    // One queued event through the rule chain; the event is the walk's own copy.
    void HandleOneEvent(EventToken& event);
    // A command's last steps: the script stack cleared as asked, then the state entered.
    bool EnterCommandState(int state, ResetType reset = eResetFinish, bool resetStack = true);
    bool PlaySpeciesActionCommand(int action, bool dog, int state, bool flag, VrelSprite* sprite1,
                                  VrelSprite* sprite2);
    // A goal request handed to the goal manager.
    void AddGoalRequest(int goal, int priority, VrelSprite* sprite1, VrelSprite* sprite2, int value1, int value2,
                        int value3);
    int GetTopGoalPriority() const;
    void RunClickHits(XRect rect, bool clothingClick, bool newRight, XPoint cursor);
    void TakeOffClothing(int ball);
    int GrabSquareSide() const;
    void RequestPetDialog(int kind, int message, int index) const;
    void CompleteRecord(const LoadInfo& info);
    void RunBirthAndGrowingUp();
    void CheckHappiness();
    void GoToNursery();
    void ClearDialogPets();
    void SetDialogPet(int slot, int index);
    bool CarryBaby();

    // A record the pet made itself (no adopted one); the adopted ones belong to the store.
    std::unique_ptr<KoviInfo> mOwnRecord;
    XTSmartPtr<KoviInfo> mKoviInfo;
    PetStateMachine mStateMachine{*this};
    std::unique_ptr<GlobalPetStateMachine> mGlobalStateMachine;
    std::unique_ptr<GoalManager> mGoalManager;
    std::unique_ptr<EmotionManager> mEmotionManager;
    std::unique_ptr<StochasticsManager> mStochasticsManager;
    std::unique_ptr<CharacterDebugManager> mDebugManager;
    std::unique_ptr<WatchWindow> mOwnWatchWindows[2];
    std::unique_ptr<SliderWindow> mSliderWindow;
    tlvector<DramaVariableToken> mDramaManager;
    std::unique_ptr<KoviInternals> mInternals;
    PetPerception mPerception;
    mutable std::unique_ptr<Personality> mPersonality;
    std::unique_ptr<Sprite_Util> mUtilitySprites[3];
    WatchWindow* mWatchWindow = nullptr;
    PurrLevel mPurrLevel = 0;
    XTSmartPtr<PetSprite> mPetIAmCarrying;
    int32_t mLastEventSlot = -1;
    // Read on the first voice action.
    std::unique_ptr<VoiceTable> mVoiceTable;

    int16_t mPetID = -1;
    int16_t mDependentID = -1;
    int16_t mCarerID = -1;
    int32_t mBirthStage = -1;
    long mFrameCounter = 0;
    int32_t mNurseryFrames = 0;
    int32_t mCarryBabyCountdown = 0;
    int32_t mCooldown = 0;
    // The session id of the pet this one nudged and still touches; -1 for none.
    int32_t mNudgedPet = -1;
    bool mBehindPetDoor = false;
    bool mDoorFlag = false;
    bool mShow = true;
    bool mFullyInitialized = false;
    bool mHostCharacter = false;
    bool mResumeSocialDiversion = false;
    bool mScreenSaverGoals = false;
    bool mFrameFlags[2] = {};
    long mLastPopFrame = -1;
    // The frame of the last step of any kind, finished action or not.
    long mLastStepFrame = -1;
    int32_t mAgeAtInit = 0;
    XPoint mLocomoteDestination;
    XPoint mHaulToPoint;
    int32_t mEntryCountdown = 0;
    std::time_t mBuildTime = 0;
    // Shared with the body descriptions that read their frames from it.
    XTRefCountSmartPtr<XGlomz> mOwnModel;
    const char* mModelFolder = "";
    const char* mModelBase = "";
    // The body description the breed set up the pet with.
    std::string mLnzName;
    bool mModelReady = false;
    int32_t mLayeredActions = 0;
};

// The species classes: a breed module derives its pet from one of them.
class CatSprite : public PetSprite {
public:
    CatSprite() = default;
    ~CatSprite() override;
    bool GetIsMauk() const override { return true; }
};

class DogSprite : public PetSprite {
public:
    DogSprite() = default;
    ~DogSprite() override;
    bool GetIsRuvo() const override { return true; }
};
