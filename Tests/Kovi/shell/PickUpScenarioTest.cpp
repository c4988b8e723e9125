// An adopted dog of ours, left out in the playpen at the last shutdown, comes out into the Family Room by itself,
// peeks through its pet door and steps in, is picked up by its ball 2 with the right button, and is saved when the program ends. Each
// scenario runs the program twice on the same seed: here, watched frame by frame, where the press goes to where
// ball 2 is at the press frame; then as a user runs it, with that press in an input file.
#include "ShellFixture.h"

#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/shell/HeadlessRun.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Support/ProgramResources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shelltest {
namespace {

constexpr uint32_t kPickUpScenarioSeed = 5;
constexpr long kPickUpFrames = 400;
// While the dog walks in from its door: the two runs draw the same numbers until the mice come out, after which
// a walking pet is elsewhere in each.
constexpr long kPressFrame = 40;
constexpr long kOutBy = 80;
// The second at which a seeded run starts, as the program sets it.
constexpr int64_t kPickUpScenarioSeededRunStart = 1767225600;
constexpr const char* kPetFile = "Adopted Kovi/Biscuit.pet";
constexpr int kHeld = 9;

// Our adult dog as the content tool makes it, in a user root; answers its session identifier.
int16_t MakeAdoptedDog(const fs::path& user)
{
    const fs::path file = user / kPetFile;
    fs::create_directories(file.parent_path());
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", file.string()}), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    LoadInfo info;
    KoviInfo record;
    PetReadOptions headerOnly;
    headerOnly.headerOnly = true;
    EXPECT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record, headerOnly), PetFileStatus::Ok);
    return info.id;
}

// The "Pets in Playpen" value that brings the pet out at start-up.
void LeaveInPlaypen(platform::SettingsStore& store, int16_t id)
{
    uint8_t ids[16] = {};
    ids[0] = uint8_t(id), ids[1] = uint8_t(uint16_t(id) >> 8);
    ASSERT_EQ(store.CreateKey(g_DataFile.GetFullKey()), platform::SettingsStatus::kOk);
    ASSERT_EQ(store.SetValue(g_DataFile.GetFullKey(), "Pets in Playpen", CDataFile::kTypeBinary, ids, sizeof ids),
              platform::SettingsStatus::kOk);
}

// The save time of the pet file's record as the program reads it; 0 when it does not load.
int32_t SavedAt(const fs::path& file)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    LoadInfo info;
    KoviInfo record;
    if (ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record) != PetFileStatus::Ok) return 0;
    return record.times[KoviInfoPOD::kLastSaved];
}

PetSprite* PickUpScenarioFindPet()
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && !pet->GetShouldIBeDeleted()) return pet;
    return nullptr;
}

// The frames at which the behaviour trace shows the pet entering a state after `after`.
std::vector<long> Entered(const std::vector<std::string>& trace, int16_t pet, int state, long after = -1)
{
    std::vector<long> frames;
    for (const std::string& line : trace) {
        long frame = 0;
        int id = 0, from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%ld %d state %d %d", &frame, &id, &from, &to) == 4 && id == pet &&
            to == state && frame > after)
            frames.push_back(frame);
    }
    return frames;
}

// What a run shows of the pet, frame by frame; with `press` on, at the press frame it moves to the pet's ball 2
// and presses the right button there.
class Watcher : public ShellCallback {
public:
    Watcher(KoviApp& app, platform::HeadlessWindowSystem& windows, bool press)
        : mApp(app), mWindows(windows), mPress(press)
    {
    }

    void OnFrameDrawn() override
    {
        const long frame = mApp.GetFramesDrawn();
        const Area* area = g_Oberon.GetCurrentArea();
        PetSprite* pet = PickUpScenarioFindPet();
        if (!pet || !area) return;
        if (firstInRoom < 0 && pet->GetInHost() == area && std::strcmp(area->GetName(), "Family Room") == 0)
            firstInRoom = frame;
        if (peek < 0) {
            peek = pet->MapFromUAction(393);
            for (int u = 394; u <= 397; ++u) stepIn.push_back(pet->MapFromUAction(u));
        }
        if (actions.empty() || actions.back() != pet->GetCurrentAction()) actions.push_back(pet->GetCurrentAction());
        if (frame > kPressFrame && heldByCursor < 0 && pet->GetGrabbing() &&
            pet->GetGrabbing() == Get_g_CursorSprite())
            heldByCursor = frame;
        if (mPress && frame == kPressFrame) {
            ball2 = pet->GetBallPoint(pet->MapFromUBall(UBall(2)));
            std::ostringstream text;
            text << kPressFrame << " move " << ball2.x << " " << ball2.y << "\n" << kPressFrame << " press right\n";
            input = text.str();
            HeadlessInput now;
            std::string error;
            EXPECT_TRUE(now.Parse(input, &error)) << error;
            now.Feed(mWindows, frame);
        }
    }

    long firstInRoom = -1;
    long heldByCursor = -1;
    int peek = -1;
    std::vector<int> stepIn;
    std::vector<int> actions;
    XPoint ball2;
    std::string input;

private:
    KoviApp& mApp;
    platform::HeadlessWindowSystem& mWindows;
    bool mPress;
};

