/*
 * Checks how LnzInfo::Mate makes a child from two parents: which breeds it draws from their
 * genomes, which ancestors and bodies the child gets, and when the mating is refused. The test
 * parents carry hand-set looks genes, log the breeding hooks as they run and keep a copy of the
 * phenotype passed to them, so a test can look up afterwards which body a trait came from. The
 * fixture lays out a temporary content root with breed modules and lists them in the download
 * catalogue, through which a breed id leads to its module. Catalogue, loaded modules, resolver
 * roots, random generator and error state are shared by the process, so the teardown resets them
 * after each test.
 */
#include "Kovi/pet/LnzInfo.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/heredity/Genome.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/heredity/XPhenotype.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Support/TestBreed.h"

namespace fs = std::filesystem;

namespace {

// The first four ids are listed in the catalogue by SetUp, but no module file is installed for
// kGone. kUnknown is not listed at all.
constexpr uint16_t kDapple = 31101, kTansy = 31102, kStray = 31103, kGone = 31104, kUnknown = 31999;
constexpr const char* kDappleModule = "\\Resource\\Ruvo\\Dapple.dog";
constexpr const char* kTansyModule = "\\Resource\\Mauk\\Tansy.cat";
constexpr const char* kStrayModule = "\\Resource\\Mauk\\Stray.cat";
constexpr const char* kGoneModule = "\\Resource\\Mauk\\Gone.cat";
// The looks traits that name a breed, in trait order.
constexpr int kBreedTraits[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22};

// A parent: its record and genome, and a log of the breeding hooks it runs.
class TestParent : public TestBreed<> {
public:
    TestParent(std::string name, uint16_t classID, std::vector<std::string>& log) : mName(std::move(name)), mLog(log)
    {
        mClassID = classID;
        mRecord.genome = std::make_unique<Genome>();
        // The pet is pointed at its own mRecord member, so a TestParent must stay where it was
        // built and not be copied or moved.
        SetKoviInfo(&mRecord);
    }

    // Every breed trait of both sets names `breed` with body seed `seed`; the size is `size`.
    void SetLooks(uint16_t breed, uint32_t seed, int size)
    {
        // With both chromosome sets alike, a parent passes on the same breed whichever set is
        // used. What a child gets then depends only on which parent a trait is taken from.
        for (int trait : kBreedTraits) SetBreed(trait, breed, seed);
        for (int set = 0; set < 2; ++set)
            mRecord.genome->GetChromosome(set, Genome::kLooks)[kTraitSize] = Allele(size, 0);
    }
    // An allele holds the breed id and, as its second value, the body seed. That seed comes back
    // as the ancestor's GetRandSeed: ears set with (kDapple, 55) give an ancestor with seed 55.
    void SetBreed(int trait, uint16_t breed, uint32_t seed)
    {
        for (int set = 0; set < 2; ++set)
            mRecord.genome->GetChromosome(set, Genome::kLooks)[trait] = Allele(breed, int32_t(seed));
    }

    void DoDownloadPreBreeding(LnzInfo&, XPhenotype&, PetSprite const& other) const override
    {
        // The cast holds because both parents in every mating here are TestParents.
        mLog.push_back(mName + " pre " + static_cast<const TestParent&>(other).mName);
    }
    bool DoDownloadBreeding(LnzInfo&, XPhenotype& phenotype, PetSprite const& other) const override
    {
        mLog.push_back(mName + " breeds " + static_cast<const TestParent&>(other).mName);
        // Copied so that the test can inspect it after Mate has returned. The copy also keeps its
        // ancestors, and with them their breed modules, until it is cleared.
        mSeen = phenotype;
        // Tells Mate whether this hook has built the child itself; true stops both the other
        // parent's hook and the mixing of bodies.
        return mBuilds;
    }

    // The ancestor file the child's phenotype names for a trait.
    std::string AncestorFile(int trait) const
    {
        const XPhenotype::AncestorList& list = mSeen.GetAncestorList();
        // A trait's value for a breed is an index into the ancestor list. An index outside the
        // list, as when no hook has run yet, gives an empty string, which then fails the callers'
        // search for a file name.
        const int index = mSeen.traits[trait];
        return index >= 0 && index < list.GetCount() ? list[index].GetFileName() : "";
    }

