// Our UAction manifest against the scripts it names: every mapped action exists in the species' loaded scripts
// and ends, every listed action is mapped, and the program's header is what the content tool writes from it.
#include "PetActionSupport.h"
#include "TestFiles.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace pettest {
namespace {

const std::filesystem::path kSourceRoot = std::filesystem::path(KOVI_TEST_FIXTURES).parent_path();

struct ManifestRow {
    int u;
    std::string name;
    int cat, dog;
};

std::vector<ManifestRow> ReadManifest()
{
    std::ifstream in(kSourceRoot / "Content/Scripts/UActions.txt");
    std::vector<ManifestRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        ManifestRow r;
        if (words >> r.u >> r.name >> r.cat >> r.dog) rows.push_back(r);
    }
    return rows;
}

// The rows that no species has: no action, and two that the tables leave out; the cat has no run or bound.
// Nothing plays the dog's 293 and 302: their actions went to the basket's peeks, whose own numbers are the high swats.
bool MayBeUnmapped(int u, int kind)
{
    return u == 0 || u == 605 || u == 606 || (kind == 0 && u >= 108 && u <= 113) || (kind == 1 && (u == 293 || u == 302));
}

using UActionManifestTest = PetFixture;

TEST_F(UActionManifestTest, TheHeaderIsWhatTheContentToolWritesFromTheManifest)
{
    testfiles::TempFolder temp;
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "uactions", (kSourceRoot / "Content/Scripts/UActions.txt").string(),
                                     (temp / "UActionTables.h").string()}),
              0);
    EXPECT_EQ(testfiles::ReadFile(temp / "UActionTables.h"),
              testfiles::ReadFile(kSourceRoot / "Source/Kovi/pet/UActionTables.h"))
        << "run the uaction-tables target after changing the manifest";
}

TEST_F(UActionManifestTest, TheContentToolRefusesAManifestThatBreaksTheFixedRows)
{
    testfiles::TempFolder temp;
    const std::string good = "1 StandIdle 210 305\n68 StandAlert 330 273\n";
    std::string rows;
    for (const char* r : {"102 A 419 962", "103 B 416 539", "104 C 417 963", "105 D 418 1371", "106 E 414 1372",
                          "107 F 415 1373", "108 G -1 1005", "109 H -1 294", "110 I -1 1006", "111 J -1 310",
                          "112 K -1 1007", "113 L -1 1008"})
        rows += std::string(r) + "\n";
    struct Case {
        std::string text;
        int status;
    } const cases[] = {{good + rows, 0},
                       {good + rows + "0 Nothing 5 5\n", 1},
                       {"1 StandIdle 211 305\n68 StandAlert 330 273\n" + rows, 1},
                       {good + rows + "620 Voice 1 1\n", 1},
                       {good + rows + "5 StandIdle 7 7\n", 1},
                       {good + rows + "5 Five 7\n", 1},
                       {good + rows + "cat Turn 5\ncat Turn 6\n", 1}};
    for (const Case& c : cases) {
        testfiles::WriteFile(temp / "m.txt", c.text);
        EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "uactions", (temp / "m.txt").string(),
                                         (temp / "out.h").string()}),
                  c.status)
            << c.text;
    }
}

TEST_F(UActionManifestTest, EveryListedActionIsMappedWithinTheLoadedScriptsAndEnds)
{
    const std::vector<ManifestRow> rows = ReadManifest();
    ASSERT_EQ(rows.size(), 620u) << "one row for each UAction below the voice actions";
    for (int kind : {0, 1}) {
        TestPet& pet = MakePet(kind);
        const int count = pet.GetTables().GetTableSize();
        const int32_t* table = kind == 0 ? kCatUActionTable : kDogUActionTable;
        std::set<int> ended;
        for (const ManifestRow& r : rows) {
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " UAction " << r.u << " " << r.name);
            const int action = kind == 0 ? r.cat : r.dog;
            ASSERT_EQ(table[r.u], action);
            if (MayBeUnmapped(r.u, kind)) {
                EXPECT_EQ(action, -1);
                continue;
            }
            ASSERT_GE(action, 0);
            ASSERT_LT(action, count);
            if (!ended.insert(action).second) continue;
            const ActionRecord* record = pet.GetTables().GetAction(action);
            // A meeting pair's half waits for its partner: MeetingActionsTest plays the two halves together.
            if (record->dialogMode != 3) continue;
            for (int script = 0; script < record->scriptCount; ++script) {
                pet.ResetStack(eResetHard, 5);
                pet.PopScript();
                pet.PushStoredAction(action, script, false);
                int frames = 0;
                while (!(pet.PopScript() & kStepStackRanOut) && frames < 200) ++frames;
                EXPECT_LT(frames, 200) << "script " << script;
            }
        }
    }
}

