// The pet boxes' effects on the adopted pets' files: moves away that replace nothing, renames that write the
// new file before the old one goes, copies that never land on the pet's own file, spaying, growing up and the
// litter's names.
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/shell/ShellFixture.h"

#include "Engine/core/XStrings.h"
#include "Kovi/dialogs/BirthDialogs.h"
#include "Kovi/dialogs/PetFiles.h"
#include "Kovi/dialogs/PetManageDialogs.h"
#include "Kovi/dialogs/RenameDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Support/ProgramResources.h"

#include <csignal>
#include <set>
#include <sys/resource.h>

using namespace pet_test;

namespace shelltest {
namespace {

// Drives the pet boxes with scripted answers and checks what they leave behind, both in the loaded
// records and in the pet files on disc. A test puts fixture files in the adopted folder, loads
// them, queues its answers or steps, and then opens the box, which works through the queue before
// it returns. The load info and the records are two arrays that share one index, and tests that
// change files underneath them free both and load again. Files are compared by their whole bytes,
// so a rewritten file shows as well as a missing one.
class PetFileDialogsTest : public ShellTest {
protected:
    void TearDown() override
    {
        // A pet out on the stage goes with the world before the records it stands on.
        m_app.Cleanup();
        KoviInfo::DeallocateKoviInfoArray();
        ShellTest::TearDown();
    }

    fs::path User() const { return m_temp / "user"; }
    fs::path Adopted() const { return User() / "Adopted Kovi"; }