    KoviInfo mRecord;
    bool mBuilds = false;
    // Mutable because the breeding hooks are const.
    mutable XPhenotype mSeen;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A content root with our default breeds' bodies and a breed module for each, listed in the catalogue.
class LnzInfoMateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path content = m_temp / "content";
        fs::create_directories(content / "Resource" / "Ruvo");
        fs::create_directories(content / "Resource" / "Mauk");
        fs::copy(fs::path(KOVI_BUILD_ROOT) / "KviFiles", content / "KviFiles", fs::copy_options::recursive);
        for (const char* folder : {"content", "content/Resource", "content/Resource/Ruvo", "content/Resource/Mauk"})
            fs::permissions(m_temp / folder, fs::perms(0755));
        Install("Dapple.toy", content / "Resource" / "Ruvo" / "Dapple.dog");
        Install("Tansy.toy", content / "Resource" / "Mauk" / "Tansy.cat");
        // Stray's file is present, so a mating that uses it gets past the search for the file and
        // fails on what the module contains. No file is installed for Gone.cat.
        Install("BadTag.toy", content / "Resource" / "Mauk" / "Stray.cat");

        platform::PathResolver& resolver = platform::ThePathResolver();
        // Both roots have to be read before SetRoots replaces them, or TearDown would have nothing
        // to restore.
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(content, m_temp / "user");
        List(kDapple, kDappleModule, kLoadTypeDog);
        List(kTansy, kTansyModule, kLoadTypeCat);
        List(kStray, kStrayModule, kLoadTypeCat);
        List(kGone, kGoneModule, kLoadTypeCat);
        XApex::theirError = XApex::lastClearedError = kErrNone;
    }

    void TearDown() override
    {
        // The phenotypes the parents kept hold the breed modules.
        m_first.mSeen = XPhenotype();
        m_second.mSeen = XPhenotype();
        DownloadInfo::s_DownloadedKovi.Clear();
        // Has to follow the clearing of both phenotypes, so that no ancestor still refers to a
        // module when it is unloaded.
        XLibraryList::s_FreeDLLs();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
        // One test reseeds the global generator; a fixed seed here keeps its draws from reaching
        // into the next test.
        platform::GlobalRandom().Seed(1);
        XApex::theirError = XApex::lastClearedError = kErrNone;
    }

    static void Install(const std::string& built, const fs::path& to)
    {
        fs::copy_file(fs::path(KOVI_TEST_MODULES) / built, to, fs::copy_options::overwrite_existing);
        // A copied file can carry over the permissions of its source, so they are set outright to
        // let the owner read and write it.
        fs::permissions(to, fs::perms(0755));
    }

    static void List(uint16_t id, const char* module, ELoadType type)
    {
        LoadInfo& record = DownloadInfo::s_DownloadedKovi.Append();
        // Starts the appended slot from a default record, so that fields not set below have their
        // default values.
        record = LoadInfo();
        record.id = int16_t(id);
        record.loadType = type;
        record.itemNumber = 0;
        SafeStringCopy(record.DName, module, sizeof record.DName);
    }

    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
    // Must be declared before the two parents, which keep a reference to it.
    std::vector<std::string> m_log;
    TestParent m_first{"first", kDapple, m_log};
    TestParent m_second{"second", kTansy, m_log};
};

