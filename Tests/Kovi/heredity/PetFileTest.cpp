/*
 * Checks reading and writing whole pet files: the header, the body with the record, and the
 * pictures. Tests start from fixtures, read them through ReadBytes or ReadPetBytes, and look at
 * the status, the record and the bytes written back. To reach the checks that lie behind the two
 * sums, Resum makes both right again after a change; Rewritten and Damaged build such files from a
 * changed record or from changed bytes. Refusal tests first put the number 4711 in a record to see
 * that a failed read leaves it alone.
 */
#include "HereditySupport.h"
#include "Kovi/heredity/Genome.h"
#include "PetFixtures.h"
#include "Platform/Random.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

using namespace heredity_test;
using namespace pet_test;

namespace {

// An 800-byte header plus the 16-byte GUID. The oldest form has no GUID, so its body starts at 800
// and this constant does not fit it.
constexpr size_t kBodyStart = 816;

void PetFilePut32(std::string& bytes, size_t at, int32_t v)
{
    // Low byte first: 0x0ACB0002 becomes 02 00 CB 0A. The cast to unsigned keeps the shift free of
    // sign bits for values such as -1.
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
}

// Makes both sums right again for a body that ends at bodyEnd.
void Resum(std::string& bytes, size_t bodyEnd)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    // The body sum comes first because it is stored at 798, inside the header bytes that the
    // header sum covers. Both are kept as 16 bits, low byte first.
    const uint16_t body = uint16_t(PetCheckSum(b + kBodyStart, bodyEnd - kBodyStart));
    bytes[798] = char(body);
    bytes[799] = char(body >> 8);
    // The header sum's own two bytes at 796 and 797 count as zero, so whatever they held is taken
    // off the total. Bytes 800 to 815, the GUID, are part of the header sum.
    const uint16_t header = uint16_t(PetCheckSum(b, kBodyStart) - b[796] - b[797]);
    bytes[796] = char(header);
    bytes[797] = char(header >> 8);
}

// Finds the end by a real read, so the bytes must still be intact. Callers that damage a file ask
// for the end first.
size_t BodyEnd(const std::string& bytes)
{
    const Read r = ReadBytes(bytes);
    EXPECT_EQ(r.status, PetFileStatus::Ok);
    return r.layout.bodyEnd;
}

// Writes the fixture again after a change to its record.
std::string Rewritten(const std::string& kind, const std::function<void(KoviInfo&)>& change)
{
    // The change is made in memory after the read, past the reader's checks, and the writer then
    // works out fitting sums. A test can so put a single bad value in an otherwise good file.
    Read r = ReadBytes(Fixture(kind));
    EXPECT_EQ(r.status, PetFileStatus::Ok);
    change(*r.record);
    return WriteBytes(r.info, *r.record);
}

// Where the saved colours start: after the record's opening signature, its header, times, block, biorhythms and
// stamp.
constexpr size_t kSavedColoursStart = kBodyStart + 17 + 1 + 8 * 4 + 1 + 8 * 4 + 2400 + 9 * 4 + 4;
// Within the saved colours: the count of marks, of group colours and of ball colours; then the placeholder.
constexpr size_t kMarkCount = kSavedColoursStart + 6, kGroupCount = kMarkCount + 4 + 512,
                 kBallColourCount = kGroupCount + 4 + 15 * 4, kPlaceholder = kBallColourCount + 4 + 512 * 4;

// The n-th section signature (counted from 0) at or after `from`.
size_t SectionSignature(const std::string& bytes, int n, size_t from = kBodyStart)
{
    const std::string signature("t.o.lvanekoviIII\0", 17);
    size_t at = bytes.find(signature, from);
    // Starts one byte past the last match to find the next. The npos test matters: npos + 1 wraps
    // to 0, and the search would begin again at the front of the file.
    for (int i = 0; i < n && at != std::string::npos; ++i) at = bytes.find(signature, at + 1);
    return at;
}

// The fixture with its bytes changed by `change`, which answers how far the body's end moved; both sums made right.
std::string Damaged(const std::string& kind, const std::function<long(std::string&)>& change)
{
    std::string b = Fixture(kind);
    // Taken before the change, since a damaged file can no longer be read for its layout. The
    // shift is signed, so bytes taken out count as negative.
    const size_t end = BodyEnd(b);
    const long moved = change(b);
    Resum(b, size_t(long(end) + moved));
    return b;
}

} // namespace

