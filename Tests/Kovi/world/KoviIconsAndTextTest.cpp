/*
 * Checks the menu icons and the texts shown for catalogue items, both an item's own and the
 * defaults it falls back on. A test that needs default icons first packs an edition module,
 * appends it to the global resource modules and only then calls the icons' Init, which takes the
 * defaults from there. Items are installed on disk, DownloadInfo::LoadAll puts them in the
 * catalogue, and the LoadInfo found there goes to GetIcon and GetText. Comparing g_versionCalls
 * before and after a lookup tells whether the item's module was opened.
 */
#include "Kovi/world/KoviIconsAndText.h"

#include "CatalogueFixture.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/ui/XMenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::g_versionCalls;
namespace fs = std::filesystem;

// Blue, green, red of a 24-bit port's pixel, y counted from the top.
uint32_t PixelOf(XDrawPort& port, int x, int y)
{
    // Rows are stored bottom up, so y is flipped: in a port 16 high, y 0 reads row 15. The step
    // between rows is GetRowBytes, not three times the width.
    const uint8_t* p = port.GetBits() + size_t(port.GetSize().y - 1 - y) * port.GetRowBytes() + size_t(3 * x);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Each pixel of a menu icon is the source pixel nearest to it.
void ExpectScaledFrom(XDrawPort& icon, const bmpmaker::Shape& source)
{
    // A failed ASSERT leaves only this helper, so a port of the wrong size is not read below,
    // while the calling test goes on.
    ASSERT_EQ(icon.GetSize().x, kMenuCheckWidth);
    ASSERT_EQ(icon.GetSize().y, kMenuCheckHeight);
    for (int y = 0; y < kMenuCheckHeight; ++y)
        for (int x = 0; x < kMenuCheckWidth; ++x) {
            // Multiplying before dividing keeps the fraction until the end. The result rounds
            // down, so for a source 5 wide sx runs from 0 to at most 4 and never leaves the
            // source.
            const int sx = x * source.width / kMenuCheckWidth, sy = y * source.height / kMenuCheckHeight;
            ASSERT_EQ(PixelOf(icon, x, y), bmpmaker::ExpectedBGR(source, sx, sy)) << x << "," << y;
        }
}

class KoviIconsAndTextTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // Only the texts are initialised for every test. The icons' Init throws when a default is
        // missing, so each test calls it once its edition module is in place.
        KoviText::s_Self.Init();
    }

    // An edition resource module holding the three default icons, of the given sizes.
    void GiveEditionModule(const std::vector<bmpmaker::Shape>& icons)
    {
        const fs::path work = m_temp / "packs" / "Kovi 5 Rez";
        // The first shape becomes "#504.BITMAP" and the third "#506.BITMAP", so passing only two
        // shapes leaves 506 out.
        for (size_t i = 0; i < icons.size(); ++i)
            testfiles::WriteFile(work / ("#" + std::to_string(504 + i) + ".BITMAP"), bmpmaker::Make(icons[i]));
        testfiles::WriteFile(work / "logo.bmp", bmpmaker::Make(cataloguetest::IconShape()));
        const fs::path pack = m_temp / "packs" / "Kovi 5 Rez.pack";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}), 0);
        // The module is opened on these bytes in memory, so they are kept in m_packs, which
        // outlives this function.
        const std::vector<uint8_t>& bytes = m_packs.emplace_back(testfiles::ReadFile(pack));
        HINSTANCE module = LoadedModule::OpenEmbedded({bytes.data(), bytes.size()}, "Kovi 5 Rez");
        ASSERT_NE(module, nullptr);
        Get_ShlGlobals()->mResourceModules.Append(module);
    }

    static LoadInfo Listed(ELoadType type, const char* name)
    {
        // The name is the one without the extension, "Kite" for Kite.toy. The result is returned
        // by value, so a test can still hold it after the catalogue has been cleared.
        return DownloadInfo::GetClassLoadInfo(type, name);
    }
};

TEST_F(KoviIconsAndTextTest, DefaultIconsComeFromTheEditionModuleAtTheMenusSize)
{
    // The sizes differ so that each default can be told apart, and 5 by 3 is not square, so
    // swapping width and height while scaling would show.
    const std::vector<bmpmaker::Shape> shapes = {cataloguetest::IconShape(26, 26), cataloguetest::IconShape(13, 13),
                                                 cataloguetest::IconShape(5, 3)};
    GiveEditionModule(shapes);
    KoviIcons::s_Self.Init();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(KoviIcons::s_Self.GetDefault(i), nullptr);
        ExpectScaledFrom(*KoviIcons::s_Self.GetDefault(i), shapes[size_t(i)]);
    }
    // An index past the three defaults gives null, not an error.
    EXPECT_EQ(KoviIcons::s_Self.GetDefault(3), nullptr);

    KoviIcons::s_Self.Clear();
    EXPECT_EQ(KoviIcons::s_Self.GetDefault(0), nullptr);
}

