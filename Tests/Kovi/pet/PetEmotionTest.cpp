// A pet's emotions: merging, the full table, the ledge rules, wearing down and removal, the reactions' first
// visit, and the overall mood.
#include "PerceptionTestSupport.h"

namespace perceptiontest {
namespace {

// Checks how a pet's emotions are stored, worn down and turned into goals, searches and moods.
// Some tests go through the emotion manager, adding tokens and running frames until a dispatch
// pass has visited its table. Others hand a token straight to DispatchEmotions and read back its
// strength and the requests recorded by the pet's goals object. Those that depend on a goal being
// stacked turn on passOn and switch goal processing off before dispatching.
class EmotionTest : public PerceptionTest {
protected:
    // Runs frames until the next dispatch pass has run.
    static void Pass(EmotionManager& emotions)
    {
        for (int guard = 0; guard < 100; ++guard) {
            // The countdown is read before the update, because the frame that finds it at 1 or
            // less is the one that runs the pass. The guard turns a countdown that stops moving
            // into a failure rather than an endless loop.
            const int before = emotions.GetCountdown();
            emotions.UpdateEmotions();
            if (before <= 1) return;
        }
        FAIL() << "no pass";
    }
};

// An emotion is identified by its kind and its two sprites in order. Fear 40 wears to 39 in one
// pass; adding 70 lifts it to 70, and adding 20 then leaves it there, so strengths are neither
// summed nor replaced by the latest.
TEST_F(EmotionTest, TheSameFeelingMergesKeepingTheLargerStrengthAndTheHandledFlag)
{
    OurPet& dog = Pet(false);
    VrelSprite& a = Thing(300, {});
    VrelSprite& b = Thing(301, {});
    EmotionManager& emotions = *dog.GetEmotionManager();
    emotions.AddEmotion(EmotionToken(eEmotionFear, 40, &a, &b));
    Pass(emotions);
    ASSERT_EQ(emotions.GetLiveCount(), 1);
    EXPECT_EQ(emotions.GetTable()[0].handled, 1);
    EXPECT_EQ(emotions.GetTable()[0].strength, 39);

    emotions.AddEmotion(EmotionToken(eEmotionFear, 70, &a, &b));
    emotions.AddEmotion(EmotionToken(eEmotionFear, 20, &a, &b));
    ASSERT_EQ(emotions.GetLiveCount(), 1);
    EXPECT_EQ(emotions.GetTable()[0].strength, 70);
    EXPECT_EQ(emotions.GetTable()[0].handled, 1) << "a merge is no new emotion";

    // The same sprites in the other order, then the same order with another kind: both must take
    // new entries, which start unhandled.
    emotions.AddEmotion(EmotionToken(eEmotionFear, 70, &b, &a));
    emotions.AddEmotion(EmotionToken(eEmotionAnger, 70, &a, &b));
    EXPECT_EQ(emotions.GetLiveCount(), 3) << "swapped sprites or another kind are other emotions";
    EXPECT_EQ(emotions.GetTable()[1].handled, 0);
    // The query goes by sprite: b occurs in fear entries of 70, while the cursor occurs in none
    // and gives 0.
    EXPECT_EQ(emotions.GetEmotionValueTowardsSprite(eEmotionFear, &b), 70);
    EXPECT_EQ(emotions.GetEmotionValueTowardsSprite(eEmotionFear, cursor), 0);

    emotions.AddEmotion(EmotionToken(eEmotionFear, 70, &a, nullptr));
    EXPECT_EQ(emotions.GetLiveCount(), 3) << "a null sprite is ignored";
}

// The table is fixed at 30 entries, and a newcomer is dropped however strong it is: shame at 99
// does not push out an entry of 50. The loop after the warning checks that the stored entries kept
// their order and strengths.
TEST_F(EmotionTest, TheThirtyFirstEmotionIsDroppedWithAWarning)
{
    OurPet& cat = Pet(true);
    EmotionManager& emotions = *cat.GetEmotionManager();
    std::vector<VrelSprite*> sprites;
    for (int i = 0; i < 31; ++i) sprites.push_back(&Thing(int16_t(300 + i), {}));
    // A different first sprite for each token rules out merging, so 30 adds fill 30 entries. Kinds
    // run from 1 to 10 three times over and strengths from 50 to 79.
    for (int i = 0; i < 30; ++i) emotions.AddEmotion(EmotionToken(1 + i % 10, 50 + i, sprites[i], cursor));
    EXPECT_EQ(emotions.GetLiveCount(), 30);
    EXPECT_FALSE(Traced("list is full"));
    emotions.AddEmotion(EmotionToken(eEmotionShame, 99, sprites[30], cursor));
    EXPECT_TRUE(Traced("## WARNING: Cannot add emotion 10, list is full!!"));
    EXPECT_EQ(emotions.GetTable().GetCount(), 30);
    EXPECT_EQ(emotions.GetTable().GetCapacity(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(emotions.GetTable()[i].GetSprite1(), sprites[i]);
        EXPECT_EQ(emotions.GetTable()[i].strength, 50 + i);
    }
    // A merge still works in a full table.
    emotions.AddEmotion(EmotionToken(1, 90, sprites[0], cursor));
    EXPECT_EQ(emotions.GetTable()[0].strength, 90);
}

// Being on a ledge blocks both storing and dispatch, but what was stored earlier is kept. The
// countdown goes on running there, otherwise Pass would fail.
TEST_F(EmotionTest, NothingIsStoredOrDispatchedOnALedgeNorJustAfterALedgeEvent)
{
    OurPet& cat = Pet(true);
    VrelSprite& a = Thing(300, {});
    EmotionManager& emotions = *cat.GetEmotionManager();
    // Added before the pet goes onto the ledge, so that there is an entry whose strength can show
    // whether dispatch ran.
    emotions.AddEmotion(EmotionToken(eEmotionSad, 50, &a, cursor));
    cat.NewState(eStateBeOnLedge);
    emotions.AddEmotion(EmotionToken(eEmotionHappy, 50, &a, cursor));
    EXPECT_EQ(emotions.GetLiveCount(), 1) << "not stored on a ledge";
    Pass(emotions);
    EXPECT_EQ(emotions.GetTable()[0].strength, 50) << "not dispatched on a ledge";
    EXPECT_EQ(emotions.GetTable()[0].handled, 0);

    // Off the ledge, a ledge event a moment ago still holds dispatch back for five seconds.
    EventToken noise(eEventLoudNoise, &a, cursor);
    // The event is handled while the pet is still on the ledge; the state changes only afterwards,
    // leaving the recent event as the one thing holding dispatch back.
    ASSERT_TRUE(cat.HandleOnLedge(noise));
    cat.NewState(eStateMetascript);
    clock.Advance(4000);
    Pass(emotions);
    EXPECT_EQ(emotions.GetTable()[0].strength, 50);
    // This brings the total to exactly 5000 ms, which is enough: the next pass wears 50 down to
    // 49.
    clock.Advance(1000);
    Pass(emotions);
    EXPECT_EQ(emotions.GetTable()[0].strength, 49);
}

// After InitEmotions the first pass comes on frame 40 and the next on frame 60. Jealousy of 1
// reaches 0 in the first and is removed in the second, so a spent entry stays in the table for
// twenty frames and still counts as live.
TEST_F(EmotionTest, PassesComeEveryTwentyFramesAndASpentEmotionGoesOnTheNextPass)
{
    OurPet& dog = Pet(false);
    VrelSprite& a = Thing(300, {});
    VrelSprite& b = Thing(301, {});
    EmotionManager& emotions = *dog.GetEmotionManager();
    // Restarts the countdown, so that the frames counted below begin from a known point.
    emotions.InitEmotions(&dog);
    emotions.AddEmotion(EmotionToken(eEmotionJealous, 1, &a, &b));
    emotions.AddEmotion(EmotionToken(eEmotionPride, 5, &b, &a));
    for (int frame = 1; frame < 40; ++frame) emotions.UpdateEmotions();
    EXPECT_EQ(emotions.GetTable()[0].strength, 1) << "the first pass comes at frame 40";
    emotions.UpdateEmotions();
    EXPECT_EQ(emotions.GetTable()[0].strength, 0);
    EXPECT_EQ(emotions.GetLiveCount(), 2) << "spent, but removed only on the next pass";
    EXPECT_EQ(emotions.GetTable()[1].strength, 5) << "pride has no reaction and keeps its strength";
    for (int frame = 1; frame < 20; ++frame) emotions.UpdateEmotions();
    EXPECT_EQ(emotions.GetLiveCount(), 2);
    emotions.UpdateEmotions();
    ASSERT_EQ(emotions.GetLiveCount(), 1);
    // Pride has moved up to index 0: removal closes the gap, so an index into the table does not
    // hold across passes.
    EXPECT_EQ(emotions.GetTable()[0].kind, eEmotionPride);
}

// The first visit to a strong emotion clears the goals already stacked. For fear that begins above
// 75. Anger clears them at 89 too, but asks for an outburst only from 90. Gratitude has no
// reaction, so even at 100 it drops nothing and does not wear down.
TEST_F(EmotionTest, AStrongEmotionsFirstVisitDropsItsGoalsAndRageAsksForAnOutburst)
{
    struct Case {
        int kind, strength;
        bool goalsDropped;
        std::vector<int> requests;
    } cases[] = {
        {eEmotionFear, 76, true, {}},
        {eEmotionFear, 75, false, {}},
        {eEmotionAnger, 90, true, {eGoalEmotional}},
        {eEmotionAnger, 89, true, {}},
        {eEmotionGratitude, 100, false, {}},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.strength);
        OurPet& pet = Pet(false, id++);
        VrelSprite& toy = Thing(id++, {});
        // Insanity is set to 0 so that fear cannot turn into the insanity goal and change the
        // expected requests.
        pet.traits[eTraitInsanity] = 0;
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        pet.goals->AddGoal(GoalToken(eGoalChewOnSprite, 50, &toy, Get_EmptySprite(), -1, -1, -1));
        // Stacking the chewing goal is itself recorded as a request. Clearing the list leaves what
        // the dispatch adds.
        pet.goals->requests.clear();
        EmotionToken emotion(c.kind, c.strength, &toy, cursor);
        pet.DispatchEmotions(emotion);
        EXPECT_EQ(pet.goals->GetGoal(0).kind == eGoalChewOnSprite, !c.goalsDropped);
        EXPECT_EQ(pet.goals->Goals(), c.requests);
        if (!c.requests.empty()) {
            EXPECT_EQ(pet.goals->requests[0].values[0], 497);
        }
        // Later visits only wear it down.
        const int before = emotion.strength;
        pet.DispatchEmotions(emotion);
        EXPECT_EQ(pet.goals->requests.size(), c.requests.size());
        EXPECT_EQ(emotion.strength, c.kind == eEmotionGratitude ? before : before - 1);
    }
}

// A mood starts at 50, gains the summed strengths of its own kind and loses those of the opposite
// kind, held within 0 to 100. Kind 5 at 10 against kind 6 at 30 and 15 gives 50 + 10 - 45 = 15,
// and kind 6 gives 85. Happy 100 against sad 30 would be 120 and stops at 100. Kinds outside 1 to
// 10 give 0, not 50.
TEST_F(EmotionTest, TheOverallMoodSumsEachOppositePair)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> emotions; // kind, strength
        std::vector<std::pair<int, int>> moods;    // kind, value
    } cases[] = {
        {"none", {}, {{1, 50}, {2, 50}, {3, 50}, {4, 50}, {5, 50}, {6, 50}, {7, 50}, {8, 50}, {9, 50}, {10, 50}}},
        {"happy 100, sad 30", {{1, 100}, {2, 30}}, {{1, 100}, {2, 0}, {3, 50}}},
        {"fear beats crave", {{5, 10}, {6, 30}, {6, 15}}, {{5, 15}, {6, 85}}},
        {"outside the kinds", {{1, 20}}, {{0, 0}, {11, 0}, {-1, 0}}},
        {"an entry of kind 0 hides nothing after it", {{0, 40}, {1, 30}, {2, 5}}, {{1, 75}, {2, 25}}},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(true, id++);
        // A new sprite for each emotion keeps two of the same kind from merging, which would leave
        // the larger strength instead of the sum.
        for (auto [kind, strength] : c.emotions)
            pet.GetEmotionManager()->AddEmotion(EmotionToken(kind, strength, &Thing(id++, {}), cursor));
        for (auto [kind, value] : c.moods) EXPECT_EQ(pet.GetOverallEmotionValue(kind), value) << "kind " << kind;
    }
}

