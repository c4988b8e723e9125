// The cat fight: the master's end rules, the slave's spin, toy grabs and throws, role changes and the end that
// both pets play and report once.
#include "BoutTestSupport.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/WorldFixture.h"

namespace behaviourtest {
namespace {

using CatFightStatesTest = BoutTest;

// Both flags are set before either pet enters the fight, and the master enters first. The order
// matters: the master's first pop sets the spin step, and the slave's entry already turns by it.
void StartFight(BoutPet& master, BoutPet& slave)
{
    master.mBouts.catFighting = slave.mBouts.catFighting = true;
    master.CatFight2(&slave, true);
    slave.CatFight2(&master, false);
}

// The master's counted actions when it first leaves for the end, or -1 when it never did.
int ActionsBeforeTheEnd(BoutPet& master, BoutPet& slave, int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Read before the update, so the result is the count the master had on going into the pass
        // in which it left, whatever that update does to the counter.
        const int counted = master.mBouts.actionCount;
        master.finished = true;
        slave.finished = false;
        SCOPED_TRACE(i);
        master.UpdateState();
        slave.UpdateState();
        if (master.GetCurrentState() != eStateCatFighter) return counted;
    }
    // Every row asks for at least 0 actions, so -1 fails even the row that expects an immediate
    // end.
    return -1;
}

TEST_F(CatFightStatesTest, TheMasterEndsOnlyAfterFourActionsUnlessBothStandAboveTheHorizon)
{
    struct Row {
        const char* name;
        int horizon;      // points above it are above the horizon
        XRect masterRect; // where the master is drawn
        // Inclusive bounds on the master's action count. Equal bounds demand an exact count: off
        // the screen the master leaves with exactly four, above the horizon with none. The 1000
        // leaves the floor row open at the top, where the end depends on the draws.
        int fewest, most;
    } const rows[] = {
        {"on the floor", 0, XRect(250, 250, 350, 350), 4, 1000},
        {"off the screen", 0, XRect(-200, 250, -100, 350), 4, 4},
        {"both above the horizon", 400, XRect(250, 250, 350, 350), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            platform::GlobalRandom().Seed(seed);
            a->NewState(0);
            b->NewState(0);
            a->horizon = b->horizon = r.horizon;
            a->drawn = r.masterRect;
            StartFight(*a, *b);
            SetFrame(++frame);
            const int counted = ActionsBeforeTheEnd(*a, *b, 200);
            EXPECT_GE(counted, r.fewest) << "seed " << seed;
            EXPECT_LE(counted, r.most) << "seed " << seed;
            EXPECT_EQ(a->GetCurrentState(), eStateCatFightEnd);
        }
    }
}

TEST_F(CatFightStatesTest, BothPetsEndTheFightAndEachReportsOnce)
{
    for (uint32_t seed : {3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        a->NewState(0);
        b->NewState(0);
        // Cleared after the switch to state 0, which may itself leave records behind; the lists
        // below must hold this fight's single report and nothing else.
        a->ClearRecords();
        b->ClearRecords();
        a->goals->moveOnWhenReported = b->goals->moveOnWhenReported = true;
        StartFight(*a, *b);
        for (int i = 0; i < 1000 && (a->GetCurrentState() != 0 || b->GetCurrentState() != 0); ++i) {
            // Finished on odd passes only, so each action gets one unfinished frame before the
            // frame that ends it.
            a->finished = b->finished = i % 2 == 1;
            Frame();
        }
        EXPECT_EQ(a->GetCurrentState(), 0);
        EXPECT_EQ(b->GetCurrentState(), 0);
        EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 3"});
        EXPECT_EQ(b->goals->calls, std::vector<std::string>{"step 3"});
        EXPECT_EQ(a->held.get(), nullptr);
        EXPECT_EQ(b->held.get(), nullptr);
    }
}

TEST_F(CatFightStatesTest, LeavingTheEndEarlyReportsOnceAfterTheSwitch)
{
    // The flag is set by hand because the end state is entered here without a fight before it.
    a->mBouts.catFighting = true;
    a->NewState(eStateCatFightEnd);
    a->ClearRecords();
    a->NewState(0);
    EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 3"});
    EXPECT_EQ(a->goals->statesAtReport, std::vector<int>{0}) << "reported once the pet is in its new state";
    EXPECT_FALSE(a->mBouts.catFighting);
    EXPECT_EQ(a->detaches.size(), 0u);
    // Leaving the first time cleared the flag, so this second pass through the end state adds no
    // report.
    a->NewState(eStateCatFightEnd);
    a->NewState(0);
    EXPECT_EQ(a->goals->calls.size(), 1u) << "once per fight";
}

TEST_F(CatFightStatesTest, TheSlaveSpinsWithTheMasterEveryFrame)
{
    a->rotation = 20;
    b->rotation = 100;
    StartFight(*a, *b);
    EXPECT_EQ(a->mBouts.spinStep, 5) << "set by the master's first pop";
    EXPECT_EQ(b->GetFudger(kFudgerRotation).GetValue(), 105) << "the slave spins from its first frame";
    // The step is added to the rotation the slave has now: 101 + 5 = 106. Counting on from the
    // earlier target of 105 would give 110.
    b->rotation = 101;
    Frame();
    EXPECT_EQ(b->GetFudger(kFudgerRotation).GetValue(), 106);
    // 126 + 5 = 131, which is past the signed range of a 256-step turn and wraps to 131 - 256 =
    // -125.
    b->rotation = 126;
    Frame();
    EXPECT_EQ(b->GetFudger(kFudgerRotation).GetValue(), -125) << "normalised";
}

TEST_F(CatFightStatesTest, AHeldToyIsThrownAwayAQuarterOfTheTime)
{
    ToySprite toy;
    StartFight(*a, *b);
    int frames = 0, throws = 0;
    for (int i = 0; i < 400; ++i) {
        // The toy is handed back in every pass, since a throw in the pass before may have taken it
        // away.
        b->held = &toy;
        b->detaches.clear();
        ++frames;
        Frame();
        if (!b->detaches.empty()) {
            EXPECT_EQ(b->detaches[0], 300) << "thrown at speed 300";
            ++throws;
        }
        // The fight can end by itself during 400 frames; starting it again keeps a fighting slave
        // in each pass.
        if (b->GetCurrentState() != eStateCatFightee) StartFight(*a, *b);
    }
    // With 400 frames the count must lie strictly between 60 and 140, around the expected 100.
    EXPECT_GT(throws, frames * 15 / 100);
    EXPECT_LT(throws, frames * 35 / 100);
}

TEST_F(CatFightStatesTest, TheSlaveGrabsAtMostOneToyInsideTheFightPerActionAndNoneWhileHolding)
{
    worldtest::TestArea area("Fight");
    ToySprite outside, first, second;
    struct Placed {
        ToySprite* toy;
        XPoint at;
    } const placed[] = {{&outside, {250, 400}}, {&first, {349, 300}}, {&second, {250, 250}}};
    // Each toy is a 10 by 10 square around its point. The first toy's x of 349 lies just inside
    // the right edge of 350, the second sits on the top left corner, which counts as inside, and
    // the outside one is below the bottom of 350.
    for (const Placed& p : placed) {
        p.toy->SetDrawRect(XRect(p.at.x - 5, p.at.y - 5, p.at.x + 5, p.at.y + 5));
        area.AddVrel(*p.toy, -1);
        b->toys.push_back(p.toy);
    }
    // The fight spans both pets: the right and bottom edges are outside it.
    a->drawn = XRect(250, 250, 300, 350);
    // Together the rectangles span 250 to 350 both ways. The first toy is within the slave's
    // rectangle alone and the second within the master's alone, so testing either pet by itself
    // would miss one.
    b->drawn = XRect(280, 250, 350, 350);
    StartFight(*a, *b);
    int grabs = 0;
    for (int i = 0; i < 200 && b->GetCurrentState() == eStateCatFightee && a->GetCurrentState() == eStateCatFighter;
         ++i) {
        const bool wasHolding = b->held.get() != nullptr;
        b->attaches.clear();
        b->detaches.clear();
        // The slave's action is finished every frame, which gives it a chance to grab each time,
        // while the master's is held unfinished so that the fight goes on.
        a->finished = false;
        b->finished = true;
        Frame();
        int toyGrabs = 0;
        for (const auto& at : b->attaches)
            if (at.sprite != a.get()) {
                ++toyGrabs;
                EXPECT_EQ(at.ball, 103) << "in the mouth";
                EXPECT_NE(at.sprite, &outside);
            }
        EXPECT_LE(toyGrabs, 1);
        // A slave that let go during this frame may grab again in it, so the check covers just the
        // frames in which it kept its toy.
        if (wasHolding && b->detaches.empty()) {
            EXPECT_EQ(toyGrabs, 0) << "frame " << i;
        }
        grabs += toyGrabs;
    }
    // Without this the limits above would also pass for a slave that grabs nothing.
    EXPECT_GT(grabs, 0);
    // The toys are destroyed before the area, being declared after it, so they have to leave its
    // list first.
    for (const Placed& p : placed) area.RemVrel(*p.toy);
}

} // namespace
} // namespace behaviourtest
