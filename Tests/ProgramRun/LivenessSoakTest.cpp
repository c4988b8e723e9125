// The liveness soak: the program's own main loop, headless, on our scenes and as the screen saver, with two to four
// of our pets (one a newborn) and a driver of the test's own beside the built-in behaviours. The driver queues on
// the pets the goals that no search has started yet, and for every plan a test goal that runs only that plan, so
// that behaviours the pets' own choices seldom reach start too. Every start must end in bounded time (two minutes;
// ten for sleep), the behaviour checker's rules hold, and one seed gives one trace.
//
// `ctest` runs a short subset. The whole soak is opt-in, for example (one command on one line):
//   KOVI_FULL_SOAK=1 KOVI_SOAK_SEEDS=1-20 KOVI_SOAK_FRAMES=10000 KOVI_SOAK_JOBS=2 KOVI_SOAK_TABLE=coverage.txt
//     build-test/Tests/test_programrun --gtest_filter='LivenessSoak.Full*'
// which writes its coverage table (starts and ends of every goal and plan, the longest run of each) to the table
// file and fails naming every behaviour that never started or never ended and every start that ran too long;
// KOVI_SOAK_KEEP=DIR keeps each run's trace there as seed-S.txt.
//
// The natural table is opt-in too, a tool more than a test (it runs long):
//   KOVI_NATURAL_SOAK=1 KOVI_SOAK_SEEDS=1-20 KOVI_SOAK_FRAMES=10000 KOVI_SOAK_JOBS=2 KOVI_SOAK_TABLE=natural.txt
//     build-test/Tests/test_programrun --gtest_filter='LivenessSoak.NaturalTable*'
// (scripts/natural-table runs it so on the release build, where it takes minutes). Every seed runs in every one of our scenes and as the screen saver with no driver and no hand: the pets' own
// choices alone, among what the scenes hold. The table lists each goal and plan with its starts and ends and the
// scenes where it started; what never started is listed at its end. It fails only on a run that fails or breaks a
// rule of the behaviour checker, or a start that runs too long.
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/toys/EmptySprite.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/shell/ProgramMain.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Engine/files/CDataFile.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/SettingsStore.h"
#include "Platform/WindowSystem.h"
#include "Support/HeadlessHand.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using headlesshand::Screen;
using headlesshand::Windows;

namespace fs = std::filesystem;

constexpr uint32_t kLivenessSoakTestOwnerTag = 0x54455354; // 'TEST'
constexpr int kFramesPerSecond = 20;
constexpr long kLongestRun = 2 * 60 * kFramesPerSecond;
constexpr long kLongestSleep = 10 * 60 * kFramesPerSecond;
// The goals whose runs are sleep: a cat nap, sleep and sleeping together.
const std::set<int> kSleepGoals = {12, 86, 87};
// The built-in goals and plans.
constexpr int kBuiltInGoals = 107;
constexpr int kBuiltInPlans = 110;
// A test goal's class id is this plus its plan's number.
constexpr int kPlanGoalClass = 29000;

// ---- The driver, in the program's process ----

// Runs one plan once and finishes, whatever the plan reports. No search proposes it (the base filter's 0).
class PlanGoal : public Goal {
public:
    explicit PlanGoal(int plan) : Goal(short(kPlanGoalClass + plan), "soakPlan", true, kLivenessSoakTestOwnerTag), mPlan(plan)
    {
        SetFlagMask(kKeep | kAllowNewborn);
    }
    Goal* Clone() const override { return new PlanGoal(*this); }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        if (token.status == eGoalNew) token.plan.kind = mPlan;
        else if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) token.status = eGoalFinished;
    }

private:
    int mPlan;
};

// What the driver still wants started: "goal N" and "plan N" lines (every built-in one when there is no list).
struct Wanted {
    std::vector<int> goals, plans;
};

Wanted ReadWanted(const fs::path& file)
{
    Wanted wanted;
    std::ifstream in(file);
    if (!in) {
        for (int g = 0; g < kBuiltInGoals; ++g) wanted.goals.push_back(g);
        for (int p = 0; p < kBuiltInPlans; ++p) wanted.plans.push_back(p);
        return wanted;
    }
    std::string kind;
    int number = 0;
    while (in >> kind >> number) (kind == "goal" ? wanted.goals : wanted.plans).push_back(number);
    return wanted;
}

// Every so many frames, each pet that is not busy with something urgent gets the next behaviour on the list that
// has not started in this run: a built-in goal itself, or a plan through its test goal. The targets take turns:
// none, another pet, a sprite of the scene that is not a pet. The driver draws no random number.
class SoakDriver : public ShellCallback {
public:
    static constexpr long kEvery = 100;
    static constexpr int kPriority = 80;

    SoakDriver(Wanted wanted, int offset, fs::path drives = {})
        : mWanted(std::move(wanted)), mCursor(offset), mDrives(std::move(drives))
    {
    }

    void OnFrameDrawn() override
    {
        if (mPlanGoals.empty())
            for (int p = 0; p < kBuiltInPlans; ++p)
                mPlanGoals.push_back(SBehaviorRegistry::RegisterGoal(PlanGoal(p), nullptr));
        ++mFrame;
        Area* area = g_Oberon.GetCurrentArea();
        if (!area) return;
        std::vector<PetSprite*> pets;
        std::vector<VrelSprite*> others;
        for (VrelSprite* sprite : area->GetHostSprites()) {
            if (!sprite || sprite->GetShouldIBeDeleted()) continue;
            if (auto* pet = dynamic_cast<PetSprite*>(sprite)) pets.push_back(pet);
            else others.push_back(sprite);
        }
        for (PetSprite* pet : pets) Watch(*pet);
        if (mFrame % kDrivesEvery == 0) WriteDrives(pets);
        if (mFrame % kEvery != 0) return;
        for (PetSprite* pet : pets) {
            GoalManager* goals = pet->GetGoalManager();
            if (!goals || !goals->GetGoalProcessing() || goals->GetCurrentGoalOf(-1, nullptr, nullptr, kPriority))
                continue;
            const int goal = Next();
            if (goal < 0) return;
            VrelSprite* target = Get_EmptySprite();
            const int turn = mQueued % 3;
            if (turn == 1)
                for (PetSprite* other : pets)
                    if (other != pet) target = other;
            if (turn == 2 && !others.empty()) target = others[size_t(mQueued / 3) % others.size()];
            ++mQueued;
            goals->AddGoal(GoalToken(goal, kPriority, target, Get_EmptySprite(), -1, -1, -1));
        }
    }

    int Queued() const { return mQueued; }

private:
    static constexpr long kDrivesEvery = 30 * kFramesPerSecond;