    void Put(const fs::path& path, const std::string& bytes) { testfiles::WriteFile(path, bytes); }
    std::string Bytes(const fs::path& path) const
    {
        const std::vector<uint8_t> b = testfiles::ReadFile(path);
        return std::string(b.begin(), b.end());
    }
    // The pets of these files adopted, the program started.
    void StartWith(std::initializer_list<std::pair<std::string, std::string>> pets)
    {
        int seed = 1;
        // Each pet gets a seed of its own, so two pets of the same kind do not come from the same
        // fixture call.
        for (const auto& [name, kind] : pets) Put(Adopted() / (name + ".pet"), Fixture(kind, "3", seed++));
        StartAndRunClock();
        // Boxes shown while starting are forgotten, so that ShownWith looks only at what the test
        // itself brings up.
        m_script.Shown().clear();
    }
    static int Count() { return KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }
    // Compares with case, so \"rex\" does not find Rex, and gives -1 when no pet has the name.
    // Tests look pets up this way rather than count on the order in which the folder was loaded.
    static int IndexOf(const std::string& name)
    {
        for (int i = 0; i < Count(); ++i)
            if (name == KoviInfo::s_AdoptedPetLoadInfo[i].name) return i;
        return -1;
    }
    static KoviInfo& Record(int i) { return *KoviInfo::s_AdoptedPetKoviInfo[i]; }
    // Reports problems through the error code instead of throwing, so a folder that does not exist
    // gives an empty set. Names keep their case, which lets a test tell PIP.pet from Pip.pet.
    static std::set<std::string> Files(const fs::path& folder)
    {
        std::set<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".pet") names.insert(it->path().filename().string());
        return names;
    }
    // Neglect of 90 is set over a threshold of 80, with no young and no readoptions on record.
    // This changes only the loaded record and not the file, so it has to be done again after every
    // reload.
    void MakeRunaway(int i)
    {
        Record(i).header[KoviInfoPOD::kRunawayThreshold] = 80;
        Record(i).biorhythms[KoviInfoPOD::kNeglect].SetVal(90);
        for (auto& young : Record(i).offspring) young.reset();
        Record(i).readoptCount = 0;
    }
    // Looks in the text of the boxes, not their titles, and in all those shown since the list was
    // last cleared.
    bool ShownWith(const std::string& words) const
    {
        for (const XDialogRecord& box : m_script.Shown())
            if (box.text.find(words) != std::string::npos) return true;
        return false;
    }
    // Unlike a plain answer, a step names the box and the control it is meant for. Steps must be
    // queued before the box is opened, as the call that opens it returns only once the box is
    // closed.
    void Step(int box, XBoxStep::Action action, int control, const std::string& value = {})
    {
        XBoxStep step;
        step.templateId = box, step.action = action, step.controlId = control, step.value = value;
        m_script.AddStep(step);
    }
};

TEST_F(PetFileDialogsTest, PetsReturnedOrRunAwayUnderOneNameTakeNumberedFilesAndReplaceNone)
{
    StartWith({{"Rex", "adult"}});
    ASSERT_EQ(Count(), 1);
    struct Case {
        const char* folder;
        bool runaway;
    } cases[] = {{"Returned Kovi", false}, {"RunAway Kovi", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The file already there is in lower case, so a name has to count as taken whatever its
        // case. The first Rex moved therefore becomes Rex2.pet, and the second, finding both names
        // taken, Rex3.pet.
        Put(User() / c.folder / "rex.pet", "the first Rex");
        for (const char* expected : {"Rex2.pet", "Rex3.pet"}) {
            Put(Adopted() / "Rex.pet", Fixture("adult", "3", 7));
            // The pass before moved the pet away and emptied the list, so the fresh file is loaded
            // into new arrays.
            KoviInfo::DeallocateKoviInfoArray();
            KoviInfo::LoadAdoptedPets();
            ASSERT_EQ(Count(), 1);
            // Read before the move, since afterwards the file is gone from here; the moved file
            // must hold the same bytes.
            const std::string moved = Bytes(Adopted() / "Rex.pet");
            if (c.runaway) {
                MakeRunaway(0);
                // The question has an effect: for a runaway it moves the file, shows the notice
                // and takes the pet off the list.
                EXPECT_FALSE(ThisPetIsStillHere(KoviInfo::s_AdoptedPetLoadInfo[0].id));
            } else {
                // One OK for the return box and one for the confirmation after it.
                m_script.Answer({1, 1});
                DoReturnPetDialog(0);
            }
            EXPECT_EQ(Count(), 0) << "the pet left the list";
            EXPECT_FALSE(fs::exists(Adopted() / "Rex.pet"));
            EXPECT_EQ(Bytes(User() / c.folder / expected), moved);
            EXPECT_EQ(Bytes(User() / c.folder / "rex.pet"), "the first Rex") << "never replaced";
        }
    }
    EXPECT_TRUE(ShownWith("has run away")) << "the runaway notice";
}

TEST_F(PetFileDialogsTest, AMoveThatFailsOtherwiseWarnsAndKeepsThePet)
{
    StartWith({{"Rex", "adult"}});
    ASSERT_EQ(Count(), 1);
    // A file where the folder should be: no folder can be made there.
    Put(User() / "RunAway Kovi", "not a folder");
    Put(User() / "Returned Kovi", "not a folder");
    MakeRunaway(0);
    // False here means only that the pet does not come out; as the move failed, it stays on the
    // list with its file.
    EXPECT_FALSE(ThisPetIsStillHere(KoviInfo::s_AdoptedPetLoadInfo[0].id)) << "not to come out this time";
    EXPECT_TRUE(ShownWith("was not put in the Runaway Kovi folder")) << "warning 40";
    EXPECT_TRUE(ShownWith("Rex"));
    ASSERT_EQ(Count(), 1);
    EXPECT_TRUE(fs::exists(Adopted() / "Rex.pet"));

    m_script.Shown().clear();
    // Neglect drops below the threshold of 80, so the pet is no longer a runaway and what follows
    // tests the return alone.
    Record(0).biorhythms[KoviInfoPOD::kNeglect].SetVal(0);
    m_script.Answer({1, 1});
    DoReturnPetDialog(0);
    EXPECT_TRUE(ShownWith("Rex has not been returned"));
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(fs::exists(Adopted() / "Rex.pet"));
}

TEST_F(PetFileDialogsTest, ReturningAsksTwiceAndNoKeepsThePet)
{
    StartWith({{"Rex", "adult"}});
    // The first set says no to the first box; the second says yes there and no to the
    // confirmation.
    const std::vector<int> answers[] = {{2}, {1, 2}};
    for (const std::vector<int>& a : answers) {
        for (int id : a) m_script.Answer(id);
        DoReturnPetDialog(0);
        EXPECT_EQ(Count(), 1);
        EXPECT_TRUE(fs::exists(Adopted() / "Rex.pet"));
    }
    EXPECT_FALSE(fs::exists(User() / "Returned Kovi" / "Rex.pet"));
}

TEST_F(PetFileDialogsTest, RenamingWritesTheNewFileFirstAndRemovesOnlyTheOldOne)
{
    // The three cases are a change of case only, a new name, and the same name again. The first
    // and last are the delicate ones: where a file system ignores case, old and new are one file,
    // and removing the old name would lose the pet.
    struct Case {
        const char* from;
        const char* to;
        std::set<std::string> files;
    } cases[] = {
        {"Pip", "PIP", {"PIP.pet"}},
        {"Pip", "Max", {"Max.pet"}},
        {"Pip", "Pip", {"Pip.pet"}},
    };
    StartWith({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // Each case starts from an empty folder with one pet, so the files found afterwards come
        // from this rename alone.
        KoviInfo::DeallocateKoviInfoArray();
        fs::remove_all(Adopted());
        Put(Adopted() / (std::string(c.from) + ".pet"), Fixture("adult"));
        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), 1);
        // Control 1102 holds the pet's name and 1103 the owner's; pressing 1 is OK.
        Step(160, XBoxStep::Action::kText, 1102, c.to);
        Step(160, XBoxStep::Action::kText, 1103, "Ada");
        Step(160, XBoxStep::Action::kPress, 1);
        DoRenamePetDialog(0);
        EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
        // The whole set is compared, so an old file left behind fails just as a missing new one
        // does.
        EXPECT_EQ(Files(Adopted()), c.files);
        EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[0].name, c.to);
        // What a later run reads: the name comes from the file's.
        KoviInfo::DeallocateKoviInfoArray();
        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), 1);
        EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[0].name, c.to);
        EXPECT_STREQ(Record(0).ownerName->GetText(), "Ada");
    }
}

