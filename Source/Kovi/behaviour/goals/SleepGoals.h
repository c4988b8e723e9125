// Sleep: a tired pet goes to its partner or a bed, settles, sleeps in cycles until rested and wakes; a parent
// carries its newborn to a bed and both settle there. The goal's stage lives in the token, so one token lasts
// from settling to waking.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalToken;
class PetSprite;
class VrelSprite;

class GoalSleep final : public Goal {
public:
    enum Stage { kToPartner = 0, kSettle = 1, kAsleep = 2, kWake = 3 };
    static constexpr int kSettleAction = 442;
    static constexpr int kWakeAction = 455;

    GoalSleep();
    Goal* Clone() const override { return new GoalSleep(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static int& StageOf(GoalToken& token);
    // The pet this one sleeps beside: its paired pet, else (unpaired) the pet that paired itself with it. Null when
    // it has none or that pet is not on the stage.
    static PetSprite* PartnerOf(PetSprite& pet);
};

class GoalPutToBed final : public Goal {
public:
    enum Stage { kBedInContainer = 0, kPickUp = 1, kCarry = 2 };

    GoalPutToBed();
    Goal* Clone() const override { return new GoalPutToBed(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static bool IsBed(VrelSprite* sprite);
    // A big soft sprite the pet knows about, or null.
    static VrelSprite* FindBed(PetSprite& pet);
};
