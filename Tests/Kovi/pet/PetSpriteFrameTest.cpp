/*
 * Runs a fully built dog through its frames and checks what comes of them: coming out of the door,
 * developer windows, clicks, growing up, birth, saving, drawing and script play. The fixture sets
 * up a world with a current area, a cursor and a clock that the test moves. A test makes a dog,
 * sets the mouse, frame number or flags in the shell globals, calls the pet's update or click
 * handling, and then reads its state, the application's command list and g_Oberon. Pets are owned
 * by mPets, and they must be gone before the records they point at are freed.
 */
#include "../behaviour/states/ScenarioSupport.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"
#include "Engine/pictures/XBitmapHeader.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/dialogs/DeveloperDialogs.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/GlobalPetStateMachine.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/SliderWindow.h"
#include "Kovi/pet/WatchWindow.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Model/balls/XGlomz.h"
#include "Platform/AtomicFile.h"
#include "Platform/Clock.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/PathResolver.h"
#include "Support/EditionResources.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Our dog as a breed module builds it: its description, scripts and door flag.
class PetSpriteFrameDog : public scenariotest::OurBreed<DogSprite> {
public:
    // Takes the place of the real handling and counts calls. The countdown test uses the count to
    // tell a frame that ran whole from one that ended early.
    void HandleMiscEnvironment() override { ++handled; }
    using PetSprite::GetGrabSquare;
    using PetSprite::StartOutsidePlayRect;

    int handled = 0;
};

// Records every goal the pet is given.
class RecordingGoals : public GoalManager {
public:
    // The goal is copied into the list before it is passed on, so the manager still behaves as
    // usual and the test can read the goals in the order they came.
    void AddGoal(const GoalToken& goal) override
    {
        added.push_back(goal);
        GoalManager::AddGoal(goal);
    }
    std::vector<GoalToken> added;
};

class PetFrameTest : public worldtest::OurContentWorldTest {
protected:
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        // A fatal failure in the base ends that function but not this one; going on would build
        // areas and sprites on a world that is not there.
        if (HasFatalFailure()) return;
        // The clock found here is kept and put back at the very end of TearDown.
        mPreviousClock = platform::SetClockSource(&mClock);
        MakeArea("Family Room", true);
        cursor = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        VrelSprite::s_CursorSprite = cursor;
        // Commands left by earlier work would be counted by the tests that look for dialog
        // requests.
        GetKoviApp().mCommandList.Clear();
    }
    void TearDown() override
    {
        // The builder may reach this fixture's mPets, so it is removed before the pets and the
        // fixture go.
        PetSprite::SetOffspringBuilder(nullptr);
        GetKoviApp().mInFrame = false;
        GetKoviApp().mCommandList.Clear();
        // An entry can be null: the deletion test releases a pet that the world has already
        // destroyed. The others are told not to save and leave g_Oberon before they are destroyed.
        for (auto& pet : mPets)
            if (pet) {
                pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
                g_Oberon.RemVrel(*pet);
            }
        mPets.clear();
        // Order matters: the pets go first, then the adopted list whose entries point at records,
        // then the records themselves.
        KoviInfo::s_AdoptedPetKoviInfo.Free();
        mRecords.clear();
        OurContentWorldTest::TearDown();
        platform::SetClockSource(mPreviousClock);
    }

    // The mother's record holds one young, dependent, of `age`, with an ancestry of its own.
    static KoviInfo& GiveOneYoung(KoviInfo& mother, int age)
    {
        // The young stays owned by the mother's offspring slot, and the reference returned is good
        // for as long as that slot or a later owner keeps it.
        mother.isFemale = 1;
        mother.litterCount = 1;
        mother.offspring[0] = std::make_unique<KoviInfo>();
        KoviInfo& young = *mother.offspring[0];
        young.isDependent = 1;
        // The drives need their full size before one is set by index.
        young.biorhythms.SetSize(eBioCount);
        young.biorhythms[eBioAge].SetVal(age);
        // An ancestry of its own gives the young an identifier, which the tests match with an
        // adopted entry or a pet already out.
        young.ancestry = std::make_unique<AncestryInfo>(true, true);
        return young;
    }

    // A young that grows up comes out as one of this test's dogs.
    void BuildYoungAsDogs()
    {
        // The lambda captures nothing and reaches the pets through this static pointer. It is set
        // on each call because every test runs in a new fixture with a new mPets.
        static std::vector<std::unique_ptr<PetSpriteFrameDog>>* built;
        built = &mPets;
        PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* {
            built->push_back(std::make_unique<PetSpriteFrameDog>());
            // The caller gets a plain pointer; the dog itself stays owned by mPets, and a test
            // finds it as mPets.back().
            return built->back().get();
        });
    }

    // A dog out in the current area, standing at `at` and posed.
    PetSpriteFrameDog& MakeDog(XPoint at = XPoint(200, 150), const char* name = "Rex")
    {
        mPets.push_back(std::make_unique<PetSpriteFrameDog>());
        PetSpriteFrameDog& dog = *mPets.back();
        // The size is taken after the push, so the first dog gets id 3201 and the second 3202.
        LoadInfo info(int16_t(3200 + mPets.size()), name);
        info.loadType = kLoadTypeDog; // its file must read back as a pet's
        // The count makes each dog's identifier different within a test, so two dogs cannot be
        // taken for the same adopted pet.
        info.guid.bytes[0] = uint8_t(mPets.size());
        info.guid.bytes[1] = 0x5A;
        dog.SetUpBreed(info, false);
        scenariotest::StandAt(dog, at);
        return dog;
    }
    // The pet's ball `ball` (a species-neutral number) on the screen.
    static XPoint BallPoint(PetSpriteFrameDog& dog, int ball) { return dog.GetBallPoint(dog.MapFromUBall(UBall(ball))); }
    // This frame's mouse: a new press is down now and up in the frame before.
    void Mouse(XPoint at, bool left, bool right)
    {
        CShlGlobals* g = Get_ShlGlobals();
        g->mCursorHistory[0] = at;
        g->mLeftButtonHistory[1] = g->mRightButtonHistory[1] = false;
        g->mLeftButtonHistory[0] = left;
        g->mRightButtonHistory[0] = right;
    }
    void Click(PetSpriteFrameDog& dog, XPoint at, bool left, bool right)
    {
        // A sprite left in either static by an earlier click would keep the pet from taking this
        // one.
        VrelSprite::s_UserStop = nullptr;
        VrelSprite::s_UserGrab = nullptr;
        Mouse(at, left, right);
        dog.RunClicks();
    }
    // An adopted entry for the pet's record, so that it is saved to its own file.
    void Adopt(PetSprite& pet)
    {
        // The two lists run in parallel, so the entry and its record are appended together and
        // share one index.
        KoviInfo::s_AdoptedPetLoadInfo.Append(pet.GetLoadInfo());
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(pet.GetKoviInfo()));
    }
    std::filesystem::path PetFile(const char* name) const
    {
        return m_temp / "user" / "Adopted Kovi" / (std::string(name) + ".pet");
    }

    CursorSprite* cursor = nullptr;
    // The clock stands still unless a test moves it, so saved times and pregnancies can be worked
    // out exactly.
    platform::VirtualClock mClock{0, 1'700'000'000};
    std::vector<std::unique_ptr<PetSpriteFrameDog>> mPets;
    // Takes over records that no longer sit in a mother's offspring slot, and keeps them alive
    // until the pets and the adopted list have gone.
    std::vector<std::unique_ptr<KoviInfo>> mRecords;

private:
    platform::ClockSource* mPreviousClock = nullptr;
};