TEST_F(LnzInfoMateTest, ChildListsItsPrimaryBreedFirstAndEachBreedOnce)
{
    // The ears come from the dog and every other part from the cat, whose size the child has: the cat is the
    // primary breed although the dog's body was the first one loaded.
    for (TestParent* parent : {&m_first, &m_second}) {
        // SetLooks writes all breed traits, ears included, so the dog's ears have to be set after
        // it. Both parents get the same genes, which makes the child's breeds independent of the
        // random draws.
        parent->SetLooks(kTansy, 77, 90);
        parent->SetBreed(kTraitEars, kDapple, 55);
    }
    LnzInfo child;
    // The old ancestor, the true flag and the text in `breed` are all wrong for this child, so the
    // checks below fail if Mate leaves one of them as it was.
    child.mAncestors.Append(LnzInfo::Ancestor{7, "Stale.dog"});
    bool same = true;
    char breed[64] = "stale";
    child.Mate(m_first, m_second, same, breed, sizeof breed);

    ASSERT_EQ(child.mAncestors.GetCount(), 2);
    EXPECT_EQ(child.mAncestors[0].id, kTansy);
    EXPECT_STREQ(child.mAncestors[0].file, kTansyModule);
    EXPECT_EQ(child.mAncestors[1].id, kDapple);
    EXPECT_STREQ(child.mAncestors[1].file, kDappleModule);
    EXPECT_STREQ(breed, "Tansy");
    EXPECT_FALSE(same) << "the parents' records are not marked one breed";

    EXPECT_TRUE(Contains(m_first.AncestorFile(kTraitPrimary), "Cat\\Tansy\\Tansy.lnz")) << m_first.AncestorFile(1);
    EXPECT_TRUE(Contains(m_first.AncestorFile(kTraitEars), "Dog\\Dapple\\Dapple.lnz"));
    // Eleven breed traits share two bodies, Tansy with seed 77 and Dapple with seed 55.
    EXPECT_EQ(m_first.mSeen.GetAncestorList().GetCount(), 2) << "one body per breed and seed";
    EXPECT_EQ(m_first.mSeen.traits[kTraitSize], 90);
    EXPECT_EQ(m_first.mSeen.GetAncestorList()[m_first.mSeen.traits[kTraitEars]].GetRandSeed(), 55u);

    // The bodies were mixed from the phenotype, and the module list rebuilt from both breeds.
    EXPECT_TRUE(child.mAdult.IsValid());
    EXPECT_STREQ(child.mAdult.GetFileName(), "Kid");
    EXPECT_TRUE(child.mYoung.IsValid());
    ASSERT_NE(child.GetAncestorLibraryList(), nullptr);
    // The module list ends with a null handle, so it is counted by walking to that end.
    int modules = 0;
    for (HINSTANCE const* m = child.GetAncestorLibraryList()->GetInstanceList(); *m; ++m) ++modules;
    EXPECT_EQ(modules, 2);
}

TEST_F(LnzInfoMateTest, SeedAndEachBreedTraitFollowTheDraws)
{
    m_first.SetLooks(kDapple, 5, 100);
    m_second.SetLooks(kTansy, 6, 100);
    int fromFirst = 0, fromSecond = 0;
    for (uint32_t seed : {1u, 2u, 7u, 1234u, 99999u, 0xDEADBEEFu}) {
        // A second generator with the same seed foretells Mate's draws. The first gives the
        // child's seed, (draw >> 2) + 1; then comes one draw for each breed trait, in the order of
        // kBreedTraits. An added, dropped or reordered draw in Mate would shift all that follow
        // and fail this test.
        platform::Random replay(seed);
        const uint32_t childSeed = uint32_t((replay.Next() >> 2) + 1);
        platform::GlobalRandom().Seed(seed);
        LnzInfo child;
        bool same = false;
        char breed[64];
        child.Mate(m_first, m_second, same, breed, sizeof breed);
        EXPECT_EQ(child.mSeed, childSeed) << seed;
        for (int trait : kBreedTraits) {
            // Below 50 the first parent gives the trait. A draw of 120 gives 30 and picks the
            // first parent; a draw of 208 gives 52 and picks the second.
            const bool first = (replay.Next() >> 2) % 100 < 50;
            (first ? fromFirst : fromSecond)++;
            EXPECT_TRUE(Contains(m_first.AncestorFile(trait), first ? "Dapple.lnz" : "Tansy.lnz"))
                << "seed " << seed << " trait " << trait << ": " << m_first.AncestorFile(trait);
        }
        // The primary breed heads the list and names the child's breed.
        EXPECT_TRUE(Contains(m_first.AncestorFile(kTraitPrimary), breed)) << breed;
        EXPECT_STREQ(child.mAncestors[0].file, std::string(breed) == "Dapple" ? kDappleModule : kTansyModule);
    }
    // Six seeds with eleven traits make 66 choices. These two checks make sure both outcomes
    // occurred, so neither branch above went untested.
    EXPECT_GT(fromFirst, 0);
    EXPECT_GT(fromSecond, 0);
}

