/*
 * Checks the registry that holds the prototypes of states, goals and plans: how it numbers,
 * copies, replaces, dispatches and deletes them. The add-on classes below supply Clone, through
 * which the registry takes its own copy, and static counters that reveal how many copies are
 * alive. A test typically passes in an object it owns, then compares the returned number, the
 * registry's vectors and the counters. The fixture collects trace lines and, once the base fixture
 * is torn down, requires that no counted prototype or list is left.
 */
#include "../BehaviourTestSupport.h"

#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/behaviour/goals/GreetingGoals.h"
#include "Kovi/behaviour/goals/PlaceholderGoals.h"
#include "Kovi/behaviour/plans/PlaceholderPlans.h"
#include "Kovi/behaviour/plans/PlayPlans.h"
#include "Kovi/behaviour/states/LocomotionSideStates.h"
#include "Kovi/behaviour/states/LocomotionStates.h"
#include "Platform/Trace.h"

#include <string>

namespace behaviourtest {
namespace {

// A library list of an add-on module; counts the lists alive so a test can see them cloned and deleted.
class CountedList : public XLibraryList {
public:
    // Every way of making a list must count, the copy constructor included. A defaulted copy would
    // not add one, while the destructor would still take one off, and the total would drift below
    // zero.
    CountedList() { ++alive; }
    CountedList(const CountedList&) : XLibraryList() { ++alive; }
    ~CountedList() override { --alive; }
    // Hands out an array holding one null handle, so the list names no module.
    HINSTANCE const* GetInstanceList() const override { return mNone; }
    XLibraryList* Clone() const override { return new CountedList(*this); }
    static inline int alive = 0;

private:
    HINSTANCE mNone[1] = {nullptr};
};

// Prototypes of an add-on module; they count themselves and their Execute calls.
class AddOnState : public State {
public:
    explicit AddOnState(short id = 30001, unsigned long tag = 0x54455354) : State(id, tag) { ++alive; }
    // Written out for the same reason as in CountedList: Clone goes through it, and the copy has
    // to be counted.
    AddOnState(const AddOnState& other) : State(other) { ++alive; }
    ~AddOnState() override { --alive; }
    void Execute(CharacterSprite&, bool, bool) override { ++executed; }
    State* Clone() const override { return new AddOnState(*this); }
    static inline int alive = 0;
    // Unlike alive, this only grows, so SetUp resets it; alive must come back to 0 by itself, or
    // the next test starts with a false count.
    static inline int executed = 0;
};

// Id and owner tag are both open to the caller, so a test can vary one and keep the other to see
// what makes two goals equal.
class AddOnGoal : public Goal {
public:
    AddOnGoal(short id, unsigned long tag) : Goal(id, "addOn", false, tag) {}
    void Execute(CharacterSprite&, GoalToken& token) override { token.goalValue1 = 1; }
    Goal* Clone() const override { return new AddOnGoal(*this); }
};

// Every instance has the class id eNoPlan, so two of these can differ for the registry only by
// name text and owner id.
class AddOnPlan : public Plan {
public:
    AddOnPlan(const char* name, unsigned long id) : Plan(eNoPlan, name, id) {}
    void Execute(CharacterSprite&, PlanToken& token) override { ++token.variables[0]; }
    Plan* Clone() const override { return new AddOnPlan(*this); }
};

class SBehaviorRegistryTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        AddOnState::executed = 0;
        // The sink holds a pointer to this fixture, which is why TearDown clears it before
        // anything else.
        platform::SetTraceSink([this](unsigned, const char* line) { traced.emplace_back(line); },
                               platform::kTraceBehaviour);
    }
    void TearDown() override
    {
        platform::SetTraceSink({});
        BehaviourTest::TearDown();
        // Checked after the base tear-down, because clones still registered at the end of a test
        // count as alive until the registry lets go of them.
        EXPECT_EQ(AddOnState::alive, 0);
        EXPECT_EQ(CountedList::alive, 0);
    }
    std::vector<std::string> traced;
};