// The case's name tag of a pet that is out shows its new name as soon as the rename is done, whichever way the
// rename box was reached.
TEST_F(PetFileDialogsTest, ARenameShowsAtOnceOnTheCasesNameTag)
{
    StartWith({{"Pip", "adult"}});
    Sprite_Case* carryingCase = Get_g_Case();
    ASSERT_NE(carryingCase, nullptr);
    // A pet coming out needs the program's own resources (its state names).
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    // Pip may have come out on its own while the clock ran.
    if (!carryingCase->GetSlotPet(0) && !carryingCase->GetSlotPet(1)) {
        ASSERT_TRUE(carryingCase->LoadKovi(KoviInfo::s_AdoptedPetLoadInfo[0].id, false, false, false));
    }
    // The pet may be in either slot, depending on whether it came out by itself or was loaded
    // above.
    PetSprite* pet = carryingCase->GetSlotPet(0) ? carryingCase->GetSlotPet(0) : carryingCase->GetSlotPet(1);
    ASSERT_NE(pet, nullptr);
    ASSERT_STREQ(pet->GetLoadInfo().name, "Pip");
    Step(160, XBoxStep::Action::kText, 1102, "Max");
    Step(160, XBoxStep::Action::kPress, 1);
    DoRenamePetDialog(0);
    // The same sprite is asked before and after, so the new name has to reach the pet that is
    // already out, without its being loaded again.
    EXPECT_STREQ(pet->GetLoadInfo().name, "Max");
}

TEST_F(PetFileDialogsTest, ARenameThatCannotBeSavedKeepsTheOldFileAndNameAndSaysSo)
{
    StartWith({{"Pip", "adult"}});
    const std::string before = Bytes(Adopted() / "Pip.pet");
    Step(160, XBoxStep::Action::kText, 1102, "Max");
    Step(160, XBoxStep::Action::kPress, 1);
    // The file system takes no file as long as a pet file: the save fails as on a full or read-only disc.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Files may grow to 64 bytes at most. Only the soft limit is lowered; the hard one is kept,
    // because a process without privileges could not raise it again afterwards. The signal is
    // ignored beforehand since its default action would end the process, whereas now the write
    // just fails with an error.
    rlimit cap{64, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &cap);
    DoRenamePetDialog(0);
    // Lifted before the checks, so that nothing written from here on runs into the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(Files(Adopted()), std::set<std::string>{"Pip.pet"});
    EXPECT_EQ(Bytes(Adopted() / "Pip.pet"), before);
    EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[0].name, "Pip");
    EXPECT_TRUE(ShownWith("Can't save Max to disk")) << "the failed save is told";
}

