// The play goals: when a pet wants to play with a toy, play fetch, nudge a toy or look at a used prop (their
// filters), and which plan each round of play runs and how play ends. Plans are stood in for by recorders.
#include "../PlanHarness.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/PlayGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/CursorSprite.h"

#include <set>

namespace behaviourtest {
namespace {

// Checks play goals by comparing a filter's weight and priority with values worked out again from
// the pet's own personality, and by logging which plans a running goal starts. The pet answers the
// questions a filter or goal puts to it (what is in reach, held, disliked or found) from plain
// fields, so a test changes one condition by setting one field. It starts as an adult dog, with
// nothing held or found and a playfulness of 60. Stubbed plans end at once, with failure if their
// kind is listed and success otherwise, so the number of logged runs shows how long a goal
// persists.
class PlayGoalsPlayPet : public GoalPet {
public:
    explicit PlayGoalsPlayPet(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        SetAdjValue(eAdjChrz, 1);
    }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return infant; }
    bool GetIsAdult() const override { return adult; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite* sprite) override { return sprite && sprite == dislikes; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite && sprite == inHand; }
    bool IsSpriteAboveHorizon1(VrelSprite*) const override { return aboveHorizon; }
    int GetTraitValue2(const CharacterSprite* c, BehaviorTrait trait) const override
    {
        return trait == 16 ? playful : GoalPet::GetTraitValue2(c, trait);
    }
    ScriptSprite* GetControlSprite() override { return carried; }
    VrelSprite* FindPlayToy() override { return found; }
    VrelSprite* FindFetchToy() override { return found; }
    VrelSprite* FindFetchPartner() override { return partner; }
    VrelSprite* FindSmallDesktopToy() override { return found; }
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }
    int Attitude(VrelSprite* s) { return GetPersonality()->MatchAttitude(DataValue(100, 100), s); }

    bool infant = false;
    bool adult = true;
    bool strongBox = false;
    bool aboveHorizon = false;
    int playful = 60;
    VrelSprite* dislikes = nullptr;
    VrelSprite* inHand = nullptr;
    VrelSprite* carried = nullptr;
    VrelSprite* found = nullptr;
    VrelSprite* partner = nullptr;
};

class PlayGoalsToy : public GoalToy {
public:
    // The toy is made with an id of 300 and is not rooted unless a test says so.
    explicit PlayGoalsToy(const char* name = "ball") : GoalToy(300, name) {}
    bool GetRooted() override { return rooted; }
    // Sets the ledge directly, without moving the toy. The toy does not own the ledge, so the
    // ledge must outlive its use.
    void PutOnLedge(Ledge* ledge) { mCurrentLedge = ledge; }
    bool rooted = false;
};

// A ball dispenser: a seed box that marks itself as a dispenser (adjective 2 = 11) or not, whose module makes a
// little ball or nothing.
class PlayGoalsBall : public ToySprite {
public:
    void InitToyResources() override {}
};
// The kind given here goes into the adjective that tells a dispenser from a plain seed box, and
// the flag decides whether asking for a seed yields a ball or null.
class PlayGoalsDispenser : public Sprite_SBox {
public:
    PlayGoalsDispenser(int kind, bool makes) : mMakes(makes) { SetAdjValue(eAdjToyz, kind); }
    void InitToyResources() override {}
    // Hands out a newly allocated ball. The test that made the box deletes the balls it holds.
    ToySprite* NewSeed() override { return mMakes ? new PlayGoalsBall : nullptr; }
    // The items it holds.
    std::vector<VrelSprite*> Held() const
    {
        std::vector<VrelSprite*> held;
        // Host slots can be empty, so null entries are skipped and the count is of real items.
        for (VrelSprite* sprite : GetHostSprites())
            if (sprite) held.push_back(sprite);
        return held;
    }

private:
    bool mMakes;
};

// Switches to screen saver mode for the rest of the enclosing scope. The destructor puts normal
// mode back even when a failed assertion leaves the test early, so later tests are not affected.
struct ScreenSaverMode {
    ScreenSaverMode() { Get_ShlGlobals()->mShlMode = eShlScreenSaver; }
    ~ScreenSaverMode() { Get_ShlGlobals()->mShlMode = eShlNormal; }
};

class PlayGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The cursor stands for the player's hand: tests pass it as second target or as fetch
        // partner, and goals bring toys to it.
        cursor.InitCursorSprite(900);
        for (int plan : {ePlanSwatSprite, ePlanSnagHangFromSprite, ePlanStalkAttackSprite, ePlanCaptureSprite,
                         ePlanPlayWithCapturedSprite, ePlanBringSpriteToSprite, ePlanPlayFetch, ePlanPushWithNose,
                         ePlanGoToSprite})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                // The three lists grow together, so the same index describes one plan run. Only
                // the first parameter is kept.
                runs.push_back(token.kind);
                params.push_back(token.parameters[0]);
                planTargets.emplace_back(token.target1.get(), token.target2.get());
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Asks a goal's filter for its proposal, by default as an idle search. The targets go in as
    // smart pointers that the filter may replace, so the returned ones can differ from those
    // passed: a toy the pet found, or a ball instead of its dispenser.
    Proposal Ask(int goal, PlayGoalsPlayPet& pet, VrelSprite* t1, VrelSprite* t2 = nullptr,
                 GoalSearchContext context = eSearchIdling, int event = 0)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get()};
    }
    // The play weight before its factor.
    static int PlayBase(PlayGoalsPlayPet& pet, VrelSprite* toy)
    {
        // Repeats the filter's sum with integer division on each part, and the order matters for
        // an exact match: attitudes of 61 and 60 average to 60, and 50 / 3 adds 16. The comparison
        // also relies on the personality giving the same answer to the same question twice.
        return (pet.Attitude(100, 75, 1) + pet.Attitude(100, 75, 0)) / 2 + pet.Attitude(0, 50, 2) / 3 +
               pet.Attitude(toy) / 3;
    }

    // Starts the goal at priority 75 with its parameters unset (-1) and steps until the top slot
    // is empty or the frames run out. With a budget of one frame it shows just the opening of
    // play.
    void RunGoal(int goal, PlayGoalsPlayPet& pet, VrelSprite* t1, VrelSprite* t2 = nullptr, int frames = 60)
    {
        runs.clear();
        params.clear();
        planTargets.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(goal, 75, t1, t2, -1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Skips the whole budget, so a second run in the same test begins on frames not yet used.
        mFrame += uint32_t(frames) + 2;
    }

    CursorSprite cursor;
    ScriptedCommands commands;
    std::vector<int> runs, params;
    std::vector<std::pair<VrelSprite*, VrelSprite*>> planTargets;
    std::set<int> failing;
    uint32_t mFrame = 1;
};

// ---- Filters ----

