// The user's hand in the Family Room with two pets out and the hand's toys (a module of the content root): a ball
// dropped in the box, a second thrown up onto the shelf, a wiggle over the pets and a stroke of the dog. The run is
// watched here, with the gestures aimed at where things are when each starts; then the program runs as a user
// starts it, on the input file those gestures make, and its behaviour trace shows the same petting.
#include "ShellFixture.h"

#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/shell/HeadlessRun.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Support/ProgramResources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>

namespace shelltest {
namespace {

constexpr uint32_t kHandScenarioWithPetsSeed = 7;
constexpr long kFrames = 900;
constexpr long kDropAt = 120, kThrowAt = 170, kWiggleAt = 240, kStrokeAt = 300, kStrokeFrames = 40;
constexpr long kReleaseAt = kStrokeAt + 2 + kStrokeFrames;
constexpr int64_t kHandScenarioWithPetsSeededRunStart = 1767225600;
constexpr const char* kToyModule = "\\Resource\\Toyz\\HandToys.toy";
enum HandItem { kBall = 0, kBox = 1, kShelf = 2 };

struct PlacedToy {
    int item;
    XRect rect;
};
// Two balls on the floor, the box to their right, the shelf high on the left.
constexpr PlacedToy kToys[] = {{kBox, XRect(600, 560, 700, 640)},
                               {kShelf, XRect(100, 250, 400, 330)},
                               {kBall, XRect(300, 600, 324, 624)},
                               {kBall, XRect(800, 600, 824, 624)}};

// An adopted pet as the content tool makes it; answers its session identifier.
int16_t HandScenarioWithPetsMakePet(const fs::path& file, const char* kind, const char* seed)
{
    fs::create_directories(file.parent_path());
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", kind, file.string(), "--seed", seed}), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    LoadInfo info;
    KoviInfo record;
    PetReadOptions headerOnly;
    headerOnly.headerOnly = true;
    EXPECT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record, headerOnly), PetFileStatus::Ok);
    return info.id;
}

// The settings a user leaves: both pets out in the playpen and the hand's toys in the Family Room, written
// through the program's own settings code into `store`.
void LeaveOut(platform::SettingsStore& store, const fs::path& keys, int16_t dog, int16_t cat)
{
    CDataFile::SetStore(&store);
    CDataFile::SetKeysFolder(keys);
    uint8_t ids[16] = {};
    ids[0] = uint8_t(dog), ids[1] = uint8_t(uint16_t(dog) >> 8);
    ids[2] = uint8_t(cat), ids[3] = uint8_t(uint16_t(cat) >> 8);
    EXPECT_TRUE(g_DataFile.SetInstData("Pets in Playpen", ids, sizeof ids, CDataFile::kTypeBinary));
    std::vector<uint8_t> bytes;
    int16_t session = 900;
    for (const PlacedToy& toy : kToys) {
        VrelInfo record;
        std::snprintf(record.DName, sizeof record.DName, "%s", kToyModule);
        std::snprintf(record.name, sizeof record.name, "%s", toy.item == kBall ? "Hand Ball" : "Hand Thing");
        record.itemNumber = toy.item;
        record.sessionID = session++;
        record.drawRect = toy.rect;
        std::fill(std::begin(record.adjValues), std::end(record.adjValues), -1);
        record.adjValues[eAdjDensity] = 50;
        record.adjValues[eAdjThickness] = 0;
        bytes.resize(bytes.size() + VrelInfo::kSize);
        record.Write(bytes.data() + bytes.size() - VrelInfo::kSize);
    }
    EXPECT_TRUE(g_DataFile.SetInstData("Host Family Room's VrelInfo", bytes.data(), bytes.size(),
                                       CDataFile::kTypeBinary));
    EXPECT_TRUE(g_DataFile.SetInstTLInt("Host Family Room's ListSize", int(std::size(kToys))));
}

// The frames at which the trace shows `pet` entering a state, with the state entered.
std::vector<std::pair<long, int>> Entries(const std::vector<std::string>& trace, int16_t pet)
{
    std::vector<std::pair<long, int>> entries;
    for (const std::string& line : trace) {
        long frame = 0;
        int id = 0, from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%ld %d state %d %d", &frame, &id, &from, &to) == 4 && id == pet)
            entries.emplace_back(frame, to);
    }
    return entries;
}

// The frames at which the trace shows `pet` entering state 52 after `after`.
std::vector<long> PettingStarts(const std::vector<std::string>& trace, int16_t pet, long after)
{
    std::vector<long> starts;
    for (const auto& [frame, state] : Entries(trace, pet))
        if (frame > after && state == 52) starts.push_back(frame);
    return starts;
}