TEST_F(UActionManifestTest, StandInsAreDistinctAndTheNamedSpeciesActionsExist)
{
    // Apart from the walks, the idles and the voice, no two actions share a stand-in.
    const std::set<int> shared = {0, 1, 2, 27, 64, 65, 68, 114, 484, 614, 617, 618,
                                  4, 5, 6, 8, 9, 11, 12, 13, 15, 17, 19, 20, 21, 31, 102, 103, 104, 105, 106, 107,
                                  108, 109, 110, 111, 112, 113};
    for (const int32_t* table : {kCatUActionTable, kDogUActionTable}) {
        std::map<int, int> seen;
        for (int u = 0; u < kFirstVoiceUAction; ++u) {
            if (shared.count(u) || table[u] == -1) continue;
            EXPECT_TRUE(seen.emplace(table[u], u).second) << "UAction " << u << " and " << seen[table[u]];
        }
    }
    TestPet& cat = MakePet(0);
    TestPet& dog = MakePet(1);
    for (int a : {kCatActionTurnSmall, kCatActionJumpUp, kCatActionLeaveNarrowLedge, kCatActionCatNap})
        EXPECT_NE(cat.GetTables().GetAction(a), nullptr) << a;
    for (int a : {kDogActionSleepWalkFar, kDogActionLeanTake, kDogActionTugShakeLayer})
        EXPECT_NE(dog.GetTables().GetAction(a), nullptr) << a;
}

TEST_F(UActionManifestTest, BoutActionsEndInThePosesAndRaiseTheCuesTheBoutStatesRead)
{
    // UNeutral 1 is standing; start 0: from the joker position; cue -1: none. A wrestler's action starts in the
    // pose its role picks it from.
    struct Row {
        int u, start, neutral, cue;
    } const rows[] = {
        {228, 0, 17, -1},  {230, 17, 19, -1}, {232, 17, 17, -1}, {236, 17, 19, -1}, {238, 19, 17, -1},
        {240, 19, 19, -1}, {241, 19, 17, -1}, {242, 19, 19, -1}, {243, 19, 17, -1}, {253, 19, 17, -1},
        {229, 0, 18, -1},  {231, 18, 20, -1}, {233, 18, 18, -1}, {245, 18, 20, -1}, {237, 20, 18, -1},
        {239, 20, 20, -1}, {246, 20, 18, -1}, {247, 20, 20, -1}, {248, 20, 18, -1}, {251, 20, 18, -1},
        {235, 18, 17, 2},  {252, 18, 17, 2},  {249, 20, 17, 2},  {234, 0, 18, -1},  {244, 0, 18, -1},
        {250, 0, 18, -1},  {264, 0, 17, 2},   {265, 0, 18, -1},  {203, 0, 15, -1},  {211, 0, 15, -1},
        {372, 0, 1, 0},    {41, 0, 5, -1},
        // The contact dock's nose touch leaves the pet where the wrestle and the cat fight begin.
        {224, 0, 16, -1},
    };
    for (int kind : {0, 1}) {
        TestPet& pet = MakePet(kind);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " UAction " << r.u);
            const int action = pet.MapFromUAction(r.u);
            const ActionRecord* record = pet.GetTables().GetAction(action);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->endPos, pet.MapFromUNeutral(r.neutral));
            if (r.start != 0) {
                EXPECT_EQ(record->startPos, pet.MapFromUNeutral(r.start));
            }
            if (r.cue < 0) continue;
            pet.ResetStack(eResetHard, 5);
            pet.PopScript();
            pet.PushStoredAction(action, 0, false);
            bool cued = false;
            for (int frames = 0; frames < 200; ++frames) {
                const int32_t step = pet.PopScript();
                cued |= pet.IsCued(r.cue);
                if (step & kStepStackRanOut) break;
            }
            EXPECT_TRUE(cued);
        }
        // Only the dog has the toss-ready pose; its catch ends there, ready for the next toss.
        const int tossReady = pet.MapFromUNeutral(26);
        if (kind == 0) {
            EXPECT_EQ(tossReady, -1);
        } else {
            EXPECT_EQ(pet.GetTables().GetAction(pet.MapFromUAction(517))->endPos, tossReady);
            EXPECT_EQ(pet.GetTables().GetAction(pet.MapFromUAction(216))->endPos, pet.MapFromUNeutral(15));
            EXPECT_TRUE(pet.IsThisADogLieDownNeutral(pet.GetTables().GetAction(pet.MapFromUAction(216))->startPos));
        }
        for (int sound : {9, 24, 32, 38, 55, 56})
            EXPECT_GE(pet.MapFromExtraUAction(pet.MapPetSound(sound)), 0) << SpeciesName(kind) << " sound " << sound;
    }
}

