/*
 * Tests the pet module: when a pet comes out and which one, how the screen saver fetches its pets,
 * what a frame does when it is skipped or throws, and what start-up sets up. Most tests arrange
 * the shared globals through Shl(), call CheckForPetToComeOut or DoDrawFrame once, and read what
 * the recording case, chooser or breed was asked to do. The check rewrites the countdown in
 * mInterval, so tests that repeat it set the countdown again first. Three derived fixtures add
 * typed access to the case, a running screen saver, and a captured trace.
 */
#include "Kovi/world/PetModuleFixture.h"

#include "Engine/core/XApex.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/GlobalKoviData.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Engine/stage/XStage.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Support/ProgramResources.h"

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace petmoduletest {
namespace {

using Load = RecordingCase::Load;

class PetModuleRules : public PetModuleTest {
protected:
    // Valid only after PutCase has placed a RecordingCase, since the cast is unchecked and the
    // pointer is null before that.
    RecordingCase& Case() { return static_cast<RecordingCase&>(*m_case); }
};

// Each row changes one thing in a world where pet 201 would otherwise come out, and lists the
// exact loads expected. An empty list means the rule kept the pet in.
TEST_F(PetModuleRules, ComeOutRulesDecideWhetherAndWhichAdoptedPetComesOut)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        // Each load is the pet's identifier, then whether it is announced and whether it is
        // reported. Playpen pets are expected announced, pets brought by the countdown are not.
        std::vector<Load> loads;
    };
    // Pet 201 is adopted and at home; every row starts with the countdown run out at frame 5000, long after the
    // last pet came out, so that a pet comes out unless a rule keeps it in. With a pet out already the draw is
    // rarely won: those rows name 201 as the playpen pet of frame 1, which comes out whenever there is room.
    const auto summon = [this] {
        Shl().mPetsInPlaypen[0] = 201;
        Shl().mFrameCount = 1;
    };
    const std::vector<Row> rows = {
        {"the countdown ran out, nobody is out", [] {}, {{201, false, false}}},
        {"the only adopted pet is out", [this] { PetOut(201); }, {}},
        {"one other pet out", [&] {
             // One pet out leaves room for a second, so 201 still comes. The next row has two out,
             // and there the same summons brings nobody.
             PetOut(301);
             summon();
         },
         {{201, true, false}}},
        {"two pets out", [&] {
             PetOut(301);
             PetOut(302);
             summon();
         },
         {}},
        {"a pet still behind its door", [&] {
             // A single pet out would leave room, but one that has not yet come through its door
             // blocks the next.
             PetOut(301).SetBehindPetDoor(true);
             summon();
         },
         {}},
        {"a dependant out does not count", [this] { PetOut(301).dependent = true; }, {{201, false, false}}},
        {"the countdown still runs", [this] { Shl().mInterval = 2; }, {}},
        {"the first run's pet comes at frame 20 whatever the countdown", [this] {
             // The countdown is far from finished at 500, so only the rule for frame 20 of a first
             // run can bring the pet.
             Shl().mFirstTimeRun = true;
             Shl().mFrameCount = 20;
             Shl().mInterval = 500;
         },
         {{201, false, false}}},
        {"a popup menu is open", [this] { Shl().mPopupMenuUp = true; }, {}},
        {"a dialog is open", [this] { Shl().mModalBoxCount = 1; }, {}},
        {"the case is at its small size", [this] { Case().SetCaseSize(2); }, {}},
        {"the pet ran away", [] { KoviInfo::s_AdoptedPetKoviInfo[0]->header[KoviInfoPOD::kRunawayThreshold] = 0; }, {}},
        {"the pet awaits its import answer", [] { KoviInfo::s_AdoptedPetLoadInfo[0].flags |= 0x400; }, {}},
        {"playpen entry at frame 1, countdown running", [this] {
             // Pet 201 is at home too, but the entry names 202, and the countdown of 900 rules out
             // an ordinary arrival.
             Adopt(202, "Rolo");
             Shl().mPetsInPlaypen[0] = 202;
             Shl().mFrameCount = 1;
             Shl().mInterval = 900;
         },
         {{202, true, false}}},
        {"playpen entry at frame 80, countdown running", [this] {
             Adopt(202, "Rolo");
             Shl().mPetsInPlaypen[0] = 202;
             Shl().mFrameCount = 80;
             Shl().mInterval = 900;
         },
         {{202, true, false}}},
        {"playpen entry at another frame waits", [this] {
             // Entries are looked at only in particular frames, 1 and 80 in these rows. Frame 2 is
             // neither, so 202 stays in.
             Adopt(202, "Rolo");
             Shl().mPetsInPlaypen[0] = 202;
             Shl().mFrameCount = 2;
             Shl().mInterval = 900;
         },
         {}},
        {"the second playpen entry goes first", [this] {
             // Both entries are filled at frame 1, and the one at index 1 wins. Index 0 is left
             // for frame 80, as the next test shows.
             Adopt(202, "Rolo");
             Adopt(203, "Tuft");
             Shl().mPetsInPlaypen[0] = 202;
             Shl().mPetsInPlaypen[1] = 203;
             Shl().mFrameCount = 1;
         },
         {{203, true, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp once, so each row first takes that world down and
        // builds a new one. The last row's world is taken down by the framework, which keeps the
        // calls paired.
        TearDown();
        SetUp();
        // The case keeps its size in the settings: each row's case starts at its default size.
        g_DataFile.DelInstData("Case Size");
        PutCase<RecordingCase>();
        Adopt(201);
        // Runs after the case and pet 201 are in place, because several rows alter that pet's
        // record or the case itself.
        row.arrange();
        // The set-up leaves the countdown at 1, which this one call uses up. The row that sets 2
        // is still waiting after it and loads nothing.
        m_module->CheckForPetToComeOut();
        EXPECT_EQ(Case().loads, row.loads);
    }
}

// Follows two entries through the two frames that serve them: frame 1 uses up index 1 and leaves
// index 0 alone, and frame 80 uses up index 0. An entry is cleared even when its pet is already
// out and nothing is loaded.
TEST_F(PetModuleRules, PlaypenEntriesAreUsedUpOnceWhetherOrNotThePetCameOut)
{
    PutCase<RecordingCase>();
    Adopt(201);
    Adopt(202, "Rolo");
    Shl().mPetsInPlaypen[0] = 201;
    Shl().mPetsInPlaypen[1] = 202;
    Shl().mFrameCount = 1;
    Shl().mInterval = 900;
    m_module->CheckForPetToComeOut();
    EXPECT_EQ(Shl().mPetsInPlaypen[1], 0);
    EXPECT_EQ(Shl().mPetsInPlaypen[0], 201);

    // The first one is out already when frame 80 comes: its entry goes and nothing more comes out.
    PetOut(201);
    Shl().mFrameCount = 80;
    // Keeps the ordinary countdown from bringing a pet, so that any load would have to come from
    // the playpen entry.
    Shl().mInterval = 900;
    m_module->CheckForPetToComeOut();
    EXPECT_EQ(Shl().mPetsInPlaypen[0], 0);
    // Still the single load from frame 1; the second check added none.
    ASSERT_EQ(Case().loads.size(), 1u);
    EXPECT_EQ(Case().loads[0].id, 202);
}

TEST_F(PetModuleRules, NoPetComesOutInTheNurseryOrWhereThereIsNoDoor)
{
    PutCase<RecordingCase>();
    Adopt(201);
    // MakeScene enters the new scene and GoTo brings the case along, so the door is present and
    // only the scene's name can hold the pet back.
    MakeScene<worldtest::TestArea>("Nursery");
    Shl().mInterval = 0;
    m_module->CheckForPetToComeOut();
    EXPECT_TRUE(Case().loads.empty()) << "Nursery";
    MakeScene<worldtest::TestArea>("NURSERY");
    // The previous check drew a new wait, so the countdown is run out again by hand before each
    // further check.
    Shl().mInterval = 0;
    m_module->CheckForPetToComeOut();
    EXPECT_TRUE(Case().loads.empty()) << "names are compared without regard to case";

    // Back in the room, with the case's door taken away.
    GoTo("Family Room");
    // The pointer is kept because the door is used again below, after the case has let go of it.
    Sprite_Door* door = Case().GetDoor();
    ASSERT_NE(door, nullptr);
    Case().RemVrel(*door);
    Shl().mInterval = 0;
    m_module->CheckForPetToComeOut();
    EXPECT_TRUE(Case().loads.empty());

    // A door anywhere in the scene, even inside another sprite, will do.
    auto* shelf = new VrelSprite;
    shelf->SetLoadInfo(LoadInfo(600, "Shelf"));
    g_Oberon.AddVrel(*shelf);
    shelf->InitHost(eOpenAll, false, 0);
    g_Oberon.MoveVrelToHere(*shelf, -1);
    // The door now sits two levels down, in the shelf in the scene, and the search must go into
    // the sprites to find it.
    shelf->AddVrel(*door, -1);
    Shl().mInterval = 0;
    m_module->CheckForPetToComeOut();
    // The first load of the whole test, since each check before this one left the list empty.
    EXPECT_EQ(Case().loads.size(), 1u);
}

// With no pet adopted nothing can come out, yet the next wait is drawn all the same. The waits are
// 600 plus a multiple of 20, up to 600 + 29 x 20 = 1180. Fixed seeds make the 200 draws
// repeatable, and both ends must turn up among them.
TEST_F(PetModuleRules, TheNextCheckWaitsHalfAMinuteOrMoreInAScene)
{
    PutCase<RecordingCase>();
    std::set<int> waits;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        platform::GlobalRandom().Seed(seed);
        Shl().mInterval = 0;
        m_module->CheckForPetToComeOut();
        waits.insert(Shl().mInterval);
    }
    EXPECT_EQ(*waits.begin(), 600);
    EXPECT_EQ(*waits.rbegin(), 1180);
    for (int wait : waits) EXPECT_EQ(wait % 20, 0);
}

// A pet counts as neglected only if it was last played with long enough ago; among those, the
// highest neglect value wins. Content has the highest value, 90, but was played with today, so
// forgotten with 70 comes before lonely with 40.
TEST_F(PetModuleRules, TheMostNeglectedPetComesFirst)
{
    PutCase<RecordingCase>();
    // Three days back, in seconds. Adopt fills times[5] with the present time, so only the two
    // pets changed below look left alone.
    const int32_t longAgo = int32_t(XTimestamp::Now().GetTime()) - 3 * 86400;
    KoviInfo& content = Adopt(201, "Pip");
    KoviInfo& lonely = Adopt(202, "Rolo");
    KoviInfo& forgotten = Adopt(203, "Tuft");
    content.biorhythms[KoviInfoPOD::kNeglect].SetVal(90); // played with today: not neglected
    lonely.times[5] = longAgo;
    lonely.biorhythms[KoviInfoPOD::kNeglect].SetVal(40);
    forgotten.times[5] = longAgo;
    forgotten.biorhythms[KoviInfoPOD::kNeglect].SetVal(70);
    m_module->CheckForPetToComeOut();
    ASSERT_EQ(Case().loads.size(), 1u);
    EXPECT_EQ(Case().loads[0].id, 203);

    // Below its record's floor a neglected pet does not count as such.
    forgotten.header[5] = 80;
    lonely.header[5] = 80;
    tlvector<int> candidates;
    // Candidates are positions in the list of adopted pets, not identifiers: 1 is Rolo and 2 is
    // Tuft.
    candidates.Append(1);
    candidates.Append(2);
    int most = -1, neglect = -1;
    m_module->GetMostNeglectedPet(candidates, most, neglect);
    EXPECT_EQ(most, -1);
}

TEST_F(PetModuleRules, TheAdoptionCentreBringsOutABreedBelowTheCountLessTwo)
{
    // The small case size keeps adopted pets in elsewhere, but the chooser must still bring out
    // its candidates here.
    PutCase<RecordingCase>().SetCaseSize(2);
    MakeScene<worldtest::TestArea>("Adoption Center");
    Shl().mShlMode = eShlAdoption;
    auto* chooser = new RecordingAdpt;
    chooser->SetLoadInfo(LoadInfo(700, "Adpt"));
    g_Oberon.AddVrel(*chooser);
    // The global does not own the chooser, which the manager deletes with its other sprites. The
    // fixture clears it before that happens.
    g_Adpt = chooser;
    for (int i = 0; i < 5; ++i) DownloadInfo::s_DownloadedKovi.Append(LoadInfo(-1, "Breed"));
    std::set<int> commands;
    std::set<int> waits;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        platform::GlobalRandom().Seed(seed);
        chooser->commands.clear();
        Shl().mInterval = 0;
        m_module->CheckForPetToComeOut();
        commands.insert(chooser->commands.begin(), chooser->commands.end());
        waits.insert(Shl().mInterval);
    }
    // Commands are 3000 plus a position in the catalogue. With five breeds listed the last two are
    // left out, so the positions run from 0 to 2.
    EXPECT_EQ(commands, (std::set<int>{3000, 3001, 3002}));
    EXPECT_TRUE(Case().loads.empty()) << "adopted pets stay home in the adoption centre";
    // Candidates follow each other much faster than pets in an ordinary scene, where the shortest
    // wait is 600.
    EXPECT_EQ(*waits.begin(), 40);
    EXPECT_EQ(*waits.rbegin(), 180);

    // With only the two breeds that are never offered, no candidate comes.
    DownloadInfo::s_DownloadedKovi.SetSize(2);
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        platform::GlobalRandom().Seed(seed);
        chooser->commands.clear();
        Shl().mInterval = 0;
        m_module->CheckForPetToComeOut();
        EXPECT_TRUE(chooser->commands.empty());
    }
}