bool IsHandToy(const VrelSprite* sprite, int item)
{
    const LoadInfo& info = sprite->GetLoadInfo();
    return std::strstr(info.DName, "HandToys") && info.itemNumber == item && !sprite->GetShouldIBeDeleted();
}

// The hand's toys of one kind in the world, left to right as placed.
std::vector<VrelSprite*> Toys(int item)
{
    std::vector<VrelSprite*> found;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (IsHandToy(sprite, item)) found.push_back(sprite);
    std::sort(found.begin(), found.end(),
              [](VrelSprite* a, VrelSprite* b) { return a->GetSessionID() < b->GetSessionID(); });
    return found;
}

PetSprite* HandScenarioWithPetsFindPet(int16_t id)
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* pet = dynamic_cast<PetSprite*>(sprite);
            pet && !pet->GetShouldIBeDeleted() && pet->GetSessionID() == id)
            return pet;
    return nullptr;
}

XPoint Centre(const XRect& r) { return XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Watches a run and makes its gestures: each is aimed when it starts and fed frame by frame as the input file of
// the same lines feeds a run of the program.
class Hand : public ShellCallback {
public:
    Hand(KoviApp& app, platform::HeadlessWindowSystem& windows, int16_t dog, int16_t cat)
        : mApp(app), mWindows(windows), mDog(dog), mCat(cat)
    {
    }

    void OnFrameDrawn() override
    {
        const long frame = mApp.GetFramesDrawn();
        if (frame == kDropAt) Drop();
        if (frame == kThrowAt) Throw();
        if (frame == kWiggleAt) Wiggle();
        if (frame == kStrokeAt) Stroke();
        const std::vector<VrelSprite*> balls = Toys(kBall);
        for (VrelSprite* ball : balls) maxSpeed = std::max(maxSpeed, ball->GetSpeed());
        auto now = mPlan.equal_range(frame);
        if (now.first == now.second) return;
        std::string text;
        for (auto it = now.first; it != now.second; ++it) text += std::to_string(frame) + " " + it->second + "\n";
        input += text;
        HeadlessInput step;
        std::string error;
        EXPECT_TRUE(step.Parse(text, &error)) << error;
        step.Feed(mWindows, frame);
    }

    std::string input;
    double maxSpeed = 0;
    XPoint stroked;

private:
    void Line(long frame, const std::string& line) { mPlan.emplace(frame, line); }
    void Move(long frame, XPoint p) { Line(frame, "move " + std::to_string(p.x) + " " + std::to_string(p.y)); }

    // Carries the first ball over the box in ten steps and lets go after a small last move: a drop.
    void Drop()
    {
        const std::vector<VrelSprite*> balls = Toys(kBall), boxes = Toys(kBox);
        ASSERT_EQ(balls.size(), 2u);
        ASSERT_EQ(boxes.size(), 1u);
        const XPoint from = Centre(balls[0]->GetDrawRect()), to = Centre(boxes[0]->GetDrawRect());
        Move(kDropAt, from);
        Line(kDropAt + 1, "press left");
        for (int i = 1; i <= 10; ++i)
            Move(kDropAt + 1 + i, XPoint(from.x + (to.x - 5 - from.x) * i / 10, from.y + (to.y - from.y) * i / 10));
        Move(kDropAt + 12, to);
        Line(kDropAt + 13, "release left");
    }

    // Swings the second ball up over the middle of the shelf and lets go while it still rises: a throw.
    void Throw()
    {
        const std::vector<VrelSprite*> balls = Toys(kBall), shelves = Toys(kShelf);
        ASSERT_EQ(balls.size(), 2u);
        ASSERT_EQ(shelves.size(), 1u);
        const XRect shelf = shelves[0]->GetDrawRect();
        const XPoint from = Centre(balls[1]->GetDrawRect()), to((shelf.left + shelf.right) / 2, shelf.top - 60);
        Move(kThrowAt, from);
        Line(kThrowAt + 1, "press left");
        for (int i = 1; i <= 10; ++i)
            Move(kThrowAt + 1 + i, XPoint(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10));
        Move(kThrowAt + 12, XPoint(to.x, to.y - 30));
        Line(kThrowAt + 12, "release left");
    }

    // Shakes the hand from side to side between the two pets.
    void Wiggle()
    {
        PetSprite *dog = HandScenarioWithPetsFindPet(mDog), *cat = HandScenarioWithPetsFindPet(mCat);
        ASSERT_TRUE(dog && cat) << "both pets are out";
        const XPoint a = Centre(dog->GetDrawRect()), b = Centre(cat->GetDrawRect());
        const XPoint mid((a.x + b.x) / 2, std::min(a.y, b.y));
        for (int i = 0; i < 30; ++i) Move(kWiggleAt + i, XPoint(mid.x + (i % 2 ? 30 : -30), mid.y + (i % 3) * 7));
    }

    // Presses on a ball of the dog's back or side and strokes it to and fro, then lets go and moves away.
    void Stroke()
    {
        PetSprite* dog = HandScenarioWithPetsFindPet(mDog);
        ASSERT_TRUE(dog);
        const XRect body = dog->GetDrawRect();
        stroked = Centre(body);
        for (int ball : {2, 3, 4, 5, 1, 6}) {
            const XPoint p = dog->GetBallPoint(ball);
            if (body.Contains(p)) {
                stroked = p;
                break;
            }
        }
        Move(kStrokeAt, stroked);
        Line(kStrokeAt + 1, "press left");
        for (int i = 0; i < kStrokeFrames; ++i)
            Move(kStrokeAt + 2 + i, XPoint(stroked.x + (i % 2 ? 3 : -3), stroked.y));
        Line(kReleaseAt, "release left");
        Move(kReleaseAt + 2, XPoint(20, 20));
    }

    KoviApp& mApp;
    platform::HeadlessWindowSystem& mWindows;
    int16_t mDog, mCat;
    std::multimap<long, std::string> mPlan;
};

struct SeenEvent {
    int event;
    VrelSprite* a;
};
std::vector<SeenEvent>* theEvents = nullptr;

class HandWithPetsScenario : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        fs::copy_file(fs::path(KOVI_TEST_MODULES) / "HandToys.toy", m_content / "Resource" / "Toyz" / "HandToys.toy");
        mDog = HandScenarioWithPetsMakePet(m_temp / "user" / "Adopted Kovi" / "Biscuit.pet", "adult", "1");
        mCat = HandScenarioWithPetsMakePet(m_temp / "user" / "Adopted Kovi" / "Marmalade.pet", "pregnant", "2");
        LeaveOut(*m_store, m_temp / "user" / "Resource" / "Keys", mDog, mCat);
        CDataFile::SetStore(m_store.get());
        CDataFile::SetKeysFolder(m_temp / "user" / "Resource" / "Keys");
    }
    void TearDown() override
    {
        SetKoviEventWatcher(nullptr);
        theEvents = nullptr;
        ShellTest::TearDown();
    }

    void RunWatched(Hand& hand)
    {
        SeedAsTheProgram(kHandScenarioWithPetsSeed, kHandScenarioWithPetsSeededRunStart);
        theEvents = &mEvents;
        SetKoviEventWatcher([](int e, VrelSprite* a, VrelSprite*) { theEvents->push_back({e, a}); });
        ProgramResources resources;
        ASSERT_TRUE(resources.Loaded());
        ASSERT_TRUE(Start());
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
        HeadlessRun run(m_windows, m_app, kFrames);
        run.Install();
        m_app.mCallbacks.Append(&hand);
        m_app.mCallbacks.Append(&run);
        m_app.Run();
        // What the hand left, before the world goes.
        const std::vector<VrelSprite*> balls = Toys(kBall), boxes = Toys(kBox), shelves = Toys(kShelf);
        ASSERT_EQ(balls.size(), 2u);
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_EQ(shelves.size(), 1u);
        mDroppedInBox = balls[0]->GetInHost() == dynamic_cast<Host*>(boxes[0]);
        mThrownOnShelf = balls[1]->GetCurrentLedge() && balls[1]->GetCurrentLedge() == shelves[0]->GetLedge();
        mDropped = balls[0];
        mThrown = balls[1];
        if (PetSprite* dog = HandScenarioWithPetsFindPet(mDog)) mDogModeAtEnd = dog->GetPettingModeHistory(0);
        m_app.mCallbacks.Clear();
        m_app.Cleanup();
        BehaviorTrace::SetSink({});
        EXPECT_EQ(run.FramesSeen(), kFrames);
    }

    // How often the event went to the pets, by `a` alone when given.
    int Count(int event, const VrelSprite* a) const
    {
        return int(std::count_if(mEvents.begin(), mEvents.end(),
                                 [&](const SeenEvent& e) { return e.event == event && (!a || e.a == a); }));
    }

    // The program as a user runs it, on a content root, user root and settings of its own holding the same pets
    // and toys; answers its exit status.
    int RunAsUser(const std::string& input)
    {
        const fs::path folder = m_temp / "as-user";
        const fs::path user = folder / "user";
        EXPECT_EQ(HandScenarioWithPetsMakePet(user / "Adopted Kovi" / "Biscuit.pet", "adult", "1"), mDog);
        EXPECT_EQ(HandScenarioWithPetsMakePet(user / "Adopted Kovi" / "Marmalade.pet", "pregnant", "2"), mCat);
        {
            platform::SettingsStore store(folder / "config" / "kovi5" / "settings");
            LeaveOut(store, user / "Resource" / "Keys", mDog, mCat);
            CDataFile::SetStore(m_store.get());
            CDataFile::SetKeysFolder(m_temp / "user" / "Resource" / "Keys");
        }
        fs::create_directories(folder / "run");
        ::chmod((folder / "run").c_str(), 0700);
        testfiles::WriteFile(folder / "hand.txt", input);
        const int status = testfiles::RunProgram(
            {KOVI_PROGRAM, "--headless", "--root", m_content.string(), "--user", user.string(), "--seed",
             std::to_string(kHandScenarioWithPetsSeed), "--input", (folder / "hand.txt").string(), "--frames", std::to_string(kFrames),
             "--trace-behaviour", (folder / "t.txt").string()},
            {"XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_RUNTIME_DIR=" + (folder / "run").string()});
        std::ifstream trace(folder / "t.txt");
        for (std::string line; std::getline(trace, line);) mAsUserTrace.push_back(line);
        return status;
    }

    int16_t mDog = -1, mCat = -1;
    std::vector<SeenEvent> mEvents;
    std::vector<std::string> mTrace, mAsUserTrace;
    bool mDroppedInBox = false, mThrownOnShelf = false;
    VrelSprite *mDropped = nullptr, *mThrown = nullptr;
    int mDogModeAtEnd = -1;
};