TEST(PetFile, OurPetsLoadAndWriteBackToTheSameBytes)
{
    // With the clock at the making time the dates stay put; a clock some days later would move
    // them, and the bytes written back would differ.
    InstalledClock clock(0, kMadeAt);
    struct Case {
        const char* kind;
        const char* name;
        int litter;
        bool pregnant;
        int young;
    };
    // litterCount serves two states: the young being carried while pregnant, and the young kept in
    // the record after birth.
    const Case cases[] = {
        {"adult", "Biscuit", 0, false, 0},
        {"pregnant", "Marmalade", 3, true, 0},
        {"young", "Pepper", 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string& bytes = Fixture(c.kind);
        Read r = ReadBytes(bytes);
        ASSERT_EQ(r.status, PetFileStatus::Ok);
        EXPECT_STREQ(r.info.name, c.name);
        EXPECT_EQ(r.info.stamp, kLoadInfoStamp);
        EXPECT_EQ(r.layout.storedBodySum, r.layout.bodySum);
        EXPECT_EQ(r.record->litterCount, c.litter);
        EXPECT_EQ(r.record->GetIsPregnant(), c.pregnant);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.record->litterLnz[i] != nullptr, c.pregnant);
        ASSERT_NE(r.record->thumbnail, nullptr);
        for (int i = 0; i < c.young; ++i) {
            ASSERT_NE(r.record->offspring[i], nullptr);
            EXPECT_TRUE(r.record->offspring[i]->GetIsDependent());
            EXPECT_NE(r.record->offspring[i]->thumbnail, nullptr) << "the young's pictures follow the parent's";
        }
        EXPECT_EQ(r.layout.youngThumbnailEnds.size(), size_t(c.young));
        EXPECT_EQ(r.record->agedToday, 0);
        EXPECT_TRUE(WriteBytes(r.info, *r.record) == bytes) << "written again, byte for byte";
    }
}

// The prefixes a reader is tried on: all of them for the smaller files; for the larger ones (whose every read
// builds several records, slow under the sanitizers) every header prefix, every prefix near a seam between parts
// and a stride through the rest.
std::vector<size_t> Prefixes(const std::string& bytes, bool all)
{
    std::vector<size_t> lengths;
    if (all) {
        for (size_t n = 0; n < bytes.size(); ++n) lengths.push_back(n);
        return lengths;
    }
    const PetFileLayout layout = ReadBytes(bytes).layout;
    std::vector<size_t> seams = {layout.headerEnd, layout.bodyEnd, layout.trailerEnd, layout.thumbnailEnd};
    seams.insert(seams.end(), layout.youngThumbnailEnds.begin(), layout.youngThumbnailEnds.end());
    for (size_t n = 0; n < bytes.size(); ++n) {
        bool near = n <= layout.headerEnd || n % 29 == 0;
        // Within 48 bytes on either side of a seam, 97 lengths around each. Writing n + 48 >= seam
        // avoids seam - 48, which would wrap around for a seam below 48.
        for (size_t seam : seams) near = near || (n + 48 >= seam && n <= seam + 48);
        if (near) lengths.push_back(n);
    }
    return lengths;
}

struct PrefixCase {
    const char* kind;
    const char* stamp;
    bool all;
    // The lengths n with n % shards == shard: a long sweep in parts that run side by side.
    int shard = 0;
    int shards = 1;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PrefixCase; without it a failing case is printed as raw bytes.
void PrintTo(const PrefixCase& c, std::ostream* os)
{
    *os << c.kind << " " << c.stamp << " part " << c.shard + 1 << " of " << c.shards;
}

// One fixture (or part of one) each, so the runs share the machine's cores.
class PetFilePrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PetFilePrefix, StrictPrefixesAreRefusedAndLeaveTheRecordAlone)
{
    InstalledClock clock(0, kMadeAt);
    // The 1235 files are built from an installed breed. Without it the whole file would answer
    // BreedMissing and the check of the full bytes below would fail.
    InstalledBreed dapple("Dapple", kLoadTypeDog);
    const PrefixCase& c = GetParam();
    const std::string& bytes = Fixture(c.kind, c.stamp);
    ASSERT_EQ(ReadBytes(bytes).status, PetFileStatus::Ok);
    // One record and one marker for the whole sweep: a single prefix that wrote to it would show
    // in the two checks at the end.
    KoviInfo record;
    record.petNumber = 4711;
    for (size_t n : Prefixes(bytes, c.all)) {
        // With 4 shards, shard 1 takes lengths 1, 5, 9 and so on; the four parts together cover
        // each length once.
        if (n % size_t(c.shards) != size_t(c.shard)) continue;
        LoadInfo info;
        const PetFileStatus status = ReadPetBytes(bytes.substr(0, n), info, record);
        ASSERT_EQ(status, PetFileStatus::Corrupt) << "prefix of " << n << " bytes";
    }
    EXPECT_EQ(record.petNumber, 4711);
    EXPECT_EQ(record.genome, nullptr);
}

// Every prefix of the two adult files makes the longest sweeps: each is cut in four parts.
INSTANTIATE_TEST_SUITE_P(Fixtures, PetFilePrefix,
                         ::testing::Values(PrefixCase{"adult", "3", true, 0, 4}, PrefixCase{"adult", "3", true, 1, 4},
                                           PrefixCase{"adult", "3", true, 2, 4}, PrefixCase{"adult", "3", true, 3, 4},
                                           PrefixCase{"adult", "1235", true, 0, 4},
                                           PrefixCase{"adult", "1235", true, 1, 4},
                                           PrefixCase{"adult", "1235", true, 2, 4},
                                           PrefixCase{"adult", "1235", true, 3, 4},
                                           PrefixCase{"pregnant", "3", false}, PrefixCase{"young", "3", false},
                                           PrefixCase{"pregnant", "2", false}),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores alone and must
                             // differ, which gives names such as adult3_part1of4 and pregnant3.
                             std::string name = std::string(info.param.kind) + info.param.stamp;
                             if (info.param.shards > 1)
                                 name += "_part" + std::to_string(info.param.shard + 1) + "of" +
                                         std::to_string(info.param.shards);
                             return name;
                         });