// The dying sprite is the first sprite of one emotion and the second of another, and both must go;
// the one between them has no tie to it and stays. The stacked goal and the social partner refer
// to it as well.
TEST_F(EmotionTest, ADyingSpriteTakesItsEmotionsGoalsAndSocialPartnerWithIt)
{
    OurPet& dog = Pet(false);
    VrelSprite& friendly = Thing(300, {});
    // Held by the test itself, so that it can be destroyed at a chosen moment. Its session id is
    // what the pet's destroyed list records.
    auto dying = std::make_unique<VrelSprite>();
    dying->SetSessionID(301);
    EmotionManager& emotions = *dog.GetEmotionManager();
    emotions.AddEmotion(EmotionToken(eEmotionHappy, 50, dying.get(), cursor));
    emotions.AddEmotion(EmotionToken(eEmotionFear, 50, &friendly, cursor));
    emotions.AddEmotion(EmotionToken(eEmotionAnger, 50, cursor, dying.get()));
    dog.goals->passOn = true;
    dog.goals->SetGoalProcessing(false);
    dog.goals->AddGoal(GoalToken(eGoalChewOnSprite, 50, dying.get(), Get_EmptySprite(), -1, -1, -1));
    dog.Perception().socialPartner1 = dying.get();
    dying.reset();
    ASSERT_EQ(dog.destroyed, std::vector<int>{301}) << "told by the dying sprite itself";
    ASSERT_EQ(emotions.GetLiveCount(), 1);
    EXPECT_EQ(emotions.GetTable()[0].GetSprite1(), &friendly);
    EXPECT_EQ(dog.goals->GetGoal(0).kind, -1);
    EXPECT_EQ(dog.diversionsStopped, 1);
    EXPECT_EQ(dog.Perception().socialPartner1.get(), nullptr);
}

