// The base of every character that behaves on its own (pets, and the mice and cockroaches): what the behaviour
// engine calls on a character. The bodies here do nothing; the pet runs its goals and plans through the registry.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>
#include <string>

// An inherited behaviour trait, an attitude 0..100 of the personality; named below.
using BehaviorTrait = int32_t;
enum : int32_t {
    eTraitLiveliness = 0, eTraitPlayfulness, eTraitIndependence, eTraitConfidence, eTraitNaughtiness,
    eTraitAcrobaticness, eTraitPatience, eTraitKindness, eTraitNurturing, eTraitFinickiness, eTraitIntelligence,
    eTraitMessiness, eTraitQuirkiness, eTraitInsanity, eTraitConstitution, eTraitMetabolism, eTraitDogginess,
    eTraitLoveDestiny, eTraitFertility, eTraitLoveLoyalty, eTraitLibido, eTraitOffspringSex,
    eTraitCount
};
enum PetBiorhythm : int32_t;
class EmotionToken;
class Goal;
class ToySprite;
class GoalToken;
class Personality;
class PlanToken;
class WatchWindow;
class XBrain;

// One territory mark; owner 0 is a free slot.
struct TerritoryMarking {
    int16_t owner = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t strength = 0;
    uint8_t set = 0;
    int32_t frame = 0;
};

class CharacterSprite : public VrelSprite {
public:
    // The angle that means "no angle".
    static constexpr int kNoAngle = 32767;
    // Marks shared by every character of the program.
    static TerritoryMarking s_TerritoryMarkings[2];

    bool GetIsChrz() const override { return true; }

    // Runs the goal's Execute for this character.
    virtual void DispatchGoals(int goal, GoalToken& token);
    // Runs the Execute of the token's plan for this character.
    virtual void DispatchPlans(PlanToken& token);
    // The number written in decimal ("7"); the registry gives the names.
    virtual std::string GetGoalStringName(int goal) const;
    virtual std::string GetPlanStringName(int plan) const;
    // After a goal ends or is replaced: true when a pause goal was added and the caller skips its own update.
    virtual bool MaybeAddPauseGoal(int goal);
    // Undoes what the previous goal left behind when another takes the top of the stack.
    virtual void CleanUpAfterPreviousGoal();

