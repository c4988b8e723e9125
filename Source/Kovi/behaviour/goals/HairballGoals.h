// Now and then, some time after a good groom, a cat walks off to a spot of its own and coughs up a hairball.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PetSprite;

class GoalHairball final : public Goal {
public:
    // Of 100 draws: how many propose the goal at any time, and how many while the groom is recent.
    static constexpr int kAnyTimeChance = 5;
    static constexpr int kRecentChance = 25;
    static constexpr long kRecentFrames = 600;

    GoalHairball();
    Goal* Clone() const override { return new GoalHairball(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    // The grooming that makes a hairball due, the hairball that clears it, and whether one is due.
    static void GroomedWell(PetSprite& pet);
    static void CoughedUp(PetSprite& pet);
    static bool IsDue(PetSprite& pet);
    // Frames of the pet since the groom that made the hairball due (0 when none is due).
    static long FramesSinceGroom(PetSprite& pet);
};
