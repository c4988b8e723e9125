// A family of three generations made by the content tool, each parent given to its young by its pet file: the
// youngest pet's tree reads its parents and grandparents from its own file and is drawn with the adopted pets'
// portraits.
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/shell/ShellFixture.h"

#include "Engine/draw/XDrawPort.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/FamilyTree.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Support/GoldenPicture.h"

namespace shelltest {
namespace {

class FamilyTreePictureTest : public ShellTest {
protected:
    void TearDown() override
    {
        KoviInfo::DeallocateKoviInfoArray();
        ShellTest::TearDown();
    }
    fs::path Adopted() const { return m_temp / "user" / "Adopted Kovi"; }
    // A pet of the tool as a file of the adopted pets; its parents are the pets of the files named.
    void Make(const std::string& name, int seed, const char* sex, const std::string& mother = {},
              const std::string& father = {})
    {
        std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", (Adopted() / (name + ".pet")).string(),
                                         "--seed", std::to_string(seed), "--name", name, "--sex", sex};
        if (!mother.empty()) args.insert(args.end(), {"--mother", (Adopted() / (mother + ".pet")).string()});
        if (!father.empty()) args.insert(args.end(), {"--father", (Adopted() / (father + ".pet")).string()});
        ASSERT_EQ(testfiles::RunProgram(args), 0) << name;
    }
    static int IndexOf(const char* name)
    {
        for (int i = 0; i < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); ++i)
            if (std::strcmp(KoviInfo::s_AdoptedPetLoadInfo[i].name, name) == 0) return i;
        return -1;
    }
    // Kit, her parents Mum and Dad, and Mum's parents Nan and Gramps, adopted and started: Kit's index.
    int StartWithKitsFamily()
    {
        fs::create_directories(Adopted());
        Make("Nan", 11, "female");
        Make("Gramps", 12, "male");
        Make("Mum", 21, "female", "Nan", "Gramps");
        Make("Dad", 22, "male");
        Make("Kit", 31, "female", "Mum", "Dad");
        StartAndRunClock();
        return IndexOf("Kit");
    }
};

TEST_F(FamilyTreePictureTest, ThreeGenerationsReadFromThePetsFileLookAsTheirGoldenPicture)
{
    fs::create_directories(Adopted());
    Make("Nan", 11, "female");
    Make("Gramps", 12, "male");
    Make("Granny", 13, "female");
    Make("Pop", 14, "male");
    Make("Mum", 21, "female", "Nan", "Gramps");
    Make("Dad", 22, "male", "Granny", "Pop");
    Make("Pip", 31, "male", "Mum", "Dad");
    StartAndRunClock();
    const int pip = IndexOf("Pip");
    ASSERT_GE(pip, 0);
    const AncestryInfo* tree = KoviInfo::s_AdoptedPetKoviInfo[pip]->ancestry.get();
    ASSERT_TRUE(tree && tree->mother && tree->father);
    ASSERT_TRUE(tree->mother->mother && tree->mother->father && tree->father->mother && tree->father->father);
    EXPECT_STREQ(tree->mother->name, "Mum");
    EXPECT_STREQ(tree->father->father->name, "Pop");
    EXPECT_EQ(TreeGenerations(tree), 3);

    const TreeGeometry g = MeasureTree(3, TreeBoxTextHeight());
    XDrawPort port;
    XRect bounds(0, 0, g.width, g.height);
    port.XInitPort(&bounds, 24, false, true, false);
    port.XFillRect(bounds, CXRGBColor(255, 255, 255));
    EXPECT_EQ(PaintFamilyTree(port, bounds, *tree, g, XPoint(0, 0), nullptr), 7);
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/family_tree_3.png",
                             palettepng::Capture(port));
}

// The tree's window opens on the first press, in front and taking the keys; the keys scroll it far enough
// right and down that every grandparent's box comes into the panel.
TEST_F(FamilyTreePictureTest, TheTreeWindowShowsAtOnceAndItsKeysScrollToEveryGrandparent)
{
    const int kit = StartWithKitsFamily();
    ASSERT_GE(kit, 0);
    ASSERT_EQ(TreeGenerations(KoviInfo::s_AdoptedPetKoviInfo[kit]->ancestry.get()), 3);
    ShowFamilyTree(kit, kMostTreeGenerations);
    ASSERT_TRUE(FamilyTreeIsOpen());
    platform::HeadlessWindowSystem& windows = Windows();
    const platform::WindowHandle tree = windows.FrontWindow();
    ASSERT_NE(tree, MainWindow()) << "shown on the first press";
    EXPECT_EQ(windows.ForegroundWindow(), tree);
    // The mother's parents are in the upper half: right to the end, then up a few pages.
    std::vector<platform::Key> keys(60, platform::kKeyRight);
    keys.insert(keys.end(), 4, platform::kKeyPageUp);
    for (platform::Key key : keys) {
        windows.PressKey(key);
        windows.ReleaseKey(key);
    }
    PumpPending();
    // The pixels right of the parents' column hold the frames of the grandparents' boxes.
    platform::Framebuffer shown;
    ASSERT_TRUE(windows.ReadPixels(tree, shown));
    int framed = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = shown.width / 2; x < shown.width; ++x) {
            const uint8_t* p = &shown.rgb[(size_t(y) * shown.width + x) * 3];
            if ((p[0] == 240 && p[1] == 158 && p[2] == 183) || (p[0] == 130 && p[1] == 202 && p[2] == 255)) ++framed;
        }
    EXPECT_GT(framed, 0) << "a grandparent's frame in the right half of the window";
    ShowFamilyTree(-1, 0);
    EXPECT_FALSE(windows.IsWindow(tree));
    EXPECT_EQ(windows.ForegroundWindow(), MainWindow()) << "the keys go back to the main window";
}