    // "<frame> <pet> energy E fullness F sickness S" for each pet, to tell a tired, hungry or sick pet from one
    // that has nothing to do.
    void WriteDrives(const std::vector<PetSprite*>& pets) const
    {
        if (mDrives.empty()) return;
        std::ofstream out(mDrives, std::ios::app);
        for (PetSprite* pet : pets)
            out << mFrame << " " << int(pet->GetSessionID()) << " energy "
                << PetSprite::GetPetBiorhythm2(pet, eBioEnergy) << " fullness "
                << PetSprite::GetPetBiorhythm2(pet, eBioFullness) << " sickness "
                << PetSprite::GetPetBiorhythm2(pet, eBioSickness) << "\n";
    }

    // What the pet runs now counts as started.
    void Watch(PetSprite& pet)
    {
        GoalManager* goals = pet.GetGoalManager();
        if (!goals) return;
        const GoalToken* top = goals->GetActiveGoalToken();
        if (!top || top->priority <= 0 || top->status == eGoalNew) return;
        mStartedGoals.insert(top->kind);
        if (top->plan.kind >= 0 && top->plan.stepIndex >= 0) mStartedPlans.insert(top->plan.kind);
    }

    // The goal number to queue next; -1 when everything wanted has started.
    int Next()
    {
        const size_t count = mWanted.goals.size() + mWanted.plans.size();
        for (size_t tried = 0; tried < count; ++tried) {
            const size_t at = size_t(mCursor++) % count;
            if (at < mWanted.goals.size()) {
                const int goal = mWanted.goals[at];
                if (!mStartedGoals.count(goal)) return goal;
            } else {
                const int plan = mWanted.plans[at - mWanted.goals.size()];
                if (!mStartedPlans.count(plan) && plan < int(mPlanGoals.size())) return mPlanGoals[size_t(plan)];
            }
        }
        return -1;
    }

    Wanted mWanted;
    long mCursor;
    long mFrame = 0;
    int mQueued = 0;
    std::vector<int> mPlanGoals;
    std::set<int> mStartedGoals, mStartedPlans;
    fs::path mDrives;
};

// The user's hand, through the headless mouse: now and then it picks up the rope lying in the scene (the scene is
// given one when it has none), holds it out beside a grown dog's mouth, brings it closer after a while, and lets
// go some time after the dog took the other end, or when no dog came for it; a press that takes nothing is made
// again a little later. Playing fetch instead, it waits for a pet that has eaten, picks up a ball, shows it beside
// that pet's mouth for a while and throws it away from it, and throws again a while later for a pet that was busy
// with something else.
class SoakHand : public ShellCallback {
public:
    static constexpr long kFirst = 100;
    static constexpr long kEvery = 1500;
    static constexpr long kRetry = 50;
    static constexpr long kCloserAfter = 250;
    static constexpr long kMostHold = 900;
    static constexpr long kTugFrames = 160;
    static constexpr int kStep = 24; // pixels a frame
    // A ball is thrown for a dog that has had time to eat first.
    static constexpr long kFirstThrow = 900;
    static constexpr long kShowBall = 60;
    // A pet busy with something else lets a throw go by: the hand throws again this much later.
    static constexpr long kEveryThrow = 500;
    static constexpr int kThrowStep = 50; // pixels a frame, three frames long
    static constexpr int kOverFloor = 40; // below the horizon, more than the swing rises
    // Fuller than this, hunger no longer keeps a pet from a game.
    static constexpr int kFed = 20;

    // What the hand does goes to `log`, a line each, to tell a run without a tug from one whose hand never tried.
    SoakHand(fs::path log, bool fetch) : mFetch(fetch), mNext(fetch ? kFirstThrow : kFirst), mLog(std::move(log)) {}

    void OnFrameDrawn() override
    {
        ++mFrame;
        if (!platform::Windows()) return;
        switch (mPhase) {
        case Phase::kIdle:
            if (mFrame >= mNext) Begin();
            break;
        case Phase::kPress:
            Press();
            mPhase = Phase::kTake;
            break;
        case Phase::kTake: {
            VrelSprite* held = VrelSprite::s_UserGrab.get();
            if (!held) {
                // The press took nothing: the toy moved on before it (a pet swatted it away). Press again soon
                // where it lies then.
                Finish();
                mNext = mFrame + kRetry;
                break;
            }
            if (!(mFetch ? IsBall(held) : IsRope(held)) || held->GetGrabbing() != VrelSprite::s_CursorSprite.get()) {
                Finish();
                break;
            }
            mHeldSince = mFrame;
            mTugSince = -1;
            Note(mFetch ? "shows the ball" : "holds the rope out");
            mPhase = mFetch ? Phase::kShow : Phase::kHold;
            break;
        }
        case Phase::kHold: Hold(); break;
        case Phase::kShow: Show(); break;
        case Phase::kThrow: Throw(); break;
        }
    }

private:
    enum class Phase { kIdle, kPress, kTake, kHold, kShow, kThrow };

    void MoveTo(XPoint stage)
    {
        mAt = stage;
        Windows().MoveMouse(Screen(stage));
    }
    void Press() { Windows().PressButton(platform::MouseButton::kLeft, Screen(mAt)); }
    void Release() { Windows().ReleaseButton(platform::MouseButton::kLeft, Screen(mAt)); }

    static bool IsRope(VrelSprite* sprite)
    {
        return sprite && dynamic_cast<ToySprite3D*>(sprite) && std::string(sprite->GetLoadInfo().name) == "Tug Toy";
    }
    static bool IsBall(VrelSprite* sprite)
    {
        return sprite && dynamic_cast<ToySprite*>(sprite) && std::string(sprite->GetLoadInfo().name) == "Ball";
    }

    // A grown dog out in the scene, not held.
    static PetSprite* FindDog(Area& area)
    {
        for (VrelSprite* sprite : area.GetHostSprites()) {
            auto* dog = dynamic_cast<PetSprite*>(sprite);
            if (dog && dog->GetIsRuvo() && !dog->GetShouldIBeDeleted() && !dog->GetIsNewborn() && !dog->GetGrabbing())
                return dog;
        }
        return nullptr;
    }
    // A grown pet out in the scene, not held, that has eaten enough to be up to a game: the pets are hungry when the
    // run starts, and the first at the one bowl may leave nothing for the other.
    static PetSprite* FindFedPet(Area& area)
    {
        for (VrelSprite* sprite : area.GetHostSprites()) {
            auto* pet = dynamic_cast<PetSprite*>(sprite);
            if (pet && !pet->GetShouldIBeDeleted() && !pet->GetIsNewborn() && !pet->GetGrabbing() &&
                PetSprite::GetPetBiorhythm2(pet, eBioFullness) > kFed)
                return pet;
        }
        return nullptr;
    }