TEST_F(LnzInfoMateTest, BreedWhoseModuleCannotBeMadeStopsTheMating)
{
    struct Case {
        uint16_t breed;
        ErrorType error;
        const char* detail;
    };
    const Case cases[] = {
        {kUnknown, kErrResourceNotFound, "31999"}, // not in the catalogue
        {kGone, kErrFileNotFound, kGoneModule},    // listed, but its module is not there
        {kStray, kErrDataCorruption, kStrayModule}, // its resource tag would leave the breed folders
    };
    for (const Case& c : cases) {
        m_first.SetLooks(kDapple, 5, 100);
        m_second.SetLooks(kTansy, 6, 100);
        // The fault sits in a single trait of one parent; all the other genes name breeds that
        // load.
        m_second.SetBreed(kTraitSpot2, c.breed, 6);
        m_log.clear();
        LnzInfo child;
        bool same = false;
        char breed[64];
        // Caught by hand, not with EXPECT_THROW, because the error value and its parameter are
        // both compared. The parameter is the breed id as text when the catalogue has no entry,
        // and otherwise the module's path.
        try {
            child.Mate(m_first, m_second, same, breed, sizeof breed);
            ADD_FAILURE() << "mated with breed " << c.breed;
        } catch (ErrorType e) {
            EXPECT_EQ(e, c.error) << c.breed;
            EXPECT_STREQ(XApex::theirErrorParamString1, c.detail);
        }
        EXPECT_TRUE(m_log.empty()) << "no hook runs for a child that cannot be made";
        EXPECT_EQ(child.mAncestors.GetCount(), 0);
    }
}

TEST_F(LnzInfoMateTest, BreedHooksRunInOrderAndABuiltChildIsNotMixed)
{
    struct Case {
        bool firstBuilds, secondBuilds;
        std::vector<std::string> log;
    };
    // Both pre-breeding hooks run before either breeding hook, in every case.
    const std::vector<std::string> pre = {"first pre second", "second pre first"};
    auto with = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> all = pre;
        all.insert(all.end(), more);
        return all;
    };
    // The first parent's hook is asked first, and the second's only if the first did not build the
    // child. That is why the rows {true, false} and {true, true} share one log, while {false,
    // true} shows both hooks.
    const Case cases[] = {
        {false, false, with({"first breeds second", "second breeds first"})},
        {true, false, with({"first breeds second"})},
        {true, true, with({"first breeds second"})},
        {false, true, with({"first breeds second", "second breeds first"})},
    };
    // Both parents carry the same breed and seed, so the child is a Dapple whatever is drawn.
    m_first.SetLooks(kDapple, 5, 100);
    m_second.SetLooks(kDapple, 5, 100);
    for (const Case& c : cases) {
        m_first.mBuilds = c.firstBuilds;
        m_second.mBuilds = c.secondBuilds;
        m_log.clear();
        LnzInfo child;
        bool same = false;
        char breed[64];
        child.Mate(m_first, m_second, same, breed, sizeof breed);
        EXPECT_EQ(m_log, c.log);
        EXPECT_EQ(child.mAdult.IsValid(), !c.firstBuilds && !c.secondBuilds) << "mixed only when no module built it";
        EXPECT_STREQ(breed, "Dapple");
    }
}

