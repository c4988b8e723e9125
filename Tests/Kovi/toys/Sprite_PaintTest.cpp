/*
 * Checks the paint can, its brush and what painting does to a pet. PaintTest works with bare test
 * doubles and covers colour sharing, drops into the can, the stored colour and the can's picture
 * in the case. PaintOnPetsTest puts dogs with a real ball model under the bristles and reads back
 * the colour of the group that was hit. The last fixture loads toys from built modules and checks
 * where the hand holds them. The tests change shared globals such as the case, the shell mode and
 * the shutdown flag, so each value has to be put back before the objects behind it go.
 */
#include "Kovi/toys/Sprite_PBru.h"
#include "Kovi/toys/Sprite_PCan.h"

#include "../behaviour/states/ScenarioSupport.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Engine/files/XPlatGlobals.h"
#include "FurnitureFixture.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Model/balls/XGlomz.h"
#include "Platform/PathResolver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace furnituretest;

// Sets its own eAdjToyz value, since no module supplies one here. The same value is how the
// in-hand test below tells a brush from the other toys.
class TestBrush : public Sprite_PBru {
public:
    TestBrush() { SetAdjValue(eAdjToyz, kToyzBrush); }
};

// Stands in for a can from a module. MakeBrush hands out a new brush while giveBrush is true and
// null otherwise, which lets a test choose between a filled and an empty can. SetAway puts in the
// filmstrip shown in the case without loading a module.
class TestCan : public Sprite_PCan {
public:
    TestCan() { SetAdjValue(eAdjToyz, Sprite_PBru::kToyzCan); }
    Sprite_PBru* MakeBrush() override { return giveBrush ? new TestBrush : nullptr; }
    void SetAway(Kovi5Filmstrip* art) { mAwayFilmstrip = art; }
    bool giveBrush = true;
};

class PaintTest : public FurnitureTest {
protected:
    TestCan& PutCan(short id = 4701)
    {
        TestCan& can = Put<TestCan>(XRect(300, 300, 340, 350), "Paint Can");
        can.SetSessionID(id);
        // Cleared before InitToyHostStuff, so that a request for a brush during set-up gets null
        // and the can starts empty.
        can.giveBrush = false;
        can.InitToyHostStuff();
        // Works out the opening from the draw rectangle, so it has to follow Put; the tests read
        // GetOpening straight after PutCan.
        can.FixRects(true);
        return can;
    }
};

TEST_F(PaintTest, TheCanAndTheBrushInsideShareTheColourChosen)
{
    TestCan& can = PutCan();
    EXPECT_EQ(can.GetColor(), 7) << "a new can";
    TestBrush& brush = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    EXPECT_EQ(brush.GetColor(), 7);
    can.SetColor(3);
    EXPECT_EQ(brush.GetColor(), 7) << "a brush outside the can keeps its colour";
    // Putting the brush in gives it the can's colour.
    can.MoveVrelInside(brush, m_cursor);
    ASSERT_EQ(brush.GetInHost(), static_cast<Host*>(&can));
    EXPECT_EQ(brush.GetColor(), 3);
    // The opening is 300..340 by 300..330, so the brush comes to rest at (320, 315).
    EXPECT_EQ(brush.GetDrawPoint(), can.GetOpening().GetCenter());
    EXPECT_EQ(brush.GetGrabRect(), can.GetOpening());
    // A colour chosen for the can reaches the brush inside.
    can.SetColor(12);
    EXPECT_EQ(brush.GetColor(), 12);
    EXPECT_FALSE(can.GetMoreRoom());
    EXPECT_EQ(can.GetOpening(), XRect(300, 300, 340, 330)) << "30 pixels of rim on the stage";
}