// Rows sit on both sides of the thresholds. Anger needs 90, jealousy and shame 100, and shame
// works for the dog but not the cat. Fear of 80 runs only from a sprite nearby, 90 also from a
// distant one, and 100 raises the priority from 98 to 99. At insanity 100 the fear becomes an
// insanity goal, which names the empty sprite instead of the feared one.
TEST_F(EmotionTest, EachReactionStartsItsOwnGoalOnlyWhileNoneIsStackedForItsSprite)
{
    struct Case {
        const char* name;
        int kind, strength;
        bool cat = false;
        int insanity = 0;
        int level = 50;        // the pet's attitude towards the first sprite
        bool nearby = true;    // the first sprite stands by the pet
        std::vector<int> goals; // what the first dispatch adds
        int priority = 0;
        int values[3] = {};
    } cases[] = {
        {"anger 90", eEmotionAnger, 90, false, 0, 50, true, {eGoalEmotional}, 98, {497, 1, 1}},
        {"anger 89", eEmotionAnger, 89, false, 0, 50, true, {}},
        {"jealous 100", eEmotionJealous, 100, false, 0, 50, true, {eGoalEmotional}, 98, {498, 1, 0}},
        {"jealous 100, hated", eEmotionJealous, 100, false, 0, 0, true, {eGoalEmotional}, 98, {498, 1, 1}},
        {"jealous 99", eEmotionJealous, 99, false, 0, 50, true, {}},
        {"shame 100, dog", eEmotionShame, 100, false, 0, 50, true, {eGoalEmotional}, 98, {500, 1, 0}},
        {"shame 100, cat", eEmotionShame, 100, true, 0, 50, true, {}},
        {"fear 100", eEmotionFear, 100, false, 0, 50, true, {eGoalRunAwayFromSprite}, 99, {1, -1, -1}},
        {"fear 90, far", eEmotionFear, 90, false, 0, 50, false, {eGoalRunAwayFromSprite}, 98, {0, -1, -1}},
        {"fear 80, near", eEmotionFear, 80, false, 0, 50, true, {eGoalRunAwayFromSprite}, 98, {0, -1, -1}},
        {"fear 80, far", eEmotionFear, 80, false, 0, 50, false, {}},
        {"fear 75", eEmotionFear, 75, false, 0, 50, true, {}},
        {"fear 90, insane", eEmotionFear, 90, false, 100, 50, true, {eGoalInsanity}, 99, {-1, -1, -1}},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(c.cat, id++);
        pet.traits[eTraitInsanity] = c.insanity;
        VrelSprite& feared = Thing(id++, {}, c.nearby ? XPoint(330, 320) : XPoint(100, 100));
        VrelSprite& cause = Thing(id++, {});
        // The attitude matters to jealousy: at level 0 the third request value is 1, at 50 it is
        // 0.
        pet.relations[&feared] = {c.level, true};
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        EmotionToken emotion(c.kind, c.strength, &feared, &cause);
        pet.DispatchEmotions(emotion);
        ASSERT_EQ(pet.goals->Goals(), c.goals);
        // The visit costs one point whether or not it started a goal.
        EXPECT_EQ(emotion.strength, c.strength - 1);
        // Rows without a goal recorded no request, so there is no first entry to look at.
        if (c.goals.empty()) continue;
        const Request& r = pet.goals->requests[0];
        EXPECT_EQ(r.priority, c.priority);
        EXPECT_EQ(r.sprite1, c.goals[0] == eGoalInsanity ? Get_EmptySprite() : &feared);
        EXPECT_EQ(std::vector<int>(r.values, r.values + 3), std::vector<int>(c.values, c.values + 3));
        // Kept at its strength, the emotion adds nothing more while its goal is stacked.
        emotion.strength = c.strength;
        pet.DispatchEmotions(emotion);
        EXPECT_EQ(pet.goals->requests.size(), 1u);
    }
}