TEST_F(PetFrameTest, InitialisationBringsThePetOutThroughItsDoorFullyInitialised)
{
    PetSpriteFrameDog& dog = MakeDog();
    EXPECT_TRUE(dog.GetIsFullyInitialized());
    EXPECT_EQ(dog.GetInHost(), g_Oberon.GetCurrentArea());
    EXPECT_EQ(dog.GetCurrentState(), eStatePreExitPetDoor);
    EXPECT_EQ(dog.GetGlobalStateMachine()->GetState(), 1);
    EXPECT_EQ(dog.GetBirthStage(), 0);
    EXPECT_TRUE(dog.GetIsRuvo());
    EXPECT_EQ(dog.GetAdjValue(eAdjChrz), 1);
    EXPECT_EQ(dog.GetAdjValue(eAdjFlavor), 18);
    EXPECT_TRUE(dog.GetBaskable() && dog.GetHoleable() && dog.GetPresable());
    EXPECT_TRUE(dog.GetDoorFlag());
    const KoviInternals& internals = dog.GetInternals();
    EXPECT_EQ(internals.edgeMarginX, 130);
    EXPECT_EQ(internals.edgeMarginY, 70);
    EXPECT_EQ(internals.ownerTags[0], kDefaultOwnerTag);
    // The record is completed and the model drawn from its description.
    const KoviInfo* record = dog.GetKoviInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->genome && record->ancestry && record->ownerName && record->comment);
    EXPECT_TRUE(record->ancestry->guid == dog.GetLoadInfo().guid);
    // An empty or undrawn model would have next to no rectangle, so a size above 20 shows that the
    // description was turned into a picture.
    EXPECT_GT(dog.GetDrawRect().Width(), 20);
    EXPECT_GT(dog.GetDrawRect().Height(), 20);
    EXPECT_EQ(dog.GetSwatCone(true), 30);
    EXPECT_EQ(dog.GetSwatCone(false), 30);
}

// With the developer settings on, a pet opens its goal and emotion views one below the other and its sliders,
// which follow its drives each frame; every pet starts with its drama variables.
TEST_F(PetFrameTest, TheDeveloperSettingsOpenThePetsWatchAndSliderWindows)
{
    // Gives the dialogs windows without a display, so their titles, texts and scroll positions can
    // be read.
    platform::HeadlessWindowSystem windows;
    ASSERT_TRUE(GiveBuiltEditionModule());
    CShlGlobals* g = Get_ShlGlobals();
    // Built while the flags are still clear: it gets no windows, yet its three drama variables are
    // there.
    PetSpriteFrameDog& plain = MakeDog(XPoint(100, 150), "Plain");
    EXPECT_EQ(plain.GetGoalWatchWindow(), nullptr);
    EXPECT_EQ(plain.GetSliderWindow(), nullptr);
    EXPECT_EQ(plain.GetDramaManager().GetCount(), 3);

    // The flags are up just while the second dog is built, which shows that the windows are opened
    // during set-up and stay open after the flags are cleared.
    g->mShowGoals = g->mShowEmotions = g->mShowSliderBrain = true;
    PetSpriteFrameDog& dog = MakeDog();
    g->mShowGoals = g->mShowEmotions = g->mShowSliderBrain = false;
    const WatchWindow* goals = dog.GetGoalWatchWindow();
    const WatchWindow* emotions = dog.GetEmotionWatchWindow();
    ASSERT_TRUE(goals && goals->GetDialog() && emotions && emotions->GetDialog());
    EXPECT_EQ(emotions->GetRect().top, goals->GetRect().bottom);
    // The key holds the pet's id, so each pet has a window location of its own.
    EXPECT_EQ(goals->GetLocationKey(), "Watch Window " + std::to_string(dog.GetPetID()) + " Location");
    const SliderWindow* sliders = dog.GetSliderWindow();
    ASSERT_TRUE(sliders && sliders->GetDialog());
    EXPECT_EQ(sliders->GetDialog()->Title(), "Biorhythm Sliders");
    (*dog.GetBiorhythms())[eBioFleas].SetVal(33);
    // The drive was changed directly in the record; the update is what carries 33 to both the
    // number field and the bar.
    dog.RunUpdate();
    EXPECT_EQ(sliders->GetDialog()->ItemText(kSliderFieldBase + eBioFleas), "33");
    EXPECT_EQ(sliders->GetDialog()->ScrollPos(kSliderBarBase + eBioFleas), 33);
}