TEST_F(HandWithPetsScenario, DropThrowWiggleAndStrokeAmongThePets)
{
    Hand hand(m_app, m_windows, mDog, mCat);
    RunWatched(hand);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(mDroppedInBox) << "the dropped ball ends in the box";
    EXPECT_EQ(Count(3, mDropped), 1);
    EXPECT_EQ(Count(5, mDropped), 0);
    EXPECT_EQ(Count(5, mThrown), 1);
    EXPECT_TRUE(mThrownOnShelf) << "the thrown ball stands on the shelf";
    EXPECT_LE(hand.maxSpeed, 200.0);
    EXPECT_GE(Count(4, nullptr), 1) << "the wiggle calls the pets, both out then";
    const std::vector<long> starts = PettingStarts(mTrace, mDog, kStrokeAt);
    ASSERT_FALSE(starts.empty()) << "stroked at " << hand.stroked.x << "," << hand.stroked.y;
    EXPECT_LE(starts.front(), kStrokeAt + 3) << "the first stroke starts the petting";
    EXPECT_LE(starts.back(), kReleaseAt) << "no petting starts once the hand has let go";
    const auto dogStates = Entries(mTrace, mDog);
    ASSERT_FALSE(dogStates.empty());
    // The mode the dog's petting leaves behind depends on the petting state it left last: upset petting ends at
    // mode 1, a satisfied one at 6, and a petting that a goal broke off keeps the mode it had reached (the next
    // petting starts its history afresh). Left from the may-end state, either a wind-down or a goal ended it.
    int lastPetting = 0;
    for (const auto& [frame, state] : dogStates)
        if (state >= 52 && state <= 55) lastPetting = state;
    if (lastPetting == 55) { EXPECT_LE(mDogModeAtEnd, 1) << "the dog's upset petting has wound down"; }
    if (lastPetting == 54) { EXPECT_EQ(mDogModeAtEnd, 6) << "the dog's petting ended satisfied"; }
    if (lastPetting == 52) { EXPECT_GE(mDogModeAtEnd, 2) << "a petting broken off keeps its mode"; }
    if (lastPetting == 53) { EXPECT_GE(mDogModeAtEnd, 1) << "the may-end state leaves a mode"; }
    EXPECT_TRUE(dogStates.back().second < 52 || dogStates.back().second > 55)
        << "the dog leaves the petting states, last in " << dogStates.back().second;

    ASSERT_EQ(RunAsUser(hand.input), 0);
    const std::vector<long> asUser = PettingStarts(mAsUserTrace, mDog, kStrokeAt);
    ASSERT_FALSE(asUser.empty()) << "the input file strokes the dog";
    EXPECT_EQ(asUser.front(), starts.front()) << "at the same frame";
    EXPECT_LE(asUser.back(), kReleaseAt);
}

} // namespace
} // namespace shelltest