// Craving searches above 85: 86 does and 85 does not. The search carries both sprites of the
// emotion and is not forced.
TEST_F(EmotionTest, AStrongCravingSearchesForWhatItCravesUnlessAGoalIsAboutIt)
{
    for (auto [strength, searches] : {std::pair{86, 1}, {85, 0}}) {
        OurPet& pet = Pet(true, int16_t(200 + strength));
        VrelSprite& treat = Thing(int16_t(300 + strength), {});
        EmotionToken emotion(eEmotionCrave, strength, &treat, cursor);
        pet.DispatchEmotions(emotion);
        ASSERT_EQ(int(pet.goals->searches.size()), searches) << strength;
        if (searches) {
            const Search& s = pet.goals->searches[0];
            EXPECT_EQ(s.context, eSearchEvent);
            EXPECT_EQ(s.event, eEventPresented);
            EXPECT_EQ(s.sprite1, &treat);
            EXPECT_EQ(s.sprite2, cursor);
            EXPECT_FALSE(s.force);
        }
        // A goal about either sprite holds the search back.
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        // This goal names the cursor, the second sprite of the emotion, and leaves the first
        // empty, so a match on one side has to be enough.
        pet.goals->AddGoal(GoalToken(eGoalChewOnSprite, 50, Get_EmptySprite(), cursor, -1, -1, -1));
        // Well above the threshold, so strength cannot be the reason that no search is added.
        emotion.strength = 95;
        pet.DispatchEmotions(emotion);
        EXPECT_EQ(int(pet.goals->searches.size()), searches);
    }
}