// The emotion view names the pet, its gender and identifier, and shows every entry of its table in order, an
// empty entry as a blank line, as the table changes.
TEST_F(PetFrameTest, TheEmotionViewNamesThePetAndFollowsItsTable)
{
    platform::HeadlessWindowSystem windows;
    ASSERT_TRUE(GiveBuiltEditionModule());
    CShlGlobals* g = Get_ShlGlobals();
    g->mShowEmotions = true;
    PetSpriteFrameDog& dog = MakeDog(XPoint(100, 150), "Rusty");
    g->mShowEmotions = false;
    PetSpriteFrameDog& other = MakeDog(XPoint(300, 150), "Bess");
    ASSERT_EQ(other.GetEmotionWatchWindow(), nullptr);
    const WatchWindow* view = dog.GetEmotionWatchWindow();
    ASSERT_TRUE(view && view->GetDialog());
    // The first line names the gender, so it is fixed here rather than left to how the dog was
    // made.
    dog.GetKoviInfo()->isFemale = 0;

    EmotionManager& emotions = *dog.GetEmotionManager();
    // The arguments come out in the line as kind, strength, whom it is about and whom it comes
    // from: 40 with Bess and Rusty reads "1 of 40 of Bess from Rusty".
    emotions.AddEmotion(EmotionToken(eEmotionHappy, 40, &other, &dog));
    emotions.AddEmotion(EmotionToken(eEmotionFear, 7, &other, &other));
    const std::string id = std::to_string(dog.GetLoadInfo().id);
    // An empty entry is shown as 41 spaces, not as an empty text.
    const std::string blank(41, ' ');
    // A pet labels an emotion by its number.
    EXPECT_EQ(view->GetLine(0), "Rusty: male " + id);
    EXPECT_EQ(view->GetLine(1), "0: 1 of 40 of Bess from Rusty");
    EXPECT_EQ(view->GetLine(2), "1: 6 of 7 of Bess from Bess");
    EXPECT_EQ(view->GetLine(3), blank);
    EXPECT_EQ(view->GetDialog()->ItemText(kWatchLineBase + 1), "0: 1 of 40 of Bess from Rusty");

    // Deleting entry 0 moves the second one up, so it is now numbered 0 and the line it had turns
    // blank.
    emotions.DeleteEmotion(0);
    EXPECT_EQ(view->GetLine(1), "0: 6 of 7 of Bess from Bess");
    EXPECT_EQ(view->GetLine(2), blank);
}

// A breed's cycling captions join the banner's with its first pet, never again with the next.
TEST_F(PetFrameTest, TheFirstPetOfABreedAddsItsCyclingCaptionsOnce)
{
    // The caption file is loaded on its own first, which gives the number of captions to expect
    // whatever the file holds.
    tlvector<Banner> table;
    ASSERT_TRUE(BannerSprite::LoadBannerFile("\\KviFiles\\Dog\\Dapple\\BCycle_Dog_Dapple.txt", nullptr, table));
    ASSERT_GT(table.GetCount(), 0);
    // Both the captions and the list of sources already added are static. They are emptied
    // together, since a source remembered without its captions would keep them from being added.
    BannerSprite::s_BCycle.Free();
    BannerSprite::s_BCycleSources.clear();
    for (const char* name : {"Rex", "Bess"}) {
        mPets.push_back(std::make_unique<PetSpriteFrameDog>());
        LoadInfo info(int16_t(300 + mPets.size()), name);
        info.loadType = kLoadTypeDog;
        std::snprintf(info.BName, sizeof info.BName, "Dapple");
        info.guid.bytes[0] = uint8_t(mPets.size());
        mPets.back()->SetUpBreed(info, false);
        // The count equals the table's after the first dog and is still the same, not doubled,
        // after the second.
        EXPECT_EQ(BannerSprite::s_BCycle.GetCount(), table.GetCount()) << name;
    }
    BannerSprite::s_BCycle.Free();
    BannerSprite::s_BCycleSources.clear();
}

// An adopted pet's record is the one of the adopted list, with its bodies loaded into it.
TEST_F(PetFrameTest, AnAdoptedPetTakesTheListedRecordWithItsBodies)
{
    auto record = std::make_unique<KoviInfo>();
    record->biorhythms[eBioAge].SetVal(60);
    LoadInfo entry(-1, "Bess");
    entry.guid.bytes[0] = 0x77;
    KoviInfo::s_AdoptedPetLoadInfo.Append(entry);
    // The list gets the plain address while mRecords takes over ownership on the next line; moving
    // the unique_ptr does not move the record, so the address stays right.
    KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(record.get()));
    mRecords.push_back(std::move(record));
    KoviInfo* listed = mRecords.back().get();

    mPets.push_back(std::make_unique<PetSpriteFrameDog>());
    PetSpriteFrameDog& dog = *mPets.back();
    dog.SetUpBreed(entry, false);
    // The same address shows that the pet did not make a copy, and the age of 60 below shows that
    // its contents were kept.
    EXPECT_EQ(dog.GetKoviInfo(), listed);
    EXPECT_EQ(dog.GetMyAdoptedPetIndex(true), 0);
    EXPECT_TRUE(listed->lnzInfo.mAdult.IsValid());
    EXPECT_TRUE(listed->genome && listed->ancestry) << "the listed record is completed";
    EXPECT_EQ(PetSprite::GetPetBiorhythm2(&dog, eBioAge), 60);
    EXPECT_GT(dog.GetDrawRect().Height(), 20);
}

