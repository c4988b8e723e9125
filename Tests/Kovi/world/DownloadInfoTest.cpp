#include "Kovi/world/DownloadInfo.h"

#include "Engine/core/XStrings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

LoadInfo Item(int16_t id, const char* baseName, const char* shown, const char* path, int item, ELoadType type)
{
    LoadInfo info(-1, baseName);
    info.id = id;
    SafeStringCopy(info.displayName, shown, sizeof info.displayName);
    SafeStringCopy(info.DName, path, sizeof info.DName);
    info.itemNumber = item;
    info.loadType = type;
    return info;
}

class DownloadInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DownloadInfo::s_DownloadedToyz.Append(
            Item(2101, "Ball", "Red Ball", "\\Resource\\Toyz\\Kovi Toys.toy", 0, kLoadTypeToy));
        DownloadInfo::s_DownloadedToyz.Append(
            Item(2102, "Block", "Wood Block", "\\Resource\\Toyz\\Kovi Toys.toy", 1, kLoadTypeToy));
        DownloadInfo::s_DownloadedToyz.Append(
            Item(2103, "Ball", "Ball Strip", "\\Resource\\Toyz\\Strips.toy", 0, kLoadTypeFilmstrip));
        DownloadInfo::s_DownloadedKovi.Append(Item(1, "Patch", "Patch the Dog", "\\Resource\\Ruvo\\Patch.dog", 0,
                                                   kLoadTypeDog));
    }
    void TearDown() override
    {
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedKovi.Clear();
    }
};

TEST_F(DownloadInfoTest, MatchesFindTheirRecords)
{
    struct Case {
        const char* what;
        const DownloadInfo::_Match& match;
        int16_t found; // -1 for none
    };
    const DownloadInfo::_MatchByClassID byId(2102), byMissingId(2200);
    const DownloadInfo::_MatchByName byName("Block"), byNameOtherCase("block"), byNamePrefix("Blo");
    const DownloadInfo::_MatchByDLL byDll("\\RESOURCE\\toyz\\kovi toys.TOY", 1), byDllOtherItem(
                                                                                    "\\Resource\\Toyz\\Kovi Toys.toy", 2),
        byDllOtherModule("\\Resource\\Toyz\\Kovi Toys.clo", 0);
    const Case cases[] = {
        {"class ID", byId, 2102},
        {"missing class ID", byMissingId, -1},
        {"base name", byName, 2102},
        {"base name in other letter case", byNameOtherCase, -1},
        {"start of a base name", byNamePrefix, -1},
        {"module path in other letter case", byDll, 2102},
        {"item the module does not have", byDllOtherItem, -1},
        {"other module", byDllOtherModule, -1},
    };
    for (const Case& c : cases) {
        LoadInfo const* info = DownloadInfo::s_DownloadedToyz.FindLoadInfo(c.match);
        EXPECT_EQ(info ? info->id : -1, c.found) << c.what;
    }
    // Each list is searched by the kinds it holds.
    EXPECT_NE(DownloadInfo::FindLoadInfo(kLoadTypeCat, DownloadInfo::_MatchByName("Patch")), nullptr);
    EXPECT_EQ(DownloadInfo::FindLoadInfo(kLoadTypeArea, DownloadInfo::_MatchByName("Patch")), nullptr);
}

TEST_F(DownloadInfoTest, DisplayNamesComeFromTheRecordOfThatType)
{
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Ball", kLoadTypeToy), "Red Ball");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Ball", kLoadTypeFilmstrip), "Ball Strip");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Patch", kLoadTypeDog), "Patch the Dog");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Patch", kLoadTypeNone), "Patch the Dog");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Patch", kLoadTypeCat), "Patch");
    EXPECT_STREQ(DownloadInfo::GetDisplayName("Hoop", kLoadTypeToy), "Hoop");
    EXPECT_STREQ(DownloadInfo::GetDisplayName(nullptr, kLoadTypeToy), "");
}

TEST_F(DownloadInfoTest, ARecordReadFromAFileShowsTheCataloguesCurrentName)
{
    LoadInfo stored = Item(2101, "Ball", "Old Name", "\\Resource\\Toyz\\Kovi Toys.toy", 0, kLoadTypeToy);
    std::stringstream file;
    stored.StreamOut(file);
    LoadInfo read;
    read.StreamIn(file);
    EXPECT_STREQ(read.displayName, "Red Ball");

    stored.loadType = kLoadTypeArea;
    stored.StreamOut(file);
    read.StreamIn(file);
    EXPECT_STREQ(read.displayName, "Ball");
}

} // namespace
