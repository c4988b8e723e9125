/*
 * Checks how clothing is read from text: flat items that recolour existing balls, added items that
 * bring their own balls and lines, the lines that list worn clothes, and position adjustments.
 * Clothing files are written under the content root and read by InitFromFile, which appends new
 * items to a list that the caller must delete. The item tests then cast to the expected kind and
 * compare its records with the numbers in the text. Damaged or unknown input is tested alongside,
 * since a load must leave earlier list entries and the error state in order.
 */
#include "Model/clothes/ClothingInfo.h"

#include "Engine/files/XLibraryList.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Support/ZavevTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

class ClothingInfoTest : public LnzTest {
protected:
    // Every item of a clothing file written under the content root.
    std::vector<std::unique_ptr<ClothingInfo>> Items(const std::string& text, EClothType filter = kClothNone)
    {
        Put("\\Clothes\\Test.clo.txt", text);
        tlvector<ClothingInfo*> out;
        ClothingInfo::InitFromFile(out, "\\Clothes\\Test.clo.txt", "Test.clo", filter, kSpeciesDog, nullptr);
        std::vector<std::unique_ptr<ClothingInfo>> items;
        // InitFromFile hands over raw pointers. Each is wrapped here, so the items are freed when
        // the test drops the vector.
        for (ClothingInfo* item : out) items.emplace_back(item);
        return items;
    }
};

// After its name an item has four lists, each closed by its own end: textures, balls, paint balls
// and lines. An empty list still needs its end, which is why Hat is followed by four.
const char* const kFlatFile = R"([Flat Clothing]
Shirt
end
12 0 255 2 1 5 3 -1
13 8 9 0 -1 0 -1 -1
14 10 -1
end
13 40 0 0 1 9
30 50 0 0 1 9
end
12 13 1 -1
7
end
Hat
end
end
end
end
)";

TEST_F(ClothingInfoTest, FlatItemsReadBallsPaintBallsAndLines)
{
    auto items = Items(kFlatFile);
    ASSERT_EQ(items.size(), 2u);
    auto* shirt = dynamic_cast<FlatClothingInfo*>(items[0].get());
    ASSERT_NE(shirt, nullptr);
    EXPECT_EQ(shirt->type, kClothShirt);
    EXPECT_STREQ(shirt->moduleName, "Test.clo");
    EXPECT_STREQ(shirt->fileName, "\\Clothes\\Test.clo.txt");
    ASSERT_EQ(shirt->mBalls.GetCount(), 3);

    // Each colour passes the colour rule on its own; the saved colour starts equal to the colour.
    struct Row {
        // On these values 0 becomes 244, 255 becomes 245, 8 becomes 248 and 9 becomes 7, while 10
        // and the -1 for no colour pass unchanged.
        int ball, color, outline;
    } rows[] = {{12, 244, 245}, {13, 248, 7}, {14, 10, -1}};
    for (int i = 0; i < 3; ++i) {
        const FlatBallRecord& r = shirt->mBalls[i];
        EXPECT_EQ(r.ball, rows[i].ball);
        EXPECT_EQ(r.color, rows[i].color) << i;
        EXPECT_EQ(r.savedColor, r.color) << i;
        EXPECT_EQ(r.outlineColor, rows[i].outline) << i;
    }
    // The sixth and seventh numbers of the ball line are the size change and the colour group.
    EXPECT_EQ(shirt->mBalls[0].sizeChange, 5);
    EXPECT_EQ(shirt->mBalls[0].colorGroup, 3);
    EXPECT_EQ(shirt->mBalls[2].fuzz, 0) << "a short line keeps the defaults";

    // The paint ball of ball 13 lands on its record; the one for ball 30 has no record and is dropped.
    EXPECT_EQ(shirt->mBalls[1].paintBalls.GetCount(), 1);
    EXPECT_EQ(shirt->mBalls[0].paintBalls.GetCount() + shirt->mBalls[2].paintBalls.GetCount(), 0);
    // A line that does not name both balls is no line.
    ASSERT_EQ(shirt->mLines.GetCount(), 1);
    EXPECT_EQ(shirt->mLines[0].line.startBall, 12);
    EXPECT_EQ(shirt->mLines[0].line.endBall, 13);
    EXPECT_EQ(shirt->mLines[0].replaced, -1);
    // The base ball of a flat item is the ball of its first record, or 0 when it has none.
    EXPECT_EQ(shirt->DoGetBaseBall(), 12);

    EXPECT_EQ(items[1]->type, kClothHat);
    EXPECT_EQ(items[1]->DoGetBaseBall(), 0) << "no ball records";
    EXPECT_FALSE(items[1]->IsWorn());
    EXPECT_EQ(items[1]->mTextureBase, -1);

    // The filter selects by type while reading: the shirt before the hat is passed over and the
    // hat is still found.
    auto hats = Items(kFlatFile, kClothHat);
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(hats[0]->type, kClothHat);
    EXPECT_TRUE(Items(kFlatFile, kClothGlasses).empty());
}