TEST(PetFile, CraftedFilesWithRightSumsAreRefused)
{
    InstalledClock clock(0, kMadeAt);
    struct Case {
        const char* what;
        std::function<std::string()> make;
    };
    const Case cases[] = {
        {"litter count 5", [] { return Rewritten("pregnant", [](KoviInfo& r) { r.litterCount = 5; }); }},
        {"litter count -1", [] { return Rewritten("pregnant", [](KoviInfo& r) { r.litterCount = -1; }); }},
        {"a list count of 2^31-1",
         [] {
             std::string b = Fixture("adult");
             const size_t end = BodyEnd(b);
             // The body ends with the count of an empty list, so its last four bytes can be set
             // without moving anything.
             PetFilePut32(b, end - 4, 0x7FFFFFFF);
             Resum(b, end);
             return b;
         }},
        {"a text length of 0x7FFFFFFF",
         [] {
             std::string b = Fixture("adult");
             const size_t end = BodyEnd(b);
             // A text is stored as a four-byte length and its characters without a terminator. The
             // comparison with end also fails when find returns npos, the largest size_t.
             const size_t at = b.find(std::string("\5\0\0\0Quill", 9), kBodyStart);
             EXPECT_LT(at, end);
             PetFilePut32(b, at, 0x7FFFFFFF);
             Resum(b, end);
             return b;
         }},
        {"a family tree 100000 deep",
         [] {
             std::string b = Fixture("adult");
             const size_t end = BodyEnd(b);
             Read r = ReadBytes(b);
             const std::string node = Bytes(*r.record->ancestry);
             const size_t at = b.find(node, kBodyStart);
             EXPECT_LT(at, end);
             // Each node: its GUID, three empty texts, two values, depth, flags, then its mother.
             std::string one(16 + 12 + 8 + 4 + 1, '\0');
             std::string deep;
             constexpr int kDepth = 100000;
             // Each outer node is 41 zero bytes and a mother flag of 1, which opens the next node
             // inside it. The innermost has two flags of 0, and 100000 more zeros then close the
             // outer nodes as their father flags: 100000 * 42 + 43 + 100000 = 4300043 bytes. A
             // reader that recursed without a limit would go 100000 calls deep.
             for (int i = 0; i < kDepth; ++i) deep += one + '\1';
             deep += one + std::string("\0\0", 2);
             deep += std::string(kDepth, '\0');
             b.replace(at, node.size(), deep);
             Resum(b, end - node.size() + deep.size());
             return b;
         }},
        {"young inside a young record",
         [] {
             return Rewritten("young", [](KoviInfo& r) {
                 r.offspring[0]->litterCount = 1;
                 r.offspring[0]->offspring[0] = std::make_unique<KoviInfo>();
             });
         }},
        {"an association index past the values",
         [] {
             return Rewritten("adult", [](KoviInfo& r) {
                 ASSERT_GT(r.associations->spriteKeys.GetCount(), 0);
                 r.associations->spriteKeys[0].indices[0] = 99;
             });
         }},
        {"a decay period of 0",
         [] { return Rewritten("adult", [](KoviInfo& r) { (*r.spriteAttitudes)[0].decayPeriod = 0; }); }},
        {"a name that does not end in its field",
         [] {
             std::string b = Fixture("adult");
             // Overwrites the whole 256-byte name field, terminator included. The end for Resum
             // comes from an unchanged fixture, because b cannot be read any more.
             for (size_t i = 2; i < 258; ++i) b[i] = 'A';
             Resum(b, BodyEnd(Fixture("adult")));
             return b;
         }},
        // Bools are 0 or 1: the pregnant flag, the young-present flag, a family-tree parent flag.
        {"a pregnant flag of 7",
         [] {
             return Damaged("pregnant", [](std::string& b) {
                 // The third signature is followed by four single bytes, and the pregnant flag is
                 // the last of them.
                 b[SectionSignature(b, 2) + 17 + 3] = 7;
                 return 0L;
             });
         }},
        {"a young-present flag of 2",
         [] {
             return Damaged("young", [](std::string& b) {
                 // The young record opens with its own signature, right after the flag.
                 const size_t at = SectionSignature(b, 4) - 1;
                 EXPECT_EQ(b[at], 1);
                 b[at] = 2;
                 return 0L;
             });
         }},
        {"family-tree flags 0x85",
         [] {
             return Damaged("adult", [](std::string& b) {
                 const Read r = ReadBytes(b);
                 const AncestryInfo& node = *r.record->ancestry;
                 const size_t at = b.find(Bytes(node), kBodyStart);
                 EXPECT_NE(at, std::string::npos);
                 const auto length = [](const char* t) { return t ? std::strlen(t) : 0; };
                 // Skips the 16-byte GUID, three text lengths of 4 bytes with their characters,
                 // then two values and the depth, 12 bytes together, to land on the flags byte.
                 // Texts that are null count as length 0.
                 const size_t flags =
                     at + 16 + 12 + length(node.name) + length(node.breed) + length(node.adopter) + 12;
                 EXPECT_EQ(uint8_t(b[flags]) & ~3u, 0u);
                 // 0x85 is binary 1000 0101: bits 2 and 7 lie outside the low two, which the line
                 // above found to be the highest in use.
                 b[flags] = char(0x85);
                 return 0L;
             });
         }},
        {"a state allele's flag of 7",
         [] {
             return Rewritten("adult", [](KoviInfo& r) {
                 Allele& allele = r.genome->GetChromosome(1, Genome::kSprite)[0];
                 // First makes sure this is a state allele. 7 is non-zero, so a reader that turned
                 // the flag into a bool would let it pass.
                 ASSERT_EQ(allele.isStateSet, 1);
                 allele.isStateSet = 7;
             });
         }},
        {"a zero byte inside a name",
         [] {
             return Damaged("adult", [](std::string& b) {
                 const size_t at = b.find(std::string("\5\0\0\0Quill", 9), kBodyStart);
                 EXPECT_NE(at, std::string::npos);
                 // Four length bytes precede the name, so at + 6 is its third letter. The stored
                 // length stays 5 while the text as a C string would end after two.
                 b[at + 6] = 0;
                 return 0L;
             });
         }},
        {"a thumbnail placeholder that is not zero",
         [] {
             return Damaged("adult", [](std::string& b) {
                 EXPECT_EQ(b.compare(kPlaceholder, 4, std::string(4, '\0')), 0);
                 b[kPlaceholder] = 1;
                 return 0L;
             });
         }},
        {"a first section signature changed",
         [] {
             return Damaged("adult", [](std::string& b) {
                 b[kBodyStart + 2] = 'X';
                 return 0L;
             });
         }},
        // A pet is a cat or a dog of its breed's kind.
        {"load type 2 (a toy)",
         [] {
             return Damaged("adult", [](std::string& b) {
                 // The load type is a four-byte header field at 784. The header sum covers it, so
                 // the sums have to be made right again although the body is unchanged.
                 PetFilePut32(b, 784, 2);
                 return 0L;
             });
         }},
        {"load type 7",
         [] {
             return Damaged("adult", [](std::string& b) {
                 PetFilePut32(b, 784, 7);
                 return 0L;
             });
         }},
        {"a cat's load type for a dog breed",
         [] {
             return Damaged("adult", [](std::string& b) {
                 EXPECT_EQ(b[784], kLoadTypeDog);
                 PetFilePut32(b, 784, kLoadTypeCat);
                 return 0L;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.make();
        KoviInfo record;
        record.petNumber = 4711;
        LoadInfo info;
        EXPECT_EQ(ReadPetBytes(bytes, info, record), PetFileStatus::Corrupt);
        EXPECT_EQ(record.petNumber, 4711);
    }
}

TEST(PetFile, AnyFlippedHeaderOrBodyByteIsDataCorruption)
{
    InstalledClock clock(0, kMadeAt);
    const std::string& bytes = Fixture("adult");
    const size_t end = BodyEnd(bytes);
    for (size_t i = 0; i < end; ++i) {
        // The stamp has its own error. Every header byte, the body's first and last stretch, and a stride
        // through the rest.
        if (i >= 792 && i < 796) continue;
        if (i >= kBodyStart + 256 && i + 256 < end && (i - kBodyStart) % 11 != 0) continue;
        std::string flipped = bytes;
        // Flipping turns v into 255 - v, a change of 255 - 2v. That is odd, so not zero, and
        // smaller than 65536, so a 16-bit sum cannot come out the same.
        flipped[i] = char(flipped[i] ^ 0xFF);
        const Read r = ReadBytes(flipped);
        ASSERT_EQ(PetFileError(r.status), kErrDataCorruption) << "byte " << i;
    }
}

TEST(PetFile, AnUnknownStampIsIncompatibleEvenWithRightSums)
{
    std::string bytes = Fixture("adult");
    const size_t end = BodyEnd(bytes);
    // 1234 lies just below the 1235 of the oldest form. The same string is stamped again each
    // round, which works because the stamp is four bytes in place and Resum renews the header sum
    // that covers it.
    for (int32_t stamp : {0x0ACB0004, 0x0ACB0001, 0, -1, 1234}) {
        PetFilePut32(bytes, 792, stamp);
        Resum(bytes, end);
        EXPECT_EQ(PetFileError(ReadBytes(bytes).status), kErrIncompatibleVersion) << stamp;
    }
}

TEST(PetFile, APetOfTheOtherSpeciesFailsWithoutAnError)
{
    struct Case {
        const char* kind; // adult is a dog, pregnant a cat
        int runMode;
        PetFileStatus want;
    };
    const Case cases[] = {
        {"pregnant", 1, PetFileStatus::WrongSpecies}, {"adult", 0, PetFileStatus::WrongSpecies},
        {"pregnant", 0, PetFileStatus::Ok},           {"adult", 1, PetFileStatus::Ok},
        {"pregnant", 2, PetFileStatus::Ok},           {"adult", 2, PetFileStatus::Ok},
    };
    for (const Case& c : cases) {
        const Read r = ReadBytes(Fixture(c.kind), c.runMode);
        EXPECT_EQ(r.status, c.want) << c.kind << " in run mode " << c.runMode;
        // WrongSpecies maps to error 0 just as Ok does, so a caller has to look at the status to
        // notice the refusal.
        EXPECT_EQ(PetFileError(r.status), 0);
    }
}

TEST(PetFile, TimeAwayMovesTheDatesOnByAtMostOneDay)
{
    constexpr int64_t kDay = 86400;
    // Days away against days moved: the dates are moved so that one day of the absence remains, 10
    // - 1 = 9. For 0 or 1 day nothing moves.
    const int64_t daysAway[][2] = {{0, 0}, {1, 0}, {2, 1}, {10, 9}};
    for (const auto& [away, moved] : daysAway) {
        SCOPED_TRACE(away);
        // The extra hour shows that part of a day is not added: 2 days and 1 hour still move the
        // dates by exactly one day.
        InstalledClock clock(0, kMadeAt + away * kDay + 3600);
        Read original;
        {
            // The inner clock covers the reference read alone; its scope ends so that the read
            // after it sees the later time.
            InstalledClock still(0, kMadeAt);
            original = ReadBytes(Fixture("pregnant"));
        }
        const Read r = ReadBytes(Fixture("pregnant"));
        ASSERT_EQ(r.status, PetFileStatus::Ok);
        EXPECT_EQ(r.record->conceptionTime, original.record->conceptionTime + moved * kDay);
        const VeterinaryInfo& was = *original.record->vetHistory->series[0];
        const VeterinaryInfo& is = *r.record->vetHistory->series[0];
        ASSERT_GT(is.timestamps.GetCount(), 0);
        EXPECT_EQ(is.timestamps[0].GetTime(), was.timestamps[0].GetTime() + moved * kDay);
    }
}

TEST(PetFile, TheOlderFormLoadsWithoutLitterCountGamesOrRunAway)
{
    InstalledClock clock(0, kMadeAt);
    const Read adult = ReadBytes(Fixture("adult", "2"));
    ASSERT_EQ(adult.status, PetFileStatus::Ok);
    EXPECT_EQ(adult.info.stamp, kPetStampV2);
    EXPECT_EQ(adult.record->litterCount, 0);
    for (int32_t v : adult.record->miniGameResults) EXPECT_EQ(v, 0);
    EXPECT_EQ(adult.record->readoptCount, 0);
    EXPECT_NE(adult.record->thumbnail, nullptr);

    const Read pregnant = ReadBytes(Fixture("pregnant", "2"));
    ASSERT_EQ(pregnant.status, PetFileStatus::Ok);
    EXPECT_EQ(pregnant.record->litterCount, 1) << "a litter of the older form is one young";
    EXPECT_NE(pregnant.record->litterLnz[0], nullptr);
    EXPECT_EQ(pregnant.record->litterLnz[1], nullptr);
    // Writing with the older stamp leaves out what that form lacks, so the bytes match the older
    // fixture again.
    EXPECT_TRUE(WriteBytes(pregnant.info, *pregnant.record, kPetStampV2) == Fixture("pregnant", "2"));
}

TEST(PetFile, ASecondEditionPetIsBuiltFromItsBlockAndItsInstalledBreed)
{
    InstalledClock clock(0, kMadeAt);
    const std::string& bytes = Fixture("adult", "1235");
    EXPECT_EQ(bytes.size(), 800 + kOldestBodySize) << "the header without a GUID, then the block";
    EXPECT_EQ(ReadBytes(bytes).status, PetFileStatus::BreedMissing);

    InstalledBreed dapple("Dapple", kLoadTypeDog);
    const Read r = ReadBytes(bytes);
    ASSERT_EQ(r.status, PetFileStatus::Ok);
    EXPECT_STREQ(r.info.DName, "\\Resource\\Ruvo\\Dapple.dog");
    EXPECT_EQ(r.info.itemNumber, 3) << "taken from the catalogue";
    EXPECT_EQ(r.info.flags & ~0xC00u, 0x21u);
    EXPECT_TRUE(r.info.guid.IsValid()) << "the oldest form carries none: a new one";
    const KoviInfo& k = *r.record;
    EXPECT_EQ(k.GetAge(), 40);
    ASSERT_NE(k.secondEditionData, nullptr);
    EXPECT_EQ(k.associations->values.GetCount(), 0);
    EXPECT_STREQ(k.ownerName->GetText(), "Ada");
    ASSERT_NE(k.ancestry, nullptr);
    EXPECT_TRUE(k.ancestry->pureBreed);
    EXPECT_EQ(k.ancestry->female, k.isFemale != 0);
    EXPECT_STREQ(k.ancestry->name, "Biscuit");
    EXPECT_STREQ(k.ancestry->breed, "Dapple");
    // The GUID is made up during the read, so the tree's root has to get the same new one as the
    // load info.
    EXPECT_EQ(k.ancestry->guid, r.info.guid);
    EXPECT_GE(k.petNumber, 100000);
    EXPECT_LE(k.petNumber, 999999);
    EXPECT_EQ(k.thumbnail, nullptr);

    // Written in today's form it gets a blank picture, so the file it makes loads.
    const Read today = ReadBytes(WriteBytes(r.info, k));
    ASSERT_EQ(today.status, PetFileStatus::Ok);
    EXPECT_NE(today.record->thumbnail, nullptr);
    EXPECT_EQ(today.record->GetAge(), 40);
}

// The oldest form keeps no pet number: each read draws one, and the draws reach all six digits.
TEST(PetFile, ASecondEditionPetDrawsItsNumberFromAllSixDigits)
{
    InstalledClock clock(0, kMadeAt);
    InstalledBreed dapple("Dapple", kLoadTypeDog);
    const std::string& bytes = Fixture("adult", "1235");
    int32_t lowest = 999999, highest = 100000;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        // Fixed seeds make the sixteen draws the same on each run, so the bound of 500000 does not
        // fail by chance.
        platform::GlobalRandom().Seed(seed);
        const Read r = ReadBytes(bytes);
        ASSERT_EQ(r.status, PetFileStatus::Ok);
        lowest = std::min(lowest, r.record->petNumber);
        highest = std::max(highest, r.record->petNumber);
    }
    EXPECT_GE(lowest, 100000);
    EXPECT_LE(highest, 999999);
    EXPECT_GT(highest, 500000) << "one narrow draw never gets past the first few thousand";
}

TEST(PetFile, ARecordBothPregnantAndKeepingYoungIsRefused)
{
    Read r = ReadBytes(Fixture("young"));
    r.record->litterGenome = std::make_unique<Genome>();
    std::string out = "untouched";
    EXPECT_EQ(WritePetBytes(r.info, *r.record, out), PetFileStatus::PregnantWithYoung);
    EXPECT_EQ(out, "untouched");
}

TEST(PetFile, AgeStagesFollowTheAgeBiorhythm)
{
    struct Case {
        int age;
        bool newborn, infant, reallyJuvenile, reallyAdult;
    };
    const Case cases[] = {{0, true, false, false, false},  {5, true, false, false, false},
                          {6, false, true, false, false},  {11, false, true, false, false},
                          {12, false, false, true, false}, {29, false, false, true, false},
                          {30, false, false, false, true}, {100, false, false, false, true}};
    for (const Case& c : cases) {
        KoviInfo k;
        k.biorhythms[KoviInfoPOD::kAge].SetVal(c.age);
        EXPECT_EQ(k.GetIsNewborn(), c.newborn) << c.age;
        EXPECT_EQ(k.GetIsInfant(), c.infant) << c.age;
        EXPECT_EQ(k.GetIsReallyJuvenile(), c.reallyJuvenile) << c.age;
        EXPECT_EQ(k.GetIsReallyAdult(), c.reallyAdult) << c.age;
        EXPECT_EQ(k.GetIsAtBreedableAge(), c.reallyAdult) << c.age;
        // GetIsJuvenile and GetIsAdult draw at random from 12 up to 29, so this table checks them
        // outside that span alone.
        if (c.age < 12) {
            EXPECT_FALSE(k.GetIsJuvenile() || k.GetIsAdult()) << c.age;
        }
        if (c.age >= 30) {
            EXPECT_TRUE(k.GetIsAdult() && !k.GetIsJuvenile()) << c.age;
        }
    }
    // Between the stages the draw decides: a draw below the share of the way grown counts as juvenile, so a pet
    // just past 12 is mostly adult and one near 30 mostly juvenile.
    KoviInfo k;
    // At 13 the pet is 1/18 of the way from 12 to 30, so about 944 of 1000 draws say adult, well
    // above 850. At 28 it is 16/18, which leaves about 111 adult answers, below 150.
    k.biorhythms[KoviInfoPOD::kAge].SetVal(13);
    int adult = 0;
    for (int i = 0; i < 1000; ++i) adult += k.GetIsAdult();
    EXPECT_GT(adult, 850);
    k.biorhythms[KoviInfoPOD::kAge].SetVal(28);
    adult = 0;
    for (int i = 0; i < 1000; ++i) adult += k.GetIsAdult();
    EXPECT_LT(adult, 150);
}

TEST(PetFile, NeglectAtTheThresholdMakesAPetRunAwayUnlessItHasYoung)
{
    InstalledClock clock(0, kMadeAt);
    KoviInfo k;
    k.header[KoviInfoPOD::kRunawayThreshold] = 80;
    k.biorhythms[KoviInfoPOD::kNeglect].SetVal(79);
    EXPECT_FALSE(k.GetIsRunaway());
    k.biorhythms[KoviInfoPOD::kNeglect].SetVal(80);
    // Asking is what records the moment: GetIsRunaway stores the year as two bytes, low first, and
    // 2023 is 231 + 7 * 256.
    EXPECT_TRUE(k.GetIsRunaway());
    EXPECT_EQ(k.runawayTime[0] | k.runawayTime[1] << 8, 2023) << "the UTC year of the clock";
    EXPECT_TRUE(k.ReAdoptRunaway());
    // 80 goes down to 40, half the threshold. The mother below also ends at 40 from 90, where half
    // her own value would be 45.
    EXPECT_EQ(k.biorhythms[KoviInfoPOD::kNeglect].GetVal(), 40);
    EXPECT_EQ(k.readoptCount, 1);
    EXPECT_EQ(k.runawayTime[0], 0);

    k.biorhythms[KoviInfoPOD::kNeglect].SetVal(90);
    k.offspring[0] = std::make_unique<KoviInfo>();
    // The query changes the record: for a pet past the threshold that keeps young it lowers the
    // neglect.
    EXPECT_FALSE(k.GetIsRunaway()) << "a mother stays with her young";
    EXPECT_EQ(k.biorhythms[KoviInfoPOD::kNeglect].GetVal(), 40);
    k.readoptCount = 2;
    k.offspring[0].reset();
    // Set to 90 again because the query above lowered it to 40, and a value below the threshold
    // would give false whatever readoptCount is.
    k.biorhythms[KoviInfoPOD::kNeglect].SetVal(90);
    EXPECT_FALSE(k.GetIsRunaway()) << "a pet taken back twice stays";
}

TEST(PetFile, TheToolMakesTheSameBytesEachRunAndItsDumpChecksThemThroughTheEngine)
{
    testfiles::TempFolder folder;
    const std::pair<const char*, const char*> made[] = {
        {"adult", "3"}, {"pregnant", "3"}, {"young", "3"}, {"pregnant", "2"}, {"adult", "1235"}};
    for (const auto& [kind, stamp] : made) {
        SCOPED_TRACE(std::string(kind) + " " + stamp);
        const std::string first = (folder / "first.pet").string(), second = (folder / "second.pet").string();
        for (const std::string& path : {first, second})
            ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", kind, path, "--stamp", stamp,
                                             "--seed", "9"}),
                      0);
        EXPECT_EQ(testfiles::ReadFile(first), testfiles::ReadFile(second));
        EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "dump", first}), 0);

        std::vector<uint8_t> damaged = testfiles::ReadFile(first);
        // Byte 900 lies in the body in both layouts, after 816 or 800. Flipping bit 0x10 changes
        // the sum by 16, so the dump exits with 1.
        damaged[900] ^= 0x10;
        testfiles::WriteFile(folder / "damaged.pet", damaged);
        EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "dump", (folder / "damaged.pet").string()}), 1);
    }
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "young", (folder / "x.pet").string(),
                                     "--stamp", "1235"}),
              2)
        << "the oldest form keeps no young";
}