TEST_F(PlayGoalsTest, PlayIsKeenerForSwattyMouseLikeAndTastyToysAndHalfAsKeenFromTheHand)
{
    struct Case {
        const char* what;
        bool cat;
        int adj, value;
        VrelSprite* second; // nullptr: none; &cursor: the hand
        double factor;
        int priority;
    };
    PlayGoalsToy other("other");
    // The factors multiply: a swatty toy is worth 2.5 to a cat, and the hand halves it to 1.25.
    // Only the mouse-like toy changes the priority. A second sprite other than the hand rules play
    // out, which the table marks with priority 0.
    const Case cases[] = {
        {"a plain toy", false, 0, 0, nullptr, 1.0, 25},
        {"a swatty toy, a cat", true, 27, 50, nullptr, 2.5, 25},
        {"a swatty toy, a dog", false, 27, 50, nullptr, 1.5, 25},
        {"a mouse-like toy: urgent", true, 36, 51, nullptr, 10.0, 99},
        {"a tasty, not quite edible toy", false, 11, 41, nullptr, 1.5, 25},
        {"offered from the hand", false, 0, 0, &cursor, 0.5, 25},
        {"a swatty toy from the hand, a cat", true, 27, 60, &cursor, 1.25, 25},
        {"another second sprite", false, 0, 0, &other, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGoalsPlayPet pet;
        pet.SetAdjValue(eAdjChrz, c.cat ? 0 : 1);
        PlayGoalsToy toy;
        toy.SetAdjValue(EAdj(c.adj), c.value);
        // Set in all rows so that the tasty one is judged on its own adjective, with the toy short
        // of fully edible.
        toy.SetAdjValue(eAdjEdible, 50);
        // An event search with event 0 gives the lowest play priority, 25, so a raised one stands
        // out.
        const Proposal p = Ask(eGoalPlayWithSprite, pet, &toy, c.second, eSearchEvent, 0);
        if (c.priority == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        // The factor is applied before the fraction is cut off: a base of 50 at 1.25 gives 62.
        EXPECT_EQ(p.weight, int(c.factor * PlayBase(pet, &toy)));
        EXPECT_EQ(p.priority, c.priority);
        // The hand counts towards the weight but is not kept as a target; the goal receives the
        // empty sprite instead.
        EXPECT_EQ(p.target2, Get_EmptySprite());
    }
}

TEST_F(PlayGoalsTest, PlayPriorityFollowsTheEventAndTheScreenSaver)
{
    PlayGoalsPlayPet pet;
    PlayGoalsToy toy, mouse("mouse");
    mouse.SetAdjValue(eAdjMouselike, 95);
    EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &toy, nullptr, eSearchEvent, 0).priority, 25);
    // These events lift play from 25 to 75, as does an idle search on the next line.
    for (int event : {4, 5, 6, 20, 21}) EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &toy, nullptr, eSearchEvent, event).priority, 75);
    EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &toy, nullptr, eSearchIdling).priority, 75);
    ScreenSaverMode screenSaver;
    // The screen saver overrides the urgency of a mouse-like toy, which would otherwise be 99.
    EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &mouse, nullptr, eSearchEvent, 0).priority, 25);
}

TEST_F(PlayGoalsTest, PlayThePetIsAlreadyAtIsNotProposedAgainUnlessItGrewMoreUrgent)
{
    // A mouse out of its hole is reported every few frames; proposing the same play again would replace the one
    // under way with a fresh copy and cut its pounce short.
    PlayGoalsPlayPet pet;
    PlayGoalsToy mouse("mouse"), toy, other("other");
    mouse.SetAdjValue(eAdjMouselike, 95);
    // The goal is only placed on the stack, not run, so the filter finds it as the play under way.
    pet.Goals().AddGoal(GoalToken(eGoalPlayWithSprite, 99, &mouse, Get_EmptySprite(), -1, -1, -1));
    // The new proposal would again have priority 99, no higher than the goal already there, so it
    // is refused.
    EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &mouse, nullptr, eSearchEvent, 20).weight, 0) << "the mouse seen again";
    EXPECT_GT(Ask(eGoalPlayWithSprite, pet, &toy, nullptr, eSearchEvent, 20).weight, 0) << "another toy";

    PlayGoalsPlayPet calm;
    calm.Goals().AddGoal(GoalToken(eGoalPlayWithSprite, 25, &other, Get_EmptySprite(), -1, -1, -1));
    ASSERT_EQ(Ask(eGoalPlayWithSprite, calm, &other, nullptr, eSearchEvent, 0).weight, 0) << "the same urgency";
    // Event 20 raises the priority from 25 to 75. Being above that of the current goal, the
    // proposal for the same toy goes through.
    const Proposal keener = Ask(eGoalPlayWithSprite, calm, &other, nullptr, eSearchEvent, 20);
    EXPECT_EQ(keener.priority, 75);
    EXPECT_GT(keener.weight, 0) << "offered in the hand, the pet wants it more urgently";
}

TEST_F(PlayGoalsTest, PlayIsNotProposedForToysThePetCannotOrWillNotHave)
{
    PlayGoalsToy toy;
    {
        PlayGoalsPlayPet pet;
        EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, nullptr).weight, 0) << "nothing to play with";
        pet.found = &toy;
        // Without a toy the filter searches for one itself and returns it as the first target.
        EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, nullptr).target1, &toy);
        EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &toy, nullptr, eSearchPersonality).weight, 0) << "wrong context";
        // The flag stays set on this pet, so this check comes last in its block.
        pet.strongBox = true;
        EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &toy).weight, 0) << "strong box";
    }
    {
        PlayGoalsPlayPet pet;
        pet.dislikes = &toy;
        EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &toy).weight, 0) << "finicky about it";
    }
    {
        PlayGoalsPlayPet pet;
        PlayGoalsToy part("part");
        // Type 4 marks the sprite as a part of a pet, which the filter turns down although the
        // rest of the toy is ordinary.
        part.SetAdjValue(eAdjType, 4);
        EXPECT_EQ(Ask(eGoalPlayWithSprite, pet, &part).weight, 0) << "a pet's part";
    }
}

