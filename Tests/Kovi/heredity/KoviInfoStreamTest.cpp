/*
 * Checks that a pet record survives being streamed out and in, that the second version's layout
 * still loads, and that bad bytes raise an error without touching the record. FullRecord fills a
 * record and Stream turns one into bytes; the tests read those bytes into another record and
 * compare. Tests that need an offset stream the leading parts separately and add up their sizes,
 * so they depend on the order in which KoviInfo writes them. The last test reads stored seed files
 * instead.
 */
#include "Kovi/heredity/KoviInfo.h"

#include "HereditySupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

using namespace heredity_test;

namespace {

constexpr int32_t kVersion2 = 0x0ACB0002;

// A record with every part filled, pregnant with two young and one born young record kept inside it.
std::unique_ptr<KoviInfo> FullRecord()
{
    auto r = std::make_unique<KoviInfo>();
    r->agedToday = 0;
    for (int i = 0; i < KoviInfoPOD::kHeaderWords; ++i) r->header[i] = 100 + i;
    r->headerFlag = 1;
    for (int i = 0; i < KoviInfoPOD::kTimeWords; ++i) r->times[i] = 1700000000 + i;
    r->block[0] = 7;
    r->block[2399] = 9;
    r->biorhythms[KoviInfoPOD::kAge].SetVal(31);
    r->instanceStamp = 0x1234;
    r->savedColors.valid = 1;
    r->lnzInfo.mSeed = 4242;
    r->vetHistory = std::make_unique<VeterinaryHistory>();
    r->vetHistory->Record(FourCharCode("PLAY"), 3, 0);
    r->genome = std::make_unique<Genome>();
    r->genome->GetChromosome(1, Genome::kBehavior)[10] = Allele(64, 5);
    r->litterCount = 2;
    r->litterGenome = std::make_unique<Genome>();
    // litterCount is 2 but slot 1 stays null, which makes the writer supply an empty entry for it.
    r->litterLnz[0] = std::make_unique<LnzInfo>();
    r->litterLnz[0]->mSeed = 11;
    r->litterAncestry = std::make_unique<AncestryInfo>(true, false);
    auto* litterMother = new AncestryInfo(true, true);
    litterMother->SetName("Biscuit");
    r->litterAncestry->AdoptMother(litterMother);
    r->conceptionTime = 1700001000;
    r->litterFlag = 1;
    r->spriteAttitudes = std::make_unique<SpriteDescriptor>();
    r->goalAttitudes = std::make_unique<GoalDescriptor>();
    r->associations = std::make_unique<AssociationMatrix>();
    SpriteIdentifier ball;
    ball.classId = 300;
    r->associations->ReinforceAssociation(ball, 20047, 12);
    r->matchmakerId = 77;
    r->ancestry = std::make_unique<AncestryInfo>(false, true);
    r->ancestry->SetName("Biscuit");
    auto* mother = new AncestryInfo(true, true);
    mother->SetName("Mum");
    auto* grandfather = new AncestryInfo(false, true);
    grandfather->SetName("Grandad");
    mother->AdoptFather(grandfather);
    r->ancestry->AdoptMother(mother);
    r->ownerName = std::make_unique<TextInfo>("Ann", -1);
    r->comment = std::make_unique<CommentInfo>(XTimestamp(5), "Good dog", -1);
    r->commentList.Append(new CommentInfo(XTimestamp(6), "Ate the sofa", -1));
    r->offspring[0] = std::make_unique<KoviInfo>();
    r->offspring[0]->petNumber = 555555;
    r->offspring[0]->isDependent = 1;
    r->miniGameResults[9] = 4;
    r->readoptCount = 1;
    r->runawayTime[2] = 12;
    r->happyCertificate = 1;
    r->petNumber = 123456;
    r->initTimes[1] = 1700002000;
    r->initByte = 1;
    KoviInfo::MateRecord mate;
    mate.guid.bytes[0] = 5;
    mate.time = 1700003000;
    mate.value = 2;
    r->mateRecords[0].Append(mate);
    r->mateRecords[2].Append(mate);
    return r;
}

std::string Stream(const KoviInfo& r)
{
    std::stringstream out;
    r.StreamOut(out);
    return out.str();
}

} // namespace

TEST(KoviInfoStream, ANewRecordStartsWithTheBiorhythmsAndFlagsOfANewPet)
{
    const KoviInfo r;
    const int want[] = {50, 50, 50, 0, 0, 0, 10, 0, 0};
    ASSERT_EQ(r.biorhythms.GetCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.biorhythms[i].GetVal(), want[i]);
    EXPECT_EQ(r.isFemale, 1);
    EXPECT_EQ(r.agedToday, 1);
    EXPECT_FALSE(r.GetIsPregnant());
    EXPECT_TRUE(r.IsAdopted());
}

