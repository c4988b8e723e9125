/*
 * Runs the page-opening code without starting a program: the fixture installs a recorder that
 * stores launch requests in a vector, which the tests then read. One test checks how paths become
 * file addresses, the other which paths lead to a launch.
 */
#include "Platform/Launch.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetLaunchRecorder([this](const platform::LaunchRequest& r) {
            launched.push_back(r);
            return true;
        });
    }
    // The recorder holds this fixture's address, so it must be taken out before the vector it
    // fills is destroyed.
    void TearDown() override { platform::SetLaunchRecorder({}); }
    TempFolder temp;
    std::vector<platform::LaunchRequest> launched;
};

TEST_F(LaunchTest, AFileAddressEncodesEveryByteAShellOrABrowserCouldReadOtherwise)
{
    struct Case {
        const char* path;
        const char* address;
    };
    // A percent sign already in a name is encoded too: "%20" becomes "%2520", so it cannot be read
    // back as a space.
    const Case cases[] = {
        {"/a/Online/news.htm", "file:///a/Online/news.htm"},
        {"/Kovi 5/x y.htm", "file:///Kovi%205/x%20y.htm"},
        {"/a/%20#?&;$'\".htm", "file:///a/%2520%23%3F%26%3B%24%27%22.htm"},
        {"/a/\xC3\xA9t\xC3\xA9.htm", "file:///a/%C3%A9t%C3%A9.htm"},
        {"/a/-._~b.htm", "file:///a/-._~b.htm"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FileAddress(c.path), c.address) << c.path;
}

TEST_F(LaunchTest, OnlyAnExistingPageIsOpenedAndWithXdgOpenAsOneArgument)
{
    const fs::path page = temp.Write("Online/our news.HTM", "<p>news</p>");
    temp.Write("Online/run.sh", "#!/bin/sh\n");
    temp.Write("Online/notes.txt", "text");
    // A folder with a page's extension shows that the name alone is not enough.
    fs::create_directories(temp.Path() / "Online" / "folder.htm");
    ASSERT_TRUE(platform::OpenLocalPage(page));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].program, "xdg-open");
    EXPECT_TRUE(launched[0].searchPath);
    EXPECT_EQ(launched[0].arguments, std::vector<std::string>{platform::FileAddress(page)});

    // Emptied so that the last check counts only launches from refused paths.
    launched.clear();
    for (const fs::path refused : {temp.Path() / "Online" / "run.sh", temp.Path() / "Online" / "notes.txt",
                                   temp.Path() / "Online" / "folder.htm", temp.Path() / "Online" / "missing.htm",
                                   fs::path("Online/our news.HTM")}) {
        EXPECT_FALSE(platform::OpenLocalPage(refused)) << refused;
    }
    EXPECT_TRUE(launched.empty()) << "nothing is started for a refused page";
}

} // namespace
