// Wrestling and nipping between two pets: the master's pickers, the slave's mapping, the clean-ups, the openings
// and swaps, and the rules that end a bout or turn nipping into wrestling.
#include "BoutTestSupport.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/ToySprite.h"

#include <algorithm>
#include <set>

namespace behaviourtest {
namespace {

using WrestlingStatesTest = BoutTest;

// Starts a bout the way its plan does: the flag on both pets, then the master, then the slave.
void StartWrestling(BoutPet& master, BoutPet& slave)
{
    master.mBouts.wrestling = slave.mBouts.wrestling = true;
    master.WrestlePet2(&slave, true);
    slave.WrestlePet2(&master, false);
}

// The master enters first here too, so the nippee comes in while the nipper's action is not yet
// fresh. TheNippeeWaitsUntilTheNipperReleasesItsAction builds on that.
void StartNipping(BoutPet& master, BoutPet& slave)
{
    master.mBouts.nipping = slave.mBouts.nipping = true;
    master.NipAtPet2(&slave, true);
    slave.NipAtPet2(&master, false);
}

TEST_F(WrestlingStatesTest, SlavesMapOnlyAFreshMasterActionAndConsumeIt)
{
    // Slave is the answer expected while the master's action is fresh, stale the one expected when
    // it is not. Nipping uses 1 for nothing fresh and 0 for an action outside its table, so master
    // 254 gives 1, then 255 once fresh, while 230 gives 0. Wrestling and fights answer 0 in both
    // cases.
    struct Row {
        const char* kind;
        int master, slave, stale;
    } const rows[] = {
        {"wrestle", 230, 231, 0}, {"wrestle", 232, 233, 0}, {"wrestle", 236, 245, 0}, {"wrestle", 238, 237, 0},
        {"wrestle", 240, 239, 0}, {"wrestle", 241, 246, 0}, {"wrestle", 242, 247, 0}, {"wrestle", 243, 248, 0},
        {"wrestle", 253, 251, 0}, {"wrestle", 228, 0, 0},   {"fight", 267, 270, 0},   {"fight", 268, 271, 0},
        {"fight", 269, 272, 0},   {"fight", 273, 0, 0},     {"nip", 254, 255, 1},     {"nip", 256, 257, 1},
        {"nip", 258, 259, 1},     {"nip", 260, 261, 1},     {"nip", 262, 263, 1},     {"nip", 264, 265, 1},
        {"nip", 230, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kind << " " << r.master);
        const std::string kind = r.kind;
        // Each call runs the real mapping again, so a second call shows whether the first one used
        // up the flag.
        auto map = [&] {
            return kind == "wrestle" ? b->MapWrestlerMasterToSlave(a.get())
                   : kind == "fight" ? b->MapCatFighterMasterToSlave(a.get())
                                     : b->MapNipperMasterToSlave(a.get());
        };
        a->Perception().action = r.master;
        // Both flags are cleared and set together, so one loop body serves all three kinds without
        // knowing which flag a mapping reads.
        a->mBouts.freshAction = a->mBouts.nipFresh = false;
        EXPECT_EQ(map(), r.stale) << "nothing fresh yet";
        a->mBouts.freshAction = a->mBouts.nipFresh = true;
        EXPECT_EQ(map(), r.slave);
        // Wrestling and fights consume the flag; the nippee clears the nip flag itself.
        EXPECT_EQ(map(), kind == "nip" ? r.slave : r.stale) << "mapped a second time";
    }
    // A null master is answered like one with nothing fresh: 0 for wrestling, 1 for nipping.
    EXPECT_EQ(b->MapWrestlerMasterToSlave(nullptr), 0);
    EXPECT_EQ(b->MapNipperMasterToSlave(nullptr), 1);
}

TEST_F(WrestlingStatesTest, PickersAnswerOnlyTheirTablesActionsAndMarkThemFresh)
{
    // Positions 17 and 19 each have a table of actions; 18 and 1 have none for the wrestler, and
    // the picker answers 0 there.
    struct Row {
        int position;
        std::set<int> allowed;
    } const rows[] = {{17, {230, 232, 236}}, {19, {243, 241, 242, 238, 240, 253}}, {18, {0}}, {1, {0}}};
    for (const Row& r : rows) {
        a->SetPosition(r.position);
        std::set<int> seen;
        // The sets must match exactly, so the draws have to bring up each allowed action at least
        // once and nothing else. An action added to a table with a very small chance might need
        // more than 400 draws.
        for (int i = 0; i < 400; ++i) {
            // Clearing the flag before each draw makes the check below prove that this very call
            // set it, even when the action picked is 0.
            a->mBouts.freshAction = false;
            seen.insert(a->GetWrestlerAction());
            EXPECT_TRUE(a->mBouts.freshAction);
        }
        EXPECT_EQ(seen, r.allowed) << "position " << r.position;
    }
    std::set<int> fights;
    // The pet still stands in position 1 from the last row, where the wrestler's picker has
    // nothing to offer, yet the fight picker brings up its three actions.
    for (int i = 0; i < 400; ++i) fights.insert(a->GetCatFighterAction());
    EXPECT_EQ(fights, (std::set<int>{267, 268, 269}));
}

TEST_F(WrestlingStatesTest, AnActionFromAnotherPositionMapsToNothingWithAWarning)
{
    CaptureWarnings();
    a->SetPosition(5);
    // Storing the picker's 0 as the master's action hands the mapping a value outside its table.
    // The single warning counted below is the mapping's, so the picker itself stays silent.
    a->Perception().action = a->GetWrestlerAction();
    EXPECT_EQ(a->Perception().action, 0);
    EXPECT_EQ(b->MapWrestlerMasterToSlave(a.get()), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Unknown wrestle master animation: MapWrestlerMasterToSlave"), std::string::npos);
    // Mapping back is not the inverse of mapping forward: 233 is the slave's answer to 232, but
    // from slave to master it gives 0 and a second warning.
    b->Perception().action = 233;
    EXPECT_EQ(a->MapWrestlerSlaveToMaster(b.get()), 0);
    EXPECT_EQ(warnings.size(), 2u);
    // These slave actions do have a master's counterpart. None of them is among the answers
    // expected from the forward mapping in the first test.
    for (auto [slave, master] : {std::pair{235, 234}, {249, 244}, {252, 250}}) {
        b->Perception().action = slave;
        EXPECT_EQ(a->MapWrestlerSlaveToMaster(b.get()), master);
    }
}

TEST_F(WrestlingStatesTest, ACleanUpReportsOnceAndReleasesAHeldPet)
{
    // Each row pairs a bout's flag with the clean-up that ends that bout, through member pointers,
    // so the three kinds are held to the same rules.
    struct Row {
        const char* kind;
        bool BoutRecord::*flag;
        void (PetSprite::*cleanUp)(bool);
    } const rows[] = {{"wrestling", &BoutRecord::wrestling, &PetSprite::CleanUpAfterWrestling},
                      {"nipping", &BoutRecord::nipping, &PetSprite::CleanUpAfterNipping},
                      {"cat fight", &BoutRecord::catFighting, &PetSprite::CleanUpAfterCatFighting}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        a->ClearRecords();
        a->mBouts.*r.flag = true;
        // The hold is set directly, without an attach, so that the clean-up has something to let
        // go of.
        a->held = b.get();
        (a.get()->*r.cleanUp)(true);
        (a.get()->*r.cleanUp)(true);
        // Two clean-ups leave one report and one detach: the first drops the flag, and the second
        // finds no bout left to end.
        EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 3"});
        EXPECT_EQ(a->detaches, std::vector<int>{-1}) << "let go without a throw";
        EXPECT_FALSE(a->mBouts.*r.flag);

        a->ClearRecords();
        // With false the flag is dropped quietly. The reporting clean-up that follows then has
        // nothing to report, so leaving a state first can never lead to a late step 3.
        a->mBouts.*r.flag = true;
        (a.get()->*r.cleanUp)(false);
        EXPECT_TRUE(a->goals->calls.empty()) << "a clean-up on leaving reports nothing";
        (a.get()->*r.cleanUp)(true);
        EXPECT_TRUE(a->goals->calls.empty()) << "and the bout is over";
    }
}

TEST_F(WrestlingStatesTest, TheOpeningGreetingFollowsTheAffinityKindTowardsThePartner)
{
    struct Row {
        const char* name;
        bool known;
        int kind;
        int greeting;
    } const rows[] = {
        // The unknown row comes first: once learned, a partner stays known.
        {"an unknown partner (kind 1)", false, 1, 93},
        {"a known partner of kind 0", true, 0, 97},
        {"a known partner of kind 1", true, 1, 93},
        {"a known partner of kind 2", true, 2, 93},
    };
    // Each pet's record keeps what it has learned of the other.
    KoviInfo records[2];
    for (int i = 0; i < 2; ++i) {
        BoutPet& pet = i == 0 ? *a : *b;
        // The two ids must differ (11 and 12), because an affinity is stored under the partner's
        // guid. The id is set before it is copied into the ancestry below.
        pet.GetLoadInfo().guid.bytes[0] = uint8_t(11 + i);
        records[i].associations = std::make_unique<AssociationMatrix>();
        records[i].ancestry = std::make_unique<AncestryInfo>();
        records[i].ancestry->guid = pet.GetLoadInfo().guid;
        // The pet gets a plain pointer to a local of this test, so it has to be taken back before
        // the test returns.
        pet.SetKoviInfo(&records[i]);
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        a->NewState(0);
        b->NewState(0);
        if (r.known) {
            // Affinity is set in both directions, since each pet greets by what its own record
            // says of the other.
            for (auto [pet, other] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}}) {
                pet->GetPersonality()->LearnAboutSprite(other);
                pet->GetPersonality()->SetAffinity(other->GetLoadInfo().guid, AffinityDescriptor{r.kind, 0});
            }
        }
        a->ClearRecords();
        b->ClearRecords();
        a->SetPosition(17);
        StartWrestling(*a, *b);
        // The two push in opposite order: with kind 0 the master greets with 97 and then opens
        // with 228, while the slave plays 229 first and greets after it.
        EXPECT_EQ(a->pushed, (std::vector<int>{r.greeting, 228}));
        EXPECT_EQ(b->pushed, (std::vector<int>{229, r.greeting}));
    }
    // Both leave their states while the records still exist; only then are the records unhooked,
    // as they end with this function.
    a->NewState(0);
    b->NewState(0);
    a->SetKoviInfo(nullptr);
    b->SetKoviInfo(nullptr);
}

TEST_F(WrestlingStatesTest, TheMasterOpensHoldingTheSlaveAndARoleSwapReentersWithoutAnOpening)
{
    a->SetPosition(17);
    StartWrestling(*a, *b);
    ASSERT_EQ(a->GetCurrentState(), eStateWrestler);
    ASSERT_EQ(b->GetCurrentState(), eStateWrestlee);
    ASSERT_EQ(a->attaches.size(), 1u);
    EXPECT_EQ(a->attaches[0].sprite, b.get());
    EXPECT_EQ(a->attaches[0].ball, 120);
    EXPECT_EQ(a->attaches[0].secondBall, 116);
    // Strangers: an unknown partner counts as affinity kind 1, greeted with 93.
    EXPECT_EQ(a->pushed, (std::vector<int>{93, 228}));
    EXPECT_EQ(b->pushed, (std::vector<int>{229, 93}));

    // The master chooses a swap action and comes back as master: the hold stays, no opening, no reset.
    a->SetPosition(18);
    a->NewState(eStateWrestleSwitch);
    ASSERT_EQ(a->GetCurrentState(), eStateWrestleSwitch);
    EXPECT_FALSE(a->mBouts.willBeWrestlee);
    // The opening's attach is still recorded here. Without clearing it, the checks below could not
    // tell a kept hold from a new one.
    a->ClearRecords();
    a->SetPosition(17);
    a->finished = true;
    // Only the master is updated, so the slave cannot add anything to what is checked next.
    SetFrame(++frame);
    a->UpdateState();
    ASSERT_EQ(a->GetCurrentState(), eStateWrestler);
    EXPECT_TRUE(a->attaches.empty());
    EXPECT_TRUE(a->detaches.empty());
    EXPECT_TRUE(a->resets.empty());
    EXPECT_EQ(a->held.get(), b.get());
    ASSERT_GE(a->pushed.size(), 2u);
    // The second push must come from position 17's table, which shows that the master went
    // straight on to an ordinary action.
    EXPECT_TRUE(a->pushed[1] == 230 || a->pushed[1] == 232 || a->pushed[1] == 236) << a->pushed[1];
    EXPECT_EQ(std::count(a->pushed.begin(), a->pushed.end(), 228), 0);
    EXPECT_TRUE(a->mBouts.wrestling) << "a swap is no end of the bout";
}

TEST_F(WrestlingStatesTest, AWrestlerWhoseDirectionIsZeroNeverTurns)
{
    a->SetPosition(17);
    StartWrestling(*a, *b);
    a->mBouts.turnDirection = 0;
    b->mBouts.wrestling = false;
    a->goals->moveOnWhenReported = true;
    int turns = 0, frames232 = 0;
    for (int i = 0; i < 300 && a->GetCurrentState() == eStateWrestler; ++i) {
        // The action finishes on every third frame (i = 2, 5, 8 and so on), so each pick plays for
        // a while and many picks fit into the 300 frames.
        a->finished = i % 3 == 2;
        b->finished = false;
        Frame();
        // Turning belongs to 232, so its frames are counted as well: without them, zero turns
        // would prove nothing.
        frames232 += a->Perception().action == 232;
        turns += a->mBouts.rotationStep != 0;
        EXPECT_EQ(a->mBouts.turnDirection, 0);
    }
    EXPECT_GT(frames232, 0);
    EXPECT_EQ(turns, 0);

    // With a direction the master does turn during 232, and the slave turns with it.
    a->SetPosition(17);
    a->goals->moveOnWhenReported = false;
    StartWrestling(*a, *b);
    a->mBouts.turnDirection = 1;
    a->Perception().action = 232;
    a->finished = false;
    // The action is held unfinished at 232, and the loop stops at the first step taken. With
    // direction 1 that step must be positive, from 1 to 5.
    for (int i = 0; i < 40 && a->mBouts.rotationStep == 0; ++i) Frame();
    EXPECT_GE(a->mBouts.rotationStep, 1);
    EXPECT_LE(a->mBouts.rotationStep, 5);
}

TEST_F(WrestlingStatesTest, AWrestlerOffTheScreenEndsTheBoutAtItsNextFinishedAction)
{
    a->SetPosition(17);
    StartWrestling(*a, *b);
    // Only the left part of the body is out, at -20, while the right side reaches 80: being partly
    // off the screen is enough.
    a->drawn = XRect(-20, 250, 80, 350);
    Frame();
    EXPECT_TRUE(a->goals->calls.empty()) << "not before the action finishes";
    a->finished = true;
    Frame();
    EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 3"});
    EXPECT_FALSE(a->mBouts.wrestling);
    // The slave sees its master gone from the bout as soon as the plan moves the master on.
    a->NewState(0);
    Frame();
    EXPECT_EQ(b->goals->calls, std::vector<std::string>{"step 3"});
}

TEST_F(WrestlingStatesTest, APartnerThatIsGoneOrNoPetEndsTheBoutWithoutBeingTouched)
{
    for (bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "gone" : "not a pet");
        // The partner is made anew for each round because one round destroys it, which the
        // fixture's own pet must not suffer.
        auto other = std::make_unique<BoutPet>(13);
        ToySprite toy;
        a->ClearRecords();
        a->SetPosition(17);
        a->mBouts.wrestling = true;
        a->WrestlePet2(other.get(), true);
        // The partner is destroyed while the master is still in its wrestling state, so the next
        // frame has to notice the loss without reaching through the old target.
        if (gone)
            other.reset();
        else
            a->Perception().target = &toy;
        Frame();
        EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 3"});
        // The state is left before the toy and the partner go out of scope at the end of the
        // round.
        a->NewState(0);
    }
}