TEST_F(ClothingInfoTest, AddedItemsReadAttachBallsLinesAndColourSources)
{
    // An added item has a scale line between its textures and its balls, followed by lists of
    // balls, lines and colour sources.
    auto items = Items(R"([Add Clothing]
Hat2
end
256 300 40
-8 1 -20 3 15 0 2 1 -1 30 -1
0 0 -6 0
end
0 1 1 -1
end
1, 22
5 22
end
Collar
end
128
end
end
end
)");
    ASSERT_EQ(items.size(), 2u);
    auto* hat = dynamic_cast<AddClothingInfo*>(items[0].get());
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->type, kClothHat2);
    EXPECT_EQ(hat->mAttach.clothType, kClothHat2);
    // The three numbers are the position scale, the size scale and the base ball size. A short
    // line such as the collar's 128 sets the first and leaves the size scale at 256.
    EXPECT_EQ(hat->mAttach.positionScale, 256);
    EXPECT_EQ(hat->mAttach.sizeScale, 300);
    EXPECT_EQ(hat->mAttach.baseBallSize, 40);
    EXPECT_EQ(hat->mAttach.numBalls, 2) << "all the balls read";
    EXPECT_EQ(hat->mAttach.numLines, 1);
    ASSERT_EQ(hat->mBalls.GetCount(), 2);
    const BallAdd& a = hat->mBalls[0];
    // The negative base is stored as read, and the outline colour 0 passes the colour rule to
    // become 244. The last four fields do not come from the line; they are filled with fixed
    // defaults.
    EXPECT_EQ(std::vector<int>({a.base, a.x, a.y, a.z, a.color, a.outlineColor, a.fuzz, a.colorGroup, a.outline,
                                a.ballSize, a.texture, a.bodyArea, a.addGroup, a.sizeFrom}),
              std::vector<int>({-8, 1, -20, 3, 15, 244, 2, 1, -1, 30, -1, kAreaExtra, 0, -1}));
    const BallAdd& b = hat->mBalls[1];
    EXPECT_EQ(std::vector<int>({b.base, b.z, b.color, b.outlineColor, b.colorGroup, b.outline, b.ballSize, b.texture}),
              std::vector<int>({0, 0, 248, -1, -1, -1, 0, -1}))
        << "missing trailing values keep their defaults";
    EXPECT_EQ(hat->DoGetBaseBall(), 8) << "the first ball's base, without its sign";
    // Only index 1 is an added ball; index 5 is outside the list.
    EXPECT_EQ(std::vector<int>(hat->mColorSource.begin(), hat->mColorSource.end()), std::vector<int>({-1, 22}));

    auto* collar = dynamic_cast<AddClothingInfo*>(items[1].get());
    ASSERT_NE(collar, nullptr);
    // An unknown name does not drop the item. It is kept without a known type, and the lines after
    // it are still read in step.
    EXPECT_EQ(collar->type, kClothUnknown) << "a name outside the table";
    EXPECT_EQ(collar->mAttach.positionScale, 128);
    EXPECT_EQ(collar->mAttach.sizeScale, 256);
    EXPECT_EQ(collar->mAttach.numBalls, 0);
    EXPECT_EQ(collar->mFirstBall, -1);
    EXPECT_EQ(collar->mLineCount, -1);
}