TEST_F(PaintTest, ADropGoesInOnlyThroughTheOpeningOfAnEmptyCanWhichTheCarryingCaseNarrowsToItsRim)
{
    TestCan& can = PutCan();
    TestBrush& brush = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    VrelSprite& plain = Put<VrelSprite>(XRect(0, 0, 10, 10), "Plain");
    Sprite_Case carryingCase;
    carryingCase.InitHost(eOpenAll, false, 0);
    carryingCase.SetDrawRect(XRect(0, 400, 300, 600));
    Set_g_Case(&carryingCase);
    VrelSprite& basket = Put<VrelSprite>(XRect(200, 200, 600, 600), "Basket");
    basket.InitHost(eOpenAll, false, 0);
    // The point (1000, 10) lies outside the can, the case and the basket alike.
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(1000, 10);
    enum Where { kFloor, kCase, kBasket };
    struct Row {
        const char* what;
        Where where;
        VrelSprite* dropped;
        int down; // below the can's top
        EDrop expected;
    };
    // The can is 50 high, with an opening 30 deep, or 15 in the case. A brush 20 down is therefore
    // inside the opening on the floor and in the basket, but below it in the case. A miss gives
    // eDropRefuse on the floor and eDropNo inside another host.
    const Row rows[] = {
        {"on the floor, brush in the opening", kFloor, &brush, 10, eDropTake},
        {"on the floor, brush 20 px down", kFloor, &brush, 20, eDropTake},
        {"on the floor, brush on the can's body", kFloor, &brush, 40, eDropRefuse},
        {"on the floor, not a paint thing", kFloor, &plain, 10, eDropRefuse},
        {"in the case, brush 10 px down", kCase, &brush, 10, eDropTake},
        {"in the case, brush 20 px down, below the rim", kCase, &brush, 20, eDropNo},
        {"in a basket, brush 20 px down", kBasket, &brush, 20, eDropTake},
        {"in a basket, brush 40 px down", kBasket, &brush, 40, eDropNo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Host& host = row.where == kCase ? static_cast<Host&>(carryingCase)
                     : row.where == kBasket ? static_cast<Host&>(basket)
                                            : *g_Oberon.GetCurrentArea();
        // The host is changed first because the depth of the opening depends on it. The rectangle
        // is then set again, so that each row measures from the same top of 300, and FixRects
        // recomputes the opening from both.
        g_Oberon.MoveVrelToHost(can, host, -1);
        can.SetDrawRect(XRect(300, 300, 340, 350));
        can.FixRects(true);
        EXPECT_EQ(can.GetOpening().Height(), row.where == kCase ? 15 : 30);
        // 320 is the middle of the can across, so just the distance down varies between the rows.
        row.dropped->SetDrawPoint(XPoint(320, 300 + row.down));
        EXPECT_EQ(can.GetDropTest(*row.dropped), row.expected);
    }
    // Takes the can out of the basket, where the last row left it, and gives it the full 30 pixel
    // opening again. The second brush at 310 would then fit by place, so its refusal comes from
    // the can being full.
    g_Oberon.MoveVrelToHost(can, *g_Oberon.GetCurrentArea(), -1);
    can.FixRects(true);
    can.MoveVrelInside(brush, nullptr);
    TestBrush& second = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    second.SetDrawPoint(XPoint(320, 310));
    EXPECT_EQ(can.GetDropTest(second), eDropRefuse) << "room for one";
    // The case is a local object, so the global pointer must be cleared before the test returns.
    Set_g_Case(nullptr);
}

TEST_F(PaintTest, ANewCanComesWithItsBrushUnlessTheModuleHasNone)
{
    for (const bool give : {true, false}) {
        SCOPED_TRACE(give);
        TestCan& can = Put<TestCan>(XRect(300, 300, 340, 350), "Paint Can");
        can.giveBrush = give;
        can.RealFillOnce(2, false);
        EXPECT_EQ(can.HoldsSomething(), give);
        // The brush came from a plain new in MakeBrush and not through the fixture's Put, so it is
        // taken out of the world and deleted here. Slots in the host's list may be null.
        for (VrelSprite* s : can.GetHostSprites())
            if (s) {
                g_Oberon.RemVrel(*s);
                delete s;
            }
    }
}

TEST_F(PaintTest, TheStoredColourIsTakenOnlyWhenItNamesOneOfTheFourteen)
{
    struct Row {
        int stored; // -100: none stored
        int colour;
    };
    // Valid colours run from 0 to 13. The rows take both ends, the first value past each end, a
    // large value and no value at all; what is not accepted leaves the new can's colour, 7.
    for (const Row row : {Row{-100, 7}, Row{0, 0}, Row{13, 13}, Row{14, 7}, Row{-1, 7}, Row{250, 7}}) {
        SCOPED_TRACE(row.stored);
        if (row.stored == -100)
            g_DataFile.DelInstData("Paint Can 4711's Paint Color");
        else
            g_DataFile.SetInstData("Paint Can 4711's Paint Color", &row.stored, 4, CDataFile::kTypeBinary);
        TestCan can;
        // The name and the session ID together form the key, \"Paint Can 4711's Paint Color\", so
        // both are set before InitToyExtraCode reads the stored colour.
        std::strcpy(can.GetLoadInfo().name, "Paint Can");
        can.SetSessionID(4711);
        can.InitToyExtraCode(true, nullptr);
        EXPECT_EQ(can.GetColor(), row.colour);
        can.SetSaveable(false);
    }
    // Kept at shutdown, forgotten when the can goes during a run.
    for (const bool quitting : {true, false}) {
        SCOPED_TRACE(quitting);
        // Set before the can is built and left alone until it is destroyed, because the can's end
        // is where the colour is either written or deleted.
        Get_ShlGlobals()->mShuttingDown = quitting;
        {
            TestCan can;
            std::strcpy(can.GetLoadInfo().name, "Paint Can");
            can.SetSessionID(4712);
            can.SetColor(11);
        }
        // The inner block has ended, so the can is already gone. Colour 11 is stored as a
        // four-byte integer with the low byte first.
        if (quitting)
            EXPECT_EQ(Stored("Paint Can 4712's Paint Color"), (std::vector<uint8_t>{11, 0, 0, 0}));
        else
            EXPECT_FALSE(Has("Paint Can 4712's Paint Color"));
    }
    Get_ShlGlobals()->mShuttingDown = false;
}

TEST_F(PaintTest, AColourChosenAfterTheCanWentReachesNobody)
{
    auto can = std::make_unique<TestCan>();
    // Makes the can the one a popup choice would go to. Destroying it must empty this global, or a
    // later choice would reach a dead object.
    Get_ShlGlobals()->mPopupTarget = can.get();
    can.reset();
    EXPECT_EQ(Get_ShlGlobals()->mPopupTarget, nullptr);
}

TEST_F(PaintTest, TheCaseShowsAFullCanAsAwayAAndAnEmptyOneAsAwayB)
{
    TestCan& can = PutCan();
    // The order of the pictures gives their frame numbers: AwayA is frame 0, for a can with its
    // brush, and AwayB is frame 1, for an empty one.
    can.SetAway(LoadArt(WriteArt("CanAway", {{"AwayA", 0, 0, 20, 20}, {"AwayB", 0, 0, 20, 24}})));
    XRect slot(0, 0, 100, 100);
    XPoint offset;
    can.MoveAwayFrameTo(0, slot, offset);
    EXPECT_EQ(can.GetAwayFilmstrip()->GetCurrentFrame(), 1) << "empty";
    TestBrush& brush = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    can.MoveVrelInside(brush, nullptr);
    can.MoveAwayFrameTo(0, slot, offset);
    EXPECT_EQ(can.GetAwayFilmstrip()->GetCurrentFrame(), 0) << "with its brush";
}

// Painting on our real dog, whose ball model says which colour group lies under the bristles.
class PaintedDog : public scenariotest::OurBreed<DogSprite> {
public:
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        // Event 14 is noted with its subject and actor and then passed on like the rest, so the
        // dog still reacts as it normally would.
        if (event == 14) painted.push_back({subject, actor});
        scenariotest::OurBreed<DogSprite>::PushEvent(event, subject, actor);
    }
    std::vector<std::pair<VrelSprite*, VrelSprite*>> painted;
};

