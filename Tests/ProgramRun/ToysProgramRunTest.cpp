// The program's own main loop in the behaviour test room with our food bowl, water bowl and tug toy, and a dog
// that comes out of the carrying case through its pet door. A goal of the test's own sends the dog to the bowls.
// Watched every frame: the door opens for the dog and shuts, the dog empties the food bowl step by step, the water
// bowl it drank from fills itself again, the tug toy the hand picks up hangs from the hand and follows it, and the
// dog tugs it against the hand until the hand lets go. The dog's paws leave prints on the floor that fade. A second
// run has the hand press on the rope in the dog's mouth.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Kovi/toys/SpriteDrinkable.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Support/BehaviourTestRoom.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kToysProgramRunTestOwnerTag = 0x54455354; // 'TEST'

// The room's toys on the open floor, clear of the carrying case; the rope is a tug toy (toy kind 35).
constexpr const char* kToysProgramRunRoomToys = R"(food 0 "Food Bowl"   180 560 240 590  Toyz=5 Flavor=2 Edible=100 Tasty=60 Size=30
food 1 "Water Bowl"  280 560 340 590  Toyz=5 Flavor=14 Edible=100 Liquid=100 Size=30
balltoys 0 "Tug Toy" 420 560 480 620  Toyz=35 Chew=60 Size=20
)";

// What the run shows, the toys by weak pointer so that a toy gone counts as none.
struct Watch {
    XTSmartPtr<Sprite_Bowl> food;
    XTSmartPtr<Sprite_Bowl> water;
    XTSmartPtr<ToySprite3D> tug;
    std::vector<std::string> events;
    long frame = 0;

    void Note(const std::string& what) { events.push_back(std::to_string(frame) + " " + what); }
};

Watch* theWatch = nullptr;

// The test's own goal: empty the food bowl, then drink from the water bowl until it shows a step lower, both by the
// program's own plan for bowls.
class ToysGoal : public Goal {
public:
    ToysGoal() : Goal(29911, "toys", true, kToysProgramRunTestOwnerTag) {}
    Goal* Clone() const override { return new ToysGoal(*this); }
    int Filter(CharacterSprite& pet, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>& target1,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        if (!PassesFilterGates(pet)) return 0;
        // Proposed again while it runs, it would start its plan over.
        if (auto* own = dynamic_cast<PetSprite*>(&pet); own && own->GetGoalManager())
            if (own->GetGoalManager()->GetCurrentGoalOf(GetRegistryIndex(), nullptr, nullptr, 0)) return 0;
        VrelSprite* next = NextBowl();
        if (!next) return 0;
        priority = 99;
        target1 = next;
        return 100;
    }
    // From one bowl to the next, and back to a bowl left half done, without finishing in between: a finished
    // goal gives way to whatever the pet wanted meanwhile.
    void Execute(CharacterSprite& pet, GoalToken& token) override
    {
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanEatDrinkFromBowl;
            token.status = eGoalRunning;
        } else if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) {
            VrelSprite* next = NextBowl();
            auto* own = dynamic_cast<PetSprite*>(&pet);
            if (next && own && own->GetGoalManager()) {
                token.target1 = next;
                own->GetGoalManager()->RestartGoal(token);
            } else {
                token.status = eGoalFinished;
            }
        }
    }

private:
    static VrelSprite* NextBowl()
    {
        if (!theWatch) return nullptr;
        Sprite_Bowl* food = theWatch->food.get();
        Sprite_Bowl* water = theWatch->water.get();
        if (food && food->GetStage() < food->GetFillSteps()) return food;
        if (water && water->GetStage() == 0 && !mDrunk) return water;
        return nullptr;
    }

public:
    static bool mDrunk;
};
bool ToysGoal::mDrunk = false;

