/*
 * Exercises how a pet's LnzInfo record is saved and read back. A filled record is written with
 * StreamOut to a string, the bytes are measured, patched or cut, and StreamIn reads them into a
 * second record for comparison. Saving also changes the source: when the working description wears
 * clothing, StreamOut rewrites the clothing entries from it first. Tests that need files point the
 * shared path resolver at a temporary folder and put the old roots back at their end.
 */
#include "Kovi/pet/LnzInfo.h"

#include "Engine/core/XApex.h"
#include "Model/clothes/Clothing.h"
#include "Platform/PathResolver.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Entry 0 is left untouched and the loop stops at the table's end, so 17 fills entries 1 to 17 of
// the 18. Ancestors are appended, not replaced: a second call on the same record would leave four.
void Fill(LnzInfo& info, int entries)
{
    info.mSeed = 0x01020304;
    for (int type = 1; type <= entries && type < kClothTypeCount; ++type) {
        ClothingSpec& spec = info.mClothes[type];
        spec.type = EClothType(type);
        std::snprintf(spec.moduleName, sizeof spec.moduleName, "Mod%d.clo", type);
        std::snprintf(spec.fileName, sizeof spec.fileName, "\\Clothes\\Item%d.txt", type);
    }
    info.mAncestors.Append(LnzInfo::Ancestor{7, "Dapple.dog"});
    info.mAncestors.Append(LnzInfo::Ancestor{9, "Tansy.cat"});
}

TEST(LnzInfoTest, RecordRoundTripsWithItsLayout)
{
    LnzInfo info;
    Fill(info, 17);
    std::ostringstream out;
    info.StreamOut(out);
    const std::string bytes = out.str();
    // Two empty cached texts (a zero and the end mark each), the seed, 18 entries of 196 bytes, the count and
    // each ancestor's id and name.
    const size_t header = 2 * 5 + 4;
    // 14 + 3528 + 4 + 16 + 15 = 3577 bytes. An ancestor costs six bytes besides its characters, so
    // names are stored without a closing zero. The assertion stops the test here, before substr is
    // asked for offsets a short record would not have.
    ASSERT_EQ(bytes.size(), header + 18 * 196 + 4 + (2 + 4 + 10) + (2 + 4 + 9));
    // The seed follows the two five-byte texts and is written low byte first, so 0x01020304
    // appears as 04 03 02 01.
    EXPECT_EQ(bytes.substr(10, 4), std::string("\x04\x03\x02\x01", 4));
    // Entry 1 starts at 14 + 196 = 210. The explicit length 4 is needed because the expected
    // string contains zero bytes.
    EXPECT_EQ(bytes.substr(header + 196, 4), std::string("\x01\0\0\0", 4)) << "entry 1 holds a Shirt";

    LnzInfo back;
    std::istringstream in(bytes);
    back.StreamIn(in);
    EXPECT_EQ(back.mSeed, info.mSeed);
    for (int type = 0; type < kClothTypeCount; ++type) {
        EXPECT_EQ(back.mClothes[type].type, info.mClothes[type].type);
        EXPECT_STREQ(back.mClothes[type].moduleName, info.mClothes[type].moduleName);
        EXPECT_STREQ(back.mClothes[type].fileName, info.mClothes[type].fileName);
    }
    ASSERT_EQ(back.mAncestors.GetCount(), 2);
    EXPECT_EQ(back.mAncestors[1].id, 9);
    EXPECT_STREQ(back.mAncestors[1].file, "Tansy.cat");
}

TEST(LnzInfoTest, OlderFilesCarrySeventeenEntries)
{
    LnzInfo info;
    Fill(info, 17);
    std::ostringstream out;
    info.StreamOut(out);
    std::string bytes = out.str();
    // Entry 17 starts at 14 + 17 * 196 = 3346; cutting its 196 bytes moves the ancestor count up
    // to that offset.
    bytes.erase(14 + 17 * 196, 196); // the older layout has no eighteenth entry

    LnzInfo back;
    std::istringstream in(bytes);
    // The version passed here makes StreamIn stop after 17 entries. Read with the full layout, the
    // ancestor data would be taken for the eighteenth entry.
    back.StreamIn(in, 0x0ACB0002);
    EXPECT_EQ(back.mClothes[16].type, kClothEarringR2);
    EXPECT_EQ(back.mClothes[17].type, kClothNone) << "the eighteenth stays empty";
    EXPECT_STREQ(back.mClothes[17].fileName, "");
    // Finding both ancestors proves that reading went on at the right offset after the shorter
    // table.
    EXPECT_EQ(back.mAncestors.GetCount(), 2);
}

