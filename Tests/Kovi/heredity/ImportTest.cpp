// Importing earlier editions' pets from a folder the user names: what is found, what is refused and why, and
// that every pet taken becomes a file of its own in the adopted pets' folder that loads and saves.
#include "Kovi/shell/ShellFixture.h"
#include "PetFixtures.h"

#include "Engine/core/XStrings.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/EarlierBreeds.h"
#include "Kovi/heredity/Import.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Oberon.h"
#include "Support/EditionResources.h"
#include "Support/ProgramResources.h"

#include <gtest/gtest.h>

#include <set>

using namespace pet_test;

namespace {

namespace fs = std::filesystem;

// A second-edition pet as the content tool makes it, with the options given.
std::string SecondEdition(std::vector<std::string> options = {}, int seed = 1)
{
    // The tool writes into a folder of its own, and the bytes are read back into a string before
    // that folder goes out of scope. Callers can then change a byte, cut the string short or write
    // it anywhere.
    testfiles::TempFolder folder;
    const fs::path path = folder / "made.pet";
    std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", path.string(), "--stamp", "1235",
                                     "--seed", std::to_string(seed)};
    args.insert(args.end(), options.begin(), options.end());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a string. A failed run is reported here and the test goes on with
    // whatever was read.
    EXPECT_EQ(testfiles::RunProgram(args), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The two bits under 0xC00 hold the gender chosen at import, until the pet is completed: 0x400 for
// a male, 0x800 for a female, 0 when nobody was asked. They sit in the pet's LoadInfo, so reading
// the header is enough.
uint32_t GenderFlags(const std::string& bytes)
{
    LoadInfo info;
    KoviInfo record;
    PetReadOptions headerOnly;
    headerOnly.headerOnly = true;
    EXPECT_EQ(ReadPetBytes(bytes, info, record, headerOnly), PetFileStatus::Ok);
    return info.flags & 0xC00u;
}

// Fixture for imports of second and third editions' pets. Two breeds stand in the catalogue, one
// dog and one cat, so an earlier breed's name can end up as Dapple or Tansy and nothing else.
class Import : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below use what it provides: the clock, the
        // temporary folders and the script that answers boxes.
        ShellTest::SetUp();
        m_windows.Clock().Set(0, kMadeAt);
        Get_ShlGlobals()->mRunMode = CShlGlobals::kRunModeKovi;
        std::snprintf(Get_ShlGlobals()->mLastUserName, sizeof Get_ShlGlobals()->mLastUserName, "Ada");
        // The import's boxes come from the edition's pack as the content tool built it.
        ASSERT_TRUE(GiveBuiltEditionModule());
        // A failed ASSERT above leaves SetUp early with both breeds still null. TearDown runs all
        // the same, and resetting a null pointer does nothing.
        m_dog = std::make_unique<InstalledBreed>("Dapple", kLoadTypeDog);
        m_cat = std::make_unique<InstalledBreed>("Tansy", kLoadTypeCat);
    }
    // Takes down in the reverse order of SetUp. The cancel check and the folder chooser are
    // program-wide hooks, and the tests give them lambdas that refer to the fixture and to local
    // counters. Left installed, they would refer to objects that are gone when the next test
    // imports something.
    void TearDown() override
    {
        m_cat.reset();
        m_dog.reset();
        SetImportCancelCheck({});
        SetImportFolderChooser({});
        // The adopted pets' arrays are static, so pets loaded by one test would otherwise still be
        // counted in the next.
        KoviInfo::DeallocateKoviInfoArray();
        ShellTest::TearDown();
    }

    fs::path Adopted() const { return m_temp / "user" / "Adopted Kovi"; }
    fs::path Search() const { return m_temp / "old pets"; }

    // The names in the adopted pets' folder. A set makes the comparison independent of the order
    // in which the file system lists them.
    std::set<std::string> AdoptedFiles() const
    {
        std::set<std::string> names;
        // With an error code the iterator becomes an end iterator when the folder does not exist,
        // so a folder not yet made counts as empty instead of throwing. Tests that expect nothing
        // to be written rely on this.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Adopted(), ec)) names.insert(e.path().filename().string());
        return names;
    }

    // Every box shown so far as "title: text" lines. The assertions append it, so that a failure
    // tells what the program said to the user.
    std::string Shown() const
    {
        std::string all;
        for (const XDialogRecord& r : m_script.Shown()) all += r.title + ": " + r.text + "\n";
        return all;
    }

    // A test may reset these early to make the breeds disappear while pets that need them are
    // loaded.
    std::unique_ptr<InstalledBreed> m_dog, m_cat;
};