TEST_F(WrestlingStatesTest, TheNippeeWaitsUntilTheNipperReleasesItsAction)
{
    a->finished = b->finished = false;
    StartNipping(*a, *b);
    ASSERT_EQ(b->GetCurrentState(), eStateNippee);
    // This 1 is what MapNipperMasterToSlave answers for a stale action.
    EXPECT_EQ(b->Perception().action, 1) << "the nipper's action is not fresh yet";
    a->Perception().action = 254;
    b->ClearRecords();
    SetFrame(++frame);
    // The nipper is updated alone so that its flag can be seen before the nippee clears it.
    a->UpdateState();
    EXPECT_EQ(a->mBouts.popCount, 2);
    EXPECT_TRUE(a->mBouts.nipFresh) << "at the second pop of 254";
    // The nippee sees the flag on its next frame, answers 255 at once and clears the flag.
    b->UpdateState();
    ASSERT_GE(b->pushed.size(), 1u);
    EXPECT_EQ(b->pushed[0], 255);
    EXPECT_EQ(b->Perception().action, 255);
    EXPECT_FALSE(a->mBouts.nipFresh);
    EXPECT_EQ(b->resets, std::vector<int>{eResetHard});
}

TEST_F(WrestlingStatesTest, ANipInitiatorWhosePartnerMovesAwayBeforeTheHoldEndsTheBout)
{
    // Before the hold the partner may stray 30 but not 31, to either side. Once the cue has
    // brought the hold, even 60 does not end the bout.
    struct Row {
        int moved;
        bool cuedFirst;
        bool ends;
    } const rows[] = {{30, false, false}, {31, false, true}, {-31, false, true}, {60, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "moved " << r.moved << (r.cuedFirst ? " after the cue" : ""));
        a->NewState(0);
        b->NewState(0);
        a->ClearRecords();
        // The last row moved the partner, so it is put back before the distance is measured again.
        b->location = XPoint(300, 300);
        a->SetCue(2, false);
        a->finished = b->finished = false;
        a->mBouts.nipping = b->mBouts.nipping = true;
        a->mBouts.initiator = true;
        b->mBouts.initiator = false;
        a->NewState(eStateNipToWrestle);
        b->NewState(eStateNipToWrestle);
        EXPECT_TRUE(a->mBouts.wrestling);
        EXPECT_FALSE(a->mBouts.nipping);
        EXPECT_EQ(a->pushed, std::vector<int>{264});
        if (r.cuedFirst) {
            // The cue is on for one frame only, enough for the initiator to take hold.
            a->SetCue(2, true);
            Frame();
            a->SetCue(2, false);
            EXPECT_EQ(a->held.get(), b.get());
        }
        b->location.x += r.moved;
        Frame();
        EXPECT_EQ(a->goals->calls.size(), r.ends ? 1u : 0u);
        EXPECT_EQ(a->mBouts.wrestling, !r.ends);
    }
}