TEST(LnzInfoTest, DamagedRecordsAreDataCorruption)
{
    LnzInfo info;
    Fill(info, 3);
    std::ostringstream out;
    info.StreamOut(out);
    const std::string good = out.str();
    // 14 + 3528 = 3542, where the ancestor count stands.
    const size_t countAt = 14 + 18 * 196;

    std::string unbounded = good;
    // These bytes are 0x7FFFFFFF, the largest positive 32-bit count, far more ancestors than the
    // stream holds.
    unbounded.replace(countAt, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    // The last ancestor's name loses its final three characters, so the stream ends inside it.
    std::string truncated = good.substr(0, good.size() - 3);
    // Names that run to the end of their fields come back ended inside them.
    std::string unended = good;
    // Entry 1 begins at 210; its type takes four bytes, then come 64 of module name and 128 of
    // file name. Filling all 192 leaves neither name a closing zero.
    std::memset(&unended[14 + 196 + 4], 'x', 64 + 128);
    for (const std::string* bad : {&unbounded, &truncated}) {
        LnzInfo back;
        // The target starts with values unlike the damaged record's: five entries against three,
        // and another seed. A partly applied read would therefore show.
        Fill(back, 5);
        back.mSeed = 77;
        std::istringstream in(*bad);
        try {
            back.StreamIn(in);
            ADD_FAILURE() << "read a damaged record";
        } catch (ErrorType e) {
            XApex::ClearError();
            EXPECT_EQ(e, kErrDataCorruption);
        }
        // Nothing of the damaged record is kept.
        EXPECT_EQ(back.mSeed, 77u);
        // The damaged record has nothing in slot 5, so a read that had replaced the table would
        // have emptied it.
        EXPECT_EQ(back.mClothes[5].type, EClothType(5));
        EXPECT_EQ(back.mAncestors.GetCount(), 2);
    }
    LnzInfo back;
    std::istringstream in(unended);
    back.StreamIn(in);
    // The last byte of each field is given up to the closing zero: 64 - 1 = 63 and 128 - 1 = 127.
    EXPECT_EQ(std::strlen(back.mClothes[1].moduleName), 63u);
    EXPECT_EQ(std::strlen(back.mClothes[1].fileName), 127u);
}

TEST(LnzInfoTest, MissingAncestorsAreNamedTogether)
{
    TempFolder temp;
    platform::PathResolver& resolver = platform::ThePathResolver();
    const auto content = resolver.ContentRoot(), user = resolver.UserRoot();
    // Both roots lie in an empty folder, so neither ancestor's breed can be found.
    resolver.SetRoots(temp.Path(), temp.Path());
    LnzInfo info;
    info.mAncestors.Append(LnzInfo::Ancestor{31001, "Gone.dog"});
    info.mAncestors.Append(LnzInfo::Ancestor{31002, "Lost.cat"});
    try {
        info.BuildAncestorLibraryList("Rex", nullptr);
        ADD_FAILURE() << "built a list without its breeds";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrMissingAncestorBreed);
        EXPECT_STREQ(XApex::theirErrorParamString1, "Rex");
        EXPECT_STREQ(XApex::theirErrorParamString2, "Gone.dog, Lost.cat");
        XApex::ClearError();
    }
    // A failed build must leave no partial list behind.
    EXPECT_EQ(info.GetAncestorLibraryList(), nullptr);
    resolver.SetRoots(content, user);
}

