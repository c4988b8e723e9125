// A pet's emotions: merging, the full table, the ledge rules, wearing down and removal, the reactions' first
// visit, and the overall mood.
#include "PerceptionTestSupport.h"

namespace perceptiontest {
namespace {

class EmotionTest : public PerceptionTest {
protected:
    // Runs frames until the next dispatch pass has run.
    static void Pass(EmotionManager& emotions)
    {
        for (int guard = 0; guard < 100; ++guard) {
            const int before = emotions.GetCountdown();
            emotions.UpdateEmotions();
            if (before <= 1) return;
        }
        FAIL() << "no pass";
    }
};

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

    emotions.AddEmotion(EmotionToken(eEmotionFear, 70, &b, &a));
    emotions.AddEmotion(EmotionToken(eEmotionAnger, 70, &a, &b));
    EXPECT_EQ(emotions.GetLiveCount(), 3) << "swapped sprites or another kind are other emotions";
    EXPECT_EQ(emotions.GetTable()[1].handled, 0);
    EXPECT_EQ(emotions.GetEmotionValueTowardsSprite(eEmotionFear, &b), 70);
    EXPECT_EQ(emotions.GetEmotionValueTowardsSprite(eEmotionFear, cursor), 0);

    emotions.AddEmotion(EmotionToken(eEmotionFear, 70, &a, nullptr));
    EXPECT_EQ(emotions.GetLiveCount(), 3) << "a null sprite is ignored";
}

TEST_F(EmotionTest, TheThirtyFirstEmotionIsDroppedWithAWarning)
{
    OurPet& cat = Pet(true);
    EmotionManager& emotions = *cat.GetEmotionManager();
    std::vector<VrelSprite*> sprites;
    for (int i = 0; i < 31; ++i) sprites.push_back(&Thing(int16_t(300 + i), {}));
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

TEST_F(EmotionTest, NothingIsStoredOrDispatchedOnALedgeNorJustAfterALedgeEvent)
{
    OurPet& cat = Pet(true);
    VrelSprite& a = Thing(300, {});
    EmotionManager& emotions = *cat.GetEmotionManager();
    emotions.AddEmotion(EmotionToken(eEmotionSad, 50, &a, cursor));
    cat.NewState(eStateBeOnLedge);
    emotions.AddEmotion(EmotionToken(eEmotionHappy, 50, &a, cursor));
    EXPECT_EQ(emotions.GetLiveCount(), 1) << "not stored on a ledge";
    Pass(emotions);
    EXPECT_EQ(emotions.GetTable()[0].strength, 50) << "not dispatched on a ledge";
    EXPECT_EQ(emotions.GetTable()[0].handled, 0);

    // Off the ledge, a ledge event a moment ago still holds dispatch back for five seconds.
    EventToken noise(eEventLoudNoise, &a, cursor);
    ASSERT_TRUE(cat.HandleOnLedge(noise));
    cat.NewState(eStateMetascript);
    clock.Advance(4000);
    Pass(emotions);
    EXPECT_EQ(emotions.GetTable()[0].strength, 50);
    clock.Advance(1000);
    Pass(emotions);
    EXPECT_EQ(emotions.GetTable()[0].strength, 49);
}

TEST_F(EmotionTest, PassesComeEveryTwentyFramesAndASpentEmotionGoesOnTheNextPass)
{
    OurPet& dog = Pet(false);
    VrelSprite& a = Thing(300, {});
    VrelSprite& b = Thing(301, {});
    EmotionManager& emotions = *dog.GetEmotionManager();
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
    EXPECT_EQ(emotions.GetTable()[0].kind, eEmotionPride);
}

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
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        pet.goals->AddGoal(GoalToken(eGoalChewOnSprite, 50, &toy, Get_EmptySprite(), -1, -1, -1));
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
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(true, id++);
        for (auto [kind, strength] : c.emotions)
            pet.GetEmotionManager()->AddEmotion(EmotionToken(kind, strength, &Thing(id++, {}), cursor));
        for (auto [kind, value] : c.moods) EXPECT_EQ(pet.GetOverallEmotionValue(kind), value) << "kind " << kind;
    }
}

TEST_F(EmotionTest, ADyingSpriteTakesItsEmotionsGoalsAndSocialPartnerWithIt)
{
    OurPet& dog = Pet(false);
    VrelSprite& friendly = Thing(300, {});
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

} // namespace
} // namespace perceptiontest
