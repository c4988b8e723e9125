// Our dog runs at our cat and keeps running about it, its walk never arriving: the cat is nudged when the dog's
// run brings it up against her, once for each time it does, not at every step it stands against her.
#include "WalkTestSupport.h"

#include <utility>
#include <vector>

namespace walktest {
namespace {

class NudgedCat : public WalkCat {
public:
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        if (int(event) == 38) nudgedBy.push_back(actor);
        WalkCat::PushEvent(event, subject, actor);
    }
    std::vector<VrelSprite*> nudgedBy;
};

class NudgeWalkTest : public WalkTest {
protected:
    void TearDown() override
    {
        for (auto& cat : nudged) scenariotest::RemovePet(*cat);
        nudged.clear();
        WalkTest::TearDown();
    }
    // The cat stands where it is put: with its goals off the nudges are only counted.
    NudgedCat& MakeStandingCat(XPoint at)
    {
        NudgedCat& cat = MakePet(nudged, "Tibby", at);
        cat.GetGoalManager()->SetGoalProcessing(false);
        return cat;
    }
    bool Touches(PetSprite& walker, PetSprite& other)
    {
        return other.GetDrawRect().Contains(walker.GetBallPoint(walker.MapFromUBall(UBall(15))));
    }
    // The dog runs at the cat for `frames` frames with a reach no distance meets, so that it runs on about her.
    void RunAt(WalkDog& dog, NudgedCat& cat, int frames, int* contacts, int* longest)
    {
        Drive(dog, {[&cat](PetSprite& p) {
                  p.ResetLocomoteVariables0();
                  p.Perception().locomotion.distance = -10000;
                  p.LocomoteToSprite1(&cat);
                  p.mWalk.fast = true;
              }});
        bool before = false;
        int run = 0;
        for (int i = 0; i < frames; ++i) {
            Frame();
            const bool now = Touches(dog, cat);
            if (now && !before) ++*contacts;
            run = now ? run + 1 : 0;
            *longest = std::max(*longest, run);
            before = now;
        }
    }
    std::vector<std::unique_ptr<NudgedCat>> nudged;
};

TEST_F(NudgeWalkTest, ARunnerAgainstAPetNudgesItOncePerContact)
{
    for (uint32_t seed : {3u, 7u, 11u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        WalkDog& dog = MakeDog(XPoint(300, 420));
        NudgedCat& cat = MakeStandingCat(XPoint(520, 420));
        int contacts = 0, longest = 0;
        RunAt(dog, cat, 400, &contacts, &longest);
        // The run is against the cat long enough for several steps to end there.
        EXPECT_GE(longest, 20) << "the dog never stayed against the cat";
        ASSERT_FALSE(cat.nudgedBy.empty()) << "the cat was never nudged";
        for (VrelSprite* by : cat.nudgedBy) EXPECT_EQ(by, &dog);
        EXPECT_LE(int(cat.nudgedBy.size()), contacts) << "nudged more often than the dog came up against her";
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace walktest
