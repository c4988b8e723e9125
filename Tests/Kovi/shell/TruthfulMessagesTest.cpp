// Messages that say what really went wrong: a settings file that cannot be written is reported once, with the
// system's reason and the real path; a run that goes well raises no error on the way.
#include "ShellFixture.h"

#include "Engine/files/CDataFile.h"
#include "Engine/files/XMemory.h"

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

TEST_F(TruthfulMessagesTest, AFileFoundLooseAfterTheResourcesRaisesNoError)
{
    ASSERT_TRUE(Start());
    m_traceLines.clear();
    XApex::lastClearedError = kErrNone;
    // Our content's files are loose: every load looks among the resources first and finds them on disk.
    for (const char* name : {"\\Art\\AutoBuild\\BCycle_Global.txt", "\\KviFiles\\Mouse\\Mouse.bhd"}) {
        SCOPED_TRACE(name);
        XMemory block;
        EXPECT_EQ(block.XLoadFromFile(name, "rb", 0, true), kErrNone);
        EXPECT_GT(block.size, 0);
    }
    for (const std::string& line : m_traceLines) EXPECT_EQ(line.find("Kovi Exception"), std::string::npos) << line;
    EXPECT_EQ(XApex::lastClearedError, kErrNone);
}

TEST_F(TruthfulMessagesTest, APetWhoseBreedIsMissingStaysInItsFileAndOneNoticeNamesTheBreed)
{
    const fs::path adopted = m_temp / "user" / "Adopted Kovi";
    fs::create_directories(adopted);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string()}), 0);
    fs::remove(Content() / "Resource" / "Ruvo" / "Dapple.dog");
    StartAndRunClock();
    for (int frame = 0; frame < 900 && BoxesTitled("Error Accessing Breed File").empty(); ++frame) Tick();
    // The program goes on: more frames, no second notice for the same pet.
    const long drawn = m_app.GetFramesDrawn();
    for (int frame = 0; frame < 100; ++frame) Tick();
    EXPECT_GT(m_app.GetFramesDrawn(), drawn);
    EXPECT_FALSE(m_app.mWantToQuit);
    const std::vector<XDialogRecord> boxes = BoxesTitled("Error Accessing Breed File");
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    EXPECT_NE(text.find("The breed file of Dapple ("), std::string::npos) << text;
    EXPECT_NE(text.find((Content() / "Resource" / "Ruvo").string()), std::string::npos) << text;
    EXPECT_NE(text.find("is needed to bring Rex out to play"), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    EXPECT_EQ(text.find("low memory"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(adopted / "Rex.pet"));
}

} // namespace
} // namespace shelltest