// Follows three pets through the whole import: found at different depths, confirmed one by one,
// written under file names made from the pets' names and not from the source files' names, then
// loaded and saved through the store.
TEST_F(Import, PetsFoundAreConfirmedWrittenUnderCleanFreeNamesAndLoadAsOurBreeds)
{
    testfiles::WriteFile(Search() / "a" / "Danois.pet", SecondEdition({"--breed", "Danois"}));
    // The name holds both kinds of separator and two climbs to a parent folder. Cleaned, it leaves
    // "Rex", so the file has to be Rex.pet inside the adopted pets' folder.
    testfiles::WriteFile(Search() / "b" / "c" / "Odd.pet", SecondEdition({"--name", "../..\\Rex/"}, 2));
    testfiles::WriteFile(Search() / "Cat.pet", SecondEdition({"--cat", "--breed", "Siamois"}, 3));
    const std::string taken = "an earlier Biscuit of the user's";
    // The tool's dog is called Biscuit unless told otherwise, so this file occupies the name that
    // Danois.pet will want. The import has to move on to Biscuit2.pet.
    testfiles::WriteFile(Adopted() / "Biscuit.pet", taken);
    // One answer for each pet, used in the order of the sorted paths. Upper case sorts before
    // lower case, so the cat gets the first Yes, Danois the No and Odd the last Yes.
    m_script.Answer({kIdYes, kIdNo, kIdYes});

    EXPECT_EQ(ImportKoviFrom(eImportKoviII, Search()), 3) << Shown();

    EXPECT_EQ(AdoptedFiles(), (std::set<std::string>{"Biscuit.pet", "Biscuit2.pet", "Rex.pet", "Saffron.pet"}));
    EXPECT_EQ(testfiles::ReadFile(Adopted() / "Biscuit.pet").size(), taken.size()) << "never overwritten";
    // These are two of the places the uncleaned name could have climbed to.
    EXPECT_FALSE(fs::exists(m_temp / "Rex")) << "a name never leaves the folder";
    EXPECT_FALSE(fs::exists(m_temp / "user" / "Rex"));
    // Files are taken in path order: a/Danois.pet, b/c/Odd.pet, Cat.pet sorts first.
    const std::vector<uint8_t> cat = testfiles::ReadFile(Adopted() / "Saffron.pet");
    EXPECT_EQ(GenderFlags(std::string(cat.begin(), cat.end())), 0x400u) << "Yes: a male";
    const std::vector<uint8_t> danois = testfiles::ReadFile(Adopted() / "Biscuit2.pet");
    EXPECT_EQ(GenderFlags(std::string(danois.begin(), danois.end())), 0x800u) << "No: a female";

    // Goes through the store with the path form the program uses, relative to the user's folder
    // and with backslashes.
    for (const char* file : {"Biscuit2.pet", "Rex.pet", "Saffron.pet"}) {
        SCOPED_TRACE(file);
        LoadInfo info;
        KoviInfo record;
        const std::string path = std::string("\\Adopted Kovi\\") + file;
        ASSERT_TRUE(KoviInfo::LoadAnAdoptedPet(path.c_str(), info, record, nullptr, false)) << Shown();
        // Danois and Siamois are no breeds of the catalogue. The loaded pets carry the names of
        // the installed breeds that replace them, chosen by species.
        EXPECT_STREQ(info.BName, std::strcmp(file, "Saffron.pet") == 0 ? "Tansy" : "Dapple");
        EXPECT_TRUE(record.secondEditionData) << "converted by the store";
        EXPECT_TRUE(KoviInfo::SaveAPet(path.c_str(), info, record));
        // Reads into fresh objects, so that nothing left over from the first load can hide a file
        // that was saved badly.
        LoadInfo again;
        KoviInfo reread;
        EXPECT_TRUE(KoviInfo::LoadAnAdoptedPet(path.c_str(), again, reread, nullptr, false));
    }
}