// A dispenser given to play with offers the ball it hands out, the one in its opening, as often as it is asked;
// a box that makes nothing, or one that is no dispenser, is the toy itself.
TEST_F(PlayGoalsTest, ADispenserOffersTheBallItHandsOutToPlayWith)
{
    struct Row {
        const char* what;
        int kind;
        bool makes;
        bool offersBall;
    };
    const Row rows[] = {
        {"a dispenser with a ball", 11, true, true},
        {"a dispenser that makes nothing", 11, false, false},
        {"a seed box that is no dispenser", 31, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto* box = new PlayGoalsDispenser(row.kind, row.makes);
        box->InitToy(true, nullptr);
        const std::vector<VrelSprite*> before = box->Held();
        // Stops the test here if the box was filled wrongly, as the first held item is read below.
        ASSERT_EQ(before.size(), row.makes ? 1u : 0u);
        PlayGoalsPlayPet pet;
        // Asking repeatedly shows that the filter only looks at the ball in the opening: the same
        // one is offered three times and the contents do not change.
        for (int ask = 0; ask < 3; ++ask) {
            const Proposal play = Ask(eGoalPlayWithSprite, pet, box);
            EXPECT_GT(play.weight, 0);
            EXPECT_EQ(play.target1, row.offersBall ? before[0] : box);
        }
        EXPECT_EQ(box->Held(), before) << "asking hands out no second ball";
        // Going away, it makes no new ball as the last is taken out.
        box->SetShouldIBeDeleted(true);
        for (VrelSprite* held : before) {
            // A sprite is taken out of the world before it is deleted, or the world would be left
            // with a pointer to freed memory. The balls go first, then the box.
            g_Oberon.RemVrel(*held);
            delete held;
        }
        g_Oberon.RemVrel(*box);
        delete box;
    }
}

TEST_F(PlayGoalsTest, FetchNeedsAPlayfulPetAToyAndAPartner)
{
    PlayGoalsToy ball, heavy("heavy");
    heavy.SetAdjValue(eAdjSize, 100);
    PlayGoalsPlayPet other(8);
    struct Case {
        const char* what;
        int playful;
        VrelSprite* toy;
        VrelSprite* partner;
        int context, event;
        int priority;
        double factor;
    } const cases[] = {
        {"playfulness 49", 49, &ball, &cursor, eSearchIdling, 0, 0, 0},
        {"playfulness 50, the hand", 50, &ball, &cursor, eSearchIdling, 0, 98, 1.0},
        {"the hand, a calm search", 50, &ball, &cursor, eSearchEvent, 0, 25, 1.0},
        {"another pet", 60, &ball, &other, eSearchIdling, 0, 75, 1.0},
        {"very playful", 76, &ball, &cursor, eSearchIdling, 0, 98, 1.5},
        {"very playful, event 5", 76, &ball, &cursor, eSearchEvent, 5, 98, 3.0},
        {"no partner to be found", 60, &ball, nullptr, eSearchIdling, 0, 0, 0},
        {"a toy too big to fetch", 60, &heavy, &cursor, eSearchIdling, 0, 0, 0},
        {"the hand as the toy", 60, &cursor, &cursor, eSearchIdling, 0, 0, 0},
        {"a pet as the toy", 60, &other, &cursor, eSearchIdling, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGoalsPlayPet pet;
        pet.playful = c.playful;
        pet.partner = c.partner;
        // No second target is passed, so the partner in the proposal is the one the pet's own
        // search returned.
        const Proposal p = Ask(eGoalPlayFetch, pet, c.toy, nullptr, GoalSearchContext(c.context), c.event);
        if (c.priority == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.target2, c.partner);
        EXPECT_EQ(p.priority, c.priority);
        // The play sum with one more term: the partner's appeal counts a third, like the toy's.
        const int base = (pet.Attitude(100, 75, 1) + pet.Attitude(100, 75, 0)) / 2 + pet.Attitude(0, 50, 2) / 3 +
                         pet.Attitude(c.partner) / 3 + pet.Attitude(c.toy) / 3;
        EXPECT_EQ(p.weight, int(c.factor * base));
    }
    PlayGoalsPlayPet pet;
    // This pet has neither a toy nor a partner set, so the search comes back empty and nothing is
    // proposed.
    EXPECT_EQ(Ask(eGoalPlayFetch, pet, nullptr).weight, 0) << "no toy found";
}

TEST_F(PlayGoalsTest, OnlyYoungPetsNudgeToysAndPropsDrawPetsOnlyWhenUsed)
{
    PlayGoalsToy toy, big("big");
    // Size 81 is already too big to nudge.
    big.SetAdjValue(eAdjSize, 81);
    {
        PlayGoalsPlayPet pet;
        EXPECT_EQ(Ask(eGoalPushWithNose, pet, &toy).weight, 0) << "adult";
        pet.adult = false;
        const Proposal p = Ask(eGoalPushWithNose, pet, &toy);
        EXPECT_EQ(p.priority, 98);
        // A young pet that is no longer an infant gets a flat 25 on top, and its middle term is
        // taken at 0, 50. For an infant that term is taken at 100, 50 and the 25 is left out.
        EXPECT_EQ(p.weight, pet.Attitude(&toy) / 3 + pet.Attitude(0, 50, 10) / 3 + pet.Attitude(100, 75, 1) + 25);
        pet.infant = true;
        EXPECT_EQ(Ask(eGoalPushWithNose, pet, &toy).weight,
                  pet.Attitude(&toy) / 3 + pet.Attitude(100, 50, 10) / 3 + pet.Attitude(100, 75, 1));
        EXPECT_EQ(Ask(eGoalPushWithNose, pet, &big).weight, 0) << "too big";
        EXPECT_EQ(Ask(eGoalPushWithNose, pet, &toy, nullptr, eSearchEvent).weight, 0) << "wrong context";
        // Lasts to the end of the block, so it comes after the checks that need normal mode.
        ScreenSaverMode screenSaver;
        EXPECT_EQ(Ask(eGoalPushWithNose, pet, &toy).weight, 0) << "screen saver";
    }
    {
        PlayGoalsPlayPet pet;
        for (int event : {16, 17, 18, 19}) {
            SCOPED_TRACE(event);
            const Proposal p = Ask(eGoalPropUsed, pet, &toy, nullptr, eSearchEvent, event);
            // The filter counts as answering if it sets either value, because an attitude sum
            // might itself come to zero.
            EXPECT_EQ(p.weight > 0 || p.priority > 0, event == 17 || event == 18);
            if (event == 17) {
                // Either priority is accepted, as the filter may give one or the other for the
                // same event.
                EXPECT_TRUE(p.priority == 98 || p.priority == 99);
                EXPECT_EQ(p.weight, pet.Attitude(100, 75, 10) + pet.Attitude(0, 100, 2) / 3 + pet.Attitude(&toy) / 3);
            }
        }
        EXPECT_EQ(Ask(eGoalPropUsed, pet, nullptr, nullptr, eSearchEvent, 17).weight, 0) << "no prop";
        ScreenSaverMode screenSaver;
        // The priority starts at 0 in the helper, so 0 here means the filter left it alone.
        EXPECT_EQ(Ask(eGoalPropUsed, pet, &toy, nullptr, eSearchEvent, 17).priority, 0);
    }
}

// ---- Rounds of play ----

TEST_F(PlayGoalsTest, HowThePetGetsAtTheToyDecidesTheRound)
{
    struct Case {
        const char* what;
        std::function<void(PlayGoalsPlayPet&, PlayGoalsToy&)> set;
        // Plans allowed as the first of the round. Where there are several, the pet's choice
        // varies.
        std::set<int> plans;
    };
    const Case cases[] = {
        {"in the case: knocked out", [](PlayGoalsPlayPet& p, PlayGoalsToy&) { p.inContainer = true; }, {ePlanSwatSprite}},
        {"rooted: swatted", [](PlayGoalsPlayPet&, PlayGoalsToy& t) { t.rooted = true; }, {ePlanSwatSprite}},
        {"too big to carry", [](PlayGoalsPlayPet&, PlayGoalsToy& t) { t.SetAdjValue(eAdjSize, 100); }, {ePlanSwatSprite}},
        {"in the hand, a dog snags it", [](PlayGoalsPlayPet& p, PlayGoalsToy& t) { p.inHand = &t; }, {ePlanSnagHangFromSprite}},
        {"in the hand, a cat swats or snags",
         [](PlayGoalsPlayPet& p, PlayGoalsToy& t) { p.inHand = &t; p.SetAdjValue(eAdjChrz, 0); },
         {ePlanSwatSprite, ePlanSnagHangFromSprite}},
        {"loose, a cat swats or stalks", [](PlayGoalsPlayPet& p, PlayGoalsToy&) { p.SetAdjValue(eAdjChrz, 0); },
         {ePlanSwatSprite, ePlanStalkAttackSprite}},
        {"on a ledge, a dog captures it", [](PlayGoalsPlayPet&, PlayGoalsToy& t) { t.PutOnLedge(nullptr); }, {ePlanCaptureSprite, ePlanSwatSprite}},
        {"held: plays with it or brings it to the hand",
         [](PlayGoalsPlayPet& p, PlayGoalsToy& t) { p.carried = &t; }, {ePlanPlayWithCapturedSprite, ePlanBringSpriteToSprite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pet and toy are used for each repeat, so no earlier round affects the choice. The
        // repeats look for a plan outside the allowed set; they do not require that all allowed
        // plans turn up.
        for (int i = 0; i < 12; ++i) {
            PlayGoalsPlayPet pet;
            PlayGoalsToy toy;
            c.set(pet, toy);
            // One frame is enough for the goal to choose and start its first plan, which is the
            // only one judged here.
            RunGoal(eGoalPlayWithSprite, pet, &toy, nullptr, 1);
            ASSERT_FALSE(runs.empty());
            EXPECT_TRUE(c.plans.count(runs.front())) << runs.front();
            EXPECT_EQ(planTargets.front().first, &toy);
            if (runs.front() == ePlanBringSpriteToSprite) {
                // A held toy is brought to the hand, although the goal was given no second target.
                EXPECT_EQ(planTargets.front().second, &cursor);
            }
            if (runs.front() == ePlanPlayWithCapturedSprite) {
                // Playing with a held toy picks one of two actions and passes it as the plan's
                // first parameter.
                EXPECT_TRUE(params.front() == 154 || params.front() == 155);
            }
        }
    }
}

TEST_F(PlayGoalsTest, ADogWithAToyOnALedgeAlwaysGoesToCaptureIt)
{
    // Declared outside the loop so that it outlives the toys that point to it.
    Ledge ledge(XRect(0, 0, 100, 10));
    // Twenty rounds without a swat show that the choice is fixed once a real ledge is under the
    // toy.
    for (int i = 0; i < 20; ++i) {
        PlayGoalsPlayPet pet;
        PlayGoalsToy toy;
        toy.PutOnLedge(&ledge);
        RunGoal(eGoalPlayWithSprite, pet, &toy, nullptr, 1);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front(), ePlanCaptureSprite);
    }
}

TEST_F(PlayGoalsTest, HeldPlayEndsTheGoalAndFailedPlayEndsAfterFourTries)
{
    {
        PlayGoalsPlayPet pet;
        PlayGoalsToy toy;
        pet.carried = &toy;
        RunGoal(eGoalPlayWithSprite, pet, &toy);
        // The stubbed plan succeeds whichever of the two held plans was chosen, and one success is
        // enough to end the goal.
        EXPECT_EQ(runs.size(), 1u);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    {
        // A dog's capture keeps failing with the toy in reach: four tries.
        PlayGoalsPlayPet pet;
        Ledge ledge(XRect(0, 0, 100, 10));
        PlayGoalsToy toy;
        toy.PutOnLedge(&ledge);
        failing = {ePlanCaptureSprite};
        RunGoal(eGoalPlayWithSprite, pet, &toy);
        // The same plan is repeated up to the goal's own limit. The constant is used so that the
        // test follows the limit if it changes.
        EXPECT_EQ(runs, std::vector<int>(GoalPlayWithSprite::kMostFailures, ePlanCaptureSprite));
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    {
        // Out of reach above the horizon: the first failure ends play.
        PlayGoalsPlayPet pet;
        pet.aboveHorizon = true;
        Ledge ledge(XRect(0, 0, 100, 10));
        PlayGoalsToy toy;
        toy.PutOnLedge(&ledge);
        failing = {ePlanCaptureSprite};
        RunGoal(eGoalPlayWithSprite, pet, &toy);
        // The failure is the same as in the block above; only the toy's place above the horizon
        // differs, and it cuts four tries to one.
        EXPECT_EQ(runs.size(), 1u);
    }
}

TEST_F(PlayGoalsTest, ARootedOrTooBigToyIsSwattedFourTimesThenLeft)
{
    // Two separate reasons why a toy cannot be carried lead to the same limit on swats.
    for (bool rooted : {true, false}) {
        SCOPED_TRACE(rooted ? "rooted" : "too big");
        PlayGoalsPlayPet pet;
        PlayGoalsToy toy;
        toy.rooted = rooted;
        if (!rooted) toy.SetAdjValue(eAdjSize, 100);
        // Emptied so that the message looked for below must come from this round.
        traced.clear();
        // A larger budget than usual, leaving room for four swats and for the goal to give up.
        RunGoal(eGoalPlayWithSprite, pet, &toy, nullptr, 200);
        // The swats succeed here, so this limit counts swats made and is separate from the limit
        // on failures.
        EXPECT_EQ(runs, std::vector<int>(acquire::kMostSwats, ePlanSwatSprite));
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
        EXPECT_TRUE(Traced("gives up after 4 swats"));
    }
}

TEST_F(PlayGoalsTest, AFetchToyInTheCaseIsKnockedOutFirstThenFetched)
{
    PlayGoalsPlayPet pet;
    PlayGoalsToy ball;
    pet.inContainer = true;
    InstallPlan(ePlanSwatSprite, [&](CharacterSprite&, PlanToken& token) {
        runs.push_back(token.kind);
        pet.inContainer = false;
        pet.Goals().PlanSuccess();
    });
    RunGoal(eGoalPlayFetch, pet, &ball, &cursor);
    EXPECT_EQ(runs, (std::vector<int>{ePlanSwatSprite, ePlanPlayFetch}));
    // The goal keeps both its targets through the swat: the ball to fetch and the hand to bring it
    // to.
    EXPECT_EQ(planTargets.back(), std::make_pair(static_cast<VrelSprite*>(&ball), static_cast<VrelSprite*>(&cursor)));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    // The toy is out of the case by now, so the strong box alone stops this run before a plan
    // starts.
    pet.strongBox = true;
    RunGoal(eGoalPlayFetch, pet, &ball, &cursor);
    EXPECT_TRUE(runs.empty()) << "a strong box ends fetch";
}

TEST_F(PlayGoalsTest, NudgingAndPropsRunTheirPlans)
{
    PlayGoalsPlayPet pet;
    PlayGoalsToy toy, prop("prop");
    RunGoal(eGoalPushWithNose, pet, &toy);
    EXPECT_EQ(runs, std::vector<int>{ePlanPushWithNose});
    EXPECT_EQ(planTargets.front().first, &toy);
    // With both sprites given, the first is passed over as the thing to nudge.
    RunGoal(eGoalPushWithNose, pet, &toy, &prop);
    EXPECT_EQ(planTargets.front().first, &prop) << "the second sprite is nudged when there is one";
    RunGoal(eGoalPropUsed, pet, &prop);
    EXPECT_EQ(runs, std::vector<int>{ePlanGoToSprite});
    // Going to look at a used prop is an ordinary walk to it, with 1 as the plan's first
    // parameter.
    EXPECT_EQ(params.front(), 1);
}

} // namespace
} // namespace behaviourtest