// A pet neglected past its threshold, with its last attention days ago, leaves instead of running
// from what it fears. Fear keeps its full 100 while the pet is leaving; otherwise ten dispatches
// wear it to 90. In both outcomes the ten cycles add a single goal. The nursery is matched by name
// regardless of case, and there the pet runs away as usual.
TEST_F(EmotionTest, ANeglectedFrightenedPetLeavesOnceAndItsFearWaits)
{
    struct Case {
        const char* name;
        const char* areaName;
        bool host;
        int neglect, daysAgo;
        std::vector<int> goals;
    } cases[] = {
        {"by the door", "Den", false, 60, 2, {eGoalEnterPetDoor}},
        {"the host walks off", "Den", true, 60, 2, {eGoalGoToSprite}},
        {"in the nursery, any case", "nURSERY", false, 60, 2, {eGoalRunAwayFromSprite}},
        {"below the threshold", "Den", false, 29, 2, {eGoalRunAwayFromSprite}},
        {"attention today", "Den", false, 60, 0, {eGoalRunAwayFromSprite}},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worldtest::TestArea& here = MakeArea(c.areaName, true);
        // The fixture's current area is switched before the pet is made, since the room's name
        // decides whether it may leave.
        area = &here;
        OurPet& pet = Pet(false, id++);
        pet.traits[eTraitInsanity] = 0;
        // The utility sprites have to exist before the dispatch, because the departing host uses
        // number 0 as the marker it walks to.
        pet.InitPetSprite_SetUtilitySprites();
        pet.SetHostCharacter(c.host);
        // The threshold is 30: neglect of 60 is past it, 29 is not.
        pet.record.header[5] = 30;
        pet.record.biorhythms[eBioNeglect].SetVal(c.neglect);
        // The extra ten seconds put the last attention a little beyond the full number of days, so
        // two days ago is not a borderline value.
        pet.record.times[5] = int32_t(clock.Seconds() - c.daysAgo * 86400 - 10);
        VrelSprite& scary = Thing(id++, {}, XPoint(330, 320));
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        EmotionToken emotion(eEmotionFear, 100, &scary, cursor);
        for (int cycle = 0; cycle < 10; ++cycle) pet.DispatchEmotions(emotion);
        EXPECT_EQ(pet.goals->Goals(), c.goals);
        const bool leaves = c.goals[0] != eGoalRunAwayFromSprite;
        EXPECT_EQ(emotion.strength, leaves ? 100 : 90);
        if (c.host) {
            EXPECT_EQ(pet.detaches, std::vector<int>{5});
            EXPECT_TRUE(pet.mExitFlag);
            const Request& r = pet.goals->requests[0];
            EXPECT_EQ(r.sprite1, pet.GetUtilitySprite(0));
            EXPECT_EQ(r.values[0], pet.mBodySize);
            const XPoint marker = pet.GetUtilitySprite(0)->GetDrawPoint();
            const XRect play = Get_ShlGlobals()->mShlRect;
            // The host leaves to either side, so both are accepted. The marker stands two body
            // sizes outside the play rectangle: with a body size of 40 and a left edge at 0, that
            // is x = -80.
            EXPECT_TRUE(marker.x == play.left - 2 * pet.mBodySize || marker.x == play.right + 2 * pet.mBodySize);
        }
    }
}

} // namespace
} // namespace perceptiontest