// Each case has one reason to be refused. The import must count nothing, write nothing and show
// one box, which also proves that the user is not first asked whether to take a pet that cannot be
// taken.
TEST_F(Import, RefusedFilesAreReportedAndLeaveNothingBehind)
{
    std::string badSum = SecondEdition();
    // One byte changed and the length kept, so the file can be told from a good one by its sum but
    // not by its size. The short case covers the size.
    badSum[1000] = char(badSum[1000] + 1);
    struct Case {
        const char* what;
        std::string bytes;
        int runMode;
        int type;
        const char* message;
    } cases[] = {
        {"short", SecondEdition().substr(0, 900), CShlGlobals::kRunModeKovi, eImportKoviII, "not a valid Kovi II"},
        {"badly summed", badSum, CShlGlobals::kRunModeKovi, eImportKoviII, "not a valid Kovi II"},
        {"unknown breed", SecondEdition({"--breed", "Labradoodle"}), CShlGlobals::kRunModeKovi, eImportKoviII,
         "do not have the breed file"},
        {"a third edition's file", Fixture("adult", "2"), CShlGlobals::kRunModeKovi, eImportKoviII,
         "not a valid Kovi II"},
        {"a second edition's file", SecondEdition(), CShlGlobals::kRunModeKovi, eImportKovi3, "not a valid Kovi 3"},
        {"a cat in the dog edition", SecondEdition({"--cat"}), CShlGlobals::kRunModeRuvo, eImportKoviII,
         "import a Mauk pet file, but you are running Ruvo"},
        {"a dog in the cat edition", SecondEdition(), CShlGlobals::kRunModeMauk, eImportKoviII,
         "import a Ruvo pet file, but you are running Mauk"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On the first pass the folder does not exist yet, and remove_all then removes nothing
        // without raising an error. On later passes it takes away the previous case's file, which
        // would otherwise be judged under the new run mode if the names ever differed.
        fs::remove_all(Search());
        // The script keeps the boxes of all imports in a test. Cleared here, the count of one
        // below belongs to this case alone.
        m_script.Shown().clear();
        testfiles::WriteFile(Search() / "found.pet", c.bytes);
        Get_ShlGlobals()->mRunMode = c.runMode;
        EXPECT_EQ(ImportKoviFrom(c.type, Search()), 0);
        EXPECT_TRUE(AdoptedFiles().empty());
        // ASSERT, because the next two lines index the first box.
        ASSERT_EQ(m_script.Shown().size(), 1u) << Shown();
        EXPECT_EQ(m_script.Shown()[0].title, "Import Error");
        EXPECT_NE(m_script.Shown()[0].text.find(c.message), std::string::npos) << Shown();
    }
}

// Two ways for a valid pet to be left out: the user cancels its box, or it already lies in the
// adopted pets' folder. The second must not show a box at all.
TEST_F(Import, ASkippedPetOrAPetAlreadyInTheFolderIsNotImported)
{
    testfiles::WriteFile(Search() / "Biscuit.pet", SecondEdition());
    m_script.Answer(kIdCancel);
    EXPECT_EQ(ImportKoviFrom(eImportKoviII, Search()), 0);
    EXPECT_TRUE(AdoptedFiles().empty());

    // Named as the user's own root, the adopted pets' folder is searched too, but its pets are not taken again.
    testfiles::WriteFile(Adopted() / "Old.pet", SecondEdition({}, 5));
    // The search root is the parent of the adopted pets' folder, so the walk meets Old.pet. Taking
    // it would add a second copy, and repeating the import would add more each time.
    EXPECT_EQ(ImportKoviFrom(eImportKoviII, m_temp / "user", false), 0);
    EXPECT_EQ(AdoptedFiles(), std::set<std::string>{"Old.pet"});
    // The one box is from the cancelled import. The count covers both calls, since the record was
    // not cleared between them.
    EXPECT_TRUE(m_script.Shown().size() == 1u) << Shown();
}

// With true as its second argument the import takes the chooser's answer as a single file.
// Biscuit.pet lies beside the picked file to show that its folder is not searched.
TEST_F(Import, APickedFileIsImportedAlone)
{
    testfiles::WriteFile(Search() / "Biscuit.pet", SecondEdition());
    testfiles::WriteFile(Search() / "Other.pet", SecondEdition({"--name", "Other"}, 2));
    SetImportFolderChooser([this](int type) -> std::optional<fs::path> {
        EXPECT_EQ(type, eImportKoviII);
        return Search() / "Other.pet";
    });
    // A single answer is enough: it goes to the question about the pet, and no import box comes
    // before the chooser.
    m_script.Answer(kIdYes);
    EXPECT_EQ(ImportAnyKovi(eImportKoviII, true), 1);
    EXPECT_EQ(AdoptedFiles(), std::set<std::string>{"Other.pet"});
}

// Covers both answers to the Nothing Found box. Yes calls the chooser again, and No ends the
// import with a count of 0.
TEST_F(Import, ASearchThatFindsNothingAsksAndYesLetsTheUserLookAgain)
{
    fs::create_directories(Search() / "empty");
    testfiles::WriteFile(Search() / "elsewhere" / "Biscuit.pet", SecondEdition());
    int asked = 0;
    SetImportFolderChooser([&](int) -> std::optional<fs::path> {
        ++asked;
        // The first call gives a folder without pets and later calls one with a pet, so the
        // counter shows how often the user was sent to look.
        return asked == 1 ? Search() / "empty" : Search() / "elsewhere";
    });
    m_script.Answer({1, kIdYes, kIdYes}); // search; look again; then take the pet found
    EXPECT_EQ(ImportAnyKovi(eImportKoviII, false), 1) << Shown();
    EXPECT_EQ(asked, 2);
    // Guards the two indexes below. The third box, about the pet itself, is left to the returned
    // count and the file.
    ASSERT_GE(m_script.Shown().size(), 2u);
    EXPECT_EQ(m_script.Shown()[0].templateId, 168);
    EXPECT_EQ(m_script.Shown()[1].title, "Nothing Found");
    EXPECT_NE(m_script.Shown()[1].text.find("did not find any Kovi from Kovi II"), std::string::npos) << Shown();
    EXPECT_EQ(AdoptedFiles(), std::set<std::string>{"Biscuit.pet"});

    // Starts a second scenario with an empty record. It calls ImportKoviFrom directly, so no
    // import box comes first and the Nothing Found box has to be the first one shown.
    m_script.Shown().clear();
    m_script.Answer(kIdNo);
    EXPECT_EQ(ImportKoviFrom(eImportKovi3, Search() / "empty"), 0);
    ASSERT_EQ(m_script.Shown().size(), 1u) << Shown();
    EXPECT_NE(m_script.Shown()[0].text.find("from Kovi 3"), std::string::npos) << Shown();
    EXPECT_EQ(asked, 2) << "No asks nothing more";
}

// The import box says how to look: with each pet asked about, with none asked, or not at all; a third edition's
// pet is asked about in its own box, without a gender.
TEST_F(Import, TheImportBoxChoosesHowToLookAndEachEditionsPetsAreAskedAboutInTheirBoxes)
{
    testfiles::WriteFile(Search() / "Biscuit.pet", SecondEdition());
    testfiles::WriteFile(Search() / "Rex.pet", SecondEdition({"--name", "Rex"}, 2));
    int asked = 0;
    SetImportFolderChooser([&](int) -> std::optional<fs::path> {
        ++asked;
        return Search();
    });
    // Queues one action on one named box. Unlike a plain answer, a step says which template it
    // belongs to, and the tests check Failure() afterwards to know that the boxes came as
    // scripted.
    auto step = [this](int box, XBoxStep::Action action, int control) {
        XBoxStep s;
        s.templateId = box, s.action = action, s.controlId = control;
        m_script.AddStep(s);
    };

    step(168, XBoxStep::Action::kPress, 2);
    // Cancel in the import box returns 0 before the chooser is called, so no folder is looked at
    // although two pets are there.
    EXPECT_EQ(ImportAnyKovi(eImportKoviII, false), 0);
    EXPECT_EQ(asked, 0) << "Cancel looks nowhere";

    // Searching without asking takes both, their genders left for later.
    step(168, XBoxStep::Action::kCheck, 1122);
    step(168, XBoxStep::Action::kPress, 1);
    // The two steps act on the same box: the first ticks the choice, the second closes it. No step
    // is queued for box 171, since with the choice ticked no pet is asked about.
    EXPECT_EQ(ImportAnyKovi(eImportKoviII, false), 2) << Shown();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(AdoptedFiles(), (std::set<std::string>{"Biscuit.pet", "Rex.pet"}));
    const std::vector<uint8_t> rex = testfiles::ReadFile(Adopted() / "Rex.pet");
    // No gender bit may be set here. A value of 0 is what later makes the program ask, so a
    // default of male or female would silently settle the question.
    EXPECT_EQ(GenderFlags(std::string(rex.begin(), rex.end())), 0u);

    // Asked about each: the box names the pet, its age and its edition; Don't Import leaves it.
    fs::remove_all(Adopted());
    // The folder was emptied as well. Otherwise the pets taken above would occupy their names and
    // the new files would be called something else.
    m_script.Shown().clear();
    step(168, XBoxStep::Action::kPress, 1);
    // Pets come in path order, so this answer is for Biscuit and the next one for Rex. Button 2
    // leaves the pet out, and button 7 takes it as a female, which the flags below confirm as
    // 0x800.
    step(171, XBoxStep::Action::kPress, 2);
    step(171, XBoxStep::Action::kPress, 7);
    EXPECT_EQ(ImportAnyKovi(eImportKoviII, false), 1) << Shown();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    // The import box is number 0, Biscuit's number 1 and Rex's number 2.
    ASSERT_EQ(m_script.Shown().size(), 3u) << Shown();
    EXPECT_NE(m_script.Shown()[1].text.find("found Biscuit,"), std::string::npos) << Shown();
    EXPECT_NE(m_script.Shown()[1].text.find("from Kovi II"), std::string::npos) << Shown();
    EXPECT_EQ(AdoptedFiles(), std::set<std::string>{"Rex.pet"});
    const std::vector<uint8_t> girl = testfiles::ReadFile(Adopted() / "Rex.pet");
    EXPECT_EQ(GenderFlags(std::string(girl.begin(), girl.end())), 0x800u);

    // A third edition's pet: Skip, then Import; its file is copied as it is.
    fs::remove_all(Search());
    fs::remove_all(Adopted());
    const std::string third = Fixture("adult", "2");
    testfiles::WriteFile(Search() / "found.pet", third);
    m_script.Shown().clear();
    // Button 2 in box 192 skips the pet. The second run over the same folder asks again, so
    // skipping leaves no mark on the source.
    step(192, XBoxStep::Action::kPress, 2);
    EXPECT_EQ(ImportKoviFrom(eImportKovi3, Search()), 0) << Shown();
    ASSERT_EQ(m_script.Shown().size(), 1u) << Shown();
    EXPECT_EQ(m_script.Shown()[0].templateId, 192);
    EXPECT_NE(m_script.Shown()[0].text.find("from Kovi 3"), std::string::npos) << Shown();
    step(192, XBoxStep::Action::kPress, 1);
    EXPECT_EQ(ImportKoviFrom(eImportKovi3, Search()), 1) << Shown();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    ASSERT_EQ(AdoptedFiles().size(), 1u);
    // The file's name comes from the pet inside, so the test takes whichever single file is there
    // instead of naming it.
    const std::vector<uint8_t> copied = testfiles::ReadFile(Adopted() / *AdoptedFiles().begin());
    // Compared byte for byte. This edition's format needs no gender mark, and a copy that was read
    // and written again could differ.
    EXPECT_EQ(std::string(copied.begin(), copied.end()), third);
}

// A pet brought in whose gender is still marked as chosen at import is asked about once, when its profile opens.
TEST_F(Import, TheProfileAsksAnImportedPetsGenderOnceBeforeItOpens)
{
    std::string marked = SecondEdition();
    ASSERT_TRUE(SetSecondEditionGender(marked, true));
    testfiles::WriteFile(Adopted() / "Biscuit.pet", marked);
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 1);
    // Checks the starting state. Without the mark in the loaded header the gender box would have
    // no reason to appear.
    ASSERT_EQ(KoviInfo::s_AdoptedPetLoadInfo[0].flags & 0xC00u, 0x800u);

    m_script.Answer({1206, kIdOk}); // Male, OK; then the profile closes
    // The gender box (167) has to come before the profile (183), which shows the pet by its
    // gender. Both use up the scripted answers in that order.
    DoPetProfileDialog(0);
    ASSERT_EQ(m_script.Shown().size(), 2u) << Shown();
    EXPECT_EQ(m_script.Shown()[0].templateId, 167);
    EXPECT_NE(m_script.Shown()[0].text.find("imported a dog named \"Biscuit\""), std::string::npos) << Shown();
    EXPECT_EQ(m_script.Shown()[1].templateId, 183);
    const KoviInfo& record = *KoviInfo::s_AdoptedPetKoviInfo[0];
    EXPECT_EQ(record.isFemale, 0);
    // The mark is cleared once it is answered, and this is what stops the question from returning
    // the next time the profile opens.
    EXPECT_EQ(KoviInfo::s_AdoptedPetLoadInfo[0].flags & 0xC00u, 0u);
    ASSERT_TRUE(record.ancestry);
    // The gender is held twice, in the record and in its ancestry. Whoever changes one must change
    // the other, or the pet and its family tree disagree.
    EXPECT_EQ(record.ancestry->female, 0);

    m_script.Shown().clear();
    DoPetProfileDialog(0);
    ASSERT_EQ(m_script.Shown().size(), 1u) << "asked once: " << Shown();
    EXPECT_EQ(m_script.Shown()[0].templateId, 183);
}