// Sets up a world with one area, a cursor and a brush of colour 4, and owns the dogs that the
// tests make. Tests that build a dog per row remove it themselves; TearDown deals with those still
// left, for instance after a failed assertion.
class PaintOnPetsTest : public worldtest::OurContentWorldTest {
protected:
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        // GoogleTest still calls TearDown after a fatal failure here, so the members have defaults
        // that TearDown can work with: no pets, and eShlNormal as the mode to restore.
        if (HasFatalFailure()) return;
        m_mode = Get_ShlGlobals()->mShlMode;
        MakeArea("Kitchen", true);
        m_cursor = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        VrelSprite::s_CursorSprite = m_cursor;
        m_brush = &MakeSprite<Sprite_PBru>("Brush", 4801, XRect(0, 0, 10, 30));
        m_brush->SetSaveable(false);
        m_brush->SetColor(kColour);
        g_Oberon.MoveVrelToHost(*m_brush, *g_Oberon.GetCurrentArea(), -1);
    }
    void TearDown() override
    {
        // The global case goes first, as it may point to a local of a test that stopped early.
        // Each dog is then flagged against saving and taken out of the world before clear()
        // destroys it, so the world keeps no pointer to a dead pet.
        Set_g_Case(nullptr);
        for (auto& pet : m_pets) {
            pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
            g_Oberon.RemVrel(*pet);
        }
        m_pets.clear();
        Get_ShlGlobals()->mShlMode = m_mode;
        OurContentWorldTest::TearDown();
    }
    PaintedDog& MakeDog(XPoint at)
    {
        m_pets.push_back(std::make_unique<PaintedDog>());
        PaintedDog& dog = *m_pets.back();
        // The dog is already in m_pets when its number is taken, so the first gets ID 3401 and
        // GUID byte 1, and the second 3402 and 2. Dogs alive together thus differ in both.
        LoadInfo info(int16_t(3400 + m_pets.size()), "Rex");
        info.loadType = kLoadTypeDog;
        info.guid.bytes[0] = uint8_t(m_pets.size());
        dog.SetUpBreed(info, false);
        scenariotest::StandAt(dog, at);
        // The dog may already have a host after StandAt; it is put in the current area just when
        // it has none.
        if (!dog.GetInHost()) g_Oberon.MoveVrelToHost(dog, *g_Oberon.GetCurrentArea(), -1);
        return dog;
    }
    // A point of the dog on a colour group, and that group.
    static std::pair<XPoint, int> OnTheDog(PetSprite& dog)
    {
        const XRect r = dog.GetDrawRect();
        const XPoint centre = r.GetCenter();
        // Searches outward from the centre, one pixel right and then one pixel left, up to half
        // the width. The ball model's outline is not a full rectangle, so the centre may miss; a
        // negative result means that no colour group lies there.
        for (int d = 0; d < r.Width() / 2; ++d)
            for (const XPoint p : {XPoint(centre.x + d, centre.y), XPoint(centre.x - d, centre.y)}) {
                const int group = dog.GetGlomz()->HitColorGroupTest(r, dog.GetShownBallState(), p);
                if (group >= 0) return {p, group};
            }
        ADD_FAILURE() << "no colour group across the dog's middle";
        return {centre, -1};
    }
    // The brush's bristles over `at`.
    void Bristles(XPoint at) { m_brush->SetDrawPoint(XPoint(at.x - Sprite_PBru::kTip.x, at.y - Sprite_PBru::kTip.y)); }
    static bool PaintedWith(PetSprite& dog, int group, int colour)
    {
        // Turns a paint colour into the value stored for a ball group: colour 4 gives 10 * 4 + 12
        // = 52.
        return dog.GetGlomz()->GetGroupColor(group) == 10 * colour + 12;
    }

    // Differs from 7, the colour a new brush has in the tests above, so a painted group shows the
    // colour that was chosen.
    static constexpr int kColour = 4;
    CursorSprite* m_cursor = nullptr;
    Sprite_PBru* m_brush = nullptr;
    std::vector<std::unique_ptr<PaintedDog>> m_pets;
    EShlMode m_mode = eShlNormal;
};