    // Where to press for the toy lying free in the scene. A pet under the hand would take the press itself.
    bool FindToy(Area& area, XPoint& press) const
    {
        for (VrelSprite* sprite : area.GetHostSprites()) {
            if (!sprite || sprite->GetGrabbing() || sprite->GetShouldIBeDeleted()) continue;
            if (!mFetch && IsRope(sprite)) {
                press = static_cast<ToySprite3D*>(sprite)->GetGrabBallPoint();
                return true;
            }
            if (mFetch && IsBall(sprite)) {
                press = sprite->GetGrabRect().GetCenter();
                return true;
            }
        }
        return false;
    }
    static bool PetAt(Area& area, XPoint at)
    {
        for (VrelSprite* sprite : area.GetHostSprites())
            if (dynamic_cast<PetSprite*>(sprite) && sprite->GetDrawRect().Contains(at)) return true;
        return false;
    }

    // Our rope (or ball), as the scene would be stocked with it, on the floor a little to the side of the dog.
    void PutToy(PetSprite& dog) const
    {
        const char* module = mFetch ? "\\Resource\\Toyz\\Kovi Toys.toy" : "\\Resource\\Toyz\\Kovi Ball Toys.toy";
        auto* toy = dynamic_cast<ToySprite*>(XDownload::DLLNew(kLoadTypeToy, module, 0));
        if (!toy) return;
        toy->InitToy(true, nullptr);
        const XRect body = dog.GetDrawRect();
        const CShlGlobals* shl = Get_ShlGlobals();
        const int middle = shl ? shl->mShlRect.GetCenter().x : 512;
        const int side = body.GetCenter().x < middle ? 1 : -1;
        toy->SetDrawPoint(XPoint(body.GetCenter().x + side * (body.Width() / 2 + 80), body.bottom - 10));
        g_Oberon.MoveVrelToHere(*toy, -1);
    }

    void Begin()
    {
        // Nothing to do yet: look again a little later.
        mNext = mFrame + kRetry;
        Area* area = g_Oberon.GetCurrentArea();
        XPoint press;
        if (!area || VrelSprite::s_UserGrab) return;
        if (mFetch) {
            if (!(mDog = FindFedPet(*area))) return Note("no pet has eaten yet");
        } else if (!(mDog = FindDog(*area))) {
            return Note("no dog out");
        }
        if (!FindToy(*area, press)) {
            PutToy(*static_cast<PetSprite*>(mDog.get()));
            return Note(mFetch ? "no ball about: one is put on the floor" : "no rope about: one is put on the floor");
        }
        if (PetAt(*area, press)) return Note("a pet stands on the toy");
        mNext = mFrame + (mFetch ? kEveryThrow : kEvery);
        MoveTo(press);
        Note("press at " + std::to_string(press.x) + " " + std::to_string(press.y));
        mPhase = Phase::kPress;
    }

    void Note(const std::string& what) const
    {
        std::ofstream(mLog, std::ios::app) << mFrame << " " << what << "\n";
    }

    void Finish()
    {
        Note("let go at " + std::to_string(mAt.x) + " " + std::to_string(mAt.y));
        Release();
        mPhase = Phase::kIdle;
        mDog = nullptr;
    }

    // Beside the dog's mouth on the side of the screen's middle, high at first, then lower and nearer.
    XPoint HoldPoint(PetSprite& dog, bool closer) const
    {
        const XPoint mouth = dog.GetBallPoint(dog.MapFromUBall(UBall(3)));
        const CShlGlobals* shl = Get_ShlGlobals();
        const int middle = shl ? shl->mShlRect.GetCenter().x : 512;
        const int side = mouth.x < middle ? 1 : -1;
        return closer ? XPoint(mouth.x + side * 50, mouth.y - 10) : XPoint(mouth.x + side * 110, mouth.y - 50);
    }

    void Hold()
    {
        auto* rope = dynamic_cast<ToySprite3D*>(VrelSprite::s_UserGrab.get());
        auto* dog = dynamic_cast<PetSprite*>(mDog.get());
        // The rope went from the hand (a pet took it, the program put it away) or the dog left.
        if (!rope || !dog || dog->GetShouldIBeDeleted() || rope->GetGrabbing() != VrelSprite::s_CursorSprite.get()) {
            Finish();
            return;
        }
        if (rope->GetTuggingPet()) {
            if (mTugSince < 0) mTugSince = mFrame, Note("the dog pulls");
            // The hand holds still while the dog pulls, then lets go.
            if (mFrame - mTugSince >= kTugFrames) Finish();
            return;
        }
        if (mFrame - mHeldSince >= kMostHold) {
            Finish();
            return;
        }
        StepTowards(HoldPoint(*dog, mFrame - mHeldSince >= kCloserAfter));
    }
    void StepTowards(XPoint aim)
    {
        const double dx = aim.x - mAt.x, dy = aim.y - mAt.y, d = std::hypot(dx, dy);
        if (d < 1) return;
        const double k = std::min(1.0, kStep / d);
        MoveTo(XPoint(mAt.x + int(std::lround(dx * k)), mAt.y + int(std::lround(dy * k))));
    }

    // Fetch: the ball held up beside the dog's mouth for a while, then thrown.
    void Show()
    {
        auto* dog = dynamic_cast<PetSprite*>(mDog.get());
        VrelSprite* ball = VrelSprite::s_UserGrab.get();
        if (!IsBall(ball) || !dog || dog->GetShouldIBeDeleted() ||
            ball->GetGrabbing() != VrelSprite::s_CursorSprite.get()) {
            Finish();
            return;
        }
        if (mFrame - mHeldSince >= kShowBall) {
            // Away from the dog, towards the screen's middle.
            const CShlGlobals* shl = Get_ShlGlobals();
            const int middle = shl ? shl->mShlRect.GetCenter().x : 512;
            mThrowX = mAt.x < middle ? kThrowStep : -kThrowStep;
            mThrown = 0;
            mPhase = Phase::kThrow;
            return;
        }
        // Held up against the wall the ball is out of the pet's reach (it waits for it to come down to the floor):
        // the hand keeps it low enough that the swing's end is still over the floor.
        XPoint aim = HoldPoint(*dog, true);
        if (const Area* area = g_Oberon.GetCurrentArea()) aim.y = std::max(aim.y, area->GetHorizonAt(aim) + kOverFloor);
        StepTowards(aim);
    }
    // A fast swing of three frames, let go in the last: the ball flies on.
    void Throw()
    {
        MoveTo(XPoint(mAt.x + mThrowX, mAt.y - 10));
        if (++mThrown < 3) return;
        Note("throws the ball");
        Finish();
    }