// The profile's family tree button shows the generations menu; the count chosen opens the tree with that many
// generations, and the button then brings the open tree forward instead of showing the menu again.
TEST_F(FamilyTreePictureTest, TheProfilesTreeButtonOpensTheGenerationsChosenFromItsMenu)
{
    const int kit = StartWithKitsFamily();
    ASSERT_GE(kit, 0);
    m_script.Shown().clear();
    m_traceLines.clear();
    auto step = [&](XBoxStep::Action action, int control) {
        XBoxStep s;
        s.templateId = 183, s.action = action, s.controlId = control;
        m_script.AddStep(s);
    };
    step(XBoxStep::Action::kPress, 1187);
    step(XBoxStep::Action::kMenu, 28001);
    step(XBoxStep::Action::kPress, 1187);
    step(XBoxStep::Action::kPress, 1);
    DoPetProfileDialog(kit);
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_FALSE(m_script.HasStep());
    EXPECT_TRUE(Traced("Menu up: 2 items")) << "2 and 3 generations";
    EXPECT_TRUE(Traced("Family tree of " + std::to_string(kit) + ": 2 generations"));
    int menus = 0;
    for (const std::string& line : m_traceLines) menus += line.find("Menu up:") != std::string::npos;
    EXPECT_EQ(menus, 1) << "the second press brings the open tree forward";
    EXPECT_FALSE(FamilyTreeIsOpen()) << "the tree goes with the profile";
    ASSERT_EQ(m_script.Shown().size(), 1u) << "no other box";
    EXPECT_EQ(m_script.Shown()[0].templateId, 183);
}

// A pet with no recorded ancestry finds the one item of the menu greyed, and no box telling it so.
TEST_F(FamilyTreePictureTest, APetWithoutAncestryFindsTheTreeMenusOneItemGreyed)
{
    fs::create_directories(Adopted());
    Make("Solo", 41, "male");
    StartAndRunClock();
    const int solo = IndexOf("Solo");
    ASSERT_GE(solo, 0);
    m_script.Shown().clear();
    m_traceLines.clear();
    XBoxStep press;
    press.templateId = 183, press.action = XBoxStep::Action::kPress, press.controlId = 1187;
    m_script.AddStep(press);
    XBoxStep choose = press;
    choose.action = XBoxStep::Action::kMenu, choose.controlId = 28000;
    m_script.AddStep(choose);
    DoPetProfileDialog(solo);
    EXPECT_TRUE(Traced("Menu up: 1 items"));
    EXPECT_NE(m_script.Failure().find("no menu with an enabled item 28000"), std::string::npos)
        << "the greyed item cannot be chosen: " << m_script.Failure();
    EXPECT_FALSE(FamilyTreeIsOpen());
    ASSERT_EQ(m_script.Shown().size(), 1u) << "no \"No Family History\" box";
    EXPECT_EQ(m_script.Shown()[0].templateId, 183);
}

// Parents that are not adopted pets have no portrait of their own: their boxes show our default portrait
// (bitmap 509 of the content), not an empty frame.
TEST_F(FamilyTreePictureTest, AncestorsWhoAreNotAdoptedPetsShowTheDefaultPortrait)
{
    fs::create_directories(Adopted());
    Make("Mum", 21, "female");
    Make("Dad", 22, "male");
    Make("Pip", 31, "male", "Mum", "Dad");
    // The parents were returned: only their names stay in Pip's tree.
    fs::remove(Adopted() / "Mum.pet");
    fs::remove(Adopted() / "Dad.pet");
    StartAndRunClock();
    const int pip = IndexOf("Pip");
    ASSERT_GE(pip, 0);
    ASSERT_EQ(IndexOf("Mum"), -1);
    ASSERT_EQ(TreeGenerations(KoviInfo::s_AdoptedPetKoviInfo[pip]->ancestry.get()), 2);

    DibBlock dib;
    for (HINSTANCE module : Get_ShlGlobals()->mResourceModules)
        if (dib.empty()) dib = LoadDIBResource(module, 509, false);
    ASSERT_FALSE(dib.empty()) << "our content holds the default portrait";
    const std::unique_ptr<XDrawPort> portrait = BitmapFromDib(dib);
    ASSERT_TRUE(portrait && portrait->GetDepth() == 24);
    // The colour at the portrait's middle, and how many of its pixels have it.
    const XPoint size = portrait->GetSize();
    auto pixel = [&](int x, int y) { return portrait->GetBits() + size_t(size.y - 1 - y) * portrait->GetRowBytes() + x * 3; };
    const uint8_t* middle = pixel(size.x / 2, size.y / 2);
    const uint8_t red = middle[2], green = middle[1], blue = middle[0];
    int inPortrait = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* p = pixel(x, y);
            if (p[2] == red && p[1] == green && p[0] == blue) ++inPortrait;
        }
    ASSERT_GT(inPortrait, 0);

    ShowFamilyTree(pip, 2);
    ASSERT_TRUE(FamilyTreeIsOpen());
    platform::HeadlessWindowSystem& windows = Windows();
    PumpPending();
    platform::Framebuffer shown;
    ASSERT_TRUE(windows.ReadPixels(windows.FrontWindow(), shown));
    int inTree = 0;
    for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3)
        if (shown.rgb[i] == red && shown.rgb[i + 1] == green && shown.rgb[i + 2] == blue) ++inTree;
    EXPECT_GE(inTree, 2 * inPortrait) << "both parents' boxes show the whole default portrait";
    ShowFamilyTree(-1, 0);
}

} // namespace
} // namespace shelltest