// Registers the goal once the program has its registry, finds the toys in the room and watches them each frame.
class ToysWatcher : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        Watch& w = watch;
        ++w.frame;
        if (!registered) {
            SBehaviorRegistry::RegisterGoal(ToysGoal(), nullptr);
            registered = true;
            theWatch = &w;
        }
        Area* area = g_Oberon.GetCurrentArea();
        if (!area) return;
        for (VrelSprite* sprite : area->GetHostSprites()) {
            if (auto* water = dynamic_cast<SpriteDrinkable*>(sprite); water && !w.water) w.water = water;
            else if (auto* bowl = dynamic_cast<Sprite_Bowl*>(sprite); bowl && !water && !w.food) w.food = bowl;
            if (auto* tug = dynamic_cast<ToySprite3D*>(sprite); tug && !w.tug) {
                w.tug = tug;
                const XRect r = tug->GetDrawRect();
                w.Note("tug at " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
                       " " + std::to_string(r.bottom));
            }
            if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && !pets.count(pet->GetSessionID())) {
                pets.insert(pet->GetSessionID());
                w.Note("pet " + std::to_string(pet->GetSessionID()));
            }
        }
        if (Sprite_Bowl* food = w.food.get(); food && food->GetStage() != foodStage) {
            foodStage = food->GetStage();
            w.Note("food " + std::to_string(foodStage) + " fill " + std::to_string(food->GetFill()));
        }
        if (Sprite_Bowl* water = w.water.get(); water && water->GetStage() != waterStage) {
            const char* how = waterStage < 0 ? "" : water->GetStage() < waterStage ? " refilled" : " drunk";
            waterStage = water->GetStage();
            w.Note("water " + std::to_string(waterStage) + how);
            if (waterStage > 0) ToysGoal::mDrunk = true;
        }
        // Once the dog has drunk its fill, the water bowl is sprayed as the spray bottle's mist does, which hurries
        // its refilling.
        if (Sprite_Bowl* water = w.water.get(); water && ToysGoal::mDrunk && !rushed && !Drinking()) {
            rushed = true;
            w.Note("water rush " + std::to_string(water->SetRush(3)));
        }
        if (ToySprite3D* tug = w.tug.get()) {
            VrelSprite* holder = tug->GetGrabbing();
            const bool byHand = holder && holder == VrelSprite::s_CursorSprite.get();
            if (byHand != tugHeld) {
                tugHeld = byHand;
                w.Note(byHand ? "tug held by hand" : "tug let go");
            }
            // Where the rope is each time the dog takes it in its mouth.
            bool byDog = false;
            for (VrelSprite* sprite : area->GetHostSprites())
                if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->GetControlSprite() == tug) byDog = true;
            if (byDog != tugInMouth) {
                tugInMouth = byDog;
                const XRect r = tug->GetDrawRect();
                if (byDog)
                    w.Note("tug taken by dog at " + std::to_string((r.left + r.right) / 2) + " " +
                           std::to_string((r.top + r.bottom) / 2));
            }
            // Where its hand end hangs, each time the hand has stood still for a while.
            const CShlGlobals* g = Get_ShlGlobals();
            if (byHand && g && g->mCursorHistory[0] != handAt) {
                handAt = g->mCursorHistory[0];
                handStill = 0;
            } else if (byHand && ++handStill == 10) {
                const XPoint end = tug->GetGrabBallPoint();
                w.Note("tug end " + std::to_string(end.x) + " " + std::to_string(end.y) + " hand " +
                       std::to_string(handAt.x) + " " + std::to_string(handAt.y));
            }
        }
        // The hand's left button going down and up.
        if (const CShlGlobals* g = Get_ShlGlobals(); g && g->mLeftButtonHistory[0] != handDown) {
            handDown = g->mLeftButtonHistory[0];
            w.Note(handDown ? "hand press" : "hand release");
        }
        // The first footprint a paw leaves, and the frame it has faded away.
        for (VrelSprite* sprite : area->GetHostSprites())
            if (auto* print = dynamic_cast<Sprite_Foot*>(sprite); print && !printSeen) {
                printSeen = true;
                firstPrint = print;
                w.Note("footprint " + print->GetGroundType());
            }
        if (printSeen && !printGone && !firstPrint.get()) {
            printGone = true;
            w.Note("footprint faded");
        }
        if (Sprite_Case* carrier = Get_g_Case())
            if (Sprite_Door* door = carrier->GetDoor(); door && door->GetOpen() != doorOpen) {
                doorOpen = door->GetOpen();
                w.Note("door " + std::to_string(int(doorOpen)));
            }
    }

    // A pet eats or drinks at a bowl.
    static bool Drinking()
    {
        Area* area = g_Oberon.GetCurrentArea();
        if (!area) return false;
        for (VrelSprite* sprite : area->GetHostSprites())
            if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->GetCurrentState() == eStateEatDrinkFromBowl)
                return true;
        return false;
    }

    Watch watch;
    bool registered = false;
    int foodStage = -1;
    int waterStage = -1;
    bool rushed = false;
    bool tugHeld = false;
    bool tugInMouth = false;
    bool handDown = false;
    XPoint handAt;
    int handStill = 0;
    EDoorOpen doorOpen = eDoorClosed;
    std::set<int> pets;
    XTSmartPtr<Sprite_Foot> firstPrint;
    bool printSeen = false;
    bool printGone = false;
};