    bool mFetch = false;
    int mThrowX = 0;
    int mThrown = 0;
    long mFrame = 0;
    long mNext;
    long mHeldSince = 0;
    long mTugSince = -1;
    Phase mPhase = Phase::kIdle;
    XPoint mAt;
    XTSmartPtr<VrelSprite> mDog;
    fs::path mLog;
};

// Run only by RunSoak, in a process of its own: the program's arguments are the lines of args.txt in the folder.
TEST(LivenessSoak, DISABLED_RunsTheProgramInThisProcess)
{
    const char* folderText = std::getenv("KOVI_SOAK_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by the soak tests";
    const fs::path folder(folderText);
    std::vector<std::string> args = {"kovi5"};
    std::ifstream lines(folder / "args.txt");
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    const char* offset = std::getenv("KOVI_SOAK_OFFSET");
    SoakDriver driver(ReadWanted(folder / "wanted.txt"), offset ? std::atol(offset) : 0, folder / "drives.txt");
    GetKoviApp().mCallbacks.Append(&driver);
    std::string handKind;
    std::getline(std::ifstream(folder / "hand.txt"), handKind);
    SoakHand hand(folder / "hand-log.txt", handKind == "fetch");
    if (fs::exists(folder / "hand.txt")) GetKoviApp().mCallbacks.Append(&hand);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    std::ofstream(folder / "driver.txt") << driver.Queued() << "\n";
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

// ---- The runs, from the test's process ----

// Our scenes a soak visits in turn; an empty name is the screen saver.
const std::vector<std::string> kScenes = {"Family Room", "Kitchen", "Back Garden", "Nursery", "Salon",
                                          "Adoption Center", ""};

// A hungry, tired, doggy make-up: a pet that goes to eat first and fetches what the hand throws. Saved ten minutes
// before the run starts (see kHungryRunStart), it is still as hungry as made.
constexpr long kHungrySavedAt = 1700000000;
constexpr long kHungryRunStart = kHungrySavedAt + 10 * 60;
const std::vector<std::string> kHungryAndPlayful = {"--drive",    "fullness=5", "--drive",
                                                    "energy=50",  "--trait",    "16=80",
                                                    "--saved-at", std::to_string(kHungrySavedAt)};

struct SoakSetup {
    int seed = 1;
    long frames = 1000;
    std::string scene; // empty: the screen saver
    int pets = 2;      // 2 to 4; the last one a newborn
    bool newborn = true;
    bool driver = true; // off: the pets' own choices alone
    // Further make-up of every pet (`pet make` options), and the second the run's clock starts at (-1: the
    // program's own choice for a seeded run).
    std::vector<std::string> makeUp = {};
    long startTime = -1;
    // The user's hand holds the rope out to a dog now and then, or throws a ball for it to fetch.
    bool hand = false;
    bool fetch = false;
    // The first pet a mother cat who comes out with her newborn young, in place of a grown dog.
    bool mother = false;
};

// The folder's user root with our pets (a dog and a cat, then more dogs, the last a newborn) left in the playpen,
// the settings that start the program in the scene, and the program's arguments.
bool PrepareSoak(const fs::path& folder, const SoakSetup& setup)
{
    const fs::path adopted = folder / "user" / "Adopted Kovi";
    fs::create_directories(adopted);
    fs::create_directories(folder / "config" / "kovi5");
    fs::create_directories(folder / "runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    uint8_t playpen[16] = {};
    for (int i = 0; i < setup.pets; ++i) {
        const bool newborn = setup.newborn && i == setup.pets - 1;
        const bool mother = setup.mother && i == 0;
        const fs::path file = adopted / ("Pet" + std::to_string(i) + ".pet");
        std::vector<std::string> make = {KOVI_CONTENT_TOOL, "pet", "make", mother ? "young" : "adult", file.string(),
                                         i == 1 || mother ? "--cat" : "--dog", "--seed",
                                         std::to_string(setup.seed * 10 + i), "--name", "Pet" + std::to_string(i)};
        if (newborn) make.insert(make.end(), {"--age", "0"});
        if (mother) make.insert(make.end(), {"--young-age", "0"});
        make.insert(make.end(), setup.makeUp.begin(), setup.makeUp.end());
        if (testfiles::MakePetOnce(make) != 0) return false;
        const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
        LoadInfo info;
        KoviInfo record;
        if (ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record) != PetFileStatus::Ok) return false;
        info.id = int16_t(201 + i);
        std::string out;
        if (WritePetBytes(info, record, out) != PetFileStatus::Ok) return false;
        testfiles::WriteFile(file, out);
        playpen[2 * i] = uint8_t(info.id);
    }
    platform::SettingsStore store(folder / "config" / "kovi5" / "settings");
    const char* key = g_DataFile.GetFullKey();
    if (store.CreateKey(key) != platform::SettingsStatus::kOk ||
        store.SetValue(key, "Pets in Playpen", CDataFile::kTypeBinary, playpen, sizeof playpen) !=
            platform::SettingsStatus::kOk)
        return false;
    if (!setup.scene.empty() &&
        store.SetValue(key, "Oberon's Area", CDataFile::kTypeString, setup.scene.c_str(), setup.scene.size() + 1) !=
            platform::SettingsStatus::kOk)
        return false;
    if (setup.hand) testfiles::WriteFile(folder / "hand.txt", setup.fetch ? "fetch" : "");
    // An empty list: the driver queues nothing.
    if (!setup.driver) testfiles::WriteFile(folder / "wanted.txt", std::string_view());
    std::ofstream args(folder / "args.txt");
    for (const std::string& a :
         std::vector<std::string>{"--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(), "--headless",
                                  "--seed", std::to_string(setup.seed), "--frames", std::to_string(setup.frames),
                                  "--trace-behaviour", (folder / "trace.txt").string(), "--check-behaviour"})
        args << a << "\n";
    if (setup.scene.empty()) args << "--screen-saver\n";
    if (setup.startTime >= 0) args << "--start-time\n" << setup.startTime << "\n";
    return bool(args);
}

pid_t StartSoak(const fs::path& folder, int offset)
{
    return programrun::Spawn({KOVI_TEST_PROGRAM_LINK, "--gtest_filter=LivenessSoak.DISABLED_RunsTheProgramInThisProcess",
                              "--gtest_also_run_disabled_tests"},
                             programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_SOAK_FOLDER",
                                                      "KOVI_SOAK_OFFSET", "KOVI_TRACE"},
                                                     {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                      "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                                      "KOVI_SOAK_FOLDER=" + folder.string(),
                                                      "KOVI_SOAK_OFFSET=" + std::to_string(offset)}),
                             folder / "output.txt");
}

std::string ReadText(const fs::path& file)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    return std::string(bytes.begin(), bytes.end());
}

// What the traces show of every goal and plan.
struct Coverage {
    struct Row {
        int starts = 0;
        int ends = 0;
        long longest = 0; // frames, goal processing off not counted
    };
    std::map<int, Row> goals, plans;
    std::vector<std::string> overdue;