// Guards the user's files when conversion is impossible: a failed conversion must leave the pet in
// its old form, and saving that pet must give back the same bytes.
TEST_F(Import, ASecondEditionPetWhoseBreedCannotBeBuiltKeepsItsFileAndTheUserIsToldOnce)
{
    const std::string biscuit = SecondEdition(), rex = SecondEdition({"--name", "Rex"}, 2);
    testfiles::WriteFile(Adopted() / "Biscuit.pet", biscuit);
    testfiles::WriteFile(Adopted() / "Rex.pet", rex);
    KoviInfo::LoadAdoptedPets();
    // Loading must happen while the breeds are still installed. The test needs both pets in the
    // arrays before it takes the breeds away.
    ASSERT_EQ(KoviInfo::s_AdoptedPetKoviInfo.GetCount(), 2);
    // The breeds went away before the pets could be converted.
    m_cat.reset();
    m_dog.reset();
    m_script.Answer(kIdOk);
    KoviInfo::FixUpVersionIIKovi(false);
    // Two pets fail but one box appears, so failures are gathered into a single message and not
    // reported pet by pet.
    ASSERT_EQ(m_script.Shown().size(), 1u) << Shown();
    EXPECT_NE(m_script.Shown()[0].text.find("kept"), std::string::npos) << Shown();
    // Saving is the dangerous step, since it rewrites both files. Writing the half-converted
    // record in today's form would lose the data a later conversion needs.
    KoviInfo::SaveAdoptedPets();
    const std::vector<uint8_t> b = testfiles::ReadFile(Adopted() / "Biscuit.pet");
    const std::vector<uint8_t> r = testfiles::ReadFile(Adopted() / "Rex.pet");
    EXPECT_EQ(std::string(b.begin(), b.end()), biscuit) << "written as it was, its conversion data kept";
    EXPECT_EQ(std::string(r.begin(), r.end()), rex);
}