TEST_F(KoviIconsAndTextTest, AMissingIconIsErrorFiveWithItsNumber)
{
    struct Case {
        const char* what;
        std::vector<bmpmaker::Shape> icons;
        const char* detail;
    };
    // The order matters: modules stay appended from one case to the next, so the case without a
    // module must run first. The second module holds 504 and 505, so Init gets as far as 506.
    const Case cases[] = {
        {"no edition module", {}, "504"},
        {"an edition module without the third icon", {cataloguetest::IconShape(), cataloguetest::IconShape()},
         "506"},
    };
    for (const Case& c : cases) {
        if (!c.icons.empty()) GiveEditionModule(c.icons);
        try {
            KoviIcons::s_Self.Init();
            ADD_FAILURE() << c.what;
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrResourceDidntLoad) << c.what;
            EXPECT_STREQ(XApex::theirErrorParamString1, c.detail) << c.what;
            // The parameter string is static, so the error is cleared before the next case can
            // read it.
            XApex::ClearError();
        }
    }
    EXPECT_THROW(KoviIcons::LoadAnIcon(nullptr, 1050), ErrorType);
    XApex::ClearError();
}

// A stock item (flag 0x1) shows the defaults and its module is never opened, unless 0x8 or 0x10 gives it its own.
TEST_F(KoviIconsAndTextTest, StockItemsShowTheDefaultsWithoutOpeningTheirModule)
{
    // The defaults here have the same picture as the items' own icons, so pixels cannot tell them
    // apart. The loop below therefore compares pointers as well.
    GiveEditionModule({cataloguetest::IconShape(), cataloguetest::IconShape(), cataloguetest::IconShape()});
    KoviIcons::s_Self.Init();
    struct Case {
        const char* file;
        uint32_t flags;
        bool own;
    };
    const Case cases[] = {
        {"Stock.toy", 0x1, false},
        {"StockLast.toy", 0x1 | 0x8, true},
        {"StockOwn.toy", 0x1 | 0x10, true},
        {"Plain.toy", 0x0, true},
        {"Other.toy", 0x2, true},
    };
    // The id is raised before use, so the five items get 3001 to 3005.
    int16_t id = 3000;
    for (const Case& c : cases)
        Install({"Resource/Toyz", c.file, "", {{"Toy", ++id, c.flags}}, true, "Newborn Infant Pup Grown"});
    DownloadInfo::LoadAll();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const LoadInfo item = Listed(kLoadTypeToy, fs::path(c.file).stem().c_str());
        // Taken before both lookups, so a rise of exactly one proves that the icon and the text
        // came from a single opening.
        const int opened = g_versionCalls;
        XDrawPort* icon = KoviIcons::s_Self.GetIcon(item);
        const std::string text = KoviText::s_Self.GetText(eKoviTextAdopted, item);
        ASSERT_NE(icon, nullptr);
        if (c.own) {
            EXPECT_NE(icon, KoviIcons::s_Self.GetDefault(0));
            ExpectScaledFrom(*icon, cataloguetest::IconShape());
            EXPECT_EQ(text, "Newborn Infant Pup Grown");
            EXPECT_EQ(g_versionCalls, opened + 1) << "opened once for icon and texts together";
        } else {
            EXPECT_EQ(icon, KoviIcons::s_Self.GetDefault(0));
            EXPECT_EQ(text, "Newborn Infant Puppy Adult");
            EXPECT_EQ(g_versionCalls, opened) << "not opened";
        }
    }
}