    // Reads one run's trace; `run` names the run in what it reports.
    void Add(const std::string& trace, const std::string& run)
    {
        struct Running {
            int number = -1;
            bool counted = false; // opened by a start (a resume is no new start)
            long since = 0;
            long off = 0;
        };
        struct Pet {
            Running goal, plan;
            bool goalsOff = false;
            long offSince = 0;
        };
        std::map<std::string, Pet> pets;
        // The program puts every pet away on its last frame: what closes then has not ended on its own.
        long last = 0;
        {
            std::istringstream scan(trace);
            for (std::string line; std::getline(scan, line);) last = std::max(last, std::atol(line.c_str()));
        }
        const auto close = [&](Running& r, std::map<int, Row>& rows, long frame, bool ended, int goal,
                               const std::string& who, const char* what) {
            if (r.number < 0) return;
            const long length = frame - r.since - r.off;
            Row& row = rows[r.number];
            row.longest = std::max(row.longest, length);
            if (ended && r.counted && frame < last) ++row.ends;
            const long bound = kSleepGoals.count(goal) ? kLongestSleep : kLongestRun;
            if (length > bound)
                overdue.push_back(run + ": pet " + who + " " + what + " " + std::to_string(r.number) + " ran " +
                                  std::to_string(length) + " frames from frame " + std::to_string(r.since));
            r = Running{};
        };
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            long frame = 0;
            std::string who, kind;
            if (!(words >> frame >> who >> kind) || who == "mouse") continue;
            Pet& pet = pets[who];
            if (kind == "goals") {
                std::string how;
                words >> how;
                if (how == "off" && !pet.goalsOff) pet.goalsOff = true, pet.offSince = frame;
                if (how == "on" && pet.goalsOff) {
                    pet.goalsOff = false;
                    pet.goal.off += frame - std::max(pet.offSince, pet.goal.since);
                    if (pet.plan.number >= 0) pet.plan.off += frame - std::max(pet.offSince, pet.plan.since);
                }
            } else if (kind == "goal") {
                std::string verb;
                int slot = 0, goal = 0;
                words >> verb >> slot >> goal;
                const bool opens = verb == "start" || verb == "resume";
                const bool closes = opens || verb == "finish" || verb == "interrupt" || (verb == "delete" && slot == 0);
                if (!closes) continue;
                const int running = pet.goal.number;
                close(pet.plan, plans, frame, true, running, who, "plan");
                close(pet.goal, goals, frame, true, running, who, "goal");
                if (opens) {
                    pet.goal = Running{goal, verb == "start", frame, 0};
                    if (verb == "start") ++goals[goal].starts;
                }
            } else if (kind == "plan") {
                int plan = -1;
                words >> plan;
                if (plan == pet.plan.number) continue;
                close(pet.plan, plans, frame, true, pet.goal.number, who, "plan");
                pet.plan = Running{plan, true, frame, 0};
                ++plans[plan].starts;
            }
        }
        // Still running at the end: not an end, but overdue when already past its bound.
        for (auto& [who, pet] : pets) {
            if (pet.goalsOff) {
                pet.goal.off += last - std::max(pet.offSince, pet.goal.since);
                if (pet.plan.number >= 0) pet.plan.off += last - std::max(pet.offSince, pet.plan.since);
            }
            const int running = pet.goal.number;
            close(pet.plan, plans, last, false, running, who, "plan");
            close(pet.goal, goals, last, false, running, who, "goal");
        }
    }

    // The built-in goals and plans that never started, or started and never ended.
    std::vector<std::string> Missing() const
    {
        std::vector<std::string> missing;
        for (int g = 0; g < kBuiltInGoals; ++g) {
            const auto row = goals.find(g);
            if (row == goals.end() || row->second.starts == 0) missing.push_back("goal " + std::to_string(g) + " never started");
            else if (row->second.ends == 0) missing.push_back("goal " + std::to_string(g) + " never ended");
        }
        for (int p = 0; p < kBuiltInPlans; ++p) {
            const auto row = plans.find(p);
            if (row == plans.end() || row->second.starts == 0) missing.push_back("plan " + std::to_string(p) + " never started");
            else if (row->second.ends == 0) missing.push_back("plan " + std::to_string(p) + " never ended");
        }
        return missing;
    }

    // "goal N" / "plan N" lines of the built-in behaviours that have not started yet.
    std::string WantedList() const
    {
        std::string list;
        for (int g = 0; g < kBuiltInGoals; ++g)
            if (!goals.count(g) || goals.at(g).starts == 0) list += "goal " + std::to_string(g) + "\n";
        for (int p = 0; p < kBuiltInPlans; ++p)
            if (!plans.count(p) || plans.at(p).starts == 0) list += "plan " + std::to_string(p) + "\n";
        return list;
    }

    std::string Table() const
    {
        std::ostringstream out;
        out << "kind number name starts ends longest-seconds\n";
        for (int g = 0; g < kBuiltInGoals; ++g) {
            const Row row = goals.count(g) ? goals.at(g) : Row{};
            out << "goal " << g << " " << (SBehaviorNames::Goal(g)) << " " << row.starts << " " << row.ends << " "
                << row.longest / kFramesPerSecond << "\n";
        }
        for (int p = 0; p < kBuiltInPlans; ++p) {
            const Row row = plans.count(p) ? plans.at(p) : Row{};
            out << "plan " << p << " " << (SBehaviorNames::Plan(p)) << " " << row.starts << " " << row.ends << " "
                << row.longest / kFramesPerSecond << "\n";
        }
        return out.str();
    }

    // The names the registry gives, from a registry of our own made for the table.
    struct SBehaviorNames {
        static std::string Goal(int goal) { return Name(SBehaviorRegistry::GetGoalStringName(goal)); }
        static std::string Plan(int plan) { return Name(SBehaviorRegistry::GetPlanStringName(plan)); }
        static std::string Name(const char* name) { return name ? name : "?"; }
    };
};

struct Finished {
    int status = -1;
    std::string output, trace, drives;
};