    // What the goal manager asks of its owner; only pets have one, so the bodies here answer for no goals.
    // Called while the goal stack is empty: adds a goal or runs a goal search.
    virtual void GenerateNewGoal();
    // May change the priority of a goal about to be added, and the priorities already on the stack.
    virtual void FilterGoal(int goal, int* priority, VrelSprite* target1, VrelSprite* target2);
    // A sleeping character takes only goals of priority 100.
    virtual bool AreWeAsleep() const;
    // The running goal's prototype; null when none runs.
    virtual Goal* GetActiveGoal() const;
    // Null for a character without one: it knows no sprite and feels neutral about every goal.
    virtual Personality* GetPersonality() const;
    // The drives kept for the character; null for one that keeps none.
    virtual tlvector<XBrain>* GetBiorhythms() const;
    // What only a pet feels: a character without emotions feels nothing (0) and has no emotion kinds.
    virtual int GetOverallEmotionValue(int kind) const;
    virtual void DispatchEmotions(EmotionToken& token);
    virtual const char* GetEmotionStringName(int kind) const;
    virtual int GetMaxPetEmotionName() const;
    virtual bool IsSpriteInContainer1(VrelSprite* sprite) const;
    // Where the sprite is drawn; null is the cursor sprite, and a sprite in the minimised case a small box.
    virtual XRect GetSpriteDrawRect1(VrelSprite* sprite);
    // How fast the sprite moves, in pixels a frame; a sprite the user holds moves with the cursor.
    virtual int GetSpriteSpeed1(VrelSprite* sprite) const;
    // Who holds what: the cursor, a pet or the mouse (by its control sprite).
    virtual bool IsSpriteBeingHeldByAPetOrMouse1(VrelSprite* sprite) const;
    virtual bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const;
    virtual bool IsSpriteBeingHeldBySprite2(VrelSprite* sprite, VrelSprite* holder) const;
    virtual bool IsSpriteBeingHeldByThisPetOrMouse2(VrelSprite* sprite, VrelSprite* holder) const;
    virtual VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const;
    virtual VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite* sprite) const;
    // The shelf is the carrying case, when it is in the current area.
    virtual bool IsSpriteInShelf1(VrelSprite* sprite) const;
    virtual bool IsShelfMinimized0() const;
    virtual bool IsShelfHere0() const;
    // The sprite sits on or against the case; without strict, anything lower than the case's middle counts.
    virtual bool IsSpriteJuxtaposedWithShelf1(VrelSprite* sprite, bool strict);
    // Shut in where a pet cannot simply take it.
    virtual bool IsSpriteInStrongContainer1(VrelSprite* sprite) const;
    virtual bool IsSpriteInThisContainer2(VrelSprite* sprite, VrelSprite* container) const;
    virtual bool IsSpriteAboveHorizon1(VrelSprite* sprite) const;
    virtual bool IsPointAboveHorizon1(XPoint point) const;
    virtual bool AmIAttachedToSprite1(VrelSprite* sprite) const;
    virtual bool AmIOverlappingWithSprite1(VrelSprite* sprite) const;

    // Where a sprite is for the behaviours: null is this character; distances are rounded to whole pixels.
    virtual XPoint GetSpriteLocation1(VrelSprite* sprite);
    virtual int GetDistanceToSprite1(VrelSprite* sprite) const;
    // 0 when the two locations coincide.
    virtual int GetAngleBetweenSprites2(VrelSprite* from, VrelSprite* to) const;
    virtual int GetDistanceFromPointToSprite2(XPoint point, VrelSprite* sprite) const;
    // Whole seconds (20 frames each) since the given frame of the shell's counter.
    virtual int GetSecondsSinceFrame(long frame) const;
    // The direction from q to p in 256ths of a turn, 0 up the screen; kNoAngle when they are the same point.
    virtual int PtToPtAngle(XPoint* p, XPoint* q) const;
    virtual bool ArePointsTooFarApart(XPoint a, XPoint b, int limit) const;
    // start moved move.x pixels to the side of angle (angle + 64) and then move.y pixels along it; with limits a
    // pet may then turn only within 32 steps either side of the way to that point.
    virtual XPoint ProjectPointGivenRotation(XPoint start, int angle, XPoint move, bool limits);
    // The dialog state word of the character's animation scripts.
    virtual int32_t GetScriptDialogState() { return GetDialogState(); }
    // Where a point moving from `before` to `now` is k such steps later.
    virtual XPoint GetOltaroFuturePoint(int k, XPoint now, XPoint before);

    // Territory: the strongest mark left by another character (nearer marks weigh more), and leaving one.
    virtual bool GetStrongestTerritoryMarking(XPoint* out);
    virtual void SetTerritoryMarking(XPoint point, int strength);
    // Holes of the current area: one to bury something in, and one that has something buried.
    virtual VrelSprite* GetHoleToBuryInto();
    virtual VrelSprite* GetHoleToDigUp();
    // A basket this character stands in or just below.
    virtual VrelSprite* GetBasketNearby();
    // A big soft sprite just under this character's feet.
    virtual VrelSprite* GetPillowWeWereDroppedOn();

    // The toys of a host, or of the current area and every pet in it; `wider` leaves out what is too big to take
    // and one more kind. Answers the count of out.
    virtual int GetAllToys(bool deep, VrelSprite* host, tlvector<XTSmartPtr<VrelSprite>>& out, bool wider,
                           bool append);
    // One sprite at random, collected as GetAllToys does, that passes (EAdj, ETest, value) triples given as ints
    // and ended by an adjective of -1; null when none.
    virtual VrelSprite* MyGet1VrelByAdj(bool deep, VrelSprite* host, ...) const;
    // The other characters of the current area: every pet for kind -1, else those of that Chrz. Appends; answers
    // whether out holds any.
    virtual bool GetOtherPetSprites(tlvector<XTSmartPtr<CharacterSprite>>& out, int kind) const;
    // The partner when it is a pet, else the first other pet that leads its own life.
    virtual bool GetOtherSuitablePet(XTSmartPtr<CharacterSprite>& out, int kind) const;
    // Near a pet door of this scene.
    virtual bool AreWeNearPetDoor() const;
    // A pet's facing or a mouse's body rotation; 0 for anything else.
    virtual int GetSpriteRotation1(VrelSprite* sprite) const;
    virtual bool IsUserHoldingBrush() const;
    // A script's name for a sprite: a session ID above 99, 1 the cursor, 2 the case, 3 the other pet.
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken token) override;
    virtual int GetFreeToAutoLook() const { return mFreeToAutoLook; }
    virtual bool GetFreeToAutoMood() const { return mFreeToAutoMood; }
    virtual bool GetFreeToAutoTalk() const { return mFreeToAutoTalk; }
    bool AmICatlike() const { return GetAdjValue(eAdjChrz) == 0; }

    // Sorts sprites (entries of XTSmartPtr<CharacterSprite>) farthest first from s_DistanceSortReference.
    static int GetPetDistanceSort(const void* a, const void* b);
    static XTSmartPtr<CharacterSprite> s_DistanceSortReference;

    // The character this one keeps company with.
    XTSmartPtr<CharacterSprite> mPartner;
    // The directions a pet may turn between (lowest, highest), set by projecting a point with limits; the whole
    // circle until then.
    int32_t mTurnLimits[2] = {-128, 128};
    int32_t mFreeToAutoLook = 0;
    bool mFreeToAutoMood = false;
    bool mFreeToAutoTalk = false;

    // Head and eyes. The eyelids are aimed, not set: their fudgers move there over the next frames (closure 0
    // open to 100 shut; the angle tilts them).
    virtual void LookAtRandomPoint();
    virtual void LookForward();
    // Turns the head to face out of the screen, with the irises centred.
    virtual void LookAtUser();
    virtual void ResetEyelids();
    virtual void EyesNormal();
    virtual void EyesClosed();
    virtual void EyesWideOpen();
    virtual void EyesSad();
    virtual void EyesMean();
    virtual void EyesPleased();
    virtual void EyesTired();
    virtual bool CanIPounce() const { return true; }
    virtual bool CanISnagHang() const { return true; }
    virtual bool IsMicOn() const { return false; }

    // A pet's biorhythm (0..100) mapped onto a..b; 0 for a character that is no pet.
    virtual int MapBiorhythmToRange(PetBiorhythm which, int a, int b);
    // A behaviour trait (0..100) of this character mapped onto a..b (either way round).
    virtual int MapTraitToRange(BehaviorTrait trait, int a, int b) const;
    // The trait's current value from the character's personality (null is this character); 50 without one.
    virtual int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const;
    // Change nothing: a character's traits come from its genes.
    virtual void DecrementTraitValue3(const CharacterSprite* character, BehaviorTrait trait, int amount);
    virtual void IncrementTraitValue3(const CharacterSprite* character, BehaviorTrait trait, int amount);
    // The character's running goal: its number, first parameter and two targets (-1 and null without one).
    virtual void GetGoalInfo5(VrelSprite* character, int* goal, int* parameter, VrelSprite** target1,
                              VrelSprite** target2) const;
    // Which way the character faces (0 to 3), from its rotation, with the ball's point, the sprite's location
    // and the offset between them.
    virtual void GetOrientationInfo(int ball, XPoint* ballPoint, VrelSprite* sprite, XPoint* location,
                                    int* facing, XPoint* offset);
    // Leaves the scene for the backyard together with the sprite it lives and dies with.
    virtual void EnterBackyard();

    // Carrying: whether the character may take a sprite now (no other holder, not too big, not shut in, not in
    // the user's hand unless pouncing on it) and whether its ball is within `margin` of the sprite; taking it
    // (letting go of what it held first) and letting go, with a speed (-1 leaves it still) and an angle in
    // radians (666 asks for a random one).
    virtual bool IsSafeToAttachSprite(VrelSprite* sprite, int ball, int margin) const;
    virtual bool IsPositionSafeToAttachSprite(VrelSprite* sprite, int ball, int margin) const;
    virtual void AttachSprite(VrelSprite* sprite, int ball, E3DToyAttach how, int secondBall, VrelSprite* other,
                              bool keepOrder, EStackMode stack);
    virtual void DetachSprites(int speed, int angle);
    // The balls a ball-model toy chose to hang from when this character took it.
    int32_t mAttachBall = -1;
    int32_t mSecondAttachBall = -1;
    // The sprite this character last let go of.
    XTSmartPtr<VrelSprite> mLastLetGo;

    // A toy from the catalogue (never clothing) brought into the current area for the screen saver; null when
    // the catalogue offers none or the one chosen may not come.
    virtual ToySprite* GetNewSSProp();
    // Lets go of the screen-saver prop this character holds and deletes it; a worn part is kept.
    virtual void ReturnSSProp();

    // A 0..100 value mapped onto a..b (either way round), and a value in a..b mapped back onto 0..100.
    static int Map0To100ToRange(int value, int a, int b);
    static int MapValueTo0To100Range(int value, int a, int b);
    // The straight-line distance rounded to the nearest pixel, halves away from zero.
    static int GetRoundedDistance(XPoint a, XPoint b);
    // The developer window that shows the goal stack; null unless one is open.
    virtual WatchWindow* GetGoalWatchWindow() const;

    int GetDownloadedScriptCount() const { return GetTables().GetDownloadedCount(); }
    // The downloaded actions may not be played any more and go once nothing on show comes from them.
    void RequestRemoveDownloadedScripts();

    // The state the behaviour trace last saw this character enter; every character starts in state 0.
    int32_t mTracedState = 0;
    // The goal the downloaded actions were loaded for; -1 none.
    int32_t mDownloadedScriptsGoal = -1;
    // Cleared when the downloaded actions may no longer be played.
    bool mDownloadAction = true;

private:
    // Aims both eyelids' closure, and their angle unless it is kKeepAngle.
    static constexpr int kKeepAngle = -1000;
    void AimEyelids(int closure, int angle);
};