TEST_F(WrestlingStatesTest, OnlyPeersTurnNippingAroundOrIntoWrestling)
{
    // Peers are pets that are neither adult nor child to each other; both pets are given the same
    // answers.
    struct Row {
        bool adultTo, childTo;
        bool turns;
    } const rows[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "adult " << r.adultTo << " child " << r.childTo);
        bool sawChange = false, sawLead = false;
        // The changes come by chance, so 30 bouts of 40 frames are watched. Peers must show each
        // change at least once, the others not in any of the 1200 frames.
        for (int bout = 0; bout < 30; ++bout) {
            a->NewState(0);
            b->NewState(0);
            a->ClearRecords();
            b->ClearRecords();
            a->adultToPartner = b->adultToPartner = r.adultTo;
            a->childToPartner = b->childToPartner = r.childTo;
            a->finished = b->finished = true;
            StartNipping(*a, *b);
            for (int i = 0; i < 40; ++i) {
                // The flag is raised again before each frame, so the nippee is not left waiting
                // for an action to answer.
                a->mBouts.nipFresh = true;
                Frame();
                for (int s : a->switches) sawChange |= s == eStateNipToWrestle;
                for (int s : b->switches) sawLead |= s == eStateNipper;
            }
        }
        EXPECT_EQ(sawChange, r.turns) << "nipper turns the bout into wrestling";
        EXPECT_EQ(sawLead, r.turns) << "nippee takes the lead";
    }
}