TEST(PetFile, TheToolsDumpListsTheHealthHistoryByCodeWithItsLatestValue)
{
    InstalledClock clock(0, kMadeAt);
    Read r = ReadBytes(Fixture("adult"));
    ASSERT_EQ(r.status, PetFileStatus::Ok);
    if (!r.record->vetHistory) r.record->vetHistory = std::make_unique<VeterinaryHistory>();
    r.record->vetHistory->Record(FourCharCode("BFED"), 40, 0);
    // Moves the clock on so the second entry is later than the first; the dump below gives the
    // latest value, 75, and not 40.
    clock.clock.Advance(60 * 1000);
    r.record->vetHistory->Record(FourCharCode("BFED"), 75, 0);
    r.record->vetHistory->Record(FourCharCode("TREA"), 3, 0);
    std::string bytes;
    ASSERT_EQ(WritePetBytes(r.info, *r.record, bytes), PetFileStatus::Ok);
    testfiles::TempFolder folder;
    testfiles::WriteFile(folder / "fed.pet", bytes);
    const programrun::Finished dump = programrun::Run(
        {KOVI_CONTENT_TOOL, "pet", "dump", (folder / "fed.pet").string()}, programrun::Environment({}, {}),
        folder / "dump.txt");
    ASSERT_EQ(dump.status, 0) << dump.output;
    // The line breaks on both sides pin the whole line: the count is 2 and nothing follows the 75.
    EXPECT_NE(dump.output.find("\nvet BFED 2 last 75\n"), std::string::npos) << dump.output;
    // The made pet already holds one treat.
    EXPECT_NE(dump.output.find("\nvet TREA 2 last 3\n"), std::string::npos) << dump.output;
}