// Tests the walk by itself first and then through the import. The tree holds two pets that
// qualify, top.pet and deep.pet; everything else has a reason to be passed over.
TEST_F(Import, TheSearchFollowsNoLinkStaysWithinItsLimitsAndStopsWhenCancelled)
{
    const std::string pet = SecondEdition();
    testfiles::WriteFile(Search() / "top.pet", pet);
    testfiles::WriteFile(Search() / "1" / "2" / "3" / "deep.pet", pet);
    // Padded with zeros to 65001 bytes, one more than the size limit of 65000. The pet must not be
    // longer than that, as the subtraction is unsigned and would wrap.
    testfiles::WriteFile(Search() / "big.pet", pet + std::string(65001 - pet.size(), '\0'));
    testfiles::WriteFile(Search() / "notes.txt", "not a pet");
    testfiles::WriteFile(m_temp / "elsewhere" / "outside.pet", pet);
    // Points back at the search root, so a walk that followed it would go round without end. The
    // folder "1" exists already because deep.pet was written under it.
    fs::create_directory_symlink(Search(), Search() / "1" / "loop");
    fs::create_directory_symlink(m_temp / "elsewhere", Search() / "away");
    // A link to a file is passed over like a link to a folder, though its name matches and its
    // target is a good pet.
    fs::create_symlink(m_temp / "elsewhere" / "outside.pet", Search() / "linked.pet");

    auto names = [](const std::vector<fs::path>& found) {
        std::vector<std::string> out;
        for (const fs::path& p : found) out.push_back(p.filename().string());
        return out;
    };
    {
        ImportSearch search(Search(), "*.pet");
        search.Start();
        // The result is sorted by whole path: 1/2/3/deep.pet comes before top.pet. The import's
        // order of questions depends on this.
        EXPECT_EQ(names(search.Join()), (std::vector<std::string>{"deep.pet", "top.pet"}));
        EXPECT_FALSE(search.Truncated());
    }
    {
        // The first limit is the depth. At 2, the pet three folders down is out of reach while the
        // one in the root is still found.
        ImportSearch shallow(Search(), "*.pet", ImportLimits{2, 20000, 65000});
        shallow.Start();
        EXPECT_EQ(names(shallow.Join()), std::vector<std::string>{"top.pet"});
    }
    {
        // The second limit is the number of entries looked at. After three the walk stops and says
        // so through Truncated().
        ImportSearch few(Search(), "*.pet", ImportLimits{8, 3, 65000});
        few.Start();
        // The file system decides which three entries come first, so the test allows any result
        // from none to both of the pets that qualify.
        EXPECT_LE(few.Join().size(), 2u);
        EXPECT_TRUE(few.Truncated());
    }
    {
        ImportSearch cancelled(Search(), "*.pet");
        // Cancelled before it starts, so the outcome does not depend on how fast the walk runs.
        cancelled.Cancel();
        cancelled.Start();
        EXPECT_TRUE(cancelled.Join().empty());
        EXPECT_TRUE(cancelled.Cancelled());
    }

    // Through the import: the cancel check stops the walk and nothing is imported.
    SetImportCancelCheck([] { return true; });
    EXPECT_EQ(ImportKoviFrom(eImportKoviII, Search(), false), 0);
    EXPECT_TRUE(AdoptedFiles().empty());
    // An empty function removes the check. Were it left in place, the next import would be stopped
    // as well.
    SetImportCancelCheck({});
    m_script.Answer({kIdYes, kIdYes});
    EXPECT_EQ(ImportKoviFrom(eImportKoviII, Search()), 2) << Shown();
    // Both files hold the same pet, called Biscuit. The second one taken finds the name used by
    // the first and becomes Biscuit2.
    EXPECT_EQ(AdoptedFiles(), (std::set<std::string>{"Biscuit.pet", "Biscuit2.pet"}));
}

// Names are matched without regard to case and within one species: Siamois is a cat's breed and is
// refused for a dog. A refused name must be left exactly as it was, and a load type that is
// neither dog nor cat matches nothing.
TEST(EarlierBreeds, EveryLanguagesNameBecomesTheCatalogueNameOfItsSpecies)
{
    struct Case {
        const char* name;
        int loadType;
        const char* catalogue; // null: left as it is
        const char* ours;
    } cases[] = {
        {"Danois", kLoadTypeDog, "Great Dane", "Dapple"},
        {"k\xF6ter", kLoadTypeDog, "Mutt", "Dapple"},
        {"SCOTCHTERRIER", kLoadTypeDog, "Scottish Terrier", "Dapple"},
        {"Bulldog", kLoadTypeDog, "Bulldog", "Dapple"},
        {"Roux \xE0 poils ras", kLoadTypeCat, "Orange Shorthair", "Tansy"},
        {"Siamois", kLoadTypeCat, "Siamese", "Tansy"},
        {"Siamois", kLoadTypeDog, nullptr, nullptr},
        {"Danois", kLoadTypeCat, nullptr, nullptr},
        {"Labradoodle", kLoadTypeDog, nullptr, nullptr},
        {"Danois", 5, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[64];
        // The function rewrites the name in place, so it is given a writable copy with its size
        // and not the literal from the table.
        SafeStringCopy(name, c.name, sizeof name);
        EXPECT_EQ(NormaliseEarlierBreedName(name, sizeof name, c.loadType), c.catalogue != nullptr);
        EXPECT_STREQ(name, c.catalogue ? c.catalogue : c.name);
        // Asked with the name as the call above left it. The import works in the same two steps:
        // first the catalogue name, then the breed of ours that stands for it.
        const char* ours = OurBreedForEarlierBreed(name, c.loadType);
        // EXPECT_STREQ reports null and an empty string as different, so both sides are turned
        // into "" to mean that there is no such breed.
        EXPECT_STREQ(ours ? ours : "", c.ours ? c.ours : "");
    }
    // Six bytes hold these five letters and the terminator. The catalogue name "Great Dane" would
    // need eleven, so a rewrite here would run past the end.
    char small[6] = "Danoi";
    EXPECT_FALSE(NormaliseEarlierBreedName(small, sizeof small, kLoadTypeDog));
    // A breed's module file name is accepted too, with its extension.
    EXPECT_STREQ(OurBreedForEarlierBreed("Scottie.dog", kLoadTypeDog), "Dapple");
    // ASSERT, since the next line follows the pointer. The lookup gives null for a name of the
    // other species, as the lower-case query for a cat shows.
    ASSERT_NE(FindFirstEditionBreed("BIGDOG.LNZ", kLoadTypeDog), nullptr);
    EXPECT_EQ(FindFirstEditionBreed("BIGDOG.LNZ", kLoadTypeDog)->number, 29795);
    EXPECT_EQ(FindFirstEditionBreed("bigdog.lnz", kLoadTypeCat), nullptr);
    EXPECT_STREQ(FindFirstEditionBreed("Asiamese.lnz", kLoadTypeCat)->module, "Siamese.cat");
}

} // namespace