TEST_F(SBehaviorRegistryTest, RegistrationAnswersTheFirstEqualPrototypeOrAppendsAClone)
{
    // The counts taken here double as the expected numbers: new prototypes are appended, so the
    // first new one gets the old count as its number, the next one that count plus 1.
    const int states = SBehaviorRegistry::GetStateCount();
    const int goals = SBehaviorRegistry::GetGoalCount();
    const int plans = SBehaviorRegistry::GetPlanCount();

    // The same built-in class again: its first number, nothing added.
    EXPECT_EQ(SBehaviorRegistry::RegisterGoal(GoalGreetPet(), nullptr), eGoalGreetPet);
    EXPECT_EQ(SBehaviorRegistry::RegisterState(StateLocomote(), nullptr), eStateLocomote);
    EXPECT_EQ(SBehaviorRegistry::RegisterPlan(PlanPlayFetch(), nullptr), ePlanPlayFetch);
    // Equal name text in another string (a module loaded again) is the same plan.
    char reloaded[] = "playFetch";
    // The char array has another address than any literal, so this passes only if names are
    // compared as text. It also shows that the C++ class of the prototype does not matter for a
    // plan.
    EXPECT_EQ(SBehaviorRegistry::RegisterPlan(AddOnPlan(reloaded, kDefaultOwnerTag), nullptr), ePlanPlayFetch);
    EXPECT_EQ(SBehaviorRegistry::GetGoalCount(), goals);
    EXPECT_EQ(SBehaviorRegistry::GetPlanCount(), plans);

    // The same class id under another owner tag is another goal; the same tag and a new name another plan.
    EXPECT_EQ(SBehaviorRegistry::RegisterGoal(AddOnGoal(20035, 0x54455354), nullptr), goals);
    // The call is answered with the old count, proof that it was appended, and the next new plan
    // therefore gets plans + 1.
    EXPECT_EQ(SBehaviorRegistry::RegisterPlan(AddOnPlan("fetchTwice", kDefaultOwnerTag), nullptr), plans);
    // A plan with the same name under another id is another plan.
    EXPECT_EQ(SBehaviorRegistry::RegisterPlan(AddOnPlan("playFetch", 99), nullptr), plans + 1);

    // The clone carries its number and a clone of the module's list; the caller's objects stay its own.
    CountedList list;
    AddOnState addOn;
    EXPECT_EQ(SBehaviorRegistry::RegisterState(addOn, &list), states);
    State* registered = SBehaviorRegistry::s_registeredStates[states];
    EXPECT_NE(registered, &addOn);
    EXPECT_EQ(registered->GetRegistryIndex(), states);
    // The caller's object keeps the unregistered number -1; only the clone is numbered.
    EXPECT_EQ(addOn.GetRegistryIndex(), -1);
    ASSERT_NE(registered->GetLibraryList(), nullptr);
    EXPECT_NE(registered->GetLibraryList(), &list);
    // One list belongs to the test and one to the clone: 1 + 1 = 2.
    EXPECT_EQ(CountedList::alive, 2);
    // The name is fully qualified, and the unnamed namespace appears in it as "(anonymous
    // namespace)".
    EXPECT_STREQ(SBehaviorRegistry::GetStateClassName(states), "behaviourtest::(anonymous namespace)::AddOnState");
    // Registered again with a list: the first number, and the list is ignored.
    EXPECT_EQ(SBehaviorRegistry::RegisterState(addOn, &list), states);
    // Still 2, so the second registration made no further copy of the list.
    EXPECT_EQ(CountedList::alive, 2);
}