TEST(PetFile, TheToolsDumpOfAFolderOrAMissingFileSaysSoAndFails)
{
    testfiles::TempFolder folder;
    // On Linux a folder can often be opened for reading and fails at the read itself, so a test of
    // the open alone would let it through.
    for (const std::filesystem::path& path : {folder.Path(), folder / "missing.pet"}) {
        SCOPED_TRACE(path.string());
        const programrun::Finished dump = programrun::Run({KOVI_CONTENT_TOOL, "pet", "dump", path.string()},
                                                          programrun::Environment({}, {}), folder / "dump.txt");
        EXPECT_EQ(dump.status, 1) << dump.output;
        EXPECT_NE(dump.output.find("cannot read " + path.string()), std::string::npos) << dump.output;
    }
}

TEST(PetFile, TheHeaderTextsAreFollowedByZerosWhateverTheFieldsHeldBefore)
{
    InstalledClock clock(0, kMadeAt);
    Read r = ReadBytes(Fixture("adult"));
    ASSERT_EQ(r.status, PetFileStatus::Ok);
    // A longer text once stood in each field; the shorter one now there ends at its terminator.
    struct Field {
        char* text;
        size_t size;
        size_t at;
    };
    const Field fields[] = {{r.info.name, sizeof r.info.name, 2},
                            {r.info.BName, sizeof r.info.BName, 258},
                            {r.info.DName, sizeof r.info.DName, 514}};
    for (const Field& f : fields) {
        const size_t length = std::strlen(f.text);
        ASSERT_LT(length + 2, f.size);
        // For Biscuit the terminator is at index 7, so index 8 onward is filled with n. strlen
        // still gives 7, and a writer copying the whole field would put the n bytes in the file.
        std::memset(f.text + length + 1, 'n', f.size - length - 1);
    }
    const std::string bytes = WriteBytes(r.info, *r.record);
    for (const Field& f : fields) {
        const size_t length = std::strlen(f.text);
        EXPECT_EQ(bytes.substr(f.at, length), std::string(f.text));
        EXPECT_EQ(bytes.substr(f.at + length, f.size - length), std::string(f.size - length, '\0')) << f.text;
    }
    EXPECT_EQ(ReadBytes(bytes).status, PetFileStatus::Ok);
}