class PetModuleScreenSaver : public PetModuleTest {
protected:
    // The flag is raised only after the base fixture has entered its room, so the room is set up
    // as in normal running and only the checks see the screen saver.
    void SetUp() override
    {
        PetModuleTest::SetUp();
        Shl().mScreenSaverRunning = true;
        InstallBreedModule("Hound");
    }
    // The flag is lowered first, so the world is taken down in normal mode and the next test does
    // not start with a screen saver running.
    void TearDown() override
    {
        Shl().mScreenSaverRunning = false;
        PetModuleTest::TearDown();
    }
};

// No case and no door are placed here: a screen-saver pet is made directly in the current scene.
// Its breed name finds the catalogue entry, and that entry's module builds it, so a useless path
// in the stored record does no harm.
TEST_F(PetModuleScreenSaver, APetComesFromItsBreedInTheCatalogueNotFromTheStoredModulePath)
{
    Adopt(201, "Pip", "Hound");
    // Written by another installation: the path names no module of ours.
    std::snprintf(KoviInfo::s_AdoptedPetLoadInfo[0].DName, 260, "%s", "\\Elsewhere\\Hound.dog");
    m_module->CheckForPetToComeOut();
    ASSERT_EQ(RecordingBreed::built, 1);
    RecordingBreed* pet = nullptr;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* p = dynamic_cast<RecordingBreed*>(sprite)) pet = p;
    ASSERT_NE(pet, nullptr);
    ASSERT_EQ(pet->setUps.size(), 1u);
    EXPECT_TRUE(pet->setUps[0].second) << "set up as a screen-saver pet";
    // The same object, not a copy, so what the pet changes in its record is changed in the store.
    EXPECT_EQ(pet->GetKoviInfo(), KoviInfo::s_AdoptedPetKoviInfo[0].get());
    EXPECT_TRUE(pet->GetLoadInfo().flags & 0x200);
    EXPECT_EQ(pet->GetMyAdoptedPetIndex(true), 0);
    EXPECT_EQ(pet->GetInHost(), g_Oberon.GetCurrentArea());
}