TEST_F(PetFileDialogsTest, ARenameToAnotherFilesNameOrCancelledChangesNothing)
{
    StartWith({{"Pip", "adult"}});
    // The user's file differs from the wanted name in case only, and the rename to Max must still
    // be refused.
    Put(Adopted() / "max.pet", "a file of the user's");
    const std::string before = Bytes(Adopted() / "Pip.pet");
    Step(160, XBoxStep::Action::kText, 1102, "Max");
    Step(160, XBoxStep::Action::kPress, 1);
    DoRenamePetDialog(0); // refused, then closed
    Step(160, XBoxStep::Action::kText, 1102, "Rover");
    // Pressing 2 cancels, so the name typed just before is dropped.
    Step(160, XBoxStep::Action::kPress, 2);
    DoRenamePetDialog(0);
    EXPECT_EQ(Files(Adopted()), (std::set<std::string>{"Pip.pet", "max.pet"}));
    EXPECT_EQ(Bytes(Adopted() / "max.pet"), "a file of the user's");
    EXPECT_EQ(Bytes(Adopted() / "Pip.pet"), before);
    EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[0].name, "Pip");
}

TEST_F(PetFileDialogsTest, ACopyOntoThePetsOwnFileIsRefusedByAnyNameOrLink)
{
    StartWith({{"Rex", "adult"}});
    const std::string before = Bytes(Adopted() / "Rex.pet");
    // Neither link shares the pet file's name, so comparing paths as text would miss them; a copy
    // through either would write over the very file being read.
    fs::create_symlink(Adopted() / "Rex.pet", User() / "link.pet");
    fs::create_hard_link(Adopted() / "Rex.pet", User() / "hard.pet");
    for (const fs::path& onto : {Adopted() / "Rex.pet", Adopted() / "REX.pet", User() / "link.pet",
                                 User() / "hard.pet", Adopted() / "." / "Rex.pet"}) {
        SCOPED_TRACE(onto.string());
        if (onto.filename() == "REX.pet") continue; // a file system that tells case apart: another name
        // Replacing is allowed here, and the copy is refused all the same: permission to replace
        // does not cover the pet's own file.
        EXPECT_EQ(CopyPetFile(0, onto, true).result, ECopy::kOntoItself);
    }
    EXPECT_EQ(Bytes(Adopted() / "Rex.pet"), before);
    EXPECT_EQ(Files(Adopted()), std::set<std::string>{"Rex.pet"});
}

TEST_F(PetFileDialogsTest, ACopyIntoTheAdoptedFolderReplacesNothingAndLoadsAsAPetOfItsOwn)
{
    StartWith({{"Rex", "adult"}, {"Bella", "adult"}});
    ASSERT_EQ(Count(), 2);
    const int rex = IndexOf("Rex");
    const std::string bella = Bytes(Adopted() / "Bella.pet");
    // Bella.pet is there already, and bella.pet counts as the same name. The copy takes the next
    // number and keeps the case asked for, giving bella2.pet.
    const PetCopy copy = CopyPetFile(rex, Adopted() / "bella.pet", false);
    EXPECT_EQ(copy.result, ECopy::kCopied);
    EXPECT_EQ(copy.destination.filename(), "bella2.pet");
    EXPECT_EQ(Bytes(Adopted() / "Bella.pet"), bella);
    // Loading again shows how the three files are read by a later run, the copy beside its
    // original.
    KoviInfo::DeallocateKoviInfoArray();
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 3);
    std::set<std::string> guids;
    // Each guid is taken as sixteen raw bytes with the length given, so a zero byte inside does
    // not cut it short. A set drops duplicates, so three entries mean three different identities.
    for (int i = 0; i < Count(); ++i)
        guids.insert(std::string(reinterpret_cast<const char*>(KoviInfo::s_AdoptedPetLoadInfo[i].guid.bytes), 16));
    EXPECT_EQ(guids.size(), 3u) << "the copy has an identity of its own";

    // Elsewhere a file there stays unless the user said to replace it.
    Put(User() / "Backup.pet", "kept");
    // Outside the adopted folder no number is added: the copy stops and reports the existing file,
    // and only the call with true overwrites it.
    EXPECT_EQ(CopyPetFile(IndexOf("Rex"), User() / "Backup.pet", false).result, ECopy::kExists);
    EXPECT_EQ(Bytes(User() / "Backup.pet"), "kept");
    EXPECT_EQ(CopyPetFile(IndexOf("Rex"), User() / "Backup.pet", true).result, ECopy::kCopied);
    EXPECT_EQ(Bytes(User() / "Backup.pet"), Bytes(Adopted() / "Rex.pet"));
}

