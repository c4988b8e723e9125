// What the tests of two pets meeting share: a pet whose answers about itself and the other pet the test sets
// (adulthood, mood, place, rotation, being held), that knows other pets through its real personality, and a
// command seam that records each pet's commands, keeps the state each command would have entered until it
// reports, and lets an answering pet's contact last until its partner plays the pair.
#pragma once
#include "PlanHarness.h"

#include "Kovi/toys/EmptySprite.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <set>

namespace behaviourtest {

class MeetPet : public GoalPet {
public:
    explicit MeetPet(int16_t id) : GoalPet(id)
    {
        XGUID guid;
        guid.bytes[0] = uint8_t(id);
        guid.bytes[15] = 0x4D;
        GetLoadInfo().guid = guid;
        std::snprintf(GetLoadInfo().name, sizeof GetLoadInfo().name, "%s", kNames[id % 4]);
        InitPetSprite_SetUtilitySprites();
        SetDrawRect(XRect(400, 400, 480, 460));
        // Grown up: no newborn gate stands in the way.
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
    }

    // Knows the other pet with this affinity kind and level.
    void Know(MeetPet& other, int type, int modifier = 0)
    {
        Personality* personality = GetPersonality();
        personality->LearnAboutSprite(&other);
        AffinityDescriptor affinity;
        affinity.type = type;
        affinity.modifier = modifier;
        personality->SetAffinity(other.GetLoadInfo().guid, affinity);
    }

    bool AmIAnAdultToYou(VrelSprite* other) const override { return adultTo.count(other) != 0; }
    bool AmIOKToDoStuff() override { return okToDoStuff; }
    bool AlreadyInvolvedWith(VrelSprite*, EventName, bool) override { return involved; }
    bool IFeelOKAbout(VrelSprite*) override { return feelOK; }
    bool IFeelFinickyAbout(VrelSprite*) override { return finicky; }
    int ChanceOfInteractingWithNearbyPet() override { return chance; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return held.count(sprite) != 0; }
    int GetSpriteRotation1(VrelSprite* sprite) const override
    {
        const auto* pet = dynamic_cast<const MeetPet*>(sprite);
        return pet ? pet->rotation : 0;
    }
    int GetPetCurrentState1(VrelSprite* sprite) override { return stateOf ? stateOf(sprite) : 0; }
    XPoint GetNosePointIfFacingForward() override { return XPoint(GetDrawRect().right, GetDrawRect().top + 20); }
    XPoint GetBallPoint(int) override { return XPoint(GetDrawRect().left + 40, GetDrawRect().top + 30); }
    void PushEvent(EventName event, VrelSprite*, VrelSprite* actor) override
    {
        pushed.emplace_back(int(event), actor);
    }

    std::set<const VrelSprite*> adultTo;
    std::set<const VrelSprite*> held;
    bool okToDoStuff = true;
    bool involved = false;
    bool feelOK = true;
    bool finicky = false;
    int chance = 100;
    int rotation = 0;
    std::function<int(VrelSprite*)> stateOf;
    std::vector<std::pair<int, VrelSprite*>> pushed;

private:
    static constexpr const char* kNames[4] = {"Ash", "Bo", "Cy", "Di"};
};

class MeetCommands : public CommandSeam {
public:
    struct Outcome {
        int frames = 1;
        PlanStatus status = ePlanStepSucceeded;
    };

    MeetCommands() { CommandSeam::Set(this); }
    ~MeetCommands() override { CommandSeam::Set(nullptr); }
    MeetCommands(const MeetCommands&) = delete;
    MeetCommands& operator=(const MeetCommands&) = delete;

    void Script(const std::string& command, Outcome outcome) { mOutcomes[command] = outcome; }
    // Decides a command's outcome before the scripted ones (for one command given different ways); none: scripted.
    std::function<std::optional<Outcome>(PetSprite&, const std::string& command)> outcomeFor;
    // A pet in contact succeeds once the running plan of the pet it waits for is the pair plan.
    bool contactUntilPairPlays = true;

    bool Take(PetSprite& pet, const std::string& command, const std::string& args, int state) override
    {
        GoalManager* goals = pet.GetGoalManager();
        const auto it = mOutcomes.find(command);
        const std::optional<Outcome> decided = outcomeFor ? outcomeFor(pet, command) : std::nullopt;
        const Outcome outcome = decided ? *decided : it == mOutcomes.end() ? Outcome{} : it->second;
        records[&pet].push_back(command + "(" + args + ")");
        states[&pet] = state;
        // A new command leaves the state of the one before, which then reports nothing.
        for (auto it = mPending.begin(); it != mPending.end();) it = it->pet == &pet ? mPending.erase(it) : it + 1;
        Pending p{&pet, goals ? goals->GetActiveGoalSerial() : 0u, mFrame + outcome.frames, outcome.status, nullptr};
        if (command == "Contactee" && contactUntilPairPlays && it == mOutcomes.end())
            p.waitFor = dynamic_cast<PetSprite*>(pet.Perception().target.get());
        mPending.push_back(p);
        return true;
    }

    void BeginFrame(long frame)
    {
        mFrame = frame;
        for (auto it = mPending.begin(); it != mPending.end();) {
            if (it->waitFor) {
                GoalManager* theirs = it->waitFor->GetGoalManager();
                if (!theirs || theirs->GetGoal(0).plan.kind != ePlanMaltoscript) {
                    ++it;
                    continue;
                }
            } else if (it->due > frame) {
                ++it;
                continue;
            }
            const Pending due = *it;
            it = mPending.erase(it);
            states[due.pet] = 0;
            if (GoalManager* goals = due.pet->GetGoalManager()) goals->ReportPlanStepStatus(due.serial, due.status);
        }
    }

    int StateOf(const VrelSprite* pet) const
    {
        const auto it = states.find(dynamic_cast<const PetSprite*>(pet));
        return it == states.end() ? 0 : it->second;
    }

    std::map<const PetSprite*, std::vector<std::string>> records;
    std::map<const PetSprite*, int> states;

private:
    struct Pending {
        PetSprite* pet;
        uint32_t serial;
        long due;
        PlanStatus status;
        PetSprite* waitFor;
    };
    std::map<std::string, Outcome> mOutcomes;
    std::deque<Pending> mPending;
    long mFrame = 0;
};

inline int RunMeeting(std::vector<GoalPet*> pets, MeetCommands& commands, int frames, uint32_t firstFrame,
                      const std::function<bool()>& done = {})
{
    for (int i = 0; i < frames; ++i) {
        const uint32_t frame = firstFrame + uint32_t(i);
        Get_ShlGlobals()->mFrameCount = frame;
        commands.BeginFrame(frame);
        for (GoalPet* pet : pets) pet->Goals().UpdateGoals();
        if (done && done()) return i + 1;
    }
    return frames;
}

// A test's pets see each other's states through the seam and stand in a play area of 1024 x 768.
class MeetingTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        Get_ShlGlobals()->mScreenRect = XRect(0, 0, 1024, 768);
    }
    void Watch(MeetPet& pet, MeetCommands& commands)
    {
        pet.stateOf = [&commands](VrelSprite* sprite) { return commands.StateOf(sprite); };
    }
};

} // namespace behaviourtest