// Who may take a click before the pet: a sprite above it, a sprite in the hand, a holder of the pet. A pet under
// the hand claims the click with either button or none (a left press on a pet standing over the case's drawer
// took a toy out of the drawer), but only the right press picks it up.
TEST_F(PetFrameTest, AClickTakenAboveThePetOrWhileSomethingIsHeldDoesNothing)
{
    struct Case {
        const char* name;
        bool left, right;
        // Three separate ways to lose the click: another sprite is already in s_UserStop, one is
        // in s_UserGrab, or one is grabbing this pet.
        bool stoppedAbove, somethingHeld, heldByOther;
        bool claims, picksUp;
    };
    const Case cases[] = {
        {"free", false, true, false, false, false, true, true},
        {"a left press", true, false, false, false, false, true, false},
        {"the hand over the pet, no press", false, false, false, false, false, true, false},
        {"stopped above", false, true, true, false, false, false, false},
        {"a left press stopped above", true, false, true, false, false, false, false},
        {"user holds a sprite", false, true, false, true, false, false, false},
        {"a sprite grabs the pet", false, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PetSpriteFrameDog& dog = MakeDog();
        VrelSprite& other = MakeSprite("Ball", 300 + int16_t(mPets.size()));
        // Ball 2 is a point on the model itself, so a click refused here was refused for the
        // reason in the case and not because it missed.
        Mouse(BallPoint(dog, 2), c.left, c.right);
        VrelSprite::s_UserStop = c.stoppedAbove ? &other : nullptr;
        VrelSprite::s_UserGrab = c.somethingHeld ? &other : nullptr;
        if (c.heldByOther) dog.SetGrabbing(&other, &other);
        dog.RunClicks();
        // Claiming means that the pet puts itself in s_UserStop. A left press claims without
        // picking up, so the two outcomes are checked apart.
        EXPECT_EQ(VrelSprite::s_UserStop.get() == &dog, c.claims);
        EXPECT_EQ(dog.GetCurrentState() == eStateHeld, c.picksUp);
        EXPECT_EQ(dog.GetGrabbing() == cursor, c.picksUp);
        // The static and the grab are undone before the next case, which starts with a new dog but
        // shares the globals.
        VrelSprite::s_UserGrab = nullptr;
        dog.SetGrabbing(nullptr, nullptr);
    }
}

// The square is 150 pixels for a pet shown at its description's own size and shrinks and grows with it.
TEST_F(PetFrameTest, TheGrabSquareIsCentredOnBallTwoAndScalesWithThePet)
{
    PetSpriteFrameDog& dog = MakeDog();
    // The scale the dog is shown at counts as 100 percent, so 50 percent gives a side of 150 * 50
    // / 100 = 75.
    const int own = dog.GetShownBallState().commonScale;
    for (const auto& [percent, side] : {std::pair{100, 150}, std::pair{50, 75}, std::pair{200, 300}}) {
        SCOPED_TRACE(percent);
        dog.GetShownBallState().commonScale = own * percent / 100;
        const XRect square = dog.GetGrabSquare();
        EXPECT_EQ(square.Width(), side);
        EXPECT_EQ(square.Height(), side);
        const XPoint ball = BallPoint(dog, 2);
        // Integer division can shift the centre by a pixel, so one either way is allowed.
        EXPECT_LE(std::abs(square.GetCenter().x - ball.x), 1);
        EXPECT_LE(std::abs(square.GetCenter().y - ball.y), 1);
    }
    dog.GetShownBallState().commonScale = own;
    // A press outside the model is no hit, even inside the square.
    const XRect square = dog.GetGrabSquare();
    // The corner is about 75 pixels from ball 2 on both axes: inside the square but off the body,
    // so the pet neither claims the press nor is picked up.
    Click(dog, XPoint(square.left, square.top), false, true);
    EXPECT_EQ(VrelSprite::s_UserStop.get(), nullptr);
    EXPECT_NE(dog.GetCurrentState(), eStateHeld);
    Click(dog, BallPoint(dog, 2), false, true);
    EXPECT_EQ(dog.GetCurrentState(), eStateHeld);
    EXPECT_EQ(dog.GetGrabbing(), cursor);
}

// In the Salon a left press alone is a clothing click; a pet wearing nothing loses nothing and stays put.
TEST_F(PetFrameTest, SalonClothingClicksNeverPickThePetUpAndBothButtonsLeaveTheRightPress)
{
    // Clothing clicks belong to this area, so it is made current before the dogs come out.
    MakeArea("Salon", true);
    struct Case {
        const char* name;
        bool left, right, behindDoor;
        bool picksUp;
    };
    const Case cases[] = {
        {"left only", true, false, false, false},
        {"both buttons", true, true, false, true},
        {"right only", false, true, false, true},
        {"behind its door, both", true, true, true, false},
        {"behind its door, right", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PetSpriteFrameDog& dog = MakeDog();
        dog.SetBehindPetDoor(c.behindDoor);
        // The state is remembered because a refused click has to leave the pet in exactly the
        // state it was in, not merely out of the held one.
        const int before = dog.GetCurrentState();
        Click(dog, BallPoint(dog, 2), c.left, c.right);
        EXPECT_EQ(dog.GetCurrentState() == eStateHeld, c.picksUp);
        if (!c.picksUp) {
            EXPECT_EQ(dog.GetCurrentState(), before);
        }
        EXPECT_EQ(dog.GetGrabbing() == cursor, c.picksUp);
        // A piece of clothing taken off would join the area as one more sprite. Dogs from earlier
        // cases stay, so the expected number grows by one with each case.
        EXPECT_EQ(g_Oberon.GetCurrentArea()->GetHostSprites().GetCount(), int(mPets.size())) << "nothing came off";
    }
}

TEST_F(PetFrameTest, APetHeldByTheUserEntersTheHeldStateEvenWithoutAClick)
{
    PetSpriteFrameDog& dog = MakeDog();
    // The cursor holds the pet, but no button is down and the mouse is at (0, 0); the held state
    // follows from the grab alone.
    dog.SetGrabbing(cursor, cursor);
    Mouse(XPoint(0, 0), false, false);
    dog.RunClicks();
    EXPECT_EQ(dog.GetCurrentState(), eStateHeld);
}

// While the countdown runs the frame ends after the events; the frame after it reaches 0 runs whole.
TEST_F(PetFrameTest, TheCarryBabyCountdownHoldsTheFrameAndThenQueuesTheCarry)
{
    for (bool withYoung : {false, true}) {
        SCOPED_TRACE(withYoung ? "with its young" : "without young");
        PetSpriteFrameDog& mother = MakeDog(XPoint(100, 150), "Mum");
        auto* goals = new RecordingGoals;
        // The pet is handed the manager, and the test keeps the pointer for reading and does not
        // delete it.
        mother.SetGoalManager(goals);
        goals->InitGoalManager(&mother);
        // The pup is the last dog made, so mPets.back() below is the target the carry goal has to
        // name.
        if (withYoung) mother.SetDependentID(MakeDog(XPoint(300, 150), "Pup").GetPetID());
        // From 2, the first update leaves 1 and the second reaches 0 and queues the carry, both
        // without handling the surroundings; the third is the first whole frame.
        mother.SetCarryBabyCountdown(2);
        mother.RunUpdate();
        EXPECT_EQ(mother.handled, 0);
        EXPECT_EQ(mother.GetCarryBabyCountdown(), 1);
        mother.RunUpdate();
        EXPECT_EQ(mother.handled, 0) << "the frame that reaches 0 ends early too";
        // The list is checked for being empty before its first entry is read, since the case
        // without a young queues no carry.
        const bool queued = !goals->added.empty() && goals->added[0].kind == eGoalCarryPet;
        EXPECT_EQ(queued, withYoung);
        if (queued) {
            EXPECT_EQ(goals->added[0].priority, 99);
            EXPECT_EQ(goals->added[0].target2.get(), mPets.back().get());
            EXPECT_EQ(goals->added[0].parameters[0], 1);
        }
        mother.RunUpdate();
        EXPECT_EQ(mother.handled, 1);
    }
}

// Growing up by age: below the juvenile age the young stays in the nursery with its mother.
TEST_F(PetFrameTest, YoungGrowUpAtTwelveAndStayDependentAtEleven)
{
    MakeArea("Nursery");
    BuildYoungAsDogs();
    struct Case {
        int age;
        bool grows;
    };
    for (const Case c : {Case{11, false}, Case{12, true}}) {
        SCOPED_TRACE(c.age);
        PetSpriteFrameDog& mother = MakeDog(XPoint(100, 150), "Mum");
        KoviInfo* record = mother.GetKoviInfo();
        record->isFemale = 1;
        record->offspring[0] = std::make_unique<KoviInfo>();
        KoviInfo& young = *record->offspring[0];
        // Kept apart from the slot, because a grown young is let go from the mother's record and
        // the slot is then null.
        KoviInfo* youngRecord = &young;
        young.isDependent = 1;
        young.biorhythms.SetSize(eBioCount);
        young.biorhythms[eBioAge].SetVal(c.age);
        young.ancestry = std::make_unique<AncestryInfo>(true, true);
        // 11 gives 51 and 12 gives 52, so the entry of the first case, which stays listed, cannot
        // match the young of the second.
        young.ancestry->guid.bytes[0] = uint8_t(40 + c.age);
        LoadInfo entry(-1, "Pup");
        entry.guid = young.ancestry->guid;
        // The entry carries the young's own identifier, which ties it to the record appended
        // beside it.
        KoviInfo::s_AdoptedPetLoadInfo.Append(entry);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(&young));
        const size_t petsBefore = mPets.size();

        GetKoviApp().mInFrame = true;
        mother.RunUpdate();
        GetKoviApp().mInFrame = false;
        ASSERT_EQ(mPets.size(), petsBefore + 1) << "the young is rebuilt from its entry";
        PetSprite& pup = *mPets.back();
        EXPECT_EQ(pup.GetKoviInfo(), &young);
        EXPECT_EQ(mother.GetBirthStage(), -1);
        EXPECT_STREQ(g_Oberon.GetNextArea() ? g_Oberon.GetNextArea()->GetName() : "", "Nursery");
        // The mother is marked for deletion when her young grows up and stays when it does not.
        EXPECT_EQ(mother.GetShouldIBeDeleted(), c.grows);
        EXPECT_EQ(young.GetIsDependent(), !c.grows);
        // A grown young has no carer, which is -1; one still dependent is put in its mother's
        // care.
        EXPECT_EQ(pup.GetCarerID(), c.grows ? -1 : mother.GetPetID());
        int dialogs = 0;
        for (int i = 0; i < GetKoviApp().mCommandList.GetCount(); ++i)
            dialogs += GetKoviApp().mCommandList[i].kind == eShlReqGrowingUp;
        EXPECT_EQ(dialogs, c.grows ? 1 : 0);
        if (!c.grows) {
            EXPECT_EQ(pup.GetDrawPoint().y, 500);
        }
        // Once run, the sequence waits for the next initialisation.
        mother.RunUpdate();
        EXPECT_EQ(mPets.size(), petsBefore + 1);
        // A grown young's record leaves its mother's for the adopted list, which the test stands in for.
        EXPECT_EQ(record->offspring[0].get() == nullptr, c.grows);
        if (c.grows) mRecords.emplace_back(youngRecord);
        // Back to the first area and with the commands cleared, so the second case starts from the
        // same place as the first.
        g_Oberon.SetNextArea("Family Room");
        g_Oberon.RunTransitions();
        GetKoviApp().mCommandList.Clear();
        // The mark is taken back so that the mother stays an ordinary pet until TearDown.
        mother.SetShouldIBeDeleted(false);
    }
}

// A young that cannot come back through an entry of its own: one out already is the pet that grows up, at its own
// age; one listed nowhere stays in its mother's record rather than be let go to nobody.
TEST_F(PetFrameTest, AYoungOutAlreadyGrowsUpAsItselfAndOneListedNowhereStaysWithItsMother)
{
    MakeArea("Nursery");
    // Any call to the builder is a failure here: the young is either out already or has no entry
    // to be built from.
    PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* {
        ADD_FAILURE() << "no second pet is built for a young";
        return nullptr;
    });
    struct Case {
        const char* name;
        bool out;
        int age;
        bool grows;
    } cases[] = {
        {"out already, grown", true, 12, true},
        {"out already, still young", true, 11, false},
        {"listed nowhere, grown", false, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PetSpriteFrameDog& mother = MakeDog(XPoint(100, 150), "Mum");
        KoviInfo* record = mother.GetKoviInfo();
        KoviInfo& young = GiveOneYoung(*record, c.age);
        PetSpriteFrameDog* pup = nullptr;
        if (c.out) {
            pup = &MakeDog(XPoint(300, 150), "Pup");
            // The shared identifier and the shared record make the pet already out and the young
            // in the mother's slot one and the same.
            young.ancestry->guid = pup->GetLoadInfo().guid;
            pup->SetKoviInfo(&young);
            KoviInfo::s_AdoptedPetLoadInfo.Append(pup->GetLoadInfo());
            KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(&young));
        }

        GetKoviApp().mInFrame = true;
        // RunGrowingUp returns how many grew up, so 1 or 0 here. It is called directly, without
        // the rest of the frame.
        EXPECT_EQ(mother.RunGrowingUp(), c.grows ? 1 : 0);
        GetKoviApp().mInFrame = false;
        EXPECT_EQ(young.biorhythms[eBioAge].GetVal(), c.age) << "its age is its own";
        EXPECT_EQ(young.GetIsDependent(), !c.grows);
        EXPECT_EQ(record->offspring[0].get() == &young, !c.grows) << "only a grown young leaves its mother's record";
        // The pet out already keeps the very record it had, grown or not.
        if (pup) { EXPECT_EQ(pup->GetKoviInfo(), &young); }
        // A grown young's record leaves its mother's for the adopted list, which the test stands in for.
        if (c.grows) mRecords.emplace_back(&young);
        GetKoviApp().mCommandList.Clear();
        mother.SetShouldIBeDeleted(false);
    }
}