// With KOVI_SOAK_KEEP=DIR the run's trace, its pets' drives and what the hand did outlive its folder, as NAME.txt,
// NAME-drives.txt and NAME-hand.txt.
void Keep(const fs::path& folder, const std::string& name)
{
    const char* keep = std::getenv("KOVI_SOAK_KEEP");
    if (!keep) return;
    std::error_code ec;
    fs::create_directories(keep, ec);
    fs::copy_file(folder / "trace.txt", fs::path(keep) / (name + ".txt"), fs::copy_options::overwrite_existing, ec);
    fs::copy_file(folder / "drives.txt", fs::path(keep) / (name + "-drives.txt"), fs::copy_options::overwrite_existing,
                  ec);
    fs::copy_file(folder / "hand-log.txt", fs::path(keep) / (name + "-hand.txt"), fs::copy_options::overwrite_existing,
                  ec);
    // With KOVI_SOAK_KEEP_WORLD set as well, the user folder and the settings as the run left them, as NAME-world/,
    // to start the program on in a window and watch the same pets in the same scene.
    if (std::getenv("KOVI_SOAK_KEEP_WORLD"))
        for (const char* part : {"user", "config"}) {
            const fs::path to = fs::path(keep) / (name + "-world") / part;
            fs::create_directories(to, ec);
            fs::copy(folder / part, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        }
}

Finished RunOne(const fs::path& folder, const SoakSetup& setup, const std::string& wanted = {})
{
    Finished done;
    if (!PrepareSoak(folder, setup)) return done;
    if (!wanted.empty()) testfiles::WriteFile(folder / "wanted.txt", wanted);
    done.status = programrun::Wait(StartSoak(folder, setup.seed * 37));
    done.output = ReadText(folder / "output.txt");
    done.trace = ReadText(folder / "trace.txt");
    done.drives = ReadText(folder / "drives.txt");
    Keep(folder, folder.filename().string());
    return done;
}

std::string Named(const SoakSetup& setup)
{
    return "seed " + std::to_string(setup.seed) + " " + (setup.scene.empty() ? "screen saver" : setup.scene) + " " +
           std::to_string(setup.pets) + " pets";
}

// Whether a pet of the trace went into its tug against the hand (state 61) and out of it again.
bool TuggedTheHandAndStopped(const std::string& trace)
{
    std::set<std::string> tugging;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long frame = 0;
        std::string who, kind;
        int from = 0, to = 0;
        if (!(words >> frame >> who >> kind >> from >> to) || kind != "state") continue;
        if (to == 61) tugging.insert(who);
        else if (from == 61 && tugging.count(who)) return true;
    }
    return false;
}

// A short soak in the Family Room with a grown dog and a cat, run twice on one seed: the same trace both times, the
// checker quiet, the driver's goals and test goals started, and every start ended within its bound. The hand holds
// the rope out to the dog, who tugs it until the hand lets go. (With a third pet the case lets out only the cat and
// the newborn, who may not tug; the screen saver's short soak keeps a newborn.)
TEST(LivenessSoak, ShortSoakInARoomEndsEveryStartInTimeAndRepeatsWithItsSeed)
{
    TempFolder temp;
    SoakSetup setup{5, 1200, "Family Room", 2};
    setup.newborn = false;
    setup.hand = true;
    // Confident, sociable and playful pets, rested and fed: ones that come for a rope held out.
    setup.makeUp = {"--trait", "2=100", "--trait", "3=70", "--trait", "5=100", "--drive", "energy=100", "--drive",
                    "fullness=90"};
    const Finished first = RunOne(temp.Path() / "first", setup);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output.find("behaviour check:"), std::string::npos) << first.output;
    const Finished second = RunOne(temp.Path() / "second", setup);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(std::hash<std::string>{}(first.trace), std::hash<std::string>{}(second.trace));
    EXPECT_EQ(first.trace, second.trace);

    Coverage coverage;
    coverage.Add(first.trace, Named(setup));
    for (const std::string& late : coverage.overdue) ADD_FAILURE() << late;
    // The driver queued behaviours the search had not started, and some of the plans' test goals ran.
    EXPECT_GT(std::atoi(ReadText(temp.Path() / "first" / "driver.txt").c_str()), 0);
    EXPECT_NE(first.trace.find("# soakPlan"), std::string::npos);
    int goalsStarted = 0;
    for (const auto& [goal, row] : coverage.goals) goalsStarted += goal < kBuiltInGoals && row.starts > 0;
    EXPECT_GE(goalsStarted, 10) << coverage.Table();
    EXPECT_TRUE(TuggedTheHandAndStopped(first.trace)) << "the dog tugged the rope the hand held out";
}

// A hungry, doggy dog and cat in the Family Room while the hand, once they have had time to eat, throws a ball
// beside a pet that has eaten: every start ends within its bound and the checker is quiet; the hungry pets go to
// eat, and a pet fetches the ball and drops it at the hand.
TEST(LivenessSoak, ShortSoakWithHungryPetsThatFetchTheBallTheHandThrows)
{
    TempFolder temp;
    SoakSetup setup{1, 2400, "Family Room", 2};
    setup.newborn = false;
    setup.hand = true;
    setup.fetch = true;
    setup.makeUp = kHungryAndPlayful;
    setup.startTime = kHungryRunStart;
    const Finished run = RunOne(temp.Path() / "fetch", setup);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    Coverage coverage;
    coverage.Add(run.trace, Named(setup));
    for (const std::string& late : coverage.overdue) ADD_FAILURE() << late;
    EXPECT_NE(run.trace.find(" goal start 0 23 "), std::string::npos) << "a hungry pet wants to eat";
    EXPECT_NE(run.trace.find(" plan 65 24 "), std::string::npos) << "a pet drops the ball at the hand";
}

// The same as the screen saver, with a dog and a newborn.
TEST(LivenessSoak, ShortSoakAsTheScreenSaverEndsEveryStartInTime)
{
    TempFolder temp;
    const SoakSetup setup{4, 1200, "", 2};
    const Finished run = RunOne(temp.Path() / "saver", setup);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    Coverage coverage;
    coverage.Add(run.trace, Named(setup));
    for (const std::string& late : coverage.overdue) ADD_FAILURE() << late;
    EXPECT_NE(run.trace.find("goal start"), std::string::npos);
}

// Headless, the hand rests at the stage's top left corner, high in the Agility Yard's sky. A pet out of the case
// greets it: its walk ends below the hand on the horizon, at the yard's edge beside the case, where it waits
// looking up, and then it greets. The greeting ends within its bound.
TEST(LivenessSoak, AGreetingForTheHandInTheSkyEndsBelowItInTime)
{
    TempFolder temp;
    SoakSetup setup{1, 1600, "Agility Yard", 2};
    setup.newborn = false;
    setup.driver = false;
    const Finished run = RunOne(temp.Path() / "yard", setup);
    ASSERT_EQ(run.status, 0) << run.output;
    Coverage coverage;
    coverage.Add(run.trace, Named(setup));
    for (const std::string& late : coverage.overdue) ADD_FAILURE() << late;

    struct Greeting {
        long start = -1, waited = -1, finished = -1;
    };
    std::map<std::string, Greeting> greetings;
    std::istringstream in(run.trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long frame = 0;
        std::string who, kind, verb;
        if (!(words >> frame >> who >> kind >> verb)) continue;
        Greeting& g = greetings[who];
        int slot = -1, goal = -1, to = -1;
        if (kind == "goal" && (words >> slot >> goal) && slot == 0 && goal == 36) {
            if (verb == "start" && g.start < 0) g.start = frame;
            if (verb == "finish" && g.start >= 0 && g.finished < 0) g.finished = frame;
        } else if (kind == "state" && g.start >= 0 && g.finished < 0 && g.waited < 0 && (words >> to) && to == 8) {
            g.waited = frame;
        }
    }
    int greeted = 0;
    for (const auto& [who, g] : greetings) {
        if (g.start < 0) continue;
        SCOPED_TRACE("pet " + who);
        ++greeted;
        EXPECT_GT(g.waited, g.start) << "the walk ends below the hand, where the pet waits";
        EXPECT_GT(g.finished, g.waited) << "then the greeting ends";
        EXPECT_LE(g.finished - g.start, kLongestRun);
    }
    EXPECT_GT(greeted, 0) << "a pet out of the case greets the hand";
}

