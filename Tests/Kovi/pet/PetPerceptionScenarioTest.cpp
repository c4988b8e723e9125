// A dog and a cat of ours out in a play scene, told of the same happenings under a fixed seed: their goal stacks
// and the requests that lead to them come out the same on every run, and the stacks stay ordered by priority on
// every frame. The goals themselves are still the engine's placeholders, which finish as soon as they start.
#include "PerceptionTestSupport.h"

#include "Platform/Random.h"

#include <sstream>

namespace perceptiontest {
namespace {

class PerceptionScenarioTest : public PerceptionTest {
protected:
    // One run from a fresh scene: the stacks of both pets after every frame, as text.
    std::string Run(uint32_t seed, int frames)
    {
        platform::GlobalRandom().Seed(seed);
        OurPet& dog = Pet(false, 200);
        OurPet& cat = Pet(true, 201);
        dog.traits[eTraitDogginess] = 100;
        for (OurPet* pet : {&dog, &cat}) {
            pet->goals->passOn = true;
            pet->goals->SetGoalProcessing(true);
        }
        VrelSprite& balloon = Thing(300, {}, {320, 330});
        VrelSprite& can = Thing(301, {{eAdjToyz, 37}});
        VrelSprite& treat = Thing(302, {{eAdjType, 6}, {eAdjTasty, 95}, {eAdjEdible, 100}, {eAdjToyz, 1}});
        VrelSprite& stranger = Thing(303, {{eAdjType, 6}});
        dog.relations[&stranger] = cat.relations[&stranger] = {0, false};

        std::ostringstream out;
        for (int frame = 0; frame < frames; ++frame) {
            Get_ShlGlobals()->mFrameCount = uint32_t(frame);
            if (frame % 7 == 0) PushEventToAllKovi(eEventLoudNoise, &balloon, cursor, nullptr);
            if (frame % 11 == 0) PushEventToAllKovi(eEventApplied, &can, cursor, nullptr);
            if (frame % 5 == 0) PushEventToAllKovi(eEventCursorUpdate, Get_EmptySprite(), cursor, nullptr);
            if (frame % 13 == 0) PushEventToAllKovi(eEventBumped, &dog, &dog, &dog);
            if (frame % 17 == 0) PushEventToAllKovi(eEventGrabbed, &treat, cursor, nullptr);
            if (frame % 23 == 0) PushEventToAllKovi(eEventDropped, &stranger, cursor, nullptr);
            for (OurPet* pet : {&dog, &cat}) {
                pet->goals->requests.clear();
                pet->HandleEvents();
                RunPerception(*pet);
                // What the frame's perception asked for, then the stack the goal manager kept of it.
                out << (pet == &dog ? "D" : "C");
                for (const Request& r : pet->goals->requests) out << ' ' << r.goal << '/' << r.priority;
                out << " |";
                int last = 101;
                for (int i = 0; i < GoalManager::kSlots && pet->goals->GetGoal(i).kind != -1; ++i) {
                    const GoalToken& g = pet->goals->GetGoal(i);
                    EXPECT_LE(g.priority, last) << "frame " << frame << " slot " << i;
                    last = g.priority;
                    out << ' ' << g.kind << '/' << g.priority;
                }
                out << '\n';
                pet->goals->UpdateGoals();
            }
        }
        for (auto& pet : pets) g_Oberon.RemVrel(*pet);
        pets.clear();
        for (VrelSprite* s : {&balloon, &can, &treat, &stranger}) area->RemVrel(*s);
        return out.str();
    }
};

TEST_F(PerceptionScenarioTest, TheSameSeedGivesTheSameGoalStacksEveryRun)
{
    const std::string first = Run(2024, 400);
    const std::string second = Run(2024, 400);
    EXPECT_EQ(first, second);
    // The happenings reached both pets: the can sprayed them and the dog was trained. Being sprayed leads the
    // stack at 100 for the rest of the run (no plan runs here to end it), and a bump asks for no nudge over a
    // goal at 100.
    EXPECT_NE(first.find(" 92/100"), std::string::npos);
    EXPECT_NE(first.find("| 92/100"), std::string::npos);
    EXPECT_EQ(first.find(" 65/100"), std::string::npos);
    EXPECT_NE(first.find(" 102/99"), std::string::npos);
}

} // namespace
} // namespace perceptiontest