TEST_F(ClothingInfoTest, SectionsDecideTheKindAndEndEndsTheList)
{
    auto both = Items("[Flat Clothing]\nShirt\nend\nend\nend\nend\n[Add Clothing]\nHat\nend\n256 256 20\nend\nend\nend\n");
    // When both sections are present the flat one is ignored altogether: the result is one item,
    // the hat, not two.
    ASSERT_EQ(both.size(), 1u);
    EXPECT_NE(dynamic_cast<AddClothingInfo*>(both[0].get()), nullptr) << "added wins";
    EXPECT_TRUE(Items("[Something]\nShirt\n").empty());
    // An end where an item name is expected closes the list, so the shirt after it is never
    // reached.
    EXPECT_TRUE(Items("[Flat Clothing]\nend\nShirt\nend\nend\nend\nend\n").empty());

    tlvector<ClothingInfo*> none;
    EXPECT_FALSE(ClothingInfo::InitFromFile(none, "\\Clothes\\Missing.txt", nullptr, kClothNone, kSpeciesCat, nullptr));
    EXPECT_EQ(ClothingInfo::InitFromFile("\\Clothes\\Missing.txt", nullptr, kClothNone, kSpeciesCat, nullptr), nullptr);
}

TEST_F(ClothingInfoTest, AFileWithABadTextureLineIsRefusedWhole)
{
    // The hat before the bad line reads well, yet nothing of a damaged file is taken.
    const std::string bad = "[Flat Clothing]\nHat\nend\nend\nend\nend\nShirt\nfur.bmp 0 0 0\nend\nend\nend\nend\n";
    tlvector<ClothingInfo*> out;
    ASSERT_EQ(Items(kFlatFile).size(), 2u);
    ClothingInfo::InitFromFile(out, "\\Clothes\\Test.clo.txt", "Test.clo", kClothNone, kSpeciesDog, nullptr);
    ASSERT_EQ(out.GetCount(), 2);
    Put("\\Clothes\\Bad.clo.txt", bad);
    mWarnings.clear();
    // The result says whether the list holds items, not whether this file gave any, so callers
    // that reuse a list cannot take true as proof of a good load.
    EXPECT_TRUE(ClothingInfo::InitFromFile(out, "\\Clothes\\Bad.clo.txt", "Bad.clo", kClothNone, kSpeciesDog, nullptr))
        << "what the list held before stays";
    EXPECT_EQ(out.GetCount(), 2);
    for (ClothingInfo* item : out) delete item;
    // Asking for the hat, which reads well by itself, still gives nothing, because the file is
    // refused as a whole.
    EXPECT_EQ(ClothingInfo::InitFromFile("\\Clothes\\Bad.clo.txt", "Bad.clo", kClothHat, kSpeciesDog, nullptr), nullptr);

    // Reported once for each load, and handled: no error is left standing.
    int reported = 0;
    for (const std::string& w : mWarnings) reported += w.find("texture 'fur.bmp' of size 0 x 0") != std::string::npos;
    // Warnings were cleared after the good loads, so the two reports belong to the two attempts on
    // the bad file.
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_EQ(XApex::lastClearedError, kErrDataCorruption);
}