// "1-20" or "3" or "1,4,9".
std::vector<int> ReadSeeds(const std::string& text)
{
    std::vector<int> seeds;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        const size_t dash = part.find('-');
        if (dash == std::string::npos) seeds.push_back(std::atoi(part.c_str()));
        else
            for (int s = std::atoi(part.c_str()); s <= std::atoi(part.c_str() + dash + 1); ++s) seeds.push_back(s);
    }
    return seeds;
}

// The seeds, the frames of each run and the runs at a time of an opt-in soak: KOVI_SOAK_SEEDS (1-20),
// KOVI_SOAK_FRAMES (10000) and KOVI_SOAK_JOBS (2).
struct LivenessSoakRange {
    std::vector<int> seeds;
    long frames = 10000;
    size_t jobs = 2;
};

LivenessSoakRange ReadLivenessSoakRange()
{
    const char* seedsText = std::getenv("KOVI_SOAK_SEEDS");
    const char* framesText = std::getenv("KOVI_SOAK_FRAMES");
    const char* jobsText = std::getenv("KOVI_SOAK_JOBS");
    LivenessSoakRange range;
    range.seeds = ReadSeeds(seedsText ? seedsText : "1-20");
    if (framesText) range.frames = std::atol(framesText);
    range.jobs = size_t(std::max(1, jobsText ? std::atoi(jobsText) : 2));
    return range;
}

// The whole soak (opt-in, see the top of the file): seed S runs on scene S mod 7 (the screen saver among them)
// with 2 + S mod 3 pets, and the hand offers the rope in the odd seeds. Runs start in batches of KOVI_SOAK_JOBS; each batch's driver asks only for what the
// batches before it have not started.
TEST(LivenessSoak, FullSoakStartsAndEndsEveryGoalAndPlan)
{
    if (!std::getenv("KOVI_FULL_SOAK")) GTEST_SKIP() << "the whole soak runs only with KOVI_FULL_SOAK set";
    const LivenessSoakRange range = ReadLivenessSoakRange();
    const std::vector<int>& seeds = range.seeds;
    const long frames = range.frames;
    const size_t jobs = range.jobs;
    TempFolder temp;
    Coverage coverage;
    SBehaviorRegistry::Initialize();
    for (size_t first = 0; first < seeds.size(); first += jobs) {
        const std::string wanted = coverage.WantedList();
        std::vector<std::pair<SoakSetup, pid_t>> batch;
        for (size_t i = first; i < std::min(seeds.size(), first + jobs); ++i) {
            const int seed = seeds[i];
            SoakSetup setup{seed, frames, kScenes[size_t(seed) % kScenes.size()], 2 + seed % 3};
            setup.hand = seed % 2 == 1;
            // Every other hand throws a ball for pets that start hungry.
            setup.fetch = seed % 4 == 3;
            if (setup.fetch) setup.makeUp = kHungryAndPlayful, setup.startTime = kHungryRunStart;
            const fs::path folder = temp.Path() / std::to_string(seed);
            ASSERT_TRUE(PrepareSoak(folder, setup)) << Named(setup);
            if (!wanted.empty()) testfiles::WriteFile(folder / "wanted.txt", wanted);
            batch.emplace_back(setup, StartSoak(folder, seed * 37));
        }
        for (const auto& [setup, pid] : batch) {
            const fs::path folder = temp.Path() / std::to_string(setup.seed);
            const int status = programrun::Wait(pid);
            const std::string output = ReadText(folder / "output.txt");
            EXPECT_EQ(status, 0) << Named(setup) << "\n" << output;
            EXPECT_EQ(output.find("behaviour check:"), std::string::npos) << Named(setup) << "\n" << output;
            coverage.Add(ReadText(folder / "trace.txt"), Named(setup));
            // The traces outlive the run's folder when asked, to look into what the soak reports.
            Keep(folder, "seed-" + std::to_string(setup.seed));
            std::fprintf(stderr, "soak: %s done\n", Named(setup).c_str());
        }
    }
    const std::string table = coverage.Table();
    if (const char* tableFile = std::getenv("KOVI_SOAK_TABLE")) testfiles::WriteFile(tableFile, table);
    for (const std::string& late : coverage.overdue) ADD_FAILURE() << late;
    for (const std::string& missing : coverage.Missing()) ADD_FAILURE() << missing;
    SBehaviorRegistry::Finalize();
}

// The scenes of the natural table: ours and the Agility Yard, whose hoop stands on the grass; an empty name is the
// screen saver.
// KOVI_SOAK_SCENES=A,B keeps only those scenes (an empty part is the screen saver), to look at one scene's runs.
std::vector<std::string> LivenessSoakNaturalScenes()
{
    std::vector<std::string> scenes = kScenes;
    scenes.insert(scenes.end() - 1, "Agility Yard");
    if (const char* only = std::getenv("KOVI_SOAK_SCENES")) {
        std::vector<std::string> kept;
        std::istringstream parts{std::string(only)};
        for (std::string part; std::getline(parts, part, ',');)
            if (std::find(scenes.begin(), scenes.end(), part) != scenes.end()) kept.push_back(part);
        scenes = kept;
    }
    return scenes;
}