class PickUpScenario : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mPetId = MakeAdoptedDog(m_temp / "user");
        LeaveInPlaypen(*m_store, mPetId);
        mMadeAt = SavedAt(m_temp / "user" / kPetFile);
    }

    // The program here, started as main starts a seeded headless run, on the resources the program carries.
    void RunWatched(Watcher& watcher)
    {
        SeedAsTheProgram(kPickUpScenarioSeed, kPickUpScenarioSeededRunStart);
        ProgramResources resources;
        ASSERT_TRUE(resources.Loaded());
        ASSERT_TRUE(Start());
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
        HeadlessRun run(m_windows, m_app, kPickUpFrames);
        run.Install();
        m_app.mCallbacks.Append(&watcher);
        m_app.mCallbacks.Append(&run);
        m_app.Run();
        m_app.mCallbacks.Clear();
        m_app.Cleanup();
        BehaviorTrace::SetSink({});
        EXPECT_EQ(run.FramesSeen(), kPickUpFrames);
    }

    // The program as a user runs it, on a user root and settings of its own holding the same pet; answers its
    // exit status. Its folder keeps the input, the picture, the behaviour trace and the user root.
    int RunAsUser(const std::string& input)
    {
        mAsUser = m_temp / "as-user";
        EXPECT_EQ(MakeAdoptedDog(mAsUser / "user"), mPetId);
        {
            platform::SettingsStore store(mAsUser / "config" / "kovi5" / "settings");
            LeaveInPlaypen(store, mPetId);
        }
        fs::create_directories(mAsUser / "run");
        ::chmod((mAsUser / "run").c_str(), 0700);
        testfiles::WriteFile(mAsUser / "pickup.txt", input);
        const int status = testfiles::RunProgram(
            {KOVI_PROGRAM, "--headless", "--seed", std::to_string(kPickUpScenarioSeed), "--frames", std::to_string(kPickUpFrames),
             "--input", (mAsUser / "pickup.txt").string(), "--dump", (mAsUser / "end.png").string(),
             "--trace-behaviour", (mAsUser / "trace.txt").string(), "--root", KOVI_BUILD_ROOT, "--user",
             (mAsUser / "user").string()},
            {"XDG_CONFIG_HOME=" + (mAsUser / "config").string(), "XDG_RUNTIME_DIR=" + (mAsUser / "run").string()});
        std::ifstream trace(mAsUser / "trace.txt");
        for (std::string line; std::getline(trace, line);) mAsUserTrace.push_back(line);
        return status;
    }

    int16_t mPetId = -1;
    int32_t mMadeAt = 0;
    std::vector<std::string> mTrace, mAsUserTrace;
    fs::path mAsUser;
};

TEST_F(PickUpScenario, OurDogLeftInThePlaypenComesIntoTheFamilyRoomAndIsSavedAtTheEnd)
{
    ASSERT_GT(mMadeAt, 0);
    Watcher watcher(m_app, m_windows, false);
    RunWatched(watcher);
    EXPECT_GE(watcher.firstInRoom, 0) << "the pet never came into the Family Room";
    EXPECT_LE(watcher.firstInRoom, kOutBy);
    const std::vector<long> door = Entered(mTrace, mPetId, 14);
    ASSERT_FALSE(door.empty()) << "the pet comes in through its door";
    EXPECT_GT(SavedAt(m_temp / "user" / kPetFile), mMadeAt) << "the pet file is rewritten at the end";

    ASSERT_EQ(RunAsUser(""), 0);
    EXPECT_TRUE(fs::exists(mAsUser / "end.png"));
    EXPECT_EQ(Entered(mAsUserTrace, mPetId, 14), door) << "the same seed brings the pet in at the same frame";
    EXPECT_GT(SavedAt(mAsUser / "user" / kPetFile), mMadeAt);
}

TEST_F(PickUpScenario, OurDogComesInThroughItsDoorAndIsPickedUpByItsBallTwo)
{
    Watcher watcher(m_app, m_windows, true);
    RunWatched(watcher);
    EXPECT_LE(watcher.firstInRoom, kOutBy);
    const auto peeking = std::find(watcher.actions.begin(), watcher.actions.end(), watcher.peek);
    EXPECT_TRUE(peeking != watcher.actions.end()) << "the dog peeks out " << watcher.peek;
    EXPECT_TRUE(std::find_first_of(peeking, watcher.actions.end(), watcher.stepIn.begin(), watcher.stepIn.end()) !=
                watcher.actions.end())
        << "and then steps in";
    EXPECT_FALSE(Entered(mTrace, mPetId, kHeld, kPressFrame).empty())
        << "picked up at " << watcher.ball2.x << "," << watcher.ball2.y;
    EXPECT_GT(watcher.heldByCursor, kPressFrame) << "the cursor sprite holds the pet";
    EXPECT_GT(SavedAt(m_temp / "user" / kPetFile), mMadeAt);

    ASSERT_EQ(RunAsUser(watcher.input), 0);
    EXPECT_FALSE(Entered(mAsUserTrace, mPetId, kHeld, kPressFrame).empty()) << "picked up by the press in the file";
    EXPECT_GT(SavedAt(mAsUser / "user" / kPetFile), mMadeAt);
}

} // namespace
} // namespace shelltest
