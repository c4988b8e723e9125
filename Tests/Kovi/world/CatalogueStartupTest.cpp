// The catalogue and the item icons as the program's start makes them from the content the build installs.
#include "Kovi/shell/ShellFixture.h"

#include "Engine/ui/XMenu.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/KoviIconsAndText.h"

#include <algorithm>
#include <string>

namespace shelltest {
namespace {

TEST_F(ShellTest, TheStartListsTheInstalledModulesAndLoadsTheDefaultIcons)
{
    // Code modules are taken only from folders nobody else can write, whatever the build's umask was.
    for (const fs::path& folder : {Content() / "Resource", Content() / "Resource" / "Toyz",
                                   Content() / "Resource" / "Clothes"})
        fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(Start());

    const DownloadInfo& toys = DownloadInfo::s_DownloadedToyz;
    auto listed = [&](const char* module) {
        return std::count_if(toys.begin(), toys.end(), [&](const LoadInfo& info) {
            return std::string(info.DName).find(module) != std::string::npos;
        });
    };
    ASSERT_EQ(listed("\\Resource\\Toyz\\Kovi Toys.toy"), 2);
    EXPECT_TRUE(std::is_sorted(toys.begin(), toys.end(),
                               [](const LoadInfo& a, const LoadInfo& b) { return a.id > b.id; }));

    for (int i = 0; i < 3; ++i) {
        XDrawPort* icon = KoviIcons::s_Self.GetDefault(i);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetSize().x, kMenuCheckWidth);
        EXPECT_EQ(icon->GetSize().y, kMenuCheckHeight);
    }
    EXPECT_STREQ(KoviText::s_Self.GetText(eKoviTextAdopted, toys[0]), "Newborn Infant Puppy Adult");
}

} // namespace
} // namespace shelltest