// A pet that already exists with the adopted pet's identity must be fetched from wherever it
// stands, not built again. It is reset, told of its new surroundings and taken out from behind its
// door.
TEST_F(PetModuleScreenSaver, APetAlreadyBuiltIsReusedAndLosesItsDoorState)
{
    Adopt(201, "Pip", "Hound");
    // Built in an earlier run of the screen saver and kept in another scene since.
    auto* elsewhere = new worldtest::TestArea("Elsewhere");
    g_Oberon.AddArea(*elsewhere);
    elsewhere->InitHost(eOpenAll, false, 0);
    auto* pet = new RecordingBreed;
    // Giving it the stored load info makes this sprite count as adopted pet 201.
    pet->SetLoadInfo(KoviInfo::s_AdoptedPetLoadInfo[0]);
    g_Oberon.AddVrel(*pet);
    g_Oberon.MoveVrelToHost(*pet, *elsewhere, -1);
    pet->SetBehindPetDoor(true);
    m_module->CheckForPetToComeOut();
    // Only the breed module's factory raises this count. The pet above was made directly, so zero
    // means that no second one was built.
    EXPECT_EQ(RecordingBreed::built, 0);
    EXPECT_EQ(pet->GetInHost(), g_Oberon.GetCurrentArea());
    EXPECT_FALSE(pet->GetIsBehindPetDoor());
    EXPECT_EQ(pet->resets, 1);
    EXPECT_EQ(pet->switches, 1);
}