TEST_F(PaintOnPetsTest, NobodyIsPaintedWhenTheMouseHasBeenLeftAloneForSevenMinutesOutsideTheScreenSaver)
{
    struct Row {
        int stillFrames;
        bool screenSaver;
        bool painted;
    };
    // The limit is inclusive: 8400 still frames allow painting and 8401 do not, except in the
    // screen saver. Seven minutes are 420 seconds, so 8400 frames mean 20 a second.
    for (const Row row : {Row{0, false, true}, Row{8400, false, true}, Row{8401, false, false},
                          Row{20000, false, false}, Row{8401, true, true}}) {
        SCOPED_TRACE(testing::Message() << row.stillFrames << (row.screenSaver ? " in the screen saver" : ""));
        // Each row gets a fresh dog, because paint from an earlier row would still be on the old
        // one and its event list would not be empty.
        PaintedDog& dog = MakeDog(XPoint(400, 400));
        // A pet that keeps nothing of the saver run may be painted there.
        if (row.screenSaver) dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        const auto [at, group] = OnTheDog(dog);
        Bristles(at);
        m_cursor->mStillFrames = row.stillFrames;
        Get_ShlGlobals()->mShlMode = row.screenSaver ? eShlScreenSaver : m_mode;
        EXPECT_EQ(m_brush->Paint(), row.painted);
        EXPECT_EQ(PaintedWith(dog, group, kColour), row.painted);
        ASSERT_EQ(dog.painted.size(), row.painted ? 1u : 0u);
        if (row.painted) {
            EXPECT_EQ(dog.painted[0].first, m_brush);
            EXPECT_EQ(dog.painted[0].second, m_cursor) << "a brush nobody holds is the hand's";
        }
        // The mode is put back before the dog is removed and destroyed, so its end does not run in
        // screen saver mode.
        Get_ShlGlobals()->mShlMode = m_mode;
        dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(dog);
        m_pets.pop_back();
    }
}