// Replacing passes ownership of the old prototype to the caller, who has to delete it. An index
// outside the vector changes nothing and gives back null.
TEST_F(SBehaviorRegistryTest, ReplaceHandsBackTheOldPrototypeAndTheCloneTakesItsNumber)
{
    // The slots sit at and beyond both ends of the vector: 0 and count - 1 are the outermost valid
    // ones, -1 and count the nearest invalid ones.
    struct Case {
        const char* what;
        int slot;
        bool inside;
    };
    const Case cases[] = {
        {"first slot", 0, true},
        {"a middle slot", eStateHeld, true},
        {"last slot", ePetStateCount - 1, true},
        {"before the vector", -1, false},
        {"just past the vector", ePetStateCount, false},
        {"far past the vector", 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the replacement, as the slot holds another pointer afterwards. An invalid
        // slot must not be read at all.
        State* before = c.inside ? SBehaviorRegistry::s_registeredStates[c.slot] : nullptr;
        State* old = SBehaviorRegistry::ReplaceState(AddOnState(), c.slot);
        // Holds for the rejected slots too: a replacement neither appends nor removes.
        EXPECT_EQ(SBehaviorRegistry::GetStateCount(), ePetStateCount);
        if (!c.inside) {
            EXPECT_EQ(old, nullptr);
            continue;
        }
        EXPECT_EQ(old, before);
        State* now = SBehaviorRegistry::s_registeredStates[c.slot];
        EXPECT_EQ(now->GetRegistryIndex(), c.slot);
        EXPECT_EQ(now->GetClassID(), 30001);
        // The registry no longer knows this object, so leaving out the delete would leak it.
        delete old;
    }
    // The temporaries passed in are gone by now. What remains are the clones in the three valid
    // slots, while the three rejected calls left none behind.
    EXPECT_EQ(AddOnState::alive, 3);

    Goal* oldGoal = SBehaviorRegistry::ReplaceGoal(AddOnGoal(30002, kDefaultOwnerTag), eGoalIdle);
    // The name is read before the delete, since it belongs to the prototype just handed back.
    EXPECT_STREQ(oldGoal->GetName(), "idle");
    EXPECT_EQ(SBehaviorRegistry::s_registeredGoals[eGoalIdle]->GetRegistryIndex(), eGoalIdle);
    delete oldGoal;
    Plan* oldPlan = SBehaviorRegistry::ReplacePlan(AddOnPlan("idleAgain", kDefaultOwnerTag), ePlanSSIdle);
    EXPECT_STREQ(oldPlan->GetName(), "sSIdle");
    EXPECT_EQ(SBehaviorRegistry::s_registeredPlans[ePlanSSIdle]->GetRegistryIndex(), ePlanSSIdle);
    delete oldPlan;
    // Goals and plans share the bounds rule of states: one call tries the index just past the end,
    // the other the one just before the start.
    EXPECT_EQ(SBehaviorRegistry::ReplaceGoal(AddOnGoal(30002, kDefaultOwnerTag), ePetGoalCount), nullptr);
    EXPECT_EQ(SBehaviorRegistry::ReplacePlan(AddOnPlan("x", kDefaultOwnerTag), -1), nullptr);
}

TEST_F(SBehaviorRegistryTest, DispatchOutsideTheRegistryDoesNothingAndTraces)
{
    RecordingPet pet;
    // A counting prototype in slot 0 makes a dispatch visible. The built-in state it displaces is
    // handed back and deleted on the spot.
    delete SBehaviorRegistry::ReplaceState(AddOnState(), 0);

    for (int state : {-1, int(ePetStateCount)}) SBehaviorRegistry::DispatchState(pet, false, false, state);
    EXPECT_EQ(AddOnState::executed, 0);
    // The control case: the same call with a valid index does reach Execute, so the 0 above is not
    // due to a prototype that cannot count.
    SBehaviorRegistry::DispatchState(pet, false, false, 0);
    EXPECT_EQ(AddOnState::executed, 1);

    GoalToken goal;
    for (int number : {-1, int(ePetGoalCount)}) SBehaviorRegistry::DispatchGoal(pet, goal, number);
    // The token still has its starting status, so the rejected dispatches did not touch it.
    EXPECT_EQ(goal.status, eGoalNew);
    PlanToken plan;
    for (int number : {-1, int(ePetPlanCount)}) SBehaviorRegistry::DispatchPlan(pet, plan, number);
    EXPECT_TRUE(pet.goals->calls.empty());
    EXPECT_EQ(SBehaviorRegistry::GetGoalStringName(ePetGoalCount), nullptr);
    EXPECT_EQ(SBehaviorRegistry::GetPlanStringName(-2), nullptr);
    // Two rejected dispatches each for states, goals and plans, plus two rejected name lookups,
    // give 2 + 2 + 2 + 2 = 8 lines. The valid dispatch in between adds none.
    EXPECT_EQ(traced.size(), 8u);
    EXPECT_NE(traced[0].find("state -1 is not registered"), std::string::npos);

    // After Finalize every count is 0 and nothing is dispatched.
    SBehaviorRegistry::Finalize();
    EXPECT_EQ(SBehaviorRegistry::GetStateCount(), 0);
    EXPECT_EQ(SBehaviorRegistry::GetGoalCount(), 0);
    EXPECT_EQ(SBehaviorRegistry::GetPlanCount(), 0);
    // Kind and number 0 named a registered plan until Finalize, so it is the emptied registry that
    // rejects them now.
    plan.kind = 0;
    SBehaviorRegistry::DispatchPlan(pet, plan, 0);
    SBehaviorRegistry::DispatchState(pet, false, false, 0);
    EXPECT_TRUE(pet.goals->calls.empty());
    // Still the single call from before Finalize, although slot 0 is asked for again.
    EXPECT_EQ(AddOnState::executed, 1);
    // Finalize deleted the clone in slot 0 itself; the test did not have to.
    EXPECT_EQ(AddOnState::alive, 0);
}

TEST_F(SBehaviorRegistryTest, InitializeAgainDeletesWhatTheFirstMade)
{
    CountedList list;
    // The temporary dies at the end of this statement, so the 1 counted next is the registry's
    // clone.
    SBehaviorRegistry::RegisterState(AddOnState(), &list);
    EXPECT_EQ(AddOnState::alive, 1);
    EXPECT_EQ(CountedList::alive, 2);

    SBehaviorRegistry::Initialize();
    EXPECT_EQ(AddOnState::alive, 0);
    // The clone's list went with the clone, and the caller's own list is untouched: 2 - 1 = 1.
    EXPECT_EQ(CountedList::alive, 1);
    // The add-on's extra slot is gone too, so numbers handed out before a second Initialize must
    // not be used after it.
    EXPECT_EQ(SBehaviorRegistry::GetStateCount(), ePetStateCount);
    EXPECT_EQ(SBehaviorRegistry::GetGoalCount(), ePetGoalCount);
    EXPECT_EQ(SBehaviorRegistry::GetPlanCount(), ePetPlanCount);
    EXPECT_GE(SBehaviorRegistry::s_registeredGoals.GetCapacity(), 100);
}

} // namespace
} // namespace behaviourtest