namespace {

// Dog and cat profiles use different sections and keys, and lines may end in either style. The
// name loses its trailing blank. An age that is no number or is 0 becomes 1 and does not spoil the
// pet, whereas a missing name or an unknown body does.
TEST(FirstEditionProfile, NameAgeAndBodyAreReadAndOnlyTheBodysLastNameCounts)
{
    struct Case {
        const char* what;
        const char* text;
        int loadType;
        const char* name; // null: no pet
        int age;
        const char* module;
    } cases[] = {
        {"a dog", "[Ruvo]\r\nPet Name=Rusty \r\nage=12\r\nYour Pet=C:\\RUVO\\DATA\\BigDog.lnz\r\n", kLoadTypeDog,
         "Rusty", 12, "Great Dane.dog"},
        {"a cat, its age not a number", "[Mauk]\npetName=Pickle\nAge1=seven\nCat1=..\\..\\Asiamese.lnz\n", kLoadTypeCat,
         "Pickle", 1, "Siamese.cat"},
        {"an age out of range", "[Mauk]\npetName=Pip\nAge1=0\nCat1=Aclown.lnz\n", kLoadTypeCat, "Pip", 1, "Calico.cat"},
        {"a dog profile read as a cat's", "[Ruvo]\nPet Name=Rusty\nYour Pet=bigdog.lnz\n", kLoadTypeCat, nullptr, 0,
         nullptr},
        {"no name", "[Ruvo]\nPet Name=\nYour Pet=bigdog.lnz\n", kLoadTypeDog, nullptr, 0, nullptr},
        {"a body of no breed", "[Ruvo]\nPet Name=Rusty\nYour Pet=bigdog.lnz\\..\n", kLoadTypeDog, nullptr, 0, nullptr},
        {"a cat's body for a dog", "[Ruvo]\nPet Name=Rusty\nYour Pet=Aclown.lnz\n", kLoadTypeDog, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The body is cut at its last backslash before it is looked up: C:\RUVO\DATA\BigDog.lnz
        // gives BigDog.lnz, found whatever its case. A path ending in \.. gives "..", which is no
        // breed, although bigdog.lnz stands before it.
        const auto pet = ReadFirstEditionProfile(c.text, c.loadType);
        ASSERT_EQ(pet.has_value(), c.name != nullptr);
        // Cases without a pet have null for the expected name and module, so there is nothing
        // further to compare.
        if (!pet) continue;
        EXPECT_EQ(pet->name, c.name);
        EXPECT_EQ(pet->age, c.age);
        EXPECT_STREQ(pet->breed->module, c.module);
    }
}

} // namespace

namespace {

// First editions' pets are made anew by our breeds' modules: the catalogue holds the real ones here.
class ImportFirstEdition : public shelltest::ShellTest {
protected:
    // Loads the program's resources before the breed modules, which are real here because making a
    // pet runs the breed's own code.
    void SetUp() override
    {
        ShellTest::SetUp();
        m_windows.Clock().Set(0, kMadeAt);
        Get_ShlGlobals()->mRunMode = CShlGlobals::kRunModeKovi;
        std::snprintf(Get_ShlGlobals()->mLastUserName, sizeof Get_ShlGlobals()->mLastUserName, "Ada");
        m_resources = std::make_unique<ProgramResources>();
        ASSERT_TRUE(m_resources->Loaded());
        ASSERT_TRUE(GiveBuiltEditionModule());
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedKovi, kLoadTypeDog, "\\Resource\\Ruvo\\Dapple.dog");
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedKovi, kLoadTypeCat, "\\Resource\\Mauk\\Tansy.cat");
        // The two calls above are not checked one by one. The count shows that both modules were
        // read and that the static catalogue was empty beforehand.
        ASSERT_EQ(DownloadInfo::s_DownloadedKovi.GetCount(), 2);
    }
    // The catalogue, the pets and the banner's captions are static and outlive the fixture. They
    // are cleared while the resources are still loaded, and the base fixture goes last.
    void TearDown() override
    {
        DownloadInfo::s_DownloadedKovi.Clear();
        KoviInfo::DeallocateKoviInfoArray();
        // The pets made here gave the banner their breeds' captions; no world's end takes them back.
        BannerSprite::s_BCycle.Free();
        BannerSprite::s_BCycleSources.clear();
        m_resources.reset();
        ShellTest::TearDown();
    }

    fs::path Adopted() const { return m_temp / "user" / "Adopted Kovi"; }
    fs::path Search() const { return m_temp / "old pets"; }

    // The result of one load. A failure is told by ok and not asserted here, so each test decides
    // whether to stop.
    struct Loaded {
        bool ok = false;
        LoadInfo info;
        KoviInfo record;
    };
    std::unique_ptr<Loaded> Load(const char* file)
    {
        auto loaded = std::make_unique<Loaded>();
        const std::string path = std::string("\\Adopted Kovi\\") + file;
        loaded->ok = KoviInfo::LoadAnAdoptedPet(path.c_str(), loaded->info, loaded->record, nullptr, false);
        return loaded;
    }

    std::string Shown() const
    {
        std::string all;
        for (const XDialogRecord& r : m_script.Shown()) all += r.title + ": " + r.text + "\n";
        return all;
    }

    std::unique_ptr<ProgramResources> m_resources;
};

