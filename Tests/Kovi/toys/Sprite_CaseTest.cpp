/*
 * Checks two pet carriers, the case and the adoption counter, by driving them inside a fixture
 * scene and reading back their slots, the live pets and the shell's counters. A test places the
 * carrier, installs a breed module and, for the case, adopts records before loading pets from
 * them. A load joins several pieces of shared state: the carrier's two slots, the adopted-pet
 * table, the shell's frame and interval values, and the global random generator. The random tests
 * run a second generator from the same seed and compare its numbers with what the carrier drew.
 */
#include "Engine/ui/XDialog.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/UActionTables.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/PetModuleFixture.h"
#include "Platform/Random.h"

namespace petmoduletest {
namespace {

class Sprite_CaseTest : public PetModuleTest {
protected:
    // Dereferences m_case with no null check, so a test calls PutCase before its first use of
    // Case().
    Sprite_Case& Case() { return *m_case; }
};

TEST_F(Sprite_CaseTest, TheCaseHoldsOnePetDoorThatDoorMatchFinds)
{
    PutCase<Sprite_Case>();
    EXPECT_EQ(Case().GetClassID(), 201);
    EXPECT_EQ(Case().GetAdjValue(eAdjType), 4);
    Sprite_Door* door = Case().GetDoor();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetInHost(), &Case());
    EXPECT_EQ(door->GetClassID(), 204);
    EXPECT_STREQ(door->GetLoadInfo().name, "Case");
    EXPECT_NE(door->GetSessionID(), Case().GetSessionID());
    tlvector<VrelSprite*> doors;
    EXPECT_EQ(GetHostListInCurrentArea(doors, DoorMatch(eMatchAll), kHostAll), 1);
    EXPECT_EQ(doors[0], door);
    // Only the door's centre has to lie inside the case's rectangle; its edges may stick out.
    EXPECT_TRUE(Case().GetDrawRect().Contains(door->GetDrawRect().GetCenter()));

