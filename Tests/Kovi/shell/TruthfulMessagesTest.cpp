// Messages that say what really went wrong: a settings file that cannot be written is reported once, with the
// system's reason and the real path.
#include "ShellFixture.h"

#include "Engine/files/CDataFile.h"

#include <fstream>

namespace shelltest {
namespace {

class TruthfulMessagesTest : public ShellTest {
protected:
    void TearDown() override
    {
        CDataFile::SetStore(m_store.get());
        ShellTest::TearDown();
    }

    std::vector<XDialogRecord> BoxesTitled(const std::string& title) const
    {
        std::vector<XDialogRecord> found;
        for (const XDialogRecord& box : m_script.Shown())
            if (box.title == title) found.push_back(box);
        return found;
    }
};

TEST_F(TruthfulMessagesTest, AnUnwritableSettingsFolderIsReportedOnceWithItsReasonAndPath)
{
    ASSERT_TRUE(Start());
    // A folder that cannot be made, for whoever runs the test: its parent is a plain file.
    const fs::path blocker = m_temp / "not-a-folder";
    std::ofstream(blocker) << "x";
    platform::SettingsStore unwritable(blocker / "kovi5" / "settings");
    CDataFile::SetStore(&unwritable);
    m_script.Shown().clear();

    EXPECT_FALSE(g_DataFile.SetInstTLInt("Number Times Run", 7));
    EXPECT_FALSE(g_DataFile.SetInstTLBool("First Time Run", false));
    EXPECT_FALSE(g_DataFile.SetInstTLInt("Number Times Run", 8));

    const std::vector<XDialogRecord> boxes = BoxesTitled("Can't Save Settings");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("will be lost"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(blocker.string()), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("more space"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(m_script.Shown().size(), 1u);
}

} // namespace
} // namespace shelltest
