// The quiet goals: lying in a sunny spot of the room, sitting to watch the sky, and going to watch an object of
// interest (a planted seed growing).
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class XRegion;

#define KOVI_SUN_GOAL_CLASS(Name)                                                                                  \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_SUN_GOAL_CLASS(GoalSunYourself)
KOVI_SUN_GOAL_CLASS(GoalWatchClouds)
KOVI_SUN_GOAL_CLASS(GoalWatchObject)
#undef KOVI_SUN_GOAL_CLASS

namespace sun {

// The room's regions these goals look for.
constexpr int kSkyRegion = 6;
constexpr int kSunnyRegion = 7;
// The current room's region of that number (an empty region when there is no room).
const XRegion& RoomRegion(int region);
// Of 100 proposals to watch a rooted object watched within the last 180 seconds, this many are refused.
constexpr int kRecentWatchRefusal = 95;
constexpr int kRecentWatchSeconds = 180;

} // namespace sun