TEST(LnzInfoTest, WornClothingIsWhatTheFileKeeps)
{
    TempFolder temp;
    platform::PathResolver& resolver = platform::ThePathResolver();
    const std::filesystem::path content = resolver.ContentRoot(), user = resolver.UserRoot();
    resolver.SetRoots(temp.Path() / "content", temp.Path() / "user");
    temp.Write("content/Test/Pet.lnz", "[Lnz Version]\n2\n[Species]\n1\n");

    LnzInfo info;
    Fill(info, 17);
    std::ostringstream unchanged;
    info.StreamOut(unchanged);
    EXPECT_EQ(info.mClothes[kClothShirt].type, kClothShirt) << "no description: the entries stay";

    info.mWorking.LoadZavevFile("\\Test\\Pet.lnz", nullptr, 1);
    ASSERT_NE(info.mWorking.GetClothing(), nullptr);
    std::ostringstream bare;
    info.StreamOut(bare);
    // A clothing object that wears nothing does not count as an undressed pet; it must not wipe
    // what was loaded.
    EXPECT_EQ(info.mClothes[kClothShirt].type, kClothShirt) << "nothing worn: the entries stay";

    FlatClothingInfo hat;
    hat.type = kClothHat;
    std::strcpy(hat.moduleName, "KoviWear.clo");
    std::strcpy(hat.fileName, "CatHat.txt");
    info.mWorking.GetClothing()->AddTo(hat, nullptr);
    std::ostringstream out;
    info.StreamOut(out);
    // Once something is worn, the whole table is rebuilt: the other entries that Fill set are
    // emptied, not merged with the hat.
    for (int type = 0; type < kClothTypeCount; ++type) {
        EXPECT_EQ(info.mClothes[type].type, type == kClothHat ? kClothHat : kClothNone) << type;
    }
    EXPECT_STREQ(info.mClothes[kClothHat].moduleName, "KoviWear.clo");
    EXPECT_STREQ(info.mClothes[kClothHat].fileName, "CatHat.txt");
    resolver.SetRoots(content, user);
}

TEST(LnzInfoTest, APetWearingOurCollarKeepsItThroughSaveAndLoad)
{
    TempFolder temp;
    platform::PathResolver& resolver = platform::ThePathResolver();
    const std::filesystem::path content = resolver.ContentRoot(), user = resolver.UserRoot();
    resolver.SetRoots(temp.Path() / "content", temp.Path() / "user");
    temp.Write("content/Test/Pet.lnz", "[Lnz Version]\n2\n[Species]\n2\n");

    // The collar our clothes module gives the dog is a flat item in the shirt slot.
    LnzInfo worn;
    worn.mWorking.LoadZavevFile("\\Test\\Pet.lnz", nullptr, 1);
    ASSERT_NE(worn.mWorking.GetClothing(), nullptr);
    FlatClothingInfo collar;
    collar.type = kClothShirt;
    std::strcpy(collar.moduleName, "KoviWear.clo");
    std::strcpy(collar.fileName, "DogCollar.txt");
    worn.mWorking.GetClothing()->AddTo(collar, nullptr);
    std::ostringstream saved;
    worn.StreamOut(saved);
    const size_t collarEntry = 14 + kClothShirt * 196;

    // The entry's first word repeats the slot; whatever it holds, an entry that names an item is that slot's item.
    for (int32_t word : {int32_t(kClothShirt), 0, int32_t(kClothHat), 18, 15001, -1}) {
        SCOPED_TRACE(word);
        std::string bytes = saved.str();
        // Writes the word low byte first: 15001 is 0x3A99 and becomes 99 3A 00 00, while -1
        // becomes four FF bytes. Shifting the unsigned value keeps negative words well defined.
        for (int i = 0; i < 4; ++i) bytes[collarEntry + size_t(i)] = char(uint32_t(word) >> (8 * i));
        LnzInfo loaded;
        std::istringstream in(bytes);
        loaded.StreamIn(in);
        // Saved again with its description built and wearing nothing else, then loaded once more.
        loaded.mWorking.LoadZavevFile("\\Test\\Pet.lnz", nullptr, 1);
        std::ostringstream again;
        // The description now has a clothing object, but the test put nothing on it, so this save
        // must keep the collar that came from the file.
        loaded.StreamOut(again);
        LnzInfo back;
        std::istringstream in2(again.str());
        back.StreamIn(in2);
        for (int type = 0; type < kClothTypeCount; ++type)
            EXPECT_EQ(back.mClothes[type].type, type == kClothShirt ? kClothShirt : kClothNone) << type;
        EXPECT_STREQ(back.mClothes[kClothShirt].moduleName, "KoviWear.clo");
        EXPECT_STREQ(back.mClothes[kClothShirt].fileName, "DogCollar.txt");
    }
    resolver.SetRoots(content, user);
}

TEST(LnzInfoTest, DescriptionsAreAPetsAndStayOne)
{
    LnzInfo info;
    EXPECT_TRUE(info.mWorking.mIsPet && info.mAdult.mIsPet && info.mYoung.mIsPet);
    // Init must not drop the pet mark that LnzInfo puts on its descriptions, since a Zavev on its
    // own starts without it.
    info.Init();
    EXPECT_TRUE(info.mWorking.mIsPet);
    Zavev loose;
    EXPECT_FALSE(loose.mIsPet);
}

} // namespace