    // The case goes with the user into the next scene, door and all.
    MakeScene<worldtest::TestArea>("Porch");
    // The list still holds the door found in the first scene, so it is emptied before the second
    // search.
    doors.Clear();
    EXPECT_EQ(GetHostListInCurrentArea(doors, DoorMatch(eMatchAll), kHostAll), 1);
}

TEST_F(Sprite_CaseTest, PickLoadKoviTakesTheFirstFreeSlot)
{
    PutCase<Sprite_Case>();
    InstallBreedModule();
    Adopt(201, "Pip");
    Adopt(202, "Rolo");
    Adopt(203, "Tuft");
    EXPECT_TRUE(Case().PickLoadKovi());
    EXPECT_EQ(Case().GetLoadSlot(), 0);
    ASSERT_TRUE(Case().LoadKovi(201, false, false, false));
    EXPECT_TRUE(Case().PickLoadKovi());
    EXPECT_EQ(Case().GetLoadSlot(), 1);
    ASSERT_TRUE(Case().LoadKovi(202, false, false, false));
    EXPECT_FALSE(Case().PickLoadKovi()) << "both name tags hold a pet";
    // Pet 203 is adopted and not out, so the full pair of slots is the reason for this refusal.
    EXPECT_FALSE(Case().LoadKovi(203, false, false, false));

    // A pet that goes away frees its slot.
    LivePet(201)->SetShouldIBeDeleted(true);
    // The flag alone does not empty the slot: the deletion pass and then the case's own update run
    // before the slot is read.
    g_Oberon.FixShouldIBeDeleted();
    Case().RunUpdate();
    // An index of -1 marks an empty slot. The other pet keeps slot 1, as freeing a slot does not
    // shift the rest down, and the next pick returns to slot 0.
    EXPECT_EQ(Case().GetGlobalKoviIndex(0), -1);
    EXPECT_EQ(Case().GetGlobalKoviIndex(1), 1);
    EXPECT_TRUE(Case().PickLoadKovi());
    EXPECT_EQ(Case().GetLoadSlot(), 0);
}

TEST_F(Sprite_CaseTest, LoadKoviBuildsTheAdoptedPetBehindTheDoorAndBringsItIn)
{
    SBehaviorRegistry::Initialize();
    PutCase<Sprite_Case>();
    InstallBreedModule();
    KoviInfo& record = Adopt(201, "Pip");
    // A recognisable frame number, read back below as mLastPetOutFrame to show that the load
    // stamped the current frame.
    Shl().mFrameCount = 777;
    Case().PickLoadKovi();
    ASSERT_TRUE(Case().LoadKovi(201, true, false, false));

    RecordingBreed* pet = LivePet(201);
    ASSERT_NE(pet, nullptr);
    ASSERT_EQ(pet->setUps.size(), 1u);
    EXPECT_EQ(pet->setUps[0], std::make_pair(int16_t(201), false));
    // Compares addresses: the pet refers to the adopted record itself, not to a copy.
    EXPECT_EQ(pet->GetKoviInfo(), &record);
    EXPECT_EQ(pet->GetInHost(), g_Oberon.GetCurrentArea());
    // It shows up behind the door, peeks out and announces itself, with its goals off until it is in.
    const XPoint door = Case().GetDoor()->GetDoorPoint();
    // The pet's place is relative to the door point: a door at (100, 200) puts it at (150, 180).
    EXPECT_EQ(pet->GetDrawPoint(), XPoint(door.x + 50, door.y - 20));
    EXPECT_TRUE(pet->GetIsBehindPetDoor());
    EXPECT_EQ(pet->GetCurrentState(), eStatePreExitPetDoor);
    EXPECT_FALSE(pet->GetGoalManager()->GetGoalProcessing());
    EXPECT_EQ(pet->actions, (std::vector<int>{393, 613}));
    EXPECT_EQ(Case().GetSlotPet(0), pet);
    EXPECT_EQ(Case().GetGlobalKoviIndex(0), 0);
    // A successful load uses up the picked slot, leaving -1 until the next pick.
    EXPECT_EQ(Case().GetLoadSlot(), -1);
    EXPECT_EQ(Shl().mLastPetOutFrame, 777u);
    // The limits follow from (15 + n % 30) * 20: 15 * 20 is 300 and 44 * 20 is 880.
    EXPECT_GE(Shl().mInterval, 300);
    EXPECT_LE(Shl().mInterval, 880);

    // The same pet again: it is out already.
    EXPECT_FALSE(Case().LoadKovi(201, true, false, false));
    // The count stays at 1, so the refusal comes before a second pet is built.
    EXPECT_EQ(RecordingBreed::built, 1);
    SBehaviorRegistry::Finalize();
}

TEST_F(Sprite_CaseTest, APetWhoseBreedCannotBeBuiltStaysInAndIsReported)
{
    PutCase<Sprite_Case>();
    InstallBreedModule("Hound");
    Adopt(201, "Pip", "Collie");
    XDialogScript answers;
    XDialogScript::Install(&answers);
    EXPECT_FALSE(Case().LoadKovi(201, false, false, false));
    EXPECT_TRUE(answers.Shown().empty()) << "not asked to report";
    EXPECT_FALSE(Case().LoadKovi(201, false, true, false));
    // The script is a local object, so it is uninstalled before the function ends and the pointer
    // goes stale.
    XDialogScript::Install(nullptr);
    EXPECT_EQ(Case().GetSlotPet(0), nullptr);
    EXPECT_EQ(RecordingBreed::built, 0);
    // The report may be pending or already shown as a dialog; the sum accepts either, but exactly
    // one in total.
    EXPECT_EQ(WarnErr::PendingErrors() + answers.Shown().size(), 1u);
    WarnErr::ForgetPending();
    EXPECT_FALSE(Case().LoadKovi(999, false, true, false)) << "no adopted pet has that identifier";
}

TEST_F(Sprite_CaseTest, TheSlotsTravelAsTheIconListAndFindTheirAdoptedIndices)
{
    PutCase<Sprite_Case>();
    InstallBreedModule();
    Adopt(201, "Pip");
    Adopt(202, "Rolo");
    Case().PickLoadKovi();
    Case().LoadKovi(202, false, false, false);
    tlvector<XTSmartPtr<VrelSprite>> icons;
    Case().GetIconList(icons);
    // The list has an entry for each slot, with null for the empty one, so position in the list
    // stands for the slot.
    ASSERT_EQ(icons.GetCount(), 2);
    EXPECT_EQ(icons[0].get(), LivePet(202));
    EXPECT_EQ(icons[1].get(), nullptr);

    // The records were reordered meanwhile: the indices are found again by identifier.
    std::swap(KoviInfo::s_AdoptedPetLoadInfo[0], KoviInfo::s_AdoptedPetLoadInfo[1]);
    Case().SetIconList(tlvector<XTSmartPtr<VrelSprite>>());
    EXPECT_EQ(Case().GetGlobalKoviIndex(0), 1) << "an empty list changes nothing";
    Case().SetIconList(icons);
    EXPECT_EQ(Case().GetGlobalKoviIndex(0), 0);
    // Index 0 is now pet 202's record. The new name reaches the live pet through UpdateKoviNames.
    std::snprintf(KoviInfo::s_AdoptedPetLoadInfo[0].name, 256, "%s", "Rolo the Brave");
    Case().UpdateKoviNames();
    EXPECT_STREQ(LivePet(202)->GetLoadInfo().name, "Rolo the Brave");
}

// The case's draws are the generator's number shifted right by 2, as the C library's number is taken everywhere
// else: the wait before the next pet may come out on its own, and the jiggle of a case a pet bumps.
TEST_F(Sprite_CaseTest, ItsDrawsTakeTheGeneratorsNumberShiftedByTwo)
{
    PutCase<Sprite_Case>();
    InstallBreedModule();
    for (int16_t id : {201, 202, 203}) Adopt(id);
    for (uint32_t seed : {7u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        platform::Random next(seed);
        // A draw of 100 becomes 25 after the shift, and (15 + 25) * 20 gives a wait of 800.
        const int wait = (15 + (next.Next() >> 2) % 30) * 20;
        // Seeded just before the load because the wait must come from the first number drawn; an
        // extra draw on the way would break the match.
        platform::GlobalRandom().Seed(seed);
        Case().PickLoadKovi();
        // Seed 7 leaves a remainder of 1, so pet 202 is loaded.
        ASSERT_TRUE(Case().LoadKovi(int16_t(201 + (seed % 3)), false, false, false));
        EXPECT_EQ(Shl().mInterval, wait) << "the wait before another pet comes out on its own";
        // The pet is removed on each pass, since a pet that is already out cannot be loaded again.
        LivePet(int16_t(201 + (seed % 3)))->SetShouldIBeDeleted(true);
        g_Oberon.FixShouldIBeDeleted();
        Case().RunUpdate();

        // A bump in the small size: a sound of 5 to 11, then the jiggle of -1 to 1 each way.
        Case().SetSize(0);
        platform::Random bump(seed);
        // The first number goes to the choice of sound, so it is skipped here to line up with the
        // draws for the jiggle.
        bump.Next();
        const XTPoint<int> jiggle((bump.Next() >> 2) % 3 - 1, (bump.Next() >> 2) % 3 - 1);
        // The load has already moved the global generator on, so it is seeded again to start level
        // with the local one.
        platform::GlobalRandom().Seed(seed);
        Case().SetUsed(nullptr);
        const XTPoint<double> moved = Case().GetVelocity();
        EXPECT_EQ(XTPoint<int>(int(moved.x), int(moved.y)), jiggle);
        Case().SetSize(1);
    }
}

class Sprite_AdptTest : public PetModuleTest {
protected:
    // The adoption counter, standing in the current scene.
    static Sprite_Adpt* MakeCounter()
    {
        auto* chooser = new Sprite_Adpt;
        chooser->SetLoadInfo(LoadInfo(700, "Adpt"));
        g_Oberon.AddVrel(*chooser);
        g_Oberon.MoveVrelToHere(*chooser, -1);
        g_Adpt = chooser;
        return chooser;
    }
};

TEST_F(Sprite_AdptTest, ACandidateOfTheChosenBreedComesOutAtAFreeNameTag)
{
    InstallBreedModule("Hound");
    Sprite_Adpt* chooser = MakeCounter();
    Shl().mFrameCount = 321;
    EXPECT_TRUE(chooser->PickLoadKovi());
    // Here 3000 selects a breed, not one particular pet, which is why the same number can be
    // loaded twice and give two pets with different guids.
    ASSERT_TRUE(chooser->LoadKovi(3000, true, false));
    PetSprite* first = chooser->GetTagPet(0);
    auto* pet = dynamic_cast<RecordingBreed*>(first);
    ASSERT_NE(pet, nullptr);
    EXPECT_GE(pet->GetSessionID(), 3000);
    EXPECT_TRUE(pet->GetLoadInfo().flags & 0x200) << "a candidate, not an adopted pet";
    EXPECT_EQ(pet->actions, std::vector<int>{613});
    EXPECT_EQ(Shl().mLastPetOutFrame, 321u);

    ASSERT_TRUE(chooser->LoadKovi(3000, false, false));
    EXPECT_NE(chooser->GetTagPet(1), nullptr);
    EXPECT_NE(chooser->GetTagPet(1)->GetLoadInfo().guid, first->GetLoadInfo().guid) << "each a pet of its own";
    EXPECT_FALSE(chooser->PickLoadKovi());
    EXPECT_FALSE(chooser->LoadKovi(3000, false, false)) << "both name tags are taken";
    EXPECT_EQ(RecordingBreed::built, 2);
    EXPECT_FALSE(chooser->LoadKovi(3001, false, false)) << "no such breed";
}

// The counter's wait before a pet comes out on its own is drawn as the case's is.
TEST_F(Sprite_AdptTest, ThePetOutWaitTakesTheGeneratorsNumberShiftedByTwo)
{
    InstallBreedModule("Hound");
    Sprite_Adpt* chooser = MakeCounter();
    // No pet is removed between passes, so each seed fills one of the two name tags and a third
    // would be refused.
    for (uint32_t seed : {7u, 1234u}) {
        SCOPED_TRACE(seed);
        platform::Random next(seed);
        const int wait = (15 + (next.Next() >> 2) % 30) * 20;
        platform::GlobalRandom().Seed(seed);
        ASSERT_TRUE(chooser->LoadKovi(3000, false, false));
        EXPECT_EQ(Shl().mInterval, wait);
    }
}

} // namespace
} // namespace petmoduletest