TEST_F(PaintOnPetsTest, OfTwoPetsUnderTheBristlesTheLastInTheWorldsListIsPainted)
{
    PaintedDog& a = MakeDog(XPoint(400, 400));
    PaintedDog& b = MakeDog(XPoint(400, 400));
    const auto [at, group] = OnTheDog(a);
    // Makes sure that the chosen point hits the same colour group on both dogs. Without this, the
    // second could stay unpainted merely because the bristles missed it.
    ASSERT_EQ(b.GetGlomz()->HitColorGroupTest(b.GetDrawRect(), b.GetShownBallState(), at), group);
    const tlvector<VrelSprite*>& all = g_Oberon.GetAllSprites();
    int ia = -1, ib = -1;
    // Finds each dog's place in the world's list instead of assuming that the one made later
    // stands later; -1 means it was not found.
    for (int i = 0; i < all.GetCount(); ++i) {
        if (all[i] == &a) ia = i;
        if (all[i] == &b) ib = i;
    }
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    PaintedDog& last = ia > ib ? a : b;
    PaintedDog& first = ia > ib ? b : a;
    Bristles(at);
    ASSERT_TRUE(m_brush->Paint());
    EXPECT_TRUE(PaintedWith(last, group, kColour));
    EXPECT_EQ(last.painted.size(), 1u);
    // One stroke paints one pet: the dog earlier in the list gets neither the colour nor the
    // event, though the bristles are over it too.
    EXPECT_FALSE(PaintedWith(first, group, kColour));
    EXPECT_TRUE(first.painted.empty());
}

TEST_F(PaintOnPetsTest, APetBehindTheCaseIsNotPaintedThroughIt)
{
    struct Row {
        const char* what;
        bool caseInFront;
        bool bristlesOnCase;
        bool painted;
    };
    const Row rows[] = {
        {"the case in front, the bristles on it", true, true, false},
        {"the case in front, the bristles beside it", true, false, true},
        {"the pet in front of the case", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sprite_Case carryingCase;
        Set_g_Case(&carryingCase);
        PaintedDog& dog = MakeDog(XPoint(400, 400));
        const auto [at, group] = OnTheDog(dog);
        const XRect r = dog.GetDrawRect();
        // Either a box of 10 by 10 centred on the bristles' point, or one that starts 10 pixels to
        // the right of the dog and so cannot cover that point.
        carryingCase.SetDrawRect(row.bristlesOnCase ? XRect(at.x - 5, at.y - 5, at.x + 5, at.y + 5)
                                                    : XRect(r.right + 10, r.top, r.right + 60, r.bottom));
        g_Oberon.MoveVrelToHost(carryingCase, *g_Oberon.GetCurrentArea(), -1);
        // The case was added after the dog and so lies in front of it. Moving the dog again with
        // -1 brings it to the front instead.
        if (!row.caseInFront) g_Oberon.MoveVrelToHere(dog, -1);
        Bristles(at);
        EXPECT_EQ(m_brush->Paint(), row.painted);
        EXPECT_EQ(PaintedWith(dog, group, kColour), row.painted);
        // The case ends with this pass of the loop, so both the global pointer and the area have
        // to let go of it first.
        Set_g_Case(nullptr);
        g_Oberon.RemVrel(carryingCase);
        dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(dog);
        m_pets.pop_back();
    }
}

// Our modules' toys as the user picks them up, from the built content root.
class OurFurnitureInHandTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        // The roots are switched before the base SetUp and restored after the base TearDown, so
        // both run against the built content, with user files kept under the temporary folder.
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        WorldTest::SetUp();
        MakeArea("Kitchen", true);
    }
    void TearDown() override
    {
        DownloadInfo::s_DownloadedToyz.Clear();
        // The toys' code belongs to the loaded libraries, so these are freed once no toy is left:
        // each pass of the test destroys its toy before the next begins.
        XLibraryList::s_FreeDLLs();
        WorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }
    std::filesystem::path m_savedContent, m_savedUser;
};