// Each row blocks the pet for one reason alone; without the change, the same set-up brings it out
// in the tests above.
TEST_F(PetModuleScreenSaver, NoPetComesWhenPetsAreOffOrThePetIsExpecting)
{
    struct Row {
        const char* name;
        std::function<void(KoviInfo&)> arrange;
    };
    const std::vector<Row> rows = {
        {"No Pets in SSV", [this](KoviInfo&) { Shl().mNoPetsInSSV = true; }},
        {"pregnant", [](KoviInfo& record) { record.litterGenome = std::make_unique<Genome>(); }},
        {"carrying young", [](KoviInfo& record) { record.offspring[0] = std::make_unique<KoviInfo>(); }},
        {"a stored module that is no breed of the catalogue", [](KoviInfo&) {
             // The catalogue lists only Hound, so this breed name has no entry and there is no
             // module to build the pet from.
             std::snprintf(KoviInfo::s_AdoptedPetLoadInfo[0].BName, 256, "%s", "Gone");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        row.arrange(Adopt(201, "Pip", "Hound"));
        m_module->CheckForPetToComeOut();
        EXPECT_EQ(RecordingBreed::built, 0);
        // Put back by hand so that the first row's setting cannot be the reason a later row gets
        // no pet.
        Shl().mNoPetsInSSV = false;
    }
}

// A scene that counts its frames and may throw from one.
class ThrowingArea : public worldtest::TestArea {
public:
    using TestArea::TestArea;
    // The update is counted before anything is thrown, so a frame that failed still shows that the
    // area ran. For a missing ball file the model is stored first, because the module's handler
    // uses it to find the pet concerned.
    void RunUpdate() override
    {
        ++updates;
        if (toThrow == kErrNone) return;
        if (toThrow == kErrFileNotFound2) XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error = missing;
        KoviRaiseText(toThrow, "\\KviFiles\\Dog\\Dog7.bdt");
    }
    int updates = 0;
    ErrorType toThrow = kErrNone;
    // Not owned; the test that sets it keeps the model alive for the frame.
    XGlomzDataBase* missing = nullptr;
};

class PetModuleFrame : public PetModuleTest {
protected:
    void SetUp() override
    {
        PetModuleTest::SetUp();
        // The sink holds this fixture's pointer, so TearDown removes it before anything else.
        platform::SetTraceSink([this](unsigned, const char* line) { m_trace += line + std::string("\n"); });
    }
    void TearDown() override
    {
        platform::SetTraceSink({});
        // These are static, and an error one test raised on purpose must not be seen by the next.
        XApex::theirError = XApex::lastClearedError = kErrNone;
        PetModuleTest::TearDown();
    }
    std::string m_trace;
};

TEST_F(PetModuleFrame, AMinimisedOrAreaChangingTickDrawsNothingAndIsNotCounted)
{
    auto& yard = MakeScene<ThrowingArea>("Yard");
    Shl().mFrameCount = 0;
    m_module->DoDrawFrame();
    EXPECT_EQ(Shl().mFrameCount, 1u);
    EXPECT_EQ(yard.updates, 1);

    Shl().mMinimised = true;
    // Read after one normal frame, which has already run a pet check, and compared below to show
    // that a skipped tick leaves the countdown alone.
    const int countdown = Shl().mInterval;
    m_module->DoDrawFrame();
    EXPECT_EQ(Shl().mFrameCount, 1u) << "minimised";
    EXPECT_EQ(yard.updates, 1);
    EXPECT_EQ(Shl().mInterval, countdown) << "no pet check in a tick that draws nothing";
    Shl().mMinimised = false;

    auto* porch = new ThrowingArea("Porch");
    g_Oberon.AddArea(*porch);
    porch->InitHost(eOpenAll, false, 0);
    g_Oberon.SetNextArea("Porch");
    // This tick is spent on the switch: Porch becomes the current area but is not updated, and the
    // frame count stays at 1. The following tick is the first to run it.
    m_module->DoDrawFrame();
    EXPECT_EQ(Shl().mFrameCount, 1u) << "changing the area";
    EXPECT_EQ(porch->updates, 0);
    EXPECT_EQ(g_Oberon.GetCurrentArea(), porch);
    m_module->DoDrawFrame();
    EXPECT_EQ(Shl().mFrameCount, 2u);
    EXPECT_EQ(porch->updates, 1);
}

// The handler compares the stored model with the one each pet holds, sends only the matching pet
// to its fail-safe, clears the error and lets the frame finish. The second pet is there to show
// that others are left alone.
TEST_F(PetModuleFrame, AMissingBallDataFileSendsItsPetToItsFailSafeAndTheFrameGoesOn)
{
    auto& yard = MakeScene<ThrowingArea>("Yard");
    RecordingBreed& other = PetOut(301);
    RecordingBreed& broken = PetOut(302);
    XGlomz model;
    yard.missing = &model;
    broken.SetGlomzForTest(&model);
    yard.toThrow = kErrFileNotFound2;
    EXPECT_NO_THROW(m_module->DoDrawFrame());
    // The model is a local of this test, so the pet lets go of it before it is destroyed.
    broken.SetGlomzForTest(nullptr);
    EXPECT_EQ(broken.failSafes, 1);
    EXPECT_EQ(other.failSafes, 0);
    EXPECT_EQ(XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error, nullptr);
    EXPECT_EQ(XApex::theirError, kErrNone);
    // The error is not lost when it is cleared: it moves from the current error to the last
    // cleared one.
    EXPECT_EQ(XApex::lastClearedError, kErrFileNotFound2);
    // The report is framed by lines of 65 stars indented by 0, 2 and 4 spaces, then the message at
    // 6, then the same lines in reverse order.
    const std::string stars(65, '*');
    const std::string banner = stars + "\n  " + stars + "\n    " + stars + "\n";
    const std::string reversed = "    " + stars + "\n  " + stars + "\n" + stars + "\n";
    EXPECT_NE(m_trace.find(banner + "      BDT File \\KviFiles\\Dog\\Dog7.bdt not found!\n" + reversed),
              std::string::npos)
        << m_trace;
}

TEST_F(PetModuleFrame, OtherErrorsFreeTheWaitingModulesAndGoOnToTheShell)
{
    auto& yard = MakeScene<ThrowingArea>("Yard");
    yard.toThrow = kErrDataCorruption;
    InstallBreedModule();
    Adopt(201);
    // A module some object let go of this frame waits to be freed.
    delete XDownload::DLLNew(kLoadTypeCat, "\\Resource\\Ruvo\\Hound.dog", 0);
    // Without something waiting here, the empty queue at the end would prove nothing.
    ASSERT_GT(XLibraryList::s_DLLsToFree.GetCount(), 0);
    try {
        m_module->DoDrawFrame();
        ADD_FAILURE() << "the error was swallowed";
    } catch (ErrorType error) {
        EXPECT_EQ(error, kErrDataCorruption);
    }
    EXPECT_NE(m_trace.find("Xmain(1024) : Kovi Exception 9 thrown"), std::string::npos) << m_trace;
    // The queue was emptied although the error left DoDrawFrame by a throw, so the modules do not
    // have to wait for a later successful frame.
    EXPECT_EQ(XLibraryList::s_DLLsToFree.GetCount(), 0);
}

TEST_F(PetModuleFrame, TheCursorSpriteFollowsThePointerEvenInATickThatDrawsNothing)
{
    MakeScene<ThrowingArea>("Yard");
    auto* cursor = new CursorSprite;
    cursor->InitCursorSprite(800);
    g_Oberon.AddVrel(*cursor);
    cursor->SetDrawRect(XRect(0, 0, 20, 20));
    // Entry 0 is the newest pointer position, the one the sprite must reach within this frame.
    Shl().mCursorHistory[0] = XPoint(300, 200);
    Shl().mCursorJumpCutRequest = true;
    m_module->DoDrawFrame();
    EXPECT_EQ(cursor->GetDrawPoint(), XPoint(300, 200));
    EXPECT_FALSE(Shl().mCursorJumpCutRequest) << "the jump cut is served at the end of the frame";

    // A minimised tick draws nothing and updates no area, but the sprite must still move to the
    // new position.
    Shl().mMinimised = true;
    Shl().mCursorHistory[0] = XPoint(120, 90);
    m_module->DoDrawFrame();
    EXPECT_EQ(cursor->GetDrawPoint(), XPoint(120, 90));
    Shl().mMinimised = false;
}

TEST_F(PetModuleTest, TheModuleKeepsFiveMouseEntriesAndTheThirdOnAreCockroaches)
{
    EXPECT_EQ(g_MouseSprite.GetCount(), 5);
    for (const XTSmartPtr<MouseSprite>& mouse : g_MouseSprite) EXPECT_EQ(mouse.get(), nullptr);
    // The mice's bodies and scripts come from the built content root, their state names from the program.
    platform::PathResolver& resolver = platform::ThePathResolver();
    const std::filesystem::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    // Only the content root changes; the user root stays as it was. Both are put back once the
    // mice have loaded.
    resolver.SetRoots(KOVI_BUILD_ROOT, savedUser);
    ProgramResources resources;
    ASSERT_TRUE(resources.Loaded());
    for (int i = 0; i < 5; ++i) {
        auto* mouse = new MouseSprite;
        g_MouseSprite[i] = mouse;
        // Gives the identifiers 1000, 1010, 1020, 1030 and 1040, which are checked again below.
        mouse->InitMouseSprite(int16_t(1000 + 10 * i));
        mouse->GetGlobalStateMachine()->NewState(eMouseGSInHole);
    }
    resolver.SetRoots(savedContent, savedUser);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const MouseSprite& mouse = *g_MouseSprite[i];
        EXPECT_EQ(mouse.GetIsCockroach(), i >= 2);
        EXPECT_STREQ(mouse.GetLoadInfo().name, i >= 2 ? "Cockroach" : "Mouse");
        EXPECT_EQ(mouse.GetSessionID(), 1000 + 10 * i);
        EXPECT_EQ(mouse.GetClassID(), 300);
        EXPECT_EQ(mouse.GetAdjValue(eAdjChrz), 2);
        EXPECT_EQ(mouse.GetAdjValue(eAdjMouselike), 100);
        // Size and friction vary from mouse to mouse, so they are checked against a range, 40 to
        // 50 and 45 to 55, where the other values are exact.
        EXPECT_GE(mouse.GetAdjValue(eAdjSize), 40);
        EXPECT_LE(mouse.GetAdjValue(eAdjSize), 50);
        EXPECT_GE(mouse.GetAdjValue(eAdjFriction), 45);
        EXPECT_LE(mouse.GetAdjValue(eAdjFriction), 55);
        EXPECT_EQ(mouse.GetGlobalStateMachine()->GetState(), 1);
    }
    // Cockroaches match as mice too: two mice and three cockroaches make five.
    EXPECT_EQ(MiceMatch(eMatchAll).CountMatch(g_Oberon.GetAllSprites()), 5);
    // Ending the module early empties the global list. The fixture's own reset later finds a null
    // pointer and does nothing.
    m_module.reset();
    EXPECT_EQ(g_MouseSprite.GetCount(), 0);
}

TEST_F(PetModuleTest, ARunGivenASeedKeepsItThroughStartUp)
{
    // The screen port needs a screen and the program's palette.
    platform::HeadlessPresenter screen(640, 480);
    platform::SetCurrentPresenter(&screen);
    const char* root = std::getenv("KOVI_ROOT");
    // Copied because setenv below may invalidate the text that getenv returned.
    const std::string savedRoot = root ? root : "";
    setenv("KOVI_ROOT", KOVI_BUILD_ROOT, 1);
    platform::GlobalRandom().Seed(5);
    KeepRandomSeed(true);
    EXPECT_EQ(InitGlobalKoviData(), kErrNone);
    // Drawn straight after start-up, before anything else can use the generator. If start-up had
    // seeded it again or taken a number from it, this would differ from the first number of a
    // fresh generator with seed 5.
    const int first = platform::GlobalRandom().Next();
    EXPECT_NE(XCursor::theirCursor, nullptr);
    DeleteGlobalKoviData();
    KeepRandomSeed(false);
    // The presenter is a local, so it is withdrawn after the global data that draws on it is gone
    // and before it is destroyed itself.
    platform::SetCurrentPresenter(nullptr);
    // A variable that was not set before is removed again, not left as an empty string.
    if (root)
        setenv("KOVI_ROOT", savedRoot.c_str(), 1);
    else
        unsetenv("KOVI_ROOT");
    EXPECT_EQ(first, platform::Random(5).Next());
    EXPECT_EQ(XCursor::theirCursor, nullptr);
    EXPECT_EQ(g_Stage, nullptr);
}

} // namespace
} // namespace petmoduletest