// How many pet files in `folder` hold the pet `guid`: as themselves, or as a young inside.
int PetFrameHolders(const std::filesystem::path& folder, const XGUID& guid)
{
    int n = 0;
    // With an error code the iterator reports a folder that is not there instead of throwing, and
    // the count is then 0. The folder for unfinished moves may well be missing.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".pet") continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LoadInfo info;
        KoviInfo record;
        // A file that cannot be read whole counts as holding nobody, so a half-written one does
        // not pass for the young's home.
        if (ReadPetBytes(bytes, info, record) != PetFileStatus::Ok) continue;
        n += info.guid == guid;
        // A pet with a file of its own that also still sits in its mother's file counts as 2,
        // which is what the test must never see.
        for (const auto& y : record.offspring) n += y && y->ancestry && y->ancestry->guid == guid;
    }
    return n;
}

// A young that grows up on stage leaves its mother's file for one of its own in one step: a run killed at any point
// of that save leaves it in one pet file of the folder (or written whole where the next start finishes its move),
// never in two and never in none.
TEST_F(PetFrameTest, AGrowingUpKilledAtAnyPointOfItsSaveLeavesTheYoungInOneFile)
{
    MakeArea("Nursery");
    BuildYoungAsDogs();
    const std::filesystem::path folder = m_temp / "user" / "Adopted Kovi";
    // Static because the hook captures nothing. s_killAt says at which step the child dies, and
    // s_steps counts the steps it has come to.
    static int s_killAt, s_steps;
    bool finished = false;
    // Each round kills one step later. The loop ends with the first round whose child gets through
    // the save before the step is reached; 40 keeps it from running on for ever.
    for (s_killAt = 1; !finished && s_killAt < 40; ++s_killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(s_killAt));
        // Each round starts with an empty folder, so the files counted are those of this round.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        PetSpriteFrameDog& mother = MakeDog(XPoint(100, 150), "Mum");
        Adopt(mother);
        KoviInfo* record = mother.GetKoviInfo();
        KoviInfo& young = GiveOneYoung(*record, KoviInfo::GetJuvenileAge());
        young.ancestry->guid.bytes[0] = 0x70;
        // The rounds add to the same adopted list, so each young needs an identifier of its own.
        young.ancestry->guid.bytes[1] = uint8_t(s_killAt);
        LoadInfo entry(int16_t(3500 + s_killAt), "Pup");
        entry.loadType = kLoadTypeDog;
        entry.guid = young.ancestry->guid;
        KoviInfo::s_AdoptedPetLoadInfo.Append(entry);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(&young));
        // Her file holds the young before it grows up.
        ASSERT_TRUE(KoviInfo::SaveAnAdoptedPet(mother.GetLoadInfo(), *record, true));
        ASSERT_EQ(PetFrameHolders(folder, entry.guid), 1);

        // The child works on a copy of the memory but on the same files. Its death leaves the
        // parent's mother and young as they were, and the parent then reads what reached the disk.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            s_steps = 0;
            platform::SetReplaceStepHook([](platform::ReplaceStep, const std::filesystem::path&) {
                // _exit runs no destructors and flushes nothing, so the files stay as they were at
                // that step, as after a sudden kill.
                if (++s_steps == s_killAt) _exit(3);
            });
            GetKoviApp().mInFrame = true;
            // The exit status tells the outcomes apart: 0 for a young that grew up with the save
            // complete, 1 for one that did not grow up, 3 for a child killed at its step.
            _exit(mother.RunGrowingUp() == 1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "the young did not grow up";
        finished = WEXITSTATUS(status) == 0;
        // The upper limit looks at the pet folder alone. The lower one adds the .growing folder,
        // where a file already written whole may still wait for its move.
        EXPECT_LE(PetFrameHolders(folder, entry.guid), 1) << "one pet in two files of the folder";
        EXPECT_GE(PetFrameHolders(folder, entry.guid) + PetFrameHolders(folder / ".growing", entry.guid), 1)
            << "the young is in no file";
        // In the parent the young never grew up, and its mother must not write that older picture
        // over the files when she is destroyed.
        mother.mPetFlags |= PetSprite::kDontSaveInDestructor;
    }
    ASSERT_TRUE(finished) << "the save ran to its end";
    // The counter is raised once more after the last round, so a value above 3 means that the save
    // finished in round 3 or later and had at least two steps to be killed at.
    EXPECT_GT(s_killAt, 3) << "the save has steps to be killed at";
    EXPECT_TRUE(std::filesystem::exists(PetFile("Pup")));
    EXPECT_FALSE(std::filesystem::exists(folder / ".growing"));
}