TEST_F(LnzInfoMateTest, ChildIsOfOneBreedOnlyWhenBothParentsAreOfTheSameOne)
{
    struct Case {
        uint8_t firstSame, secondSame;
        uint16_t secondClass;
        bool same;
    };
    const Case cases[] = {
        {1, 1, kDapple, true},
        {1, 0, kDapple, false},
        {0, 1, kDapple, false},
        {1, 1, kTansy, false},
    };
    m_first.SetLooks(kDapple, 5, 100);
    m_second.SetLooks(kDapple, 5, 100);
    for (const Case& c : cases) {
        // Built anew for each row because the class id is set in the constructor. The genes stay
        // Dapple even in the Tansy row, so there it is the class id alone that makes the parents
        // differ.
        TestParent second{"second", c.secondClass, m_log};
        second.SetLooks(kDapple, 5, 100);
        m_first.mRecord.sameBreed = c.firstSame;
        second.mRecord.sameBreed = c.secondSame;
        LnzInfo child;
        // Starts as the opposite of the expected answer, so a Mate that left the flag alone would
        // fail.
        bool same = !c.same;
        char breed[64];
        child.Mate(m_first, second, same, breed, sizeof breed);
        EXPECT_EQ(same, c.same) << int(c.firstSame) << int(c.secondSame) << " " << c.secondClass;
    }
}

TEST_F(LnzInfoMateTest, ParentWithoutAGenomeCannotMate)
{
    m_first.SetLooks(kDapple, 5, 100);
    // Takes the genome away but leaves the record in place. The mating has to throw before it runs
    // a hook, as the empty log shows.
    m_second.mRecord.genome.reset();
    LnzInfo child;
    bool same = false;
    char breed[64];
    EXPECT_THROW(child.Mate(m_first, m_second, same, breed, sizeof breed), ErrorType);
    EXPECT_TRUE(m_log.empty());
}

// Pets as the content tool makes them breed as the program's own pets do: their looks genes name their breed and
// its body, so a litter of two made cats (or two made dogs) is mixed whole from those bodies.
TEST_F(LnzInfoMateTest, PetsMadeByTheContentToolHaveYoungOfTheirBreed)
{
    // The made pets' genes name the default breeds' own class ids, which SetUp does not list. They
    // are mapped here to the same module files the other tests use.
    List(uint16_t(kTansyBreed.classID), kTansyModule, kLoadTypeCat);
    List(uint16_t(kDappleBreed.classID), kDappleModule, kLoadTypeDog);
    struct Row {
        const char* species;
        const DefaultBreed& breed;
        const char* body;
    } const rows[] = {
        {"--cat", kTansyBreed, "Cat\\Tansy\\Tansy.lnz"},
        {"--dog", kDappleBreed, "Dog\\Dapple\\Dapple.lnz"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.species);
        m_log.clear();
        TestParent* parents[2] = {&m_first, &m_second};
        for (int i = 0; i < 2; ++i) {
            // Skipping the two dashes of the option gives the file name: "--cat" becomes cat0.pet
            // for the first parent and cat1.pet for the second.
            const fs::path file = m_temp / (std::string(r.species + 2) + std::to_string(i) + ".pet");
            ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", file.string(), r.species,
                                             "--seed", std::to_string(11 + i), "--sex", i == 0 ? "male" : "female",
                                             "--root", KOVI_BUILD_ROOT}),
                      0);
            const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
            LoadInfo info;
            KoviInfo record;
            ASSERT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record), PetFileStatus::Ok);
            ASSERT_TRUE(record.genome);
            // Only the genome moves into the test parent, which keeps its own class id and record.
            // The genes alone decide the breeds checked below.
            parents[i]->mRecord.genome = std::move(record.genome);
        }
        LnzInfo child;
        bool same = false;
        char breed[64] = "";
        ASSERT_NO_THROW(child.Mate(m_first, m_second, same, breed, sizeof breed)) << XApex::theirError;
        EXPECT_TRUE(child.mAdult.IsValid());
        EXPECT_TRUE(child.mYoung.IsValid());
        EXPECT_GT(child.mAdult.mDefaultScales[0], 0) << "sized as its parents' bodies";
        ASSERT_EQ(child.mAncestors.GetCount(), 1);
        EXPECT_EQ(child.mAncestors[0].id, uint16_t(r.breed.classID));
        EXPECT_TRUE(Contains(m_first.AncestorFile(kTraitPrimary), r.body)) << m_first.AncestorFile(kTraitPrimary);
        // Clears what this row's hooks stored, so the next row cannot pass on an old phenotype if
        // its hooks fail to run.
        m_first.mSeen = XPhenotype();
        m_second.mSeen = XPhenotype();
    }
}

} // namespace