// The leap through the hoop plays our leap (crouch, take-off, three frames of flight, landing, crouch: 7 frames), not
// the 3-frame landing on a ledge it once stood in for.
TEST_F(UActionManifestTest, TheLeapThroughTheHoopIsALeapOfItsOwn)
{
    for (int kind : {0, 1}) {
        SCOPED_TRACE(SpeciesName(kind));
        TestPet& pet = MakePet(kind);
        const auto frames = [&pet](int action) {
            pet.ResetStack(eResetHard, 5);
            pet.PopScript();
            pet.PushStoredAction(action, 0, false);
            int count = 0;
            while (!(pet.PopScript() & kStepStackRanOut) && count < 50) ++count;
            return count;
        };
        const int landing = kind == 0 ? 286 : 1595;
        const int leap = pet.MapFromUAction(eUActionLeapThroughHoop);
        EXPECT_NE(leap, landing);
        EXPECT_EQ(frames(leap), frames(landing) + 4);
    }
}

// The jump onto a ridden toy lands (cue 0, where the ride checks that the toy is there) when the chase expects the
// toy at the point it aimed the jump at: ten frames ahead for a dog, twelve for a cat, give or take the frame the
// jump starts in. A landing at once always missed a toy that was still on its way.
TEST_F(UActionManifestTest, TheJumpOnLandsWhenTheChaseExpectsTheToy)
{
    for (int kind : {0, 1}) {
        SCOPED_TRACE(SpeciesName(kind));
        TestPet& pet = MakePet(kind);
        pet.ResetStack(eResetHard, 5);
        pet.PopScript();
        pet.PushStoredAction(pet.MapFromUAction(83), 0, false);
        int frames = 0;
        bool landed = false;
        while (!landed && frames < 50) {
            const int step = pet.PopScript();
            ++frames;
            landed = pet.IsCued(0);
            if (step & kStepStackRanOut) break;
        }
        ASSERT_TRUE(landed);
        const int ahead = kind == 0 ? 12 : 10;
        EXPECT_GE(frames, ahead - 2);
        EXPECT_LE(frames, ahead + 1);
    }
}

// The cues that the handling, docking and ledge states wait for, by UAction and by species action.
TEST_F(UActionManifestTest, TheActionsThatHandleSpritesAndLedgesRaiseTheirCues)
{
    struct Cues {
        int u; // 0: the species actions below are named directly
        int cat, dog;
        std::vector<int> cues;
    };
    const Cues rows[] = {
        {125, 0, 0, {1}}, {69, 0, 0, {0}},  {70, 0, 0, {0}},     {57, 0, 0, {2}},   {224, 0, 0, {0}},
        {77, 0, 0, {2}},  {89, 0, 0, {2}},  {79, 0, 0, {3}},     {78, 0, 0, {3}},   {80, 0, 0, {3}},
        {83, 0, 0, {0}}, {76, 0, 0, {2}}, {90, 0, 0, {2}},    {0, 286, 1595, {0}}, {0, 1417, 1595, {0}},
        {0, 329, 1596, {0}}, {0, 1418, 1596, {0}}, {0, -1, 1599, {2}}, {276, 0, 0, {3}}, {277, 0, 0, {2}},
        {73, 0, 0, {0}},  {74, 0, 0, {0}},
    };
    for (int kind : {0, 1}) {
        TestPet& pet = MakePet(kind);
        const int32_t* table = kind == 0 ? kCatUActionTable : kDogUActionTable;
        for (const Cues& row : rows) {
            const int action = row.u ? table[row.u] : kind == 0 ? row.cat : row.dog;
            if (action < 0) continue;
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " UAction " << row.u << " action " << action);
            pet.ResetStack(eResetHard, 5);
            pet.PopScript();
            pet.PushStoredAction(action, 0, false);
            std::set<int> raised;
            for (int frames = 0; frames < 50; ++frames) {
                const int step = pet.PopScript();
                for (int cue = 0; cue < 32; ++cue)
                    if (pet.IsCued(cue)) raised.insert(cue);
                if (step & kStepStackRanOut) break;
            }
            for (int cue : row.cues) EXPECT_TRUE(raised.count(cue)) << "cue " << cue;
        }
    }
}

// A cat creeping on its prey or turning round to it behind its back turns by the body's aim, which every action's end
// turns off: each of these actions has to turn it on again, or the cat creeps on the way it faced and never arrives.
TEST_F(UActionManifestTest, TheCatsCreepsAndStalkingTurnsLetTheBodyAimAtThePrey)
{
    TestPet& pet = MakePet(0);
    for (int action : {105, 331, 174, 175, 259, 848}) {
        SCOPED_TRACE(action);
        pet.ResetStack(eResetHard, 5);
        pet.PopScript();
        ASSERT_TRUE(pet.GetFudger(kFudgerRotation).GetAimDisabled()) << "an action's end turns the aim off";
        pet.PushStoredAction(action, 0, false);
        bool aimed = false;
        for (int frames = 0; frames < 50 && !aimed; ++frames) {
            const int step = pet.PopScript();
            aimed = !pet.GetFudger(kFudgerRotation).GetAimDisabled();
            if (step & kStepStackRanOut) break;
        }
        EXPECT_TRUE(aimed);
    }
}