// Run only by the test below, in a process of its own: the program's main loop with the watcher.
TEST(ToysProgramRun, DISABLED_RunsTheProgramInThisProcess)
{
    const char* folderText = std::getenv("KOVI_TOYS_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by TheDoorSwingsForTheDog...";
    const fs::path folder(folderText);
    const char* framesText = std::getenv("KOVI_TOYS_FRAMES");
    ToysWatcher watcher;
    GetKoviApp().mCallbacks.Append(&watcher);
    std::vector<std::string> args = {"kovi5",
                                     "--root",
                                     (folder / "root").string(),
                                     "--user",
                                     (folder / "user").string(),
                                     "--headless",
                                     "--seed",
                                     "11",
                                     "--frames",
                                     framesText ? framesText : "1500",
                                     "--input",
                                     (folder / "input.txt").string(),
                                     "--dump",
                                     (folder / "toys.png").string(),
                                     "--trace-behaviour",
                                     (folder / "t.txt").string(),
                                     "--check-behaviour"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    {
        std::ofstream seen(folder / "seen.txt");
        for (const std::string& line : watcher.watch.events) seen << line << "\n";
    }
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

struct ToysRun {
    int status = -1;
    std::string output;
    std::vector<std::string> seen;
    std::string trace;
};

// `input` names the hand's input file beside this test; `makeUp` adds to the dog's make-up.
ToysRun RunToys(const fs::path& folder, const std::string& input = "toys.txt",
                const std::vector<std::string>& makeUp = {}, int frames = 1500)
{
    ToysRun run;
    fs::create_directories(folder);
    std::error_code copied;
    fs::copy_file(fs::path(KOVI_TEST_FIXTURES) / "ProgramRun" / input, folder / "input.txt", copied);
    if (copied) return run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    // Hungry, and confident enough (trait 3) not to run from the rope the hand offers.
    std::vector<std::string> make = {KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(), "--dog",
                                     "--name", "Rex", "--seed", "5", "--drive", "fullness=5", "--trait", "3=60"};
    make.insert(make.end(), makeUp.begin(), makeUp.end());
    if (testfiles::RunProgram(make) != 0) return run;
    if (behaviourroom::PrepareRoomRun(folder, user, kToysProgramRunRoomToys).empty()) return run;
    const programrun::Finished finished = programrun::Run(
        {KOVI_TEST_PROGRAM_LINK, "--gtest_filter=ToysProgramRun.DISABLED_RunsTheProgramInThisProcess",
         "--gtest_also_run_disabled_tests"},
        programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_TOYS_FOLDER", "KOVI_TOYS_FRAMES",
                                 "KOVI_TRACE"},
                                {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                 "KOVI_TOYS_FOLDER=" + folder.string(),
                                 "KOVI_TOYS_FRAMES=" + std::to_string(frames)}),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    std::ifstream seen(folder / "seen.txt");
    for (std::string line; std::getline(seen, line);) run.seen.push_back(line);
    run.trace = ReadWholeFile(folder / "t.txt");
    return run;
}

// The frame of the first event line at or after frame `after` that reads `what` (and perhaps more after it); -1
// when there is none.
long FrameOf(const std::vector<std::string>& seen, const std::string& what, long after = 0)
{
    for (const std::string& line : seen) {
        std::istringstream in(line);
        long frame = -1;
        std::string rest;
        in >> frame >> std::ws;
        std::getline(in, rest);
        if (frame >= after && rest.compare(0, what.size(), what) == 0 &&
            (rest.size() == what.size() || rest[what.size()] == ' '))
            return frame;
    }
    return -1;
}

TEST(ToysProgramRun, TheDoorSwingsForTheDogWhoEmptiesTheBowlTheWaterRefillsAndTheRopeHangsFromTheHand)
{
    testfiles::TempFolder folder;
    const ToysRun run = RunToys(folder.Path());
    if (const char* keep = std::getenv("KOVI_KEEP_TOYS_RUN")) {
        std::error_code ec;
        fs::copy(folder.Path(), keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    std::string all;
    for (const std::string& line : run.seen) all += line + "\n";

    // The door opens forwards as the dog comes out of the case, and shuts again.
    const long opened = FrameOf(run.seen, "door 1");
    ASSERT_GT(opened, 0) << all;
    EXPECT_GT(FrameOf(run.seen, "door 0", opened), opened) << all;

    // Bite by bite (3 each) through every step to empty: the fill at which each step shows.
    long before = 0;
    for (const char* step : {"food 1 fill 79", "food 2 fill 58", "food 3 fill 37", "food 4 fill 19", "food 5 fill 0"}) {
        const long at = FrameOf(run.seen, step, before);
        EXPECT_GT(at, 0) << step << "\n" << all;
        before = std::max(before, at);
    }

    // A drink takes the water a step down; the bowl steps back up by itself.
    const long drunk = FrameOf(run.seen, "water 1 drunk");
    ASSERT_GT(drunk, 0) << all;
    EXPECT_GT(FrameOf(run.seen, "water 0 refilled", drunk), drunk) << all;

    // A paw coming down on the wooden floor leaves a print, which fades away by itself within a few frames.
    const long printed = FrameOf(run.seen, "footprint W1");
    ASSERT_GT(printed, 0) << all;
    const long faded = FrameOf(run.seen, "footprint faded", printed);
    EXPECT_GT(faded, printed) << all;
    EXPECT_LE(faded, printed + 10) << all;

    // Picked up by its hand end, the rope hangs from the hand wherever the hand stops: right at it until the dog
    // takes the other end, and a few pixels off it while the dog pulls.
    const long held = FrameOf(run.seen, "tug held by hand");
    ASSERT_GT(held, 0) << all;
    EXPECT_GT(FrameOf(run.seen, "tug end 497 570 hand 497 570", held), held) << all;
    const long taken = FrameOf(run.seen, "tug taken by dog", held);
    std::set<std::pair<int, int>> handStops;
    for (const std::string& line : run.seen) {
        std::istringstream in(line);
        long frame = 0;
        std::string tug, end, hand;
        int x = 0, y = 0, hx = 0, hy = 0;
        if (!(in >> frame >> tug >> end >> x >> y >> hand >> hx >> hy) || tug != "tug" || end != "end") continue;
        handStops.insert({hx, hy});
        const int slack = taken > 0 && frame > taken ? 8 : 0;
        EXPECT_LE(std::abs(x - hx), slack) << line << "\n" << all;
        EXPECT_LE(std::abs(y - hy), slack) << line << "\n" << all;
    }
    EXPECT_GE(handStops.size(), 3u) << all;
    EXPECT_GT(FrameOf(run.seen, "tug let go", held), held) << all;
    // The rope leaves the hand only when the hand lets go, however the dog pulls.
    const long released = FrameOf(run.seen, "hand release", held);
    ASSERT_GT(released, held) << all;
    EXPECT_EQ(FrameOf(run.seen, "tug let go", held), released) << all;

    // Offered the rope, the dog (confident, not one to run from what the hand holds) walks up to it and tugs it
    // against the hand; when the hand lets go the tug ends well: the plan's closing step and the goal's finish.
    long tugStarted = -1, tugging = -1, closed = -1, finished = -1;
    std::istringstream trace(run.trace);
    for (std::string line; std::getline(trace, line);) {
        std::istringstream f(line);
        long frame = 0;
        int pet = 0, a = 0, b = 0;
        std::string what, verb;
        if (!(f >> frame >> pet >> what) || frame <= held) continue;
        if (what == "goal" && f >> verb >> a >> b && b == eGoalTugOnSprite) {
            if (verb == "start" && tugStarted < 0) tugStarted = frame;
            if (verb == "finish" && tugging > 0 && finished < 0) finished = frame;
        } else if (what == "state" && f >> a >> b && b == eStateUserTugToyTugging && tugStarted > 0 && tugging < 0) {
            tugging = frame;
        } else if (what == "plan" && f >> a >> b && a == ePlanTugOnSprite && b == 3 * 4 && tugging > 0) {
            closed = frame;
        }
    }
    EXPECT_GT(tugStarted, held) << run.trace;
    EXPECT_GT(tugging, tugStarted) << "the dog tugs the rope against the hand\n" << run.trace;
    const long letGo = FrameOf(run.seen, "tug let go", held);
    EXPECT_GE(closed, letGo) << run.trace;
    EXPECT_GE(finished, closed) << run.trace;
}

// The trace lines of one kind ("state", "goals" ...) as (frame, rest of the line).
std::vector<std::pair<long, std::string>> TraceLines(const std::string& trace, const std::string& kind)
{
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        long frame = 0;
        std::string pet, what, rest;
        if (!(f >> frame >> pet >> what) || what != kind) continue;
        std::getline(f >> std::ws, rest);
        lines.emplace_back(frame, rest);
    }
    return lines;
}

// The first frame at or after `after` at which the pet switches into `state`; -1 when it never does.
long EnteredAt(const std::string& trace, int state, long after = 0)
{
    for (const auto& [frame, rest] : TraceLines(trace, "state")) {
        std::istringstream f(rest);
        int from = 0, to = 0;
        if (frame >= after && f >> from >> to && to == state) return frame;
    }
    return -1;
}

// A naughty dog (trait 4) keeps what it has: when the hand, after the first tug, presses on the rope the dog took
// in its mouth as the hand let go of it, the dog pulls against the hand instead of giving the rope up; the hand
// drags the rope a little away and lets go, and the tug plays its end and is over: goals back on, and the dog goes
// on with something else.
TEST(ToysProgramRun, TheHandPressesOnTheRopeInTheDogsMouthAndTheDogPullsUntilTheHandLetsGo)
{
    testfiles::TempFolder folder;
    const ToysRun run = RunToys(folder.Path(), "toys_press.txt", {"--trait", "4=100"});
    if (const char* keep = std::getenv("KOVI_KEEP_TOYS_RUN")) {
        std::error_code ec;
        fs::copy(folder.Path(), keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;

    // First the tug the hand offers: the dog holds one end while the hand holds the other, until the hand lets go.
    std::string all;
    for (const std::string& line : run.seen) all += line + "\n";
    const long handTug = EnteredAt(run.trace, eStateUserTugToyTugging);
    const long letGo = FrameOf(run.seen, "tug let go", std::max(handTug, 0L));
    ASSERT_GT(handTug, 0) << run.trace;
    ASSERT_GT(letGo, handTug);
    EXPECT_EQ(letGo, FrameOf(run.seen, "hand release", handTug)) << "the rope leaves the hand as the hand lets go\n" << all;
    // The press (while the dog has just taken the rope back in its mouth): the dog pulls against the hand.
    const long pressed = FrameOf(run.seen, "hand press", letGo);
    ASSERT_GT(pressed, letGo) << all;
    const long pulls = EnteredAt(run.trace, eStateTuggee, letGo);
    ASSERT_GE(pulls, pressed) << run.trace;
    EXPECT_LE(pulls, pressed + 2) << "the press starts the tug at once";
    // Let go with the rope dragged away: the end is played, then goals come back on.
    const long released = FrameOf(run.seen, "hand release", pressed);
    ASSERT_GT(released, pressed) << all;
    const long ends = EnteredAt(run.trace, eStateTugEnd, pulls);
    EXPECT_GE(ends, released) << run.trace;
    EXPECT_LE(ends, released + 2) << run.trace;
    long goalsOn = -1;
    for (const auto& [frame, rest] : TraceLines(run.trace, "goals"))
        if (frame >= ends && rest.rfind("on", 0) == 0 && goalsOn < 0) goalsOn = frame;
    EXPECT_GT(goalsOn, ends) << run.trace;
    EXPECT_LT(goalsOn, ends + 100) << "the end is played in a few seconds";
    // Nothing is left stuck: the dog starts goals and changes state afterwards. Goals coming back on start the next
    // goal at once, so its first state may come in the same frame: after the goals' line in the trace.
    long nextGoal = -1;
    for (const auto& [frame, rest] : TraceLines(run.trace, "goal"))
        if (frame >= goalsOn && rest.rfind("start", 0) == 0 && nextGoal < 0) nextGoal = frame;
    EXPECT_GE(nextGoal, goalsOn) << run.trace;
    long walks = -1;
    bool on = false;
    std::istringstream afterEnd(run.trace);
    for (std::string line; walks < 0 && std::getline(afterEnd, line);) {
        std::istringstream f(line);
        long frame = 0;
        int pet = 0, from = 0, to = 0;
        std::string what, rest;
        if (!(f >> frame >> pet >> what) || frame < goalsOn) continue;
        if (what == "goals" && f >> rest && rest == "on") on = true;
        else if (on && what == "state" && f >> from >> to && to == eStateLocomote) walks = frame;
    }
    EXPECT_GE(walks, goalsOn) << run.trace;
}

} // namespace