TEST_F(KoviIconsAndTextTest, TextsComeFromTheModuleAndAMissingSecondTakesTheFirst)
{
    Install({"Resource/Toyz", "Both.toy", "", {{"Both", 3001}}, false, "A B C D", "E F G H"});
    Install({"Resource/Toyz", "First.toy", "", {{"First", 3002}}, false, "One Two Three Four"});
    Install({"Resource/Toyz", "Second.toy", "", {{"Second", 3003}}, false, "", "Only The Second Text"});
    Install({"Resource/Toyz", "None.toy", "", {{"None", 3004}}});
    Install({"Resource/Mauk", "Tabby.cat", "", {{"Tabby", 3005}}});
    DownloadInfo::LoadAll();
    struct Case {
        ELoadType type;
        const char* name;
        const char* adopted;
        const char* other;
    };
    // The fallback works in one direction only: "First" repeats its first text as the other, but
    // "Second" shows the default as its adopted text and not its own second one. The default
    // depends on the type, Puppy for a toy and Kitten for a cat.
    const Case cases[] = {
        {kLoadTypeToy, "Both", "A B C D", "E F G H"},
        {kLoadTypeToy, "First", "One Two Three Four", "One Two Three Four"},
        {kLoadTypeToy, "Second", "Newborn Infant Puppy Adult", "Only The Second Text"},
        {kLoadTypeToy, "None", "Newborn Infant Puppy Adult", "Newborn Infant Puppy Adult"},
        {kLoadTypeCat, "Tabby", "Newborn Infant Kitten Adult", "Newborn Infant Kitten Adult"},
    };
    for (const Case& c : cases) {
        const LoadInfo item = Listed(c.type, c.name);
        EXPECT_STREQ(KoviText::s_Self.GetText(eKoviTextAdopted, item), c.adopted) << c.name;
        EXPECT_STREQ(KoviText::s_Self.GetText(eKoviTextOther, item), c.other) << c.name;
    }
}

TEST_F(KoviIconsAndTextTest, EachModuleIsReadOnceUntilKillAndAGoneItemIsErrorSix)
{
    GiveEditionModule({cataloguetest::IconShape(), cataloguetest::IconShape(7, 7), cataloguetest::IconShape()});
    KoviIcons::s_Self.Init();
    Install({"Resource/Toyz", "Kite.toy", "", {{"Kite", 3001}}, true, "K I T E"});
    Install({"Resource/Mauk", "Tabby.cat", "", {{"Tabby", 3002}}});
    DownloadInfo::LoadAll();
    const LoadInfo kite = Listed(kLoadTypeToy, "Kite");

    const int before = g_versionCalls;
    XDrawPort* icon = KoviIcons::s_Self.GetIcon(kite);
    // The same pointer comes back, so the second request was answered without building a new icon.
    EXPECT_EQ(KoviIcons::s_Self.GetIcon(kite), icon);
    EXPECT_STREQ(KoviText::s_Self.GetText(eKoviTextOther, kite), "K I T E");
    EXPECT_EQ(g_versionCalls, before + 1);
    // A cat breed without an icon of its own shows the cats' default.
    EXPECT_EQ(KoviIcons::s_Self.GetIcon(Listed(kLoadTypeCat, "Tabby")), KoviIcons::s_Self.GetDefault(1));

    // Kill drops the default icons together with those already read, so Init has to run again
    // before the next lookup.
    KoviIcons::s_Self.Kill();
    EXPECT_EQ(KoviIcons::s_Self.GetDefault(0), nullptr);
    KoviIcons::s_Self.Init();
    const int afterKill = g_versionCalls;
    ASSERT_NE(KoviIcons::s_Self.GetIcon(kite), nullptr);
    EXPECT_EQ(g_versionCalls, afterKill + 1) << "read again after Kill";

    // A module that no longer loads leaves its item with the defaults; an item gone from the catalogue is error 6.
    KoviIcons::s_Self.Kill();
    KoviIcons::s_Self.Init();
    // Kill ran first, because otherwise the icon read earlier would still be at hand and the
    // removed file would go unnoticed.
    m_registrations.clear();
    fs::remove(Content() / "Resource" / "Toyz" / "Kite.toy");
    EXPECT_EQ(KoviIcons::s_Self.GetIcon(kite), KoviIcons::s_Self.GetDefault(0));
    // The text falls back as well, although it had been read before and only KoviIcons was killed.
    EXPECT_STREQ(KoviText::s_Self.GetText(eKoviTextAdopted, kite), "Newborn Infant Puppy Adult");
    // The copy in kite remains, but its catalogue entry goes. The lookup that just gave a default
    // now throws, with the item's name as the error's parameter.
    DownloadInfo::s_DownloadedToyz.Clear();
    try {
        KoviIcons::s_Self.GetIcon(kite);
        ADD_FAILURE() << "an item gone from the catalogue";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrFileNotFound);
        EXPECT_STREQ(XApex::theirErrorParamString1, "Kite");
        XApex::ClearError();
    }
}

} // namespace