// The hand holds each toy by its picture, and the brush's bristles, where it paints, are just up and left of the
// hand.
TEST_F(OurFurnitureInHandTest, TheHandHoldsEachOfOurToysByItsPictureAndTheBrushByItsHandle)
{
    struct Row {
        const char* module;
        int item;
    };
    // The item number picks one toy from a module that holds several, as with the two of \"Paint
    // Can\" or the three of \"Kovi Food\".
    const Row rows[] = {{"Paint Can", 0},     {"Paint Can", 1},   {"Basket", 0},        {"Water Spray Bottle", 0},
                        {"School Clock", 0},  {"Blue Carpet", 0}, {"Tall Stool", 0},    {"Red Boomerang", 0},
                        {"Plate of Leftovers", 0},
                        // Our plain toys, foods, prizes and the course's hoop.
                        {"Kovi Toys", 0},     {"Kovi Toys", 1},   {"Hair Ball", 0},     {"Fish Bone", 0},
                        {"Tennis Ball", 0},   {"Music Box", 0},   {"Kovi Food", 0},     {"Kovi Food", 1},
                        {"Kovi Food", 2},     {"Red Pillow", 0},  {"Soccer Ball", 0},   {"Stars Mug", 0},
                        {"Tug Toy", 0},       {"Gold Hoop", 0},
                        // The beds, the wagon, the dispenser with its ball, and the hoop of the scenes.
                        {"Pet Bed", 0},       {"Cushion", 0},     {"Toy Car", 0},     {"Ball Dispenser", 0},
                        {"Ball Dispenser", 1}, {"Hoop", 0}};
    const XPoint hand(500, 420);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.module << " item " << row.item);
        const std::string module = std::string("\\Resource\\Toyz\\") + row.module + ".toy";
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module.c_str());
        std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeToy, module.c_str(), row.item));
        auto* toy = dynamic_cast<ToySprite*>(built.get());
        ASSERT_NE(toy, nullptr);
        toy->SetSaveable(false);
        toy->InitToy(true, nullptr);
        g_Oberon.MoveVrelToHost(*toy, *g_Oberon.GetCurrentArea(), -1);
        toy->SetDrawPoint(XPoint(300, 300));
        // Picked up: it shows its grabbed picture and follows the hand.
        toy->RunClicksGrabbed(nullptr);
        ASSERT_FALSE(toy->GetDrawRect().IsEmpty());
        toy->SetHoldPoint(hand);
        EXPECT_TRUE(toy->GetDrawRect().Contains(hand)) << "held at " << toy->GetDrawRect().left << ","
                                                       << toy->GetDrawRect().top << " - " << toy->GetDrawRect().right
                                                       << "," << toy->GetDrawRect().bottom;
        if (toy->GetAdjValue(eAdjToyz) == Sprite_PBru::kToyzBrush) {
            // kTip is the offset from the draw point to the bristles, the same one that Bristles
            // subtracts above. The distance is the sum across and down: 15 and 20 pixels would
            // make 35, which passes, while 20 and 20 would not.
            const XPoint tip = toy->GetDrawPoint() + Sprite_PBru::kTip;
            EXPECT_LT(std::abs(tip.x - hand.x) + std::abs(tip.y - hand.y), 40);
        }
        // A new can comes with its brush: it goes with the can.
        std::vector<VrelSprite*> inside;
        // The contents are first copied to a separate list, so that taking sprites out cannot
        // disturb the walk over the host's own list.
        for (VrelSprite* s : toy->GetHostSprites())
            if (s) inside.push_back(s);
        for (VrelSprite* s : inside) {
            s->SetSaveable(false);
            g_Oberon.RemVrel(*s);
            delete s;
        }
        // Taken out of the world before the unique_ptr deletes the toy at the end of the pass.
        g_Oberon.RemVrel(*toy);
    }
}

} // namespace
