/*
 * Builds a small toy module while the test runs, lets the download catalogue find it, and checks
 * that a picture caption shows only if its module is catalogued and holds the named picture.
 */
#include "CatalogueFixture.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/world/BannerSprite.h"

#include <cstdio>

namespace cataloguetest {
namespace {

class BannerPictureTest : public CatalogueTest {
protected:
    // A toy module that also holds the picture "Badge.bmp", 40 x 20.
    void InstallBadgeToy()
    {
        const fs::path work = m_temp / "packs" / "Badge.toy";
        testfiles::WriteFile(work / "strings.txt", "1000\tBadge\n1001\tBadge\n");
        // The module's item table names one toy, which gives the catalogue one entry to find.
        testfiles::WriteFile(work / "#1003.RCDATA", ItemTable({{"Badge", 9100}}));
        testfiles::WriteFile(work / "Badge.bmp", bmpmaker::Make(IconShape(40, 20)));
        const fs::path pack = m_temp / "packs" / "Badge.toy.pak";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}), 0);
        Register("Badge.toy", testfiles::ReadFile(pack));
        // The file on disk holds just a line of text; the module's real bytes are those registered
        // under the same name.
        PutOnDisk("Resource/Toyz", "Badge.toy", "built into the test program");
    }
};

TEST_F(BannerPictureTest, APictureCaptionFromACataloguedModuleShowsItsPicture)
{
    InstallBadgeToy();
    DownloadInfo::s_DownloadedToyz.FindDownloadedFile("\\Resource\\Toyz", "Badge.toy", kLoadTypeToy);
    ASSERT_EQ(DownloadInfo::s_DownloadedToyz.GetCount(), 1);
    // Taken from the catalogue entry, so that the caption's source is spelled exactly as it is
    // recorded there.
    const std::string catalogued = DownloadInfo::s_DownloadedToyz[0].DName;

    BannerSprite banner;
    const struct {
        std::string source;
        const char* picture;
        bool shows;
    } cases[] = {
        {catalogued, "Badge.bmp", true},
        {catalogued, "Missing.bmp", false},
        {"\\Resource\\Toyz\\Other.toy", "Badge.bmp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " " + c.picture);
        Banner caption;
        caption.kind = 1;
        caption.duration = 50;
        std::snprintf(caption.source, sizeof caption.source, "%s", c.source.c_str());
        std::snprintf(caption.text, sizeof caption.text, "%s", c.picture);
        banner.SetBanner(caption);
        // A refused caption leaves kind at -1. As one banner serves all cases, the second also
        // shows that the first picture does not linger.
        EXPECT_EQ(banner.GetBanner().kind, c.shows ? 1 : -1);
        ASSERT_EQ(banner.GetPicture() != nullptr, c.shows);
        if (c.shows) {
            EXPECT_EQ(banner.GetPicture()->GetBounds(short(0)), XRect(0, 0, 40, 20));
        }
    }
}

} // namespace
} // namespace cataloguetest