TEST_F(PetFileDialogsTest, SpayingAsksTwiceAndNeverTouchesAPregnantOrSpayedPet)
{
    // The first two cases say yes to everything and still change nothing, the pet being pregnant
    // or already spayed. The next two stop at the second and the first question, and only the last
    // goes through.
    struct Case {
        const char* kind;
        bool neutered;
        std::vector<int> answers;
        bool expected;
        const char* told; // words of the warning, or none
    } cases[] = {
        {"pregnant", false, {1, 1}, false, "spay a pregnant Kovi"},
        {"adult", true, {1, 1}, true, "already had this operation"},
        {"adult", false, {1, 2}, false, nullptr},
        {"adult", false, {2}, false, nullptr},
        {"adult", false, {1, 1}, true, nullptr},
    };
    StartWith({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.neutered ? ", neutered" : "") + ", " +
                     std::to_string(c.answers.size()) + " answers");
        KoviInfo::DeallocateKoviInfoArray();
        fs::remove_all(Adopted());
        Put(Adopted() / "Dot.pet", Fixture(c.kind));
        KoviInfo::LoadAdoptedPets();
        ASSERT_GE(Count(), 1);
        // Set on the loaded record after reading, so one adult fixture serves for both the spayed
        // and the unspayed pet.
        Record(0).isNeutered = c.neutered;
        m_script.Shown().clear();
        // A refusal may end the box before every answer is taken; what is left is drained at the
        // end of the pass so that it cannot answer the next case.
        for (int id : c.answers) m_script.Answer(id);
        DoSpayPetDialog(0);
        EXPECT_EQ(Record(0).isNeutered != 0, c.expected);
        if (c.told) { EXPECT_TRUE(ShownWith(c.told)); }
        // A warned pet keeps its pregnancy as it was: still there for the pregnant one, still
        // absent for the spayed adult.
        if (c.told) { EXPECT_TRUE(Record(0).GetIsPregnant() == (std::string(c.kind) == "pregnant")); }
        while (m_script.HasAnswer()) m_script.TakeAnswer();
    }
}

TEST_F(PetFileDialogsTest, AGrownUpPetWhoseNameIsAnothersGetsAFileOfItsOwnOnlyOnOk)
{
    StartWith({{"Rex", "adult"}});
    ASSERT_EQ(Count(), 1);
    const std::string others = Bytes(Adopted() / "Rex.pet");
    // A second pet of that name, with no file of its own yet.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Escape");
        LoadInfo info;
        SafeStringCopy(info.name, "REX", sizeof info.name);
        auto* record = new KoviInfo;
        record->TakeRecord(*ReadBytes(Fixture("adult", "3", 2)).record);
        // The load info and the record go in together, because an index must mean the same pet in
        // both arrays. The new pet is then the last one.
        KoviInfo::s_AdoptedPetLoadInfo.Append(info);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(record));
        const int grown = Count() - 1;
        // REX against Rex: the clash is found without regard to case.
        ASSERT_TRUE(PetNameClashes(grown));
        if (ok) {
            // The refused name brings up box 176, which has to be dismissed before the naming box
            // can be given another name.
            Step(187, XBoxStep::Action::kText, 1196, "rex");
            Step(187, XBoxStep::Action::kPress, 1); // refused: the other's name
            Step(176, XBoxStep::Action::kPress, 1);
            Step(187, XBoxStep::Action::kText, 1196, "Rover");
            Step(187, XBoxStep::Action::kPress, 1);
        }
        DoGrowingUpDialog(grown);
        EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
        ASSERT_FALSE(m_script.Shown().empty());
        EXPECT_EQ(m_script.Shown().back().templateId, 187);
        EXPECT_EQ(Bytes(Adopted() / "Rex.pet"), others) << "the other pet's file is left alone";
        EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[grown].name, ok ? "Rover" : "REX");
        // Escape writes nothing, so the grown pet still has no file; OK adds Rover.pet beside the
        // other pet's.
        EXPECT_EQ(Files(Adopted()), ok ? (std::set<std::string>{"Rex.pet", "Rover.pet"})
                                       : std::set<std::string>{"Rex.pet"});
        m_script.Shown().clear();
        if (!ok) {
            // The pet left over from the Escape pass is taken out, so the OK pass begins again
            // with Rex alone.
            KoviInfo::RemoveAdoptedPet(grown);
        }
    }
}

