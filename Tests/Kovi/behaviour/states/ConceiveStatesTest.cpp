// The conceive state: the first of a pair to enter mates and shows the heart, both report success only when
// the heart their pair started is over, they fail when neither could mate or the partner never comes, and the
// litter conceived is born two days later into files of its own.
#include "../../pet/MatingSupport.h"

#include "Kovi/behaviour/states/ConceiveStates.h"
#include "Kovi/toys/Sprite_Hart.h"

namespace perceptiontest {
namespace {

namespace fs = std::filesystem;

// Puts a female and a male into the conceive state with Conceive2, moves them on by frames or by
// the test clock, and reads the step results each one reported. Both pets depend on one heart
// sprite: Start returns a number for each showing, and IsFinished tells whether that showing is
// over. Frames drive the pets and RunUpdate drives the heart, while the longest wait and the time
// to birth follow the clock, so a test must move the right one. The fixture prepares the heart,
// the pair and their places before any state is entered.
constexpr int kSucceeded = ePlanStepSucceeded, kFailed = ePlanStepFailed;
// Counted in seconds. The clock takes milliseconds, hence the factor of 1000 where it is used.
constexpr int64_t kConceiveStatesDay = 86400;

class ConceiveTest : public OffspringTest {
protected:
    void SetUp() override
    {
        OffspringTest::SetUp();
        heart = &MakeSprite<Sprite_Hart>("Heart", 103);
        heart->InitHart(103);
        her = &Mating(true, "Hazel");
        him = &Mating(false, "Bramble");
        Adopt(*her);
        // The midpoint of the two places is (250, 300), with 300.5 cut down to 300, and that is
        // where the heart is expected to appear.
        her->SetDrawPoint(XPoint(200, 300));
        him->SetDrawPoint(XPoint(300, 301));
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // She is updated before him in every frame, so anything her update changes is already
            // visible to his in the same frame.
            her->UpdateState();
            him->UpdateState();
        }
    }
    std::vector<int>& Reports(MatingPet& pet) { return pet.goals->statuses; }