TEST_F(PetFrameTest, MoreThanTwentyFramesInTheNurserySettleItAndLeavingStartsTheCountAgain)
{
    MakeArea("Nursery", true);
    PetSpriteFrameDog& dog = MakeDog();
    // The limit is more than 20: after 20 updates the flag is still clear, and the 21st sets it.
    for (int frame = 1; frame <= 20; ++frame) dog.RunUpdate();
    EXPECT_EQ(dog.GetNurseryFrames(), 20);
    EXPECT_FALSE(Get_ShlGlobals()->mNurserySettled);
    dog.RunUpdate();
    EXPECT_TRUE(Get_ShlGlobals()->mNurserySettled);
    g_Oberon.SetNextArea("Family Room");
    g_Oberon.RunTransitions();
    // The count goes back to 0 in an update outside the nursery, so one frame has to run after the
    // move.
    dog.RunUpdate();
    EXPECT_EQ(dog.GetNurseryFrames(), 0);
}

// A new state drops the old state's turn toward its target, except where the hand or a fall keeps the pet.
TEST_F(PetFrameTest, ANewStateSettlesAnAlignmentWhereItIsUnlessThePetIsHeldOrFalling)
{
    PetSpriteFrameDog& dog = MakeDog();
    struct Case {
        int state;
        bool keepsTurning;
    };
    for (const Case c : {Case{eStateLocomote, false}, Case{eStateHeld, true}, Case{eStateDropped, true},
                         Case{eStateDroppedInBasket, true}, Case{eStateSnagHanging, true}, Case{eState, false}}) {
        SCOPED_TRACE(c.state);
        Fudger& body = dog.GetFudger(kFudgerRotation);
        int value = body.InternalUpdate(10);
        // The turn is set 50 beyond the present value and spread over 10 steps, and the state
        // changes before the first step is taken.
        body.SetupAlign(value + 50);
        body.AlignOverStepsGo(10);
        dog.NewState(c.state);
        const int start = value;
        // 12 updates are more than the 10 steps, so a turn that was kept has arrived at start +
        // 50, while a dropped one has not moved from start.
        for (int frame = 0; frame < 12; ++frame) value = body.InternalUpdate(value);
        EXPECT_EQ(value, c.keepsTurning ? start + 50 : start);
    }
}

TEST_F(PetFrameTest, TheScreenSaverStartIsAlwaysOutsideThePlayRectangle)
{
    PetSpriteFrameDog& dog = MakeDog();
    auto* goals = new RecordingGoals;
    dog.SetGoalManager(goals);
    goals->InitGoalManager(&dog);
    const XRect play = Get_ShlGlobals()->mShlRect;
    bool sides[4] = {};
    // The start is drawn at random, so 400 fixed seeds are tried; the failure text names the seed
    // that put the pet inside.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        platform::GlobalRandom().Seed(seed);
        dog.StartOutsidePlayRect();
        const XPoint at = dog.GetDrawPoint();
        ASSERT_FALSE(play.Contains(at)) << "seed " << seed;
        sides[0] |= at.x == -10000;
        // The far sides lie 10000 beyond the play area's size: for a width of 640 that would be
        // 10640.
        sides[1] |= at.x == play.Width() + 10000;
        sides[2] |= at.y == -10000;
        sides[3] |= at.y == play.Height() + 10000;
    }
    // All four sides have to turn up, or a draw that keeps to one side would pass as well.
    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]);
    EXPECT_TRUE(dog.GetScreenSaverGoals());
    ASSERT_FALSE(goals->added.empty());
    EXPECT_EQ(goals->added.back().kind, eGoalSSIdle);
    EXPECT_EQ(goals->added.back().priority, 99);
}