// Covers both forms of a first edition's pet: a dog described by the profile in its folder, and a
// cat whose own file is the profile. Both are built anew, then checked in the adopted pets'
// folder.
TEST_F(ImportFirstEdition, ADogFolderAndACatFileBecomePetsOfOurBreedsThatLoadAndSave)
{
    // The dog edition's folder: its profile beside two dog files, read once; a second folder's profile names a
    // body of no breed.
    testfiles::WriteFile(Search() / "Ruvo" / "RUVO.INI",
                         "[Ruvo]\r\nPet Name=Rusty\r\nage=12\r\nYour Pet=C:\\RUVO\\DATA\\bigdog.lnz\r\n");
    testfiles::WriteFile(Search() / "Ruvo" / "Rusty.dog", "the first edition's dog");
    // Two dog files share one profile. The pet comes from the profile, so the folder yields one
    // dog, Rusty, and not one for each file.
    testfiles::WriteFile(Search() / "Ruvo" / "Other.dog", "another");
    testfiles::WriteFile(Search() / "Bad" / "ruvo.ini", "[Ruvo]\nPet Name=Ghost\nYour Pet=wolf.lnz\n");
    testfiles::WriteFile(Search() / "Bad" / "Ghost.dog", "x");
    m_script.Answer({kIdOk, kIdYes}); // the bad folder comes first
    // The bad folder costs one error box and no more: the import goes on to the next folder and
    // still counts Rusty.
    EXPECT_EQ(ImportKoviFrom(eImportRuvo1, Search()), 1) << Shown();
    ASSERT_EQ(m_script.Shown().size(), 2u) << Shown();
    EXPECT_NE(m_script.Shown()[0].text.find("not a valid Ruvo 1.0 file"), std::string::npos) << Shown();

    // A cat file whose name has characters no file name may have, and whose cleaned name is taken.
    testfiles::WriteFile(Adopted() / "Pickle.pet", "someone else's");
    // The slash and the colon are dropped, giving "Pickle". That name belongs to the file above,
    // so the free name becomes Pickle2. The two steps are told to the user separately.
    testfiles::WriteFile(Search() / "Mauk" / "Pickle.cat", "[Mauk]\npetName=Pi/ck:le\nAge1=30\nCat1=Asiamese.lnz\n");
    m_script.Shown().clear();
    m_script.Answer({kIdNo, kIdOk, kIdOk}); // a girl; the name was cleaned; the free name offered
    // A file is given in place of a folder, and it is imported by itself.
    EXPECT_EQ(ImportKoviFrom(eImportMauk1, Search() / "Mauk" / "Pickle.cat"), 1) << Shown();
    EXPECT_NE(Shown().find("has been renamed to \"Pickle\""), std::string::npos) << Shown();
    EXPECT_EQ(testfiles::ReadFile(Adopted() / "Pickle.pet").size(), std::string("someone else's").size());

    struct Expected {
        const char* file;
        const char* breed;
        bool female;
        int age;
    } expected[] = {{"Rusty.pet", "Dapple", false, 12}, {"Pickle2.pet", "Tansy", true, 30}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        std::unique_ptr<Loaded> pet = Load(e.file);
        ASSERT_TRUE(pet->ok) << Shown();
        EXPECT_STREQ(pet->info.BName, e.breed);
        EXPECT_EQ(pet->record.isFemale != 0, e.female);
        EXPECT_EQ(pet->record.GetAge(), e.age);
        // Checked before they are followed. A pet made anew must have all three, since its old
        // edition supplied no more than a name, an age and a body.
        ASSERT_TRUE(pet->record.genome && pet->record.ancestry && pet->record.ownerName);
        // The owner is the last user name set in SetUp, as nothing in the old files names one.
        EXPECT_STREQ(pet->record.ownerName->GetText(), "Ada");
        EXPECT_EQ(pet->record.ancestry->female, e.female);
        // The pet's number is drawn when it is made, so the test checks that it has six digits and
        // not its value.
        EXPECT_GE(pet->record.petNumber, 100000);
        EXPECT_LE(pet->record.petNumber, 999999);
        const std::string path = std::string("\\Adopted Kovi\\") + e.file;
        EXPECT_TRUE(KoviInfo::SaveAPet(path.c_str(), pet->info, pet->record));
        // Loads the file once more after saving, since a save can report success and still write
        // something that does not read back.
        EXPECT_TRUE(Load(e.file)->ok);
    }
    // A breed's module works through a sprite to make the pet. One left behind would turn up among
    // the world's sprites.
    EXPECT_TRUE(g_Oberon.GetAllSprites().GetCount() == 0) << "the sprites that made the pets are gone";
}

// A first edition's pet whose name is taken is named anew in the import's name box, through the one name check
// every naming box has; Cancel leaves the pet out and the other pet's file as it was.
TEST_F(ImportFirstEdition, ATakenNameIsReplacedOnlyByANameThatPassesTheNameCheck)
{
    const std::string other = "someone else's";
    testfiles::WriteFile(Adopted() / "Pickle.pet", other);
    testfiles::WriteFile(Search() / "Pickle.cat", "[Mauk]\npetName=Pickle\nAge1=3\nCat1=Asiamese.lnz\n");
    auto step = [this](int box, XBoxStep::Action action, int control, const std::string& value = {}) {
        XBoxStep s;
        s.templateId = box, s.action = action, s.controlId = control, s.value = value;
        m_script.AddStep(s);
    };
    // Button 6 in box 171 takes the pet as a male. The name box (170) follows because Pickle.pet
    // exists, and its button 2 cancels the import of this pet.
    step(171, XBoxStep::Action::kPress, 6);
    step(170, XBoxStep::Action::kPress, 2);
    EXPECT_EQ(ImportKoviFrom(eImportMauk1, Search() / "Pickle.cat"), 0) << Shown();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    ASSERT_EQ(m_script.Shown().size(), 2u) << Shown();
    EXPECT_NE(m_script.Shown()[1].text.find("You already have a Kovi named \"Pickle\""), std::string::npos) << Shown();

    // Each refused name gets its warning and the box stays; a typed separator never reaches the name.
    step(171, XBoxStep::Action::kPress, 6);
    // One name for each rule: a taken name in other letters, blanks alone, a leading dot and
    // nothing at all. Each needs three steps: type it, press OK, close the warning (176). The next
    // round types into the same name box, with no new question about the pet.
    for (const char* refused : {"PICKLE", "   ", ".dot", ""}) {
        step(170, XBoxStep::Action::kText, 1128, refused);
        step(170, XBoxStep::Action::kPress, 1);
        step(176, XBoxStep::Action::kPress, 1);
    }
    // The slash is dropped from what was typed, leaving "Dill", which is free and passes.
    step(170, XBoxStep::Action::kText, 1128, "Di/ll");
    step(170, XBoxStep::Action::kPress, 1);
    EXPECT_EQ(ImportKoviFrom(eImportMauk1, Search() / "Pickle.cat"), 1) << Shown();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_TRUE(Load("Dill.pet")->ok) << Shown();
    EXPECT_EQ(testfiles::ReadFile(Adopted() / "Pickle.pet").size(), other.size());
    // The pet inside carries the new name as well as the file, so the two agree.
    EXPECT_STREQ(Load("Dill.pet")->info.name, "Dill");
}

