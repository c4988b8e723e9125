/*
 * Checks bowls, crumbs, food and the water bowl: how bites lower a fill that starts at 100, how
 * the fill chooses a picture step from A to F, and how a bowl is filled again by itself or by a
 * food store. Many tests work on a bare bowl with no art, since fill and step do not need a
 * filmstrip. Those about pictures build a small filmstrip with one frame for each group, then
 * compare the frame numbers that are played with a map from group name to frame.
 */
#include "Kovi/toys/SpriteDrinkable.h"
#include "Kovi/toys/Sprite_Food.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/world/HandWorld.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using sprtest::Literal;

class BowlTest : public worldtest::HandWorldTest {
protected:
    // One frame for each group of the stems' six steps; answers where each group starts.
    Kovi5Filmstrip* StepArt(const char* file, std::vector<std::string> stems, bool front)
    {
        std::vector<sprtest::GroupSpec> groups;
        // The map describes the filmstrip built last, so it is emptied here and an expected frame
        // must be looked up before another filmstrip is made.
        m_first.clear();
        for (const std::string& stem : stems)
            for (char step = 'A'; step <= 'F'; ++step) {
                // With one frame in each group, the number of groups so far is also the new
                // group's frame. For the stems Grabbed, Dropped and Resting, GrabbedC is 2,
                // DroppedC is 8 and RestingC is 14.
                m_first[stem + step] = int(groups.size());
                // The pixel value is one more than the group's index, so the frames differ from
                // each other, and with four stems they end at 24, well short of the 90 used for
                // FrontA.
                groups.push_back({stem + step, 8, {Literal(0, 0, 8, 8, uint8_t(groups.size() + 1))}});
            }
        if (front) {
            m_first["FrontA"] = int(groups.size());
            groups.push_back({"FrontA", 8, {Literal(0, 0, 8, 2, 90)}});
        }
        const std::vector<uint8_t> bytes = sprtest::Build(groups);
        testfiles::WriteFile(m_root / "Art" / file, std::string(bytes.begin(), bytes.end()));
        auto* art = new Kovi5Filmstrip(nullptr);
        EXPECT_TRUE(art->LoadFilmstrip((std::string("\\Art\\") + file).c_str()));
        art->JumpCut(0);
        return art;
    }

    // The frames queued on the filmstrip, played until it runs out.
    static std::vector<int> Played(Kovi5Filmstrip& art)
    {
        std::vector<int> frames;
        XRect changed;
        // Update answers false when nothing is left to play. The limit of 40 ends the loop for a
        // filmstrip that keeps going. Playing uses the queue up, so a second call reports just
        // what was queued since the first.
        for (int i = 0; i < 40 && art.Update(changed); ++i) frames.push_back(art.GetCurrentFrame());
        return frames;
    }

    sprtest::ContentRoot m_root;
    std::map<std::string, int> m_first;
};

// The picture step of a fill when the bowl has five steps.
int StageOfFiveStepBowl(int fill)
{
    // Steps are 20 wide and a boundary belongs to the fuller step: 80 is step 0 and 79 is step 1.
    // Step 4 lasts down to a fill of 1, because step 5 is kept for a bowl with nothing in it.
    if (fill >= 80) return 0;
    if (fill >= 60) return 1;
    if (fill >= 40) return 2;
    if (fill >= 20) return 3;
    if (fill >= 1) return 4;
    return 5;
}

TEST_F(BowlTest, AFiveStepBowlShowsTheStepOfItsFillAfterEveryBiteAndOnlyTheLastEmptiesIt)
{
    Sprite_Bowl bowl(5);
    std::vector<int> fills;
    int emptied = 0;
    // Bites of 3 go from 100 down to 1 in 33 steps, and the 34th takes the last 1 and stops at 0,
    // not at -2. The limit of 40 leaves room for that and still ends the loop if the fill stops
    // falling.
    for (int bite = 0; bite < 40 && bowl.GetFill() > 0; ++bite) {
        const bool empty = bowl.Eat();
        fills.push_back(bowl.GetFill());
        SCOPED_TRACE(bowl.GetFill());
        EXPECT_EQ(bowl.GetStage(), StageOfFiveStepBowl(bowl.GetFill()));
        EXPECT_EQ(empty, bowl.GetFill() == 0);
        // Adds one for a bite that reports an empty bowl, so the sum shows that this happened once
        // on the way down.
        emptied += empty;
    }
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front(), 97) << "a bite takes 3";
    EXPECT_EQ(fills.back(), 0);
    EXPECT_EQ(emptied, 1);
    EXPECT_TRUE(bowl.Eat()) << "a bite of an empty bowl finds it empty";
    EXPECT_EQ(bowl.GetFill(), 0);
    EXPECT_EQ(bowl.GetStage(), 5);
    EXPECT_EQ(bowl.GetFullyEatenSize(), 3);
}