TEST_F(WrestlingStatesTest, AWrestlingBoutRunsToItsEndAndBothStepsAreReportedOnce)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        a->NewState(0);
        b->NewState(0);
        a->ClearRecords();
        b->ClearRecords();
        // A pet that reports its step is moved on at once, which is what lets the loop below see
        // both reach state 0.
        a->goals->moveOnWhenReported = b->goals->moveOnWhenReported = true;
        a->SetPosition(17);
        b->SetPosition(18);
        StartWrestling(*a, *b);
        for (int i = 0; i < 2000 && (a->GetCurrentState() != 0 || b->GetCurrentState() != 0); ++i) {
            // Actions finish on odd frames only, so there is a frame with the action still running
            // between any two that end one.
            a->finished = b->finished = i % 2 == 1;
            // The swap actions end in the other role's positions.
            if (a->GetCurrentState() == eStateWrestleSwitch) a->SetPosition(a->mBouts.willBeWrestlee ? 18 : 17);
            if (b->GetCurrentState() == eStateWrestleSwitch) b->SetPosition(b->mBouts.willBeWrestlee ? 18 : 17);
            Frame();
        }
        EXPECT_EQ(a->GetCurrentState(), 0);
        EXPECT_EQ(b->GetCurrentState(), 0);
        // One report each is expected however often the roles were swapped on the way, since a
        // swap does not end the bout.
        EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 3"});
        EXPECT_EQ(b->goals->calls, std::vector<std::string>{"step 3"});
        EXPECT_FALSE(a->mBouts.wrestling || b->mBouts.wrestling);
        EXPECT_EQ(a->held.get(), nullptr);
        EXPECT_EQ(b->held.get(), nullptr);
    }
}

} // namespace
} // namespace behaviourtest
