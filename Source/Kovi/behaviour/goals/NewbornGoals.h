// Family life around a newborn: a paired parent settles on a bed and sleeps beside its partner, a newborn wriggles,
// turns or crawls a little, and a mother nurses her newborn (the newborn is given the same goal, so both run the
// nursing plan together).
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

#define KOVI_NEWBORN_GOAL_CLASS(Name)                                                                              \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_NEWBORN_GOAL_CLASS(GoalNesting)
KOVI_NEWBORN_GOAL_CLASS(GoalNewbornWriggle)
KOVI_NEWBORN_GOAL_CLASS(GoalNurse)
#undef KOVI_NEWBORN_GOAL_CLASS

namespace newborn {

// Nesting's plans in turn: the nest swatted out of its box, slept on, then sleeping beside the partner.
enum NestStage { kSwatOutNest = 0, kSleepOnNest = 1, kSleepTogether = 2 };
int& NestStageOf(GoalToken& token);

// A pet with more energy than this does not nest.
constexpr int kMostNestingEnergy = 80;
constexpr int kNestingWeight = 80;
constexpr int kNestingPriority = 98;
// A nest is soft and big at least this much.
constexpr int kNestAtLeast = 75;
// Sleeping beside the partner lies close this often in a hundred.
constexpr int kCloseSleepPercent = 70;

constexpr int kWrigglePriority = 99;
constexpr int kWriggleWeight = 100;
// The newborn's still wriggle, and the other pose it may take once it is a little older.
constexpr int kWriggleAction = 429;
constexpr int kOlderWriggleAction = 42;
// Past its first day a newborn moves (crawls or takes the other pose) with a chance of twice its age in a
// hundred; one such move in four is a crawl.
constexpr int kCrawlPercent = 25;

constexpr int kNursePriority = 98;
constexpr int kNurseWeight = 100;
// Nursing, once started, holds against everything but the most urgent.
constexpr int kNursingPriority = 100;

} // namespace newborn