TEST_F(BowlTest, FillStepsAreClampedWhenTheBowlIsMadeAndABowlWithoutStepsNeverChanges)
{
    struct Row {
        int asked, kept;
    };
    // A negative request becomes 0 and anything above 5 becomes 5, which is the step with the
    // letter F.
    for (const Row row : {Row{0, 0}, Row{3, 3}, Row{5, 5}, Row{6, 5}, Row{101, 5}, Row{1000, 5}, Row{-2, 0}}) {
        SCOPED_TRACE(row.asked);
        Sprite_Bowl bowl(row.asked);
        EXPECT_EQ(bowl.GetFillSteps(), row.kept);
        // Sixty bites are more than the 34 that empty a full bowl, so a bowl still not empty
        // afterwards is one that eating does not change.
        int bites = 0;
        bool emptied = false;
        while (bites < 60 && !emptied) emptied = bowl.Eat(), ++bites;
        if (row.kept == 0) {
            EXPECT_FALSE(emptied);
            EXPECT_EQ(bowl.GetFill(), 100);
            EXPECT_EQ(bowl.GetStage(), 0);
        } else {
            EXPECT_TRUE(emptied);
            EXPECT_EQ(bowl.GetStage(), row.kept) << "the last picture, never past F";
        }
    }
}

TEST_F(BowlTest, TheBiteFromThreeToNothingEmptiesTheBowlAndAddingStopsAtFull)
{
    Sprite_Bowl bowl(3);
    // One bite left means a fill of 3, so the next bite lands exactly on 0.
    bowl.SetBites(1);
    EXPECT_EQ(bowl.GetFill(), 3);
    EXPECT_TRUE(bowl.Eat());
    EXPECT_EQ(bowl.GetStage(), 3);
    EXPECT_EQ(bowl.GetFill(), 0);

    Sprite_Bowl other(5);
    // Ten bites leave 70, which is step 1. Adding 95 would give 165, so the fill stops at 100
    // while the step stays where it was.
    for (int i = 0; i < 10; ++i) other.Eat();
    const int stage = other.GetStage();
    other.IncrementSize(95);
    EXPECT_EQ(other.GetFill(), 100);
    EXPECT_EQ(other.GetStage(), stage) << "adding does not change the picture";
}