// The natural table (opt-in, see the top of the file): in each seed, every scene and the screen saver with 2 + S
// mod 3 pets, the last a newborn, and no driver and no hand; in the Nursery the first pet is a mother cat who
// comes out with her newborn young.
TEST(LivenessSoak, NaturalTableOfWhatThePetsStartOnTheirOwn)
{
    if (!std::getenv("KOVI_NATURAL_SOAK")) GTEST_SKIP() << "the natural table runs only with KOVI_NATURAL_SOAK set";
    const LivenessSoakRange range = ReadLivenessSoakRange();
    const std::vector<int>& seeds = range.seeds;
    const long frames = range.frames;
    const size_t jobs = range.jobs;
    std::vector<SoakSetup> runs;
    for (int seed : seeds)
        for (const std::string& scene : LivenessSoakNaturalScenes()) {
            SoakSetup setup{seed, frames, scene, 2 + seed % 3};
            setup.driver = false;
            setup.mother = scene == "Nursery";
            runs.push_back(setup);
        }
    TempFolder temp;
    Coverage coverage;
    std::map<int, std::set<std::string>> goalScenes, planScenes;
    SBehaviorRegistry::Initialize();
    for (size_t first = 0; first < runs.size(); first += jobs) {
        std::vector<std::pair<SoakSetup, pid_t>> batch;
        for (size_t i = first; i < std::min(runs.size(), first + jobs); ++i) {
            const fs::path folder = temp.Path() / std::to_string(i);
            ASSERT_TRUE(PrepareSoak(folder, runs[i])) << Named(runs[i]);
            batch.emplace_back(runs[i], StartSoak(folder, 0));
        }
        for (size_t i = first; i < first + batch.size(); ++i) {
            const SoakSetup& setup = batch[i - first].first;
            const fs::path folder = temp.Path() / std::to_string(i);
            const int status = programrun::Wait(batch[i - first].second);
            const std::string output = ReadText(folder / "output.txt");
            EXPECT_EQ(status, 0) << Named(setup) << "\n" << output;
            EXPECT_EQ(output.find("behaviour check:"), std::string::npos) << Named(setup) << "\n" << output;
            const std::string trace = ReadText(folder / "trace.txt");
            coverage.Add(trace, Named(setup));
            Coverage own;
            own.Add(trace, Named(setup));
            const std::string scene = setup.scene.empty() ? "screen-saver" : setup.scene;
            for (const auto& [goal, row] : own.goals)
                if (row.starts > 0) goalScenes[goal].insert(scene);
            for (const auto& [plan, row] : own.plans)
                if (row.starts > 0) planScenes[plan].insert(scene);
            Keep(folder, "natural-" + std::to_string(setup.seed) + "-" + scene);
            std::fprintf(stderr, "natural: %s done\n", Named(setup).c_str());
        }
    }
    // The table: "kind number name starts ends longest-seconds scenes", the scenes joined by commas (spaces in a
    // scene's name become dashes); then the totals and what never started.
    std::ostringstream table;
    std::istringstream rows(coverage.Table());
    std::string line;
    std::getline(rows, line);
    table << line << " scenes\n";
    int goalsStarted = 0, plansStarted = 0;
    std::string never;
    while (std::getline(rows, line)) {
        std::istringstream words(line);
        std::string kind;
        int number = 0;
        words >> kind >> number;
        const auto& scenes = kind == "goal" ? goalScenes : planScenes;
        std::string where;
        if (const auto found = scenes.find(number); found != scenes.end())
            for (std::string scene : found->second) {
                std::replace(scene.begin(), scene.end(), ' ', '-');
                where += (where.empty() ? "" : ",") + scene;
            }
        table << line << " " << (where.empty() ? "-" : where) << "\n";
        if (where.empty()) never += kind + " " + std::to_string(number) + "\n";
        else (kind == "goal" ? goalsStarted : plansStarted) += 1;
    }
    table << "# runs " << runs.size() << ", " << frames << " frames each: " << goalsStarted << " of " << kBuiltInGoals
          << " goals and " << plansStarted << " of " << kBuiltInPlans << " plans started on their own\n";
    table << "# never started:\n" << never;
    if (const char* tableFile = std::getenv("KOVI_SOAK_TABLE")) testfiles::WriteFile(tableFile, table.str());
    std::fprintf(stderr, "%s", table.str().c_str());
    for (const std::string& late : coverage.overdue) ADD_FAILURE() << late;
    SBehaviorRegistry::Finalize();
}

// The goals each pet started from the given frame on, by the pet's number in the trace.
std::map<std::string, std::set<int>> GoalsStartedFrom(const std::string& trace, long from)
{
    std::map<std::string, std::set<int>> started;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long frame = 0;
        std::string who, kind, verb;
        int slot = 0, goal = 0;
        if (!(words >> frame >> who >> kind >> verb >> slot >> goal) || kind != "goal" || verb != "start") continue;
        if (frame >= from) started[who].insert(goal);
    }
    return started;
}

// Our dog and cat left alone in the Family Room for ten minutes, nobody at the mouse and nothing queued for them:
// after the first four minutes each pet that is out still starts many different things, as a pet would. A pet left
// alone may go in through its door (the case lets one out again only now and then while another is out), but it
// must get there: a pet that stops starting goals without having gone for its door stands still. The pets come out
// fed and rested, as saved ten minutes before: a pet left hungry with every food of the room in the case's drawer
// has little else to do but groom and idle, since nearly every goal wants a pet that is not starving.
TEST(LivenessSoak, FedPetsLeftAloneForTenMinutesKeepDoingDifferentThings)
{
    constexpr long kSaved = 1700000000;
    TempFolder temp;
    SoakSetup setup{3, 10 * 60 * kFramesPerSecond, "Family Room", 2};
    setup.newborn = false;
    setup.driver = false;
    setup.makeUp = {"--drive", "fullness=100", "--drive", "energy=100", "--saved-at", std::to_string(kSaved)};
    setup.startTime = kSaved + 10 * 60;
    const Finished run = RunOne(temp.Path() / "alone", setup);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    const auto all = GoalsStartedFrom(run.trace, 0);
    ASSERT_EQ(all.size(), 2u) << "not both pets came out";
    const auto late = GoalsStartedFrom(run.trace, 4 * 60 * kFramesPerSecond);
    ASSERT_FALSE(late.empty()) << run.trace.substr(run.trace.size() > 4000 ? run.trace.size() - 4000 : 0);
    // What a pet does standing where it is: grooming, idling, the pause and the look-around between goals, and
    // the start it gives when bumped.
    const std::set<int> inPlace = {37, 43, 51, 65, 68};
    for (const auto& [who, goals] : all) {
        const auto out = late.find(who);
        if (out == late.end()) {
            EXPECT_TRUE(goals.count(25)) << "pet " << who << " stopped starting goals without going for its door";
            continue;
        }
        // Going for its door is the other way a pet left alone ends its day here; one that went in earlier and has
        // just been let out again has had no time to do much since.
        if (goals.count(25)) continue;
        int other = 0;
        for (int goal : out->second) other += !inPlace.count(goal);
        std::string list;
        for (int goal : out->second) list += " " + std::to_string(goal);
        EXPECT_GE(other, 6) << "pet " << who << " started only:" << list << "\nthe pets' drives:\n" << run.drives;
    }
}

} // namespace