TEST_F(PetFrameTest, ThePerfectHappinessDialogIsAskedForAtMostOncePerRecord)
{
    struct Case {
        const char* name;
        // The rows sit on both limits: neglect of 10 and age of 50 still ask, while neglect of 11
        // or age of 49 does not.
        int neglect, age;
        const char* adopter;
        const char* area;
        bool asked;
    };
    const Case cases[] = {
        {"happy grown pet", 10, 50, "Ann", "Family Room", true},
        {"neglected", 11, 60, "Ann", "Family Room", false},
        {"too young", 0, 49, "Ann", "Family Room", false},
        {"no adopter", 0, 60, "", "Family Room", false},
        {"at the adoption centre", 0, 60, "Ann", "Adoption Center", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The family room exists from SetUp, so an area is made just when it is not there yet.
        if (!g_Oberon.GetArea(c.area)) MakeArea(c.area);
        g_Oberon.SetNextArea(c.area);
        g_Oberon.RunTransitions();
        PetSpriteFrameDog& dog = MakeDog();
        tlvector<XBrain>& drives = dog.GetKoviInfo()->biorhythms;
        drives[eBioNeglect].SetVal(c.neglect);
        drives[eBioAge].SetVal(c.age);
        dog.GetKoviInfo()->ownerName->AdoptText(c.adopter, -1);
        GetKoviApp().mCommandList.Clear();
        GetKoviApp().mInFrame = true;
        // Three frames with the conditions still met would ask three times if the record did not
        // remember the first.
        for (int frame = 0; frame < 3; ++frame) dog.RunUpdate();
        GetKoviApp().mInFrame = false;
        int asked = 0;
        for (int i = 0; i < GetKoviApp().mCommandList.GetCount(); ++i)
            asked += GetKoviApp().mCommandList[i].kind == eShlReqPerfectHappiness;
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        // The record's happyCertificate is that memory: it is set when the dialog was asked for
        // and stays 0 otherwise.
        EXPECT_EQ(dog.GetKoviInfo()->happyCertificate != 0, c.asked);
    }
}

TEST_F(PetFrameTest, AScriptIsPoppedAtMostOncePerFrame)
{
    PetSpriteFrameDog& dog = MakeDog();
    dog.PushUAction(1);
    CShlGlobals* g = Get_ShlGlobals();
    g->mFrameCount = 10;
    // -1 has all its bits set, so the cleared lowest bit shows that the pop wrote a result, and a
    // -1 left standing shows that it did not.
    int result = -1;
    EXPECT_FALSE(dog.PopScript(&result));
    EXPECT_EQ(result & 1, 0);
    result = -1;
    EXPECT_TRUE(dog.PopScript(&result)) << "the same frame pops nothing";
    EXPECT_EQ(result, -1);
    // A new frame number is enough to allow one more pop; the second call in the same frame is
    // turned away again.
    g->mFrameCount = 11;
    EXPECT_FALSE(dog.PopScript(&result));
    EXPECT_TRUE(dog.PopScript(&result));
}

TEST_F(PetFrameTest, ThePetIsNotDrawnBeforeItComesOutWhileItsShowFlagIsClear)
{
    PetSpriteFrameDog& dog = MakeDog();
    XDrawPort port;
    const XRect bounds(0, 0, 640, 480);
    port.XInitPort(&bounds, 24, true, true, false);
    // Without a palette every colour is black: anything drawn shows on white.
    auto drawn = [&] {
        // White all over before each drawing, so traces of the case before cannot be taken for the
        // pet.
        std::memset(port.GetBits(), 0xFF, size_t(port.GetByteSize()));
        XRect where = dog.GetDrawRect();
        dog.Draw(&where, &where, &port, EStackDraw(0));
        const uint8_t* bits = port.GetBits();
        // One byte that is no longer 0xFF is enough to say that something was drawn.
        for (int i = 0; i < port.GetByteSize(); ++i)
            if (bits[i] != 0xFF) return true;
        return false;
    };
    struct Case {
        bool show;
        int state;
        bool drawn;
    };
    // The clear flag hides the pet while it waits at the door and in the conceive state; a held
    // pet is drawn in spite of it.
    for (const Case c : {Case{true, eStatePreExitPetDoor, true}, Case{false, eStatePreExitPetDoor, false},
                         Case{false, eStateConceive, false}, Case{false, eStateHeld, true}}) {
        SCOPED_TRACE(c.state);
        dog.SetShow(c.show);
        dog.NewState(c.state);
        EXPECT_EQ(drawn(), c.drawn);
    }
}

// Saving belongs to the world's deletion pass: a pet deleted outright writes nothing.
TEST_F(PetFrameTest, TheDeletionPassSavesThePetAndItsDestructionSavesNothing)
{
    PetSpriteFrameDog& kept = MakeDog(XPoint(100, 150), "Keeper");
    Adopt(kept);
    const int32_t before = kept.GetKoviInfo()->times[KoviInfoPOD::kLastSaved];
    // The clock is moved on by 5000 seconds, so a save made now has a later time than the one the
    // record was given before.
    mClock.Set(0, 1'700'005'000);
    kept.SetShouldIBeDeleted(true);
    // The pass saves the marked pet and destroys it.
    g_Oberon.FixShouldIBeDeleted();
    // The pet is gone by now, so its pointer is let go without being deleted a second time. Just
    // the address is compared, and the null entry left behind is skipped in TearDown.
    for (auto& pet : mPets)
        if (pet.get() == &kept) pet.release();
    ASSERT_TRUE(std::filesystem::exists(PetFile("Keeper")));
    LoadInfo info;
    KoviInfo read;
    ASSERT_TRUE(KoviInfo::LoadAnAdoptedPet(PetFile("Keeper").string().c_str(), info, read, nullptr, false));
    EXPECT_GT(read.times[KoviInfoPOD::kLastSaved], before);
    EXPECT_NE(read.thumbnail, nullptr) << "its head shot goes with it";

    PetSpriteFrameDog& dropped = MakeDog(XPoint(300, 150), "Dropped");
    Adopt(dropped);
    // The pet is destroyed by its owner without the deletion pass, which is the case that must
    // leave no file.
    mPets.pop_back();
    EXPECT_FALSE(std::filesystem::exists(PetFile("Dropped")));
}

TEST_F(PetFrameTest, TheHeadShotIsOneHundredEightByEighty)
{
    PetSpriteFrameDog& dog = MakeDog();
    dog.CreateHeadShot(kColorHighlight);
    XDib* shot = dog.GetAdptIcon();
    ASSERT_NE(shot, nullptr);
    XBitmapInfoHeader header;
    ASSERT_TRUE(DibInfo(shot->GetDib(), header));
    EXPECT_EQ(header.biWidth, 108);
    // The height of a bitmap may be negative when its rows run from the top down, so its size is
    // compared without the sign.
    EXPECT_EQ(std::abs(header.biHeight), 80);

    // Around the pet the picture shows the highlight, not the art's background key.
    XDrawPort* shown = shot->GetBitmap();
    ASSERT_NE(shown, nullptr);
    // The corner is read as three bytes for one pixel, which holds for 24 bits and no other depth.
    ASSERT_EQ(shown->GetDepth(), 24);
    const uint8_t* corner = shown->GetBits();
    // The first byte goes lowest and the third highest, the order PaletteBGR gives its colour in.
    EXPECT_EQ(uint32_t(corner[0] | corner[1] << 8 | corner[2] << 16), xpix::PaletteBGR(kColorHighlight));
}

// A young born in the nursery keeps its record: only the litter's genome, ancestry, conception time and flag go.
TEST_F(PetFrameTest, ADueBirthGoesToTheNurseryAndClearsThePregnancyButKeepsTheLitterCount)
{
    MakeArea("Nursery");
    struct Case {
        int daysPregnant;
        bool due;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.daysPregnant);
        PetSpriteFrameDog& mother = MakeDog(XPoint(100, 150), "Mum");
        KoviInfo* record = mother.GetKoviInfo();
        record->isFemale = 1;
        record->litterCount = 3;
        record->litterGenome = std::make_unique<Genome>();
        record->litterAncestry = std::make_unique<AncestryInfo>(true, true);
        // The time is set back by whole days of 86400 seconds: two days, 172800 seconds, are due
        // and one day is not.
        record->conceptionTime = int32_t(platform::LocalTime().seconds) - c.daysPregnant * 86400;
        record->litterFlag = 1;
        GetKoviApp().mCommandList.Clear();
        GetKoviApp().mInFrame = true;
        // The first frame moves the stage to 1 and asks for the nursery; the second brings the
        // birth and sets the stage to -1.
        mother.RunUpdate();
        EXPECT_EQ(mother.GetBirthStage(), c.due ? 1 : 0);
        const Area* next = g_Oberon.GetNextArea();
        // The pointer is tested first because without a due birth there may be no next area to
        // name.
        EXPECT_EQ(next && std::strcmp(next->GetName(), "Nursery") == 0, c.due);
        EXPECT_TRUE(record->GetIsPregnant()) << "the birth comes on the next frame";
        mother.RunUpdate();
        GetKoviApp().mInFrame = false;
        EXPECT_EQ(mother.GetBirthStage(), c.due ? -1 : 0);
        EXPECT_EQ(record->GetIsPregnant(), !c.due);
        EXPECT_EQ(record->litterAncestry == nullptr, c.due);
        EXPECT_EQ(record->conceptionTime == 0, c.due);
        EXPECT_EQ(record->litterFlag == 0, c.due);
        // The litter count is left at 3 in both cases, unlike the pregnancy's own fields above.
        EXPECT_EQ(record->litterCount, 3);
        int births = 0;
        for (int i = 0; i < GetKoviApp().mCommandList.GetCount(); ++i)
            births += GetKoviApp().mCommandList[i].kind == eShlReqBirth;
        EXPECT_EQ(births, c.due ? 1 : 0);
        g_Oberon.SetNextArea("Family Room");
        g_Oberon.RunTransitions();
    }
}

TEST_F(PetFrameTest, InTheScreenSaverADeletedPetMovesToTheCribInstead)
{
    worldtest::TestArea& crib = MakeArea("Crib");
    struct Case {
        bool screenSaver, dontSave;
        bool toCrib;
    };
    // The crib takes the pet when the screen saver runs and the pet may be saved; with the
    // do-not-save flag it is marked for deletion as usual.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.screenSaver << c.dontSave);
        PetSpriteFrameDog& dog = MakeDog();
        Get_ShlGlobals()->mScreenSaverRunning = c.screenSaver;
        if (c.dontSave) dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        dog.SetShouldIBeDeleted(true);
        // The flag is up for the one call under test, so the reads and clean-up below run under
        // ordinary conditions.
        Get_ShlGlobals()->mScreenSaverRunning = false;
        EXPECT_EQ(dog.GetShouldIBeDeleted(), !c.toCrib);
        if (c.toCrib) {
            EXPECT_EQ(dog.GetInHost(), &crib);
        }
        dog.SetShouldIBeDeleted(false);
    }
}

} // namespace