TEST_F(BowlTest, ARushIsAtMostTheStepsEatenAndOnlyASelfFillingBowlRushes)
{
    struct Row {
        const char* name;
        bool refills;
        int bites;
        int rush;
    };
    // The rush is the smaller of the 3 asked for and the step reached. Eight bites leave 76, step
    // 1, so the rush is 1; 22 bites leave 34, step 3; 30 bites leave 10, step 4, where the 3 asked
    // for is the limit.
    const Row rows[] = {
        {"stage 1, rush 3", true, 8, 1},
        {"stage 3, rush 3", true, 22, 3},
        {"stage 4, rush 3", true, 30, 3},
        {"full", true, 0, 0},
        {"does not fill itself", false, 22, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sprite_Bowl bowl(5, row.refills);
        for (int i = 0; i < row.bites; ++i) bowl.Eat();
        // Kept from before the call, to show that a bowl which does not refill has its countdown
        // left alone.
        const int countdown = bowl.GetRefillCountdown();
        EXPECT_EQ(bowl.SetRush(3), row.rush);
        EXPECT_EQ(bowl.GetRush(), row.rush);
        if (row.rush > 0) {
            EXPECT_LE(bowl.GetRefillCountdown(), 399) << "the fast pace";
        }
        if (!row.refills) {
            EXPECT_EQ(bowl.GetRefillCountdown(), countdown);
        }
    }
}

TEST_F(BowlTest, ASelfFillingBowlFillsAStepAtATimeButNotWhileTheHandHoldsIt)
{
    auto& bowl = Put<Sprite_Bowl>(XRect(100, 100, 140, 130), "Bowl");
    bowl.SetFillSteps(5);
    bowl.SetRefills(true);
    bowl.SetPhysical(false);
    while (bowl.GetStage() < 2) bowl.Eat();
    bowl.SetGrabbing(m_cursor, nullptr);
    // This is more than twice the 1440 frames allowed below for one step, so a bowl that refilled
    // in the hand would have changed by now.
    for (int i = 0; i < 3000; ++i) bowl.RunAlways();
    EXPECT_EQ(bowl.GetStage(), 2) << "held";
    bowl.SetGrabbing(nullptr, nullptr);
    int frames = 0;
    while (bowl.GetStage() == 2 && frames < 3000) bowl.RunAlways(), ++frames;
    EXPECT_EQ(bowl.GetStage(), 1);
    // Refilling sets the fill to the top of the new step, 100 less 20 for step 1. The fill of 80
    // therefore goes with step 1 here, while a bowl eaten down to 80 would still show step 0.
    EXPECT_EQ(bowl.GetFill(), 80);
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 1440);
    while (bowl.GetStage() > 0 && frames < 6000) bowl.RunAlways(), ++frames;
    EXPECT_EQ(bowl.GetFill(), 100);
    for (int i = 0; i < 3000; ++i) bowl.RunAlways();
    EXPECT_EQ(bowl.GetFill(), 100) << "a full bowl stays full";
}