// The import compares the dog's saved coat with its breed's file, ball by ball, and keeps the
// colours that differ. A ramp's shade goes to the first of its ten: 57 gives 57 - 7 = 50.
TEST_F(ImportFirstEdition, ADogsOwnCoatColoursComeWithItAndItsBreedsOwnAreLeftUnchanged)
{
    // The breed's file: every ball 41 (a shade of ramp 3), the eyelid 43. The saved coat: ball 0 off the breed's
    // (57 becomes 50, the first of its ramp), ball 1 as the breed has it, ball 2 black (off the ramps, kept),
    // ball 8 an eye (never taken), ball 66 the last ball (119 becomes 110); a comment and a blank line between.
    std::string breed = "[256 Ball Color]\r\n", saved = "; saved by the first edition\r\n[Default Scales]\r\n100\r\n"
                                                           "[256 Ball Color]\r\n";
    for (int ball = 0; ball < 67; ++ball) {
        breed += "41\r\n";
        // Balls not singled out get 41, the same as the breed, and so must stay unmarked. After
        // ball 30 come a blank line and a comment; if these were counted as balls, the 119 meant
        // for ball 66 would land further on.
        const int colour = ball == 0 ? 57 : ball == 2 ? 244 : ball == 8 ? 12 : ball == 66 ? 119 : 41;
        saved += std::to_string(colour) + (ball == 30 ? "\r\n\r\n; the hind legs\r\n" : "\r\n");
    }
    breed += "[256 Eyelid Color]\r\n43 0\r\n";
    // The eyelid's 125 differs from the breed's 43 and becomes 120. The [Eyes] section names ball
    // 8, whose 12 differs from 41 and still must not be taken.
    saved += "[256 Eyelid Color]\r\n125 0\r\n[Eyes]\r\n8 32\r\n";
    testfiles::WriteFile(Search() / "Ruvo" / "ruvo.ini", "[Ruvo]\nPet Name=Patch\nYour Pet=C:\\RUVO\\DATA\\bigdog.lnz\n");
    testfiles::WriteFile(Search() / "Ruvo" / "Patch.dog", "the first edition's dog");
    testfiles::WriteFile(Search() / "Ruvo" / "SAVED.LNZ", saved);
    // The profile names a path on another machine's drive. The breed's file is found in the Data
    // folder beside the profile, and in upper case where the profile has lower case.
    testfiles::WriteFile(Search() / "Ruvo" / "Data" / "BIGDOG.LNZ", breed);
    // A dog whose edition saved no coat keeps its breed's.
    testfiles::WriteFile(Search() / "Plain" / "ruvo.ini", "[Ruvo]\nPet Name=Plain\nYour Pet=bigdog.lnz\n");
    testfiles::WriteFile(Search() / "Plain" / "Plain.dog", "x");
    m_script.Answer({kIdYes, kIdYes});
    EXPECT_EQ(ImportKoviFrom(eImportRuvo1, Search()), 2) << Shown();

    std::unique_ptr<Loaded> patch = Load("Patch.pet");
    ASSERT_TRUE(patch->ok) << Shown();
    const PetSavedColorInfo& coat = patch->record.savedColors;
    EXPECT_EQ(coat.valid, 1);
    EXPECT_EQ(coat.imported, 1);
    EXPECT_EQ(coat.eyelidColor, 120);
    // -1 means that a group has no colour of its own. The imported coat works through single
    // balls, and a group colour would paint over the breed's other balls.
    for (int group = 0; group < PetSavedColorInfo::kNumGroups; ++group) EXPECT_EQ(coat.groupColors[group], -1);
    struct Ball {
        int ball;
        bool marked;
        int colour;
    };
    // Ball 67 is one past the last, which is 66, and checks that reading stops at the end of the
    // list.
    for (const Ball& b : {Ball{0, true, 50}, Ball{1, false, 0}, Ball{2, true, 244}, Ball{8, false, 0},
                          Ball{31, false, 0}, Ball{66, true, 110}, Ball{67, false, 0}}) {
        SCOPED_TRACE(b.ball);
        EXPECT_EQ(coat.marks[b.ball] != 0, b.marked);
        // An unmarked ball's colour has no meaning, so it is not compared.
        if (b.marked) { EXPECT_EQ(coat.ballColors[b.ball], b.colour); }
    }
    std::unique_ptr<Loaded> plain = Load("Plain.pet");
    ASSERT_TRUE(plain->ok);
    // With no saved coat the whole record stays invalid and the breed's colours apply.
    EXPECT_EQ(plain->record.savedColors.valid, 0);
}

// After start-up each second edition's pet is completed by its breed's module, takes the gender chosen at import
// (or asked now) and is saved in today's form.
TEST_F(ImportFirstEdition, SecondEditionPetsAreCompletedWithTheirGenderAndSavedInTodaysForm)
{
    std::string chosen = SecondEdition();
    ASSERT_TRUE(SetSecondEditionGender(chosen, true));
    testfiles::WriteFile(Adopted() / "Biscuit.pet", chosen);
    testfiles::WriteFile(Adopted() / "Rex.pet", SecondEdition({"--name", "Rex"}, 2));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(KoviInfo::s_AdoptedPetKoviInfo.GetCount(), 2);
    m_script.Answer({1206, kIdOk}); // Male
    // This call converts the pets and writes their files too: the test reads the files below
    // without having saved anything itself.
    KoviInfo::FixUpVersionIIKovi(false);
    ASSERT_EQ(m_script.Shown().size(), 1u) << "only the pet without a gender is asked: " << Shown();
    EXPECT_EQ(m_script.Shown()[0].templateId, 167);
    EXPECT_NE(m_script.Shown()[0].text.find("Rex"), std::string::npos);

    for (const auto& [file, female] : {std::pair{"Biscuit.pet", true}, std::pair{"Rex.pet", false}}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = testfiles::ReadFile(Adopted() / file);
        // Reads the bytes directly and not through the store, which might convert an old file
        // while loading and so hide that it was never rewritten.
        Read r = ReadBytes(std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(r.status, PetFileStatus::Ok);
        EXPECT_EQ(r.layout.stamp, kLoadInfoStamp);
        // The header's gender bits are used up. From here on the gender lives in the record and
        // its ancestry, which the lines below compare.
        EXPECT_EQ(r.info.flags & 0xC00u, 0u);
        // Null shows that the old edition's data is no longer in the file. A genome made by the
        // breed's module has taken its place.
        EXPECT_EQ(r.record->secondEditionData, nullptr);
        EXPECT_TRUE(r.record->genome);
        EXPECT_EQ(r.record->isFemale != 0, female);
        ASSERT_TRUE(r.record->ancestry);
        EXPECT_EQ(r.record->ancestry->female != 0, female);
    }
    EXPECT_EQ(g_Oberon.GetAllSprites().GetCount(), 0);
}

} // namespace
