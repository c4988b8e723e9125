// A family of three generations made by the content tool, each parent given to its young by its pet file: the
// youngest pet's tree reads its parents and grandparents from its own file and is drawn with the adopted pets'
// portraits.
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/shell/ShellFixture.h"

#include "Engine/draw/XDrawPort.h"
#include "Kovi/dialogs/FamilyTree.h"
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
    fs::create_directories(Adopted());
    Make("Nan", 11, "female");
    Make("Gramps", 12, "male");
    Make("Mum", 21, "female", "Nan", "Gramps");
    Make("Dad", 22, "male");
    Make("Kit", 31, "female", "Mum", "Dad");
    StartAndRunClock();
    const int kit = IndexOf("Kit");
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

} // namespace
} // namespace shelltest