// Every pet file holds its saved colours as 512 marks, 15 group colours and 512 ball colours. A file with other
// counts, its values made to match them and its sums right, is damage: refused, and the record it was read into is
// left alone. The same file with the counts as written loads.
TEST(PetFile, SavedColourCountsOtherThanTheOnesWrittenAreRefused)
{
    InstalledClock clock(0, kMadeAt);
    const std::string base = Rewritten("adult", [](KoviInfo& r) {
        r.savedColors.valid = 1;
        r.savedColors.marks[511] = 1;
        r.savedColors.ballColors[511] = 44;
    });
    ASSERT_EQ(ReadBytes(base).status, PetFileStatus::Ok);
    struct Case {
        const char* what;
        size_t countAt;
        int32_t count;
        // Where values are taken out (a negative size) or put in, so that they match the count.
        size_t valuesEnd;
        // Bytes the values grow or shrink by: marks take 1 byte each, group and ball colours 4, so
        // 511 ball colours is -4 and none is -4 * 512.
        long moved;
    };
    const Case cases[] = {
        {"511 ball colours", kBallColourCount, 511, kPlaceholder, -4},
        {"513 ball colours", kBallColourCount, 513, kPlaceholder, 4},
        {"no ball colours", kBallColourCount, 0, kPlaceholder, -4 * 512},
        {"511 marks", kMarkCount, 511, kGroupCount, -1},
        {"513 marks", kMarkCount, 513, kGroupCount, 1},
        {"14 group colours", kGroupCount, 14, kBallColourCount, -4},
        {"16 group colours", kGroupCount, 16, kBallColourCount, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = base;
        const size_t end = BodyEnd(bytes);
        PetFilePut32(bytes, c.countAt, c.count);
        // The cut ends at valuesEnd, where the next part begins, so the last values go. For 511
        // marks the one byte before kGroupCount is erased and the rest of the body moves down by
        // one.
        if (c.moved < 0)
            bytes.erase(c.valuesEnd - size_t(-c.moved), size_t(-c.moved));
        else
            bytes.insert(c.valuesEnd, std::string(size_t(c.moved), '\x07'));
        Resum(bytes, size_t(long(end) + c.moved));
        KoviInfo record;
        record.petNumber = 4711;
        LoadInfo info;
        EXPECT_EQ(ReadPetBytes(bytes, info, record), PetFileStatus::Corrupt);
        EXPECT_EQ(record.petNumber, 4711);
    }
}

// The sum is of every byte as unsigned, whatever the length and wherever the bytes start; all-0xFF runs are the
// largest sums a stretch of bytes can make.
TEST(PetFile, TheCheckSumAddsEveryByte)
{
    // Eight spare bytes keep start 3 + length 5000 inside the string. The largest case is 5000 *
    // 255 = 1275000, so the function's result must be wider than the 16 bits kept in the file.
    const std::string ones(5000 + 8, '\xFF');
    // Offset 3 gives the run a differently aligned start; the lengths sit on both sides of 8 and
    // 1024, where a sum taken in blocks would change over to its remainder.
    for (size_t start : {size_t(0), size_t(3)})
        for (size_t length : {0, 1, 7, 8, 9, 1023, 1024, 1025, 2048, 5000}) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length);
            EXPECT_EQ(PetCheckSum(ones.data() + start, length), uint32_t(length * 255));
        }
    std::string mixed(3001, '\0');
    uint32_t expected = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
        mixed[i] = char(i * 37 % 256);
        expected += uint32_t(i * 37 % 256);
    }
    EXPECT_EQ(PetCheckSum(mixed.data(), mixed.size()), expected);
    // mixed[0] is 0, so leaving it out moves the start by one byte without changing the sum.
    EXPECT_EQ(PetCheckSum(mixed.data() + 1, mixed.size() - 1), expected);
}