// The pose the dog stands in does not step a script by itself, so the two queued actions can show
// up just because the update plays them anyway.
TEST_F(PetFrameTest, APetWhoseStateDoesNotStepItsScriptStillPlaysWhatItWasGiven)
{
    PetSpriteFrameDog& dog = MakeDog();
    dog.SetGoalManager(new RecordingGoals);
    CShlGlobals* g = Get_ShlGlobals();
    g->mFrameCount = 100;
    dog.ResetStack(ResetType(0), 5);
    dog.PushUAction(eUActionWalkStep);
    dog.PushUAction(eUActionStandIdle);
    // The queued actions are species-neutral numbers, while GetCurrentAction gives the dog's own,
    // so both are mapped before they are compared.
    const int walk = dog.MapFromUAction(eUActionWalkStep);
    const int stand = dog.MapFromUAction(eUActionStandIdle);
    std::vector<int> played;
    for (int frame = 0; frame < 200; ++frame) {
        // A script is popped at most once per frame number, so without this step the 200 updates
        // would play no further than the first.
        ++g->mFrameCount;
        dog.RunUpdate();
        const int action = dog.GetCurrentAction();
        // An action is noted when it differs from the last one, so the list is a short order of
        // play rather than 200 entries.
        if (played.empty() || played.back() != action) played.push_back(action);
    }
    std::string seen;
    for (int action : played) seen += std::to_string(action) + " ";
    const auto walked = std::find(played.begin(), played.end(), walk);
    ASSERT_NE(walked, played.end()) << seen;
    // The search starts at the walk, so a stand that came earlier does not count: the actions must
    // play in the order they were given.
    EXPECT_NE(std::find(walked, played.end(), stand), played.end()) << seen;
}