TEST_F(BowlTest, AFoodStoreFillsABowlThatDoesNotFillItself)
{
    struct Row {
        const char* name;
        int storeKind;
        bool refills;
        int fill;
    };
    // A fill of 40 in a row stands for unchanged. The bowl really starts with 14 bites, since 40 /
    // 3 + 1 is 14 in whole numbers, and the comparison below uses the fill read before the call.
    const Row rows[] = {
        {"store 4", 4, false, 100},
        {"store 5", 5, false, 100},
        {"store 5, fills itself", 5, true, 40},
        {"not a store", 3, false, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& store = Put<VrelSprite>(XRect(300, 300, 400, 400), "Store");
        store.SetAdjValue(EAdj(0), row.storeKind);
        store.InitHost(eOpenShut, false, 0);
        auto& bowl = Put<Sprite_Bowl>(XRect(100, 100, 140, 130), "Bowl");
        bowl.SetFillSteps(5);
        bowl.SetRefills(row.refills);
        bowl.SetAdjValue(EAdj(7), 6);
        // Set to a value other than 0, so that the reset by a store can be seen. The third row
        // shows that the reset also happens for a bowl that the store does not fill.
        bowl.SetAdjValue(EAdj(17), 9);
        bowl.SetBites(40 / 3 + 1);
        const int fill = bowl.GetFill();
        bowl.AddInHostExtraCode(store);
        EXPECT_EQ(bowl.GetFill(), row.fill == 40 ? fill : row.fill);
        if (row.fill == 100) {
            EXPECT_EQ(bowl.GetStage(), 0);
        }
        EXPECT_EQ(bowl.GetAdjValue(EAdj(17)), row.storeKind == 4 || row.storeKind == 5 ? 0 : 9);
        bowl.SetShouldIBeDeleted(true);
        store.SetShouldIBeDeleted(true);
    }
}

TEST_F(BowlTest, GrabDropAndUseShowTheGroupsOfTheBowlsStep)
{
    for (int stage = 0; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        auto& bowl = MakeSprite<Sprite_Bowl>("Bowl", 300, XRect(100, 100, 108, 108));
        bowl.SetFilmstrip(StepArt("Bowl.spr", {"Grabbed", "Dropped", "Resting", "Used"}, true));
        bowl.SetFillSteps(5);
        while (bowl.GetStage() < stage) bowl.Eat();
        Kovi5Filmstrip& art = *bowl.GetFilmstrip();
        // Plays off whatever making the bowl and eating have queued, so that the frames seen below
        // come from the calls below.
        Played(art);
        const char letter[2] = {char('A' + stage), 0};
        bowl.RunClicksGrabbed(nullptr);
        // No frame is played before this check: grabbing changes the picture at once, while
        // dropping and using queue their own group and then the resting one.
        EXPECT_EQ(art.GetCurrentFrame(), m_first[std::string("Grabbed") + letter]);
        bowl.RunClicksDropped(nullptr, nullptr);
        EXPECT_EQ(Played(art), (std::vector<int>{m_first[std::string("Dropped") + letter],
                                                  m_first[std::string("Resting") + letter]}));
        bowl.SetUsed(nullptr);
        EXPECT_EQ(Played(art), (std::vector<int>{m_first[std::string("Used") + letter],
                                                  m_first[std::string("Resting") + letter]}));
        bowl.SetShouldIBeDeleted(true);
    }
}

TEST_F(BowlTest, ACrumbShowsTheGroupsOfItsPicture)
{
    auto& crumb = MakeSprite<Sprite_Crum>("Crumb", 300, XRect(100, 100, 108, 108));
    crumb.SetPicture(2);
    crumb.SetFilmstrip(StepArt("Crumb.spr", {"Grabbed", "Dropped", "Resting"}, false));
    Kovi5Filmstrip& art = *crumb.GetFilmstrip();
    // The caller asks for letter A, but the crumb puts in the letter of its picture, and picture 2
    // is C.
    crumb.RunClicksGrabbed("GrabbedA");
    EXPECT_EQ(art.GetCurrentFrame(), m_first["GrabbedC"]);
    crumb.RunClicksDropped("DroppedA", "RestingA");
    EXPECT_EQ(Played(art), (std::vector<int>{m_first["DroppedC"], m_first["RestingC"]}));
}

class CheeseWithCrumbs : public Sprite_Food {
public:
    // Returns null when told to, which lets a test follow the case of a module that has no crumb
    // to give.
    Sprite_Crum* NewCrum() override { return makes ? new Sprite_Crum(1) : nullptr; }
    bool makes = true;
};

TEST_F(BowlTest, FoodMakesItsModulesCrumbAtItsDrawPointOrNoneWhenTheModuleMakesNone)
{
    auto& cheese = Put<CheeseWithCrumbs>(XRect(200, 300, 230, 320), "Cheese");
    cheese.makes = false;
    EXPECT_EQ(cheese.GetNewCrum(), nullptr);
    cheese.makes = true;
    // The test owns the crumb and deletes it at its end, although the world's list of sprites
    // points to it too.
    std::unique_ptr<VrelSprite> crumb(cheese.GetNewCrum());
    ASSERT_NE(crumb, nullptr);
    EXPECT_TRUE(crumb->GetIsToyz());
    EXPECT_EQ(crumb->GetDrawPoint(), cheese.GetDrawPoint());
    const auto& all = g_Oberon.GetAllSprites();
    EXPECT_NE(std::find(all.begin(), all.end(), crumb.get()), all.end()) << "brought to life as a new toy";
}

TEST_F(BowlTest, AMouthEatsNearTheMiddleOfTheBowl)
{
    struct Row {
        int x;
        XPoint offset;
    };
    Sprite_Bowl bowl(5);
    // The offset points back towards the middle, so its sign is opposite to that of x, and it
    // stops at 12: both 50 and 90 give -12. The height does not depend on x.
    for (const Row row : {Row{0, XPoint(0, -5)}, Row{7, XPoint(-1, -5)}, Row{-7, XPoint(1, -5)},
                          Row{50, XPoint(-12, -5)}, Row{90, XPoint(-12, -5)}, Row{-90, XPoint(12, -5)}}) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(bowl.GetEatOffset(row.x), row.offset);
    }
}

TEST_F(BowlTest, AWaterBowlIsABowlThatFillsItselfAndHoldsWaterUntilItsLastBite)
{
    SpriteDrinkable water;
    EXPECT_TRUE(water.GetRefills());
    EXPECT_EQ(water.GetAdjValue(eAdjToyz), 5);
    int drinks = 0;
    // The limit of 100 ends the loop if the water never runs out. After 33 drinks 1 is left, which
    // still counts as something to drink, and so the 34th is needed.
    while (water.IsMoreToDrink() && drinks < 100) {
        water.Eat();
        ++drinks;
    }
    EXPECT_EQ(drinks, 34) << "100 in drinks of 3";
    EXPECT_EQ(water.GetStage(), 5);
}

} // namespace