TEST(KoviInfoStream, AFullRecordWithItsYoungRoundTrips)
{
    InstalledClock clock;
    const std::unique_ptr<KoviInfo> full = FullRecord();
    const std::string bytes = Stream(*full);
    EXPECT_EQ(bytes.substr(0, 17), std::string("t.o.lvanekoviIII\0", 17));

    KoviInfo back;
    // The source holds 106 in this word. Setting 0 here lets the later check tell a word left
    // alone from one that was read.
    back.header[KoviInfoPOD::kPlayNeglectLimit] = 0;
    std::istringstream in(bytes);
    back.StreamIn(in);
    // Equal bytes cover what is written, but a part that both directions skip would pass
    // unnoticed, so the checks below look at single fields too.
    EXPECT_EQ(Stream(back), bytes);
    // The seventh header word is not in the file: the reading record keeps its own.
    EXPECT_EQ(back.header[KoviInfoPOD::kPlayNeglectLimit], 0);
    // 108 is 100 + 8: the words after the skipped one land in their own places and do not move up
    // by one.
    EXPECT_EQ(back.header[KoviInfoPOD::kRunawayThreshold], 108);
    EXPECT_EQ(back.biorhythms[KoviInfoPOD::kAge].GetVal(), 31);
    EXPECT_EQ(back.lnzInfo.mSeed, 4242u);
    ASSERT_TRUE(back.GetIsPregnant());
    EXPECT_EQ(back.litterCount, 2);
    ASSERT_NE(back.litterLnz[1], nullptr); // the missing slot was written empty
    EXPECT_EQ(back.litterLnz[0]->mSeed, 11u);
    EXPECT_TRUE(back.litterAncestry->female);
    ASSERT_NE(back.offspring[0], nullptr);
    EXPECT_EQ(back.offspring[0]->petNumber, 555555);
    EXPECT_NE(back.offspring[1], nullptr);
    EXPECT_STREQ(back.ancestry->name, "Biscuit");
    // The family trees keep their ancestors.
    ASSERT_NE(back.ancestry->mother, nullptr);
    EXPECT_STREQ(back.ancestry->mother->name, "Mum");
    ASSERT_NE(back.ancestry->mother->father, nullptr);
    EXPECT_STREQ(back.ancestry->mother->father->name, "Grandad");
    ASSERT_NE(back.litterAncestry->mother, nullptr);
    EXPECT_STREQ(back.litterAncestry->mother->name, "Biscuit");
    EXPECT_STREQ(back.ownerName->GetText(), "Ann");
    EXPECT_EQ(back.comment->GetTime().GetTime(), 5);
    ASSERT_EQ(back.commentList.GetCount(), 1);
    EXPECT_STREQ(back.commentList[0]->GetText(), "Ate the sofa");
    EXPECT_EQ(back.mateRecords[0].GetCount(), 1);
    EXPECT_EQ(back.mateRecords[1].GetCount(), 0);
    EXPECT_EQ(back.mateRecords[2][0].time, 1700003000);
    EXPECT_EQ(back.runawayTime[2], 12);
    EXPECT_EQ(back.genome->GetChromosome(1, Genome::kBehavior)[10].value, 64);
}

TEST(KoviInfoStream, ARecordMissingPartsIsWrittenSoThatItReadsBack)
{
    // Nearly every part is null here. The writer has to put an empty part in each gap, or the
    // reader would take the next part's bytes for the absent one.
    KoviInfo bare;
    bare.petNumber = 222222;
    bare.litterGenome = std::make_unique<Genome>(); // pregnant, with no litter records at all
    bare.litterCount = 3;
    KoviInfo back;
    std::istringstream in(Stream(bare));
    back.StreamIn(in);
    EXPECT_EQ(back.petNumber, 222222);
    EXPECT_NE(back.genome, nullptr);
    EXPECT_NE(back.vetHistory, nullptr);
    EXPECT_NE(back.associations, nullptr);
    EXPECT_NE(back.spriteAttitudes, nullptr);
    EXPECT_NE(back.goalAttitudes, nullptr);
    EXPECT_NE(back.ancestry, nullptr);
    EXPECT_NE(back.ownerName, nullptr);
    EXPECT_NE(back.comment, nullptr);
    EXPECT_NE(back.litterLnz[2], nullptr);
    EXPECT_EQ(back.litterLnz[3], nullptr);
}

