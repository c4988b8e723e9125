// A pet's record through its life: written back only for adopted item numbers and never for a pet marked not to
// be saved, grown with age, reset by the fail-safe, and saved to its file with a failed write reported.
#include "../behaviour/states/WalkTestSupport.h"

#include "Kovi/behaviour/StatePose.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Platform/Trace.h"
#include "TestFiles.h"

#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace walktest {
namespace {

// Puts one dog at a time through saving, ageing, the fail-safe and a disk round trip, and reads
// the results from its live record, fudgers, goal manager and files. The record and the biorhythms
// are changed in place, so a test sets a drive first and then calls the method that picks it up.
// The saving switch and the trace sink are shared beyond the dog, and the tests that change them
// put them back by hand.
class PetLifeCycleTest : public WalkTest {};

TEST_F(PetLifeCycleTest, OnlyAdoptedItemNumbersAreWrittenBackAndAMarkedPetNeverIs)
{
    WalkDog& dog = MakeDog(XPoint(300, 400));
    KoviInfo& record = *dog.GetKoviInfo();
    struct Case {
        const char* what;
        int16_t item;
        bool marked, force, switchOn, written;
    };
    // Both ends of the range count, so 3000 and 3999 are written while 2999 and 4000 are not. The
    // last three rows give the order of rank: the mark beats force, and force beats the saving
    // switch.
    const Case cases[] = {
        {"below the adopted range", 2999, false, false, true, false},
        {"its first number", 3000, false, false, true, true},
        {"its last number", 3999, false, false, true, true},
        {"above it", 4000, false, false, true, false},
        {"marked, even with force", 3001, true, true, true, false},
        {"the saving switch off", 3001, false, false, false, false},
        {"the switch off but forced", 3001, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dog.GetLoadInfo().id = c.item;
        dog.mPetFlags = c.marked ? PetSprite::kDontSaveInDestructor : 0;
        Get_ShlGlobals()->mSavePets = c.switchOn;
        // Cleared before each save, so a non-zero time afterwards comes from this call and not
        // from an earlier case.
        record.times[KoviInfoPOD::kLastSaved] = 0;
        dog.SaveKoviInfo(c.force);
        EXPECT_EQ(record.times[KoviInfoPOD::kLastSaved] != 0, c.written);
    }
    Get_ShlGlobals()->mSavePets = true;
    dog.mPetFlags = 0;
}

TEST_F(PetLifeCycleTest, APetGrowsFromItsYoungBodyAndAYoungOneStandsShorter)
{
    struct Case {
        int age, growth, shrink;
    };
    // The rows fit two straight lines that meet at age 12. Below it the body shrinks by 2 for each
    // step of age missing, so age 6 gives 2 * 6 = 12; above it growth runs to 100 at age 100, so
    // age 56 gives 44 of 88, or 50.
    for (const Case& c : {Case{6, 0, 12}, Case{12, 0, 0}, Case{56, 50, 0}, Case{100, 100, 0}, Case{0, 0, 24}}) {
        const PetSprite::Growth g = PetSprite::GrowthForAge(c.age);
        EXPECT_EQ(g.growth, c.growth) << c.age;
        EXPECT_EQ(g.shrink, c.shrink) << c.age;
    }
    WalkDog& dog = MakeDog(XPoint(300, 400));
    (*dog.GetBiorhythms())[eBioAge].SetVal(6);
    dog.UpdateZavevFileStuff();
    EXPECT_EQ(dog.GetFudger(kFudgerFrontLegExtend).GetValue(), -12);
    EXPECT_EQ(dog.GetFudger(kFudgerHindLegExtend).GetValue(), -12);
    (*dog.GetBiorhythms())[eBioAge].SetVal(56);
    dog.UpdateZavevFileStuff();
    // At 56 nothing is shrunk, so the -12 from age 6 must be replaced and not left or added to.
    EXPECT_EQ(dog.GetFudger(kFudgerFrontLegExtend).GetValue(), 0);
}

TEST_F(PetLifeCycleTest, TheFailSafeSendsAPetBehindItsDoorToTheBackyardAndAnyOtherToItsStateWithGoalsOff)
{
    WalkDog& waiting = MakeDog(XPoint(300, 400));
    behaviourtest::PoseInState(waiting, eStateWaitBehindPetDoor);
    waiting.FailSafe();
    EXPECT_TRUE(waiting.GetShouldIBeDeleted()) << "gone to the backyard";
    EXPECT_NE(waiting.GetCurrentState(), eStateFailSafeState);
    // The world would end it at the next frame; the test ends it now.
    waiting.mPetFlags |= PetSprite::kDontSaveInDestructor;
    g_Oberon.RemVrel(waiting);
    // This destroys the dog, so it comes after the removal from g_Oberon, and the reference is not
    // used again.
    std::erase_if(pets, [&](const std::unique_ptr<WalkDog>& p) { return p.get() == &waiting; });

    WalkDog& walking = MakeDog(XPoint(300, 400));
    VrelSprite& toy = MakeToy(520, XPoint(700, 400));
    Drive(walking, {[&toy](PetSprite& pet) { pet.LocomoteToSprite1(&toy); }});
    Frame();
    walking.FailSafe();
    EXPECT_FALSE(walking.GetShouldIBeDeleted());
    EXPECT_EQ(walking.states.back(), eStateFailSafeState);
    EXPECT_FALSE(walking.GetGoalManager()->GetGoalProcessing());
    EXPECT_EQ(walking.GetGoalManager()->GetGoal(0).kind, -1) << "every goal deleted";
}

TEST_F(PetLifeCycleTest, ASavedRecordReloadsWithItsDrivesAndColours)
{
    WalkDog& dog = MakeDog(XPoint(300, 400));
    tlvector<XBrain>& drives = *dog.GetBiorhythms();
    // Spreads the drives out as 10, 17, 24 and so on, so that two drives swapped on the way
    // through the file would show.
    for (int i = 0; i < eBioCount; ++i) drives[i].SetVal(10 + 7 * i);
    dog.SaveKoviInfo(false);
    ASSERT_TRUE(dog.SavePetToDisk());
    LoadInfo info;
    KoviInfo read;
    const std::string path = (m_temp / "user" / "Adopted Kovi" / "Rex.pet").string();
    ASSERT_TRUE(KoviInfo::LoadAnAdoptedPet(path.c_str(), info, read, nullptr, false));
    for (int i = 0; i < eBioCount; ++i) EXPECT_EQ(read.biorhythms[i].GetVal(), drives[i].GetVal()) << i;
    std::ostringstream readColours, petColours;
    read.savedColors.StreamOut(readColours);
    dog.GetKoviInfo()->savedColors.StreamOut(petColours);
    EXPECT_EQ(readColours.str(), petColours.str());
    EXPECT_EQ(read.matchmakerId, dog.GetKoviInfo()->matchmakerId);
}

// A write that fails answers false and warns; the file and its backup stay as they were, and the next save
// writes it.
TEST_F(PetLifeCycleTest, ASaveIntoAReadOnlyFolderFailsAloudKeepsTheOldFilesAndSucceedsOnTheRetry)
{
    if (::geteuid() == 0) GTEST_SKIP() << "a folder cannot be made read-only for root";
    WalkDog& dog = MakeDog(XPoint(300, 400));
    ASSERT_TRUE(dog.SavePetToDisk());
    // The first save has no older file to keep; the second leaves a Rex.pet.bak, which the checks
    // below need.
    ASSERT_TRUE(dog.SavePetToDisk());
    const std::filesystem::path folder = m_temp / "user" / "Adopted Kovi";
    const std::vector<uint8_t> file = testfiles::ReadFile(folder / "Rex.pet");
    const std::vector<uint8_t> backup = testfiles::ReadFile(folder / "Rex.pet.bak");
    ASSERT_FALSE(backup.empty());
    std::vector<std::string> warnings;
    platform::SetTraceSink([&](unsigned, const char* line) { warnings.emplace_back(line); },
                           platform::kTraceWarning);
    ::chmod(folder.c_str(), 0555);
    (*dog.GetBiorhythms())[eBioEnergy].SetVal(3);
    // An EXPECT and not an ASSERT, because an early return here would leave the folder read-only
    // and the sink writing to a dead vector.
    EXPECT_FALSE(dog.SavePetToDisk());
    ::chmod(folder.c_str(), 0755);
    platform::SetTraceSink({});
    EXPECT_FALSE(warnings.empty());
    EXPECT_EQ(testfiles::ReadFile(folder / "Rex.pet"), file);
    EXPECT_EQ(testfiles::ReadFile(folder / "Rex.pet.bak"), backup);
    EXPECT_TRUE(dog.SavePetToDisk());
    // The energy of 3 set before the failed save is still in the pet, so the retry writes a
    // different file.
    EXPECT_NE(testfiles::ReadFile(folder / "Rex.pet"), file);
}

} // namespace
} // namespace walktest