TEST_F(ClothingInfoTest, TypeNamesAreExactAndCaseSensitive)
{
    for (int type = 1; type < kClothTypeCount; ++type)
        EXPECT_EQ(ClothingInfo::GetType(ClothingInfo::GetTypeName(EClothType(type))), type);
    EXPECT_EQ(ClothingInfo::GetType("hat"), kClothUnknown);
    EXPECT_EQ(ClothingInfo::GetType("Hat "), kClothUnknown);
    EXPECT_EQ(ClothingInfo::GetType(""), kClothUnknown);
    EXPECT_STREQ(ClothingInfo::GetTypeName(kClothUnknown), "");
    EXPECT_EQ(ClothingInfo::SeedOf(kSpeciesNone), 3u);
    EXPECT_EQ(ClothingInfo::SeedOf(kSpeciesCat), 2u);
    EXPECT_EQ(ClothingInfo::SeedOf(kSpeciesDog), 5u);
}

TEST_F(ClothingInfoTest, ListLinesNameEmptySlotsAndRefuseModulePaths)
{
    FlatClothingInfo item;
    EClothType empty = kClothShirt;
    // The module name 'none' marks an empty slot: the call returns false, because there is no item
    // to load, and reports through its last argument which slot the line names. The two names may
    // be enclosed in different marks.
    EXPECT_FALSE(item.InitFromLnz("Pant 'none' |x|", kSpeciesDog, empty));
    EXPECT_EQ(empty, kClothPant);
    EXPECT_STREQ(item.moduleName, "none");
    EXPECT_STREQ(item.fileName, "x");

    // Not closed: nothing is taken from it.
    EXPECT_FALSE(item.InitFromLnz("Pant \"none\" \"x", kSpeciesDog, empty));
    EXPECT_EQ(empty, kClothNone);

    // Module names from a pet file are bare names among the installed clothes: paths never load anything.
    for (const char* name : {"../../evil.so", "\\Resource\\Clothes\\a.clo", "/tmp/a.clo", "C:a.clo", "..", ""})
        EXPECT_EQ(ClothingInfo::OpenToyDLL(name), nullptr) << name;
    EXPECT_EQ(ClothingInfo::OpenToyDLL("NotInstalled.clo"), nullptr);
    // A refused module is not an empty slot: the call also returns false, but the slot is
    // kClothNone, so a caller can tell the two apart.
    EXPECT_FALSE(item.InitFromLnz("Hat \"../x.clo\" \"Hat.txt\"", kSpeciesDog, empty));
    EXPECT_EQ(empty, kClothNone);
}

TEST_F(ClothingInfoTest, AdjustmentsReadWriteAndAverage)
{
    Put("\\Test\\Adj.txt", "[Adjust Clothing]\nHat 1 -2 3 1.5\nNoSuch 9 9 9 9\nPant_Long,4,5,6,0.5\n");
    ZavevCache cache;
    cache.SetupCache("\\Test\\Adj.txt", 1, nullptr, nullptr);
    // The adjustment is read from the cache's current position, so the section must be found
    // before the constructor runs.
    ASSERT_TRUE(cache.SetFilePosition("[Adjust Clothing]"));
    ClothingAdjustment adj(cache);
    std::ostringstream out;
    adj.StreamOut(out);
    // Spaces and commas both separate values on input, and the unknown name is dropped. Output
    // uses spaces and writes just the types that were present.
    EXPECT_EQ(out.str(), "[Adjust Clothing]\nHat 1 -2 3 1.5\nPant_Long 4 5 6 0.5\n");

    ClothingAdjustment b = adj;
    b.mRecords[kClothHat].x = 10;
    b.mRecords[kClothHat].factor = 2.5;
    ClothingAdjustment mid = adj;
    mid.Average(adj, b, 55);
    // The weight of 55 belongs to the second set: between 1 and 10 that is 5.95, cut to 5. The
    // factor is a floating-point value and keeps its fraction, 1.5 + 0.55 = 2.05.
    EXPECT_EQ(mid.mRecords[kClothHat].x, 5) << "integer arithmetic truncates";
    EXPECT_DOUBLE_EQ(mid.mRecords[kClothHat].factor, 1.5 + 0.55);
    // A type missing from both sets stays absent; averaging must not create a record of zeros that
    // would then be written out.
    EXPECT_FALSE(mid.mRecords[kClothShirt].present);
}

} // namespace