// A pet that falls asleep shuts its eyes and keeps them shut while it sleeps; waking opens them again. The eyelids
// are the body's aim (100 shut), so each action that sleeps shuts them itself, whatever the pet did before.
TEST_F(UActionManifestTest, SleepingShutsTheEyesAndWakingOpensThem)
{
    struct Row {
        int u; // 0: the species actions below are named directly
        int cat, dog;
        bool shut;
    };
    const Row rows[] = {
        {487, 0, 0, true},     {443, 0, 0, true},  {445, 0, 0, true},  {446, 0, 0, true},     {448, 0, 0, true},
        {449, 0, 0, true},     {454, 0, 0, true},  {483, 0, 0, true},  {289, 0, 0, true},     {0, 1742, 1703, true},
        {0, 1742, 1677, true}, {455, 0, 0, false}, {488, 0, 0, false}, {510, 0, 0, false},    {0, 1743, 1704, false},
        {0, 1743, 1678, false},
    };
    for (int kind : {0, 1}) {
        TestPet& pet = MakePet(kind);
        const int32_t* table = kind == 0 ? kCatUActionTable : kDogUActionTable;
        for (const Row& row : rows) {
            const int action = row.u ? table[row.u] : kind == 0 ? row.cat : row.dog;
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " UAction " << row.u << " action " << action);
            pet.ResetStack(eResetHard, 5);
            pet.PopScript();
            // Each starts from the other state: open eyes for falling asleep, shut ones for waking.
            if (row.shut) pet.ResetEyelids();
            else pet.EyesClosed();
            for (int frames = 0; frames < 10; ++frames) pet.PopScript();
            pet.PushStoredAction(action, 0, false);
            int last = 0;
            for (int frames = 0; frames < 400; ++frames) {
                const int step = pet.PopScript();
                last = std::min(pet.GetFudger(kFudgerLEyelidHeight).GetValue(),
                                pet.GetFudger(kFudgerREyelidHeight).GetValue());
                if (step & kStepStackRanOut) break;
            }
            if (row.shut) {
                EXPECT_EQ(pet.GetFudger(kFudgerLEyelidHeight).GetTarget(), 100);
                EXPECT_EQ(pet.GetFudger(kFudgerREyelidHeight).GetTarget(), 100);
                // A transition of three frames may hand on eyes still closing; a whole sleeping action shuts them.
                if (row.u != 0) {
                    EXPECT_GE(last, 100) << "asleep with the eyes open";
                }
            } else {
                EXPECT_LT(last, 100) << "awake with the eyes shut";
            }
        }
    }
}

// Nursing: the mother lies down on one side or the other and stays there while she calls and nurses; the young
// lies at her belly while it waits, noses about and suckles, so neither stands up between the steps of the plan.
TEST_F(UActionManifestTest, ANursingMotherStaysOnHerSideAndHerYoungLiesToSuckle)
{
    for (int kind : {0, 1}) {
        SCOPED_TRACE(SpeciesName(kind));
        TestPet& pet = MakePet(kind);
        auto record = [&pet](int u) {
            const ActionRecord* r = pet.GetTables().GetAction(pet.MapFromUAction(u));
            EXPECT_NE(r, nullptr) << "UAction " << u;
            return r ? *r : ActionRecord{};
        };
        const int standing = pet.MapFromUNeutral(1), lying = pet.MapFromUNeutral(4);
        const int left = record(435).startPos, right = record(436).startPos;
        EXPECT_NE(left, right) << "the two sides are two poses";
        for (int side : {left, right}) {
            EXPECT_NE(side, standing);
            EXPECT_NE(side, lying);
        }
        struct Row {
            int u, start, end;
        } const rows[] = {
            {435, left, left},      {436, right, right},    {437, standing, left}, {439, standing, left},
            {438, standing, right}, {440, standing, right}, {357, left, left},     {358, right, right},
            {359, lying, lying},    {427, lying, lying},    {430, lying, lying},
        };
        for (const Row& row : rows) {
            EXPECT_EQ(record(row.u).startPos, row.start) << "UAction " << row.u;
            EXPECT_EQ(record(row.u).endPos, row.end) << "UAction " << row.u;
        }
    }
}

} // namespace
} // namespace pettest
