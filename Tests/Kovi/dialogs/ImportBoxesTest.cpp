// The import's boxes as they look, each filled with a pet's words.
#include "Kovi/shell/ShellFixture.h"

#include "Kovi/dialogs/ImportDialogs.h"
#include "Support/EditionResources.h"
#include "Support/GoldenPicture.h"

namespace shelltest {
namespace {

// Runs each import box under the script with its picture kept, then compares the pictures with the
// golden files. The boxes must be opened in the order of the golden list, because the two are
// matched by index. The wait box comes last and is handled apart, since it stays open while the
// test works on it.
class ImportBoxesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(GiveBuiltEditionModule());
    }
    void Golden(const XDrawPort& picture, const char* file)
    {
        // Capture takes a port that is not const, hence the cast.
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + file,
                                 palettepng::Capture(const_cast<XDrawPort&>(picture)));
    }
};

TEST_F(ImportBoxesTest, TheImportBoxesLookAsTheirGoldenPictures)
{
    m_script.KeepPictures(true);
    EXPECT_EQ(DoImportChoiceDialog(2), int(eImportCancelled));
    // No answer is queued for this box, so it comes back with 2 as if cancelled.
    EXPECT_EQ(DoImportConfirmGenderDialog("Rusty", 12, 0), 2);
    EXPECT_FALSE(DoImportConfirmDialog("Biscuit", "Dapple"));
    std::string name = "Pickle";
    EXPECT_FALSE(DoImportRenameDialog(name, "Pickle2"));
    // Only the gender box gets an answer, queued before it opens.
    m_script.Answer(1);
    const int gender = DoImportGenderDialog("Biscuit", true);
    EXPECT_TRUE(gender == 6 || gender == 7) << "Don't Know draws one";
    m_script.KeepPictures(false);

    const char* golden[] = {"import_choice_box.png", "import_confirm_gender_box.png", "import_confirm_box.png",
                            "import_rename_box.png", "import_gender_box.png"};
    ASSERT_EQ(m_script.Shown().size(), std::size(golden));
    for (size_t i = 0; i < std::size(golden); ++i) {
        SCOPED_TRACE(golden[i]);
        ASSERT_TRUE(m_script.Shown()[i].picture);
        Golden(*m_script.Shown()[i].picture, golden[i]);
    }

    ImportWaitBox wait(3);
    ASSERT_TRUE(wait.Box());
    wait.ShowFolder("/home/ada/old pets/Kovi 3");
    Golden(*wait.Box()->Picture(), "import_wait_box.png");
    EXPECT_FALSE(wait.Cancelled());
    wait.Box()->Press(2);
    EXPECT_TRUE(wait.Cancelled()) << "Cancel stops the search";
}

} // namespace
} // namespace shelltest