TEST_F(PetFileDialogsTest, ALittersNamesPassTheOneNameCheckAndDifferFromEachOther)
{
    StartWith({{"Rex", "adult"}});
    // A pet index of -1 marks an unused slot, and refused is the first slot at fault, or -1 when
    // the names will do. Of two equal names the later is blamed: Pip and pip give slot 1. In the
    // first slot, rex is refused for the Rex already adopted, not for another of the litter.
    struct Case {
        std::vector<std::string> names;
        std::vector<int> pets;
        int refused;
        EPetName why;
    } cases[] = {
        {{"Pip", "Dot", "", ""}, {5, 6, -1, -1}, -1, EPetName::kOk},
        {{"Pip", "pip", "", ""}, {5, 6, -1, -1}, 1, EPetName::kTaken},
        {{"Pip", "Dot", "a/b", ""}, {5, 6, 7, -1}, 2, EPetName::kRefused},
        {{"Pip", "Dot", "a/b", ""}, {5, 6, -1, -1}, -1, EPetName::kOk}, // an unused slot is not read
        {{"rex", "", "", ""}, {5, -1, -1, -1}, 0, EPetName::kTaken},
        {{"   ", "", "", ""}, {5, -1, -1, -1}, 0, EPetName::kEmpty},
        {{"Pip", "Dot", "Ace", ".x"}, {5, 6, 7, 8}, 3, EPetName::kRefused},
    };
    for (const Case& c : cases) {
        std::string names[kLitterSlots];
        int pets[kLitterSlots];
        // Every slot is copied, so each case has to list names and pets for all of them, the
        // unused ones too.
        for (int i = 0; i < kLitterSlots; ++i) names[i] = c.names[i], pets[i] = c.pets[i];
        EPetName why = EPetName::kOk;
        EXPECT_EQ(FirstRefusedLitterName(names, pets, why), c.refused) << c.names[0] << "," << c.names[1];
        EXPECT_EQ(why, c.why) << c.names[0] << "," << c.names[1];
    }
}

TEST_F(PetFileDialogsTest, TheBirthBoxNamesTheYoungOnlyOnOkAndFiltersEveryNameEdit)
{
    StartWith({{"Rex", "adult"}, {"Pip", "adult"}, {"Dot", "adult"}});
    ASSERT_EQ(Count(), 3);
    const int pip = IndexOf("Pip"), dot = IndexOf("Dot");
    CDlgGlobals* dlg = Get_DlgGlobals();
    // Slot 0 takes Rex, and the young follow from slot 1. The box's name edit 1197 belongs to slot
    // 1 and 1393 to slot 2.
    dlg->mDialogPets[0] = IndexOf("Rex");
    dlg->mDialogPets[1] = pip;
    dlg->mDialogPets[2] = dot;
    // Closed without OK: the young keep their names.
    Step(188, XBoxStep::Action::kText, 1197, "Ace");
    DoBirthDialog(0);
    EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[pip].name, "Pip");
    // The second name edit refuses a separator as it is typed; a clash between the two is refused on OK.
    Step(188, XBoxStep::Action::kText, 1197, "Ace");
    // The colon is dropped as it is typed, leaving \"ace\", which clashes with Ace once OK is
    // pressed. Box 176 says so and is dismissed, and then Bo is accepted.
    Step(188, XBoxStep::Action::kText, 1393, "a:ce");
    Step(188, XBoxStep::Action::kPress, 1);
    Step(176, XBoxStep::Action::kPress, 1);
    Step(188, XBoxStep::Action::kText, 1393, "Bo");
    Step(188, XBoxStep::Action::kText, 1198, "Ada");
    Step(188, XBoxStep::Action::kPress, 1);
    DoBirthDialog(0);
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[pip].name, "Ace");
    EXPECT_STREQ(KoviInfo::s_AdoptedPetLoadInfo[dot].name, "Bo");
    EXPECT_STREQ(Record(dot).ownerName->GetText(), "Ada");
    // The owner's name typed in 1198 goes to the young and is also kept as the last user name.
    EXPECT_STREQ(Get_ShlGlobals()->mLastUserName, "Ada");
    EXPECT_TRUE(ShownWith("already given that name")) << "\"ace\" twice";
}

} // namespace
} // namespace shelltest