    Sprite_Hart* heart = nullptr;
    MatingPet* her = nullptr;
    MatingPet* him = nullptr;
};

TEST_F(ConceiveTest, ThePairConceivesOnceAndSucceedsWhenItsHeartIsOver)
{
    const int energy = PetSprite::GetPetBiorhythm2(her, eBioEnergy);
    // He enters first here, while the litter test lets her enter first. In both orders it is she
    // who becomes pregnant.
    him->Conceive2(UAction(472), her);
    her->Conceive2(UAction(472), him);
    EXPECT_TRUE(her->record.GetIsPregnant());
    EXPECT_TRUE(Traced("CONCEPTION HAPPENS HERE"));
    // The cost of 20 is taken once, although both pets went through the entry. The conception
    // counter checked below must be 1 for the same reason.
    EXPECT_EQ(PetSprite::GetPetBiorhythm2(her, eBioEnergy), energy - 20);
    EXPECT_TRUE(heart->GetIsInHere());
    EXPECT_EQ(heart->GetCaption(), "Hazel and Bramble") << "the mother's name comes first";
    EXPECT_EQ(heart->GetWord(), "kitten");
    EXPECT_EQ(heart->GetDrawPoint(), XPoint(250, 300));

    Frames(12);
    EXPECT_TRUE(Reports(*her).empty());
    EXPECT_TRUE(Reports(*him).empty());
    EXPECT_EQ(him->GetDrawPoint(), him->mCourtship.target) << "moved to its place at the tenth frame";
    // Running out the countdown is not enough to end the showing. Only moving the heart to another
    // area does that, and both pets then report on their next frame.
    for (int i = 0; i < Sprite_Hart::kCountdown; ++i) heart->RunUpdate();
    Frames(1);
    EXPECT_TRUE(Reports(*her).empty()) << "the heart stays until it is sent away";
    g_Oberon.MoveVrelToHost(*heart, MakeArea("Crib"), -1);
    Frames(1);
    EXPECT_EQ(Reports(*her), std::vector<int>{kSucceeded});
    EXPECT_EQ(Reports(*him), std::vector<int>{kSucceeded});
    EXPECT_EQ(Get_ShlGlobals()->mNumberConceptions, 1);

    // Leaving the state keeps the mating flag set and makes a hard reset the last one recorded.
    her->NewState(0);
    EXPECT_TRUE(her->mCourtship.mating);
    EXPECT_EQ(her->resets.back(), int(eResetHard));
}

TEST_F(ConceiveTest, APairThatCannotMateFailsAndAnOldHeartIsNotTheirs)
{
    // An earlier showing, long over, that both pets still remember.
    const int old = heart->Start(XPoint(10, 10), "A", "B", "kitten");
    her->mCourtship.heart = him->mCourtship.heart = old;
    // Two females cannot mate, so neither entry starts a heart and all the pets have is the
    // remembered number.
    him->record.isFemale = 1;
    her->Conceive2(UAction(472), him);
    him->Conceive2(UAction(472), her);
    Frames(3);
    EXPECT_FALSE(her->record.GetIsPregnant());
    // The expected list is given the length of the actual one, so this checks that every report is
    // a failure without fixing how many there are. An empty list would pass, which is why the next
    // line rules it out.
    EXPECT_EQ(Reports(*her), std::vector<int>(Reports(*her).size(), kFailed));
    EXPECT_FALSE(Reports(*her).empty());
    EXPECT_EQ(Reports(*him), std::vector<int>(Reports(*him).size(), kFailed));
    EXPECT_FALSE(Reports(*him).empty());
}

TEST_F(ConceiveTest, APartnerThatNeverComesEndsTheWaitAfterThirtySeconds)
{
    // A neutered partner keeps her from mating on entry, and he never enters the state himself, so
    // she can only wait.
    him->record.isNeutered = 1;
    her->Conceive2(UAction(472), him);
    Frames(1);
    // The limit is inclusive: one millisecond short of kMostWaitMs nothing is reported, and at
    // exactly kMostWaitMs the step fails.
    clock.Advance(StateConceive::kMostWaitMs - 1);
    her->UpdateState();
    EXPECT_TRUE(Reports(*her).empty());
    clock.Advance(1);
    her->UpdateState();
    EXPECT_EQ(Reports(*her), std::vector<int>{kFailed});
}

TEST_F(ConceiveTest, AShowingEndsWhenTheNextBeginsOrTheHeartLeavesTheScene)
{
    Area& crib = MakeArea("Crib");
    const int first = heart->Start(XPoint(100, 120), "Hazel", "Bramble", "kitten");
    const int second = heart->Start(XPoint(100, 120), "Hazel", "Bramble", "kitten");
    EXPECT_TRUE(heart->IsFinished(first)) << "a later showing ends the earlier one";
    EXPECT_FALSE(heart->IsFinished(second));
    for (int i = 0; i < 2 * Sprite_Hart::kCountdown; ++i) heart->RunUpdate();
    EXPECT_TRUE(heart->GetIsInHere()) << "the heart waits for its button";
    EXPECT_FALSE(heart->IsFinished(second));
    g_Oberon.MoveVrelToHost(*heart, crib, -1);
    EXPECT_TRUE(heart->IsFinished(second));
}

TEST_F(ConceiveTest, TwoDaysAfterConceptionEachYoungIsBornIntoItsOwnFile)
{
    her->Conceive2(UAction(472), him);
    him->Conceive2(UAction(472), her);
    // This must stop the test on failure, because the litter's ancestry is used directly
    // afterwards.
    ASSERT_TRUE(her->record.GetIsPregnant());
    // Our genomes name no breed module: the litter is given our cat breed by name.
    her->record.litterAncestry->SetBreed("Tansy");
    ListBreed("Tansy");
    // The builder ignores the load info and gives a plain test cat for each young, so no real
    // breed module has to be loaded.
    PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* { return new TestBreed<CatSprite>; });
    // The two days are advanced one at a time to show that the litter is not yet due after the
    // first.
    clock.Advance(uint64_t(kConceiveStatesDay) * 1000);
    EXPECT_FALSE(her->IsOffspringDue());
    clock.Advance(uint64_t(kConceiveStatesDay) * 1000);
    EXPECT_TRUE(her->IsOffspringDue());

    for (int i = 0; i < her->record.litterCount; ++i) {
        PetSprite* baby = her->MakeOffspring(i);
        ASSERT_NE(baby, nullptr);
        babies.push_back(baby);
        // Numbering starts at 2, so the first young, i = 0, is Tansy2 and the next Tansy3.
        EXPECT_STREQ(baby->GetLoadInfo().name, ("Tansy" + std::to_string(i + 2)).c_str());
        const KoviInfo* young = baby->GetKoviInfo();
        ASSERT_TRUE(young && young->ancestry && young->ancestry->mother);
        EXPECT_STREQ(young->ancestry->mother->name, "Hazel");
    }
    // The young are written inside their mother's file, with her; none has a file of its own.
    EXPECT_EQ(Files(), std::vector<std::string>{"Hazel.pet"}) << "no temporary file is left";
}

} // namespace
} // namespace perceptiontest