TEST(KoviInfoStream, TheSecondVersionHasNoLitterCountAndNoGameOrRunAwayBlocks)
{
    InstalledClock clock;
    KoviInfo r;
    r.petNumber = 345678;
    r.miniGameResults[0] = 9;
    r.readoptCount = 3;
    const std::string bytes = Stream(r);
    // Where the parts stand, each measured alone.
    std::stringstream pod;
    // Streams the base part by itself to learn its size. The 17 added next is the section
    // signature that stands before lnzInfo.
    r.KoviInfoPODandThumb::StreamOut(pod);
    const size_t lnzAt = pod.str().size() + 17;
    std::stringstream lnz;
    r.lnzInfo.StreamOut(lnz);
    std::stringstream parts;
    // r has neither a history nor a genome, so the writer emits empty ones, and default-built
    // objects have the same length.
    VeterinaryHistory().StreamOut(parts);
    Genome().StreamOut(parts);
    // Past lnzInfo come another 17-byte signature and four single bytes, then the history and
    // genome, then the litter count. The assertion checks the offset before anything is cut there.
    const size_t litterAt = lnzAt + lnz.str().size() + 17 + 4 + parts.str().size();
    ASSERT_EQ(bytes.substr(litterAt, 4), I32(0));
    // The 64 bytes of game results and run-away state come before the last 13 bytes and three empty lists.
    const size_t blockAt = bytes.size() - 25 - 64;
    // The 25 above is 13 bytes plus three list counts of 4 bytes; the 9 put in miniGameResults[0]
    // must be the block's first word.
    ASSERT_EQ(bytes.substr(blockAt, 4), I32(9));
    // The older body list holds one clothing entry fewer: the last of 18 entries of 196 bytes after the two
    // empty descriptions (5 bytes each) and the seed.
    const size_t lastClothingAt = lnzAt + 5 + 5 + 4 + 17 * 196;
    // Cut from the back to the front: 64 bytes here, then 4 at litterAt, then 196 at
    // lastClothingAt. Cutting at the front first would shift the offsets still to be used.
    std::string older = bytes.substr(0, blockAt) + bytes.substr(blockAt + 64);
    older.erase(litterAt, 4);
    older.erase(lastClothingAt, 196);

    KoviInfo back;
    // Values other than 0, so the zeros expected below must come from the reader and not from a
    // fresh record.
    back.readoptCount = 8;
    back.litterCount = 2;
    std::istringstream in(older);
    back.StreamIn(in, kVersion2);
    EXPECT_EQ(back.petNumber, 345678);
    EXPECT_EQ(back.litterCount, 0);
    EXPECT_EQ(back.miniGameResults[0], 0);
    EXPECT_EQ(back.readoptCount, 0);
}

TEST(KoviInfoStream, BadStreamsRaiseNineAndLeaveTheRecordAsItWas)
{
    InstalledClock clock;
    const std::string good = Stream(*FullRecord());
    std::string badSignature = good;
    badSignature[good.find("ToLvAnEkOvIIII")] = 'X';
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The second case lacks a single byte, so nearly the whole record parses before the failure; a
    // reader that filled its target as it went would have changed it by then.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"attitude signature", badSignature},
    };
    for (const Case& c : cases) {
        KoviInfo r;
        r.petNumber = 101010;
        r.genome = std::make_unique<Genome>();
        // Keeps the address, so the check below notices a genome replaced by another, even one
        // with equal contents.
        const Genome* genome = r.genome.get();
        std::istringstream in(c.bytes);
        EXPECT_EQ(Raised([&] { r.StreamIn(in); }), kErrDataCorruption) << c.what;
        EXPECT_EQ(r.petNumber, 101010) << c.what;
        EXPECT_EQ(r.genome.get(), genome) << c.what;
        EXPECT_EQ(r.vetHistory, nullptr) << c.what;
    }
}

TEST(KoviInfoStream, ALitterCountBeyondFourIsNotARecordOfOurs)
{
    KoviInfo r;
    r.petNumber = 1;
    std::string bytes = Stream(r);
    // The count follows the genome: find it as the only place the empty record's 0 count can be changed to 5
    // and read as a litter count.
    std::stringstream head;
    // Repeats the leading parts in the order the record writes them; head's length is then the
    // offset of the litter count. A part added to or moved in the record's layout has to be
    // followed here.
    r.KoviInfoPODandThumb::StreamOut(head);
    head << std::string("t.o.lvanekoviIII\0", 17);
    r.lnzInfo.StreamOut(head);
    head << std::string("t.o.lvanekoviIII\0", 17) << std::string(4, '\0');
    VeterinaryHistory().StreamOut(head);
    Genome().StreamOut(head);
    const size_t litterAt = head.str().size();
    ASSERT_EQ(bytes.substr(litterAt, 4), I32(0));
    // One past the four a litter can have, and a negative count. The four bytes are replaced in
    // place, so what follows stays aligned and the count alone is wrong.
    for (int32_t count : {5, -1}) {
        std::string bad = bytes;
        bad.replace(litterAt, 4, I32(count));
        KoviInfo back;
        std::istringstream in(bad);
        EXPECT_EQ(Raised([&] { back.StreamIn(in); }), kErrDataCorruption) << count;
    }
}

TEST(KoviInfoStream, TheFuzzSeedsWrittenByTheSeedGeneratorAreRecordsOfOurs)
{
    for (const char* name : {"plain_seek", "pregnant_seek", "with_young_seek", "older_seek"}) {
        std::ifstream file(std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_record/" + name, std::ios::binary);
        ASSERT_TRUE(file) << name;
        // The first byte of a seed file is not part of the record: its bit of value 2 picks the
        // second version. Reading it with get() leaves the stream at the record's first byte.
        const int32_t version = file.get() & 2 ? kVersion2 : LnzInfo::kCurrentVersion;
        KoviInfo r;
        EXPECT_EQ(Raised([&] { r.StreamIn(file, version); }), kErrNone) << name;
        EXPECT_EQ(r.petNumber, 123456) << name;
        EXPECT_STREQ(r.ownerName ? r.ownerName->GetText() : "", "Ann") << name;
    }
}
