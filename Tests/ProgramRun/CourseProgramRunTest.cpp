// The obstacle course in the Agility Yard as a user plays it: the program's own loop in this process, the hand on
// the selector through the headless event queue, and a goal of the test's own that walks the dog over each piece to
// points read from the piece on the course (the bridge's checkpoints, the slalom's gaps, the table, the hoop). The
// dog jumps onto the bridge and walks its length, walks the slalom, stays on the table and jumps through the hoop:
// the game is won. In the next game the hand clicks the quit spot at once: that game is lost. The saved pet file
// counts two more games played and one more won.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/games/CoursePieces.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowSystem.h"
#include "Support/AdoptedDogs.h"
#include "Support/HeadlessHand.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using headlesshand::Screen;
using headlesshand::Windows;

constexpr uint32_t kCourseProgramRunTestOwnerTag = 0x54455354; // 'TEST'

// One move of the dog's route over a piece.
struct Move {
    // kAlong walks to x at the height the dog stands at (on a surface); kTurn turns to face rotation x.
    enum Kind { kJumpOn, kWalk, kStay, kAct, kAlong, kTurn } kind;
    int x = 0, y = 0;      // kWalk: the point; kStay: milliseconds on the ledge; kAct: the action
    Ledge* ledge = nullptr; // kJumpOn, kStay
    int edge = 6;
};

// The route the watcher reads from the piece on the course; the goal runs it once per piece.
struct Route {
    const void* piece = nullptr;
    int serial = 0;
    std::vector<Move> moves;
    bool taken = false;
    int done = 0; // moves finished
    uint32_t stayFrom = 0;
};
Route theRoute;
int thePlan = -1;
// What the dog did with each move, for the report.
std::vector<std::string> theMoves;

class CourseGoal : public Goal {
public:
    CourseGoal() : Goal(29921, "course", true, kCourseProgramRunTestOwnerTag) {}
    Goal* Clone() const override { return new CourseGoal(*this); }
    int Filter(CharacterSprite& pet, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>&,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        if (!PassesFilterGates(pet) || theRoute.moves.empty() || theRoute.taken) return 0;
        if (auto* own = dynamic_cast<PetSprite*>(&pet); own && own->GetGoalManager())
            if (own->GetGoalManager()->GetCurrentGoalOf(GetRegistryIndex(), nullptr, nullptr, 0)) return 0;
        priority = 99;
        return 100;
    }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        if (token.status == eGoalNew) {
            theRoute.taken = true;
            token.plan.kind = thePlan;
            token.status = eGoalRunning;
        } else if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) {
            // A route cut short is offered again from where it stopped.
            if (theRoute.done < int(theRoute.moves.size())) theRoute.taken = false;
            token.status = eGoalFinished;
        }
    }
};

// Step n runs the route's move n and moves on once the dog is where the move takes it; a walk or jump that ended
// short of it is started again, a few times at most.
class CoursePlan : public SteppedPlan {
public:
    CoursePlan() : SteppedPlan(eNoPlan, "course", kCourseProgramRunTestOwnerTag) {}
    Plan* Clone() const override { return new CoursePlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        const int step = StepOf(token.stepIndex), phase = PhaseOf(token.stepIndex);
        // A plan left over from a piece already gone gives way to the route of the new one.
        if (step == 0 && phase == eStepEnter) token.variables[0] = theRoute.serial;
        if (token.variables[0] != theRoute.serial) {
            Fail(pet);
            return;
        }
        if (theRoute.done >= int(theRoute.moves.size())) {
            if (phase == eStepEnter) CloseWithReward(pet);
            return;
        }
        const Move& move = theRoute.moves[theRoute.done];
        if (phase == eStepEnter) {
            mTries = 0;
            Issue(pet, move);
            return;
        }
        const bool there = Reached(pet, move, phase == eStepSuccess);
        if (there) {
            ++theRoute.done;
            if (phase != eStepSuccess) GoToStep(pet, token, step + 1);
            return;
        }
        // A walk that has not ended after ten seconds counts as ended short.
        if (phase == eStepRun && token.stepSeconds < 10) return;
        // A dog that comes to the end of its stay while still on the ledge is only asked to stay on; a walk marked
        // ended in the frame it began (before the dog took a step) is asked again without counting a try.
        const bool stillOn = move.kind == Move::kStay && pet.GetCurrentLedge() == move.ledge;
        if (!stillOn && token.stepSeconds >= 1 && ++mTries > kMostTries) {
            // Given up: the next move is tried from wherever the dog is.
            ++theRoute.done;
            GoToStep(pet, token, step + 1);
            return;
        }
        Issue(pet, move);
        token.stepIndex = Enter(step) + eStepRun;
        token.status = ePlanRunning;
        // Each try has its own ten seconds: a step's clock that ran on would end every later try at once.
        token.stepFrames = token.stepUpdates = token.stepSeconds = 0;
    }

private:
    static constexpr int kMostTries = 8;

    static void Issue(PetSprite& pet, const Move& move)
    {
        const XPoint at = pet.GetDrawPoint(), loc = pet.GetSpriteLocation1(nullptr);
        theMoves.push_back("move " + std::to_string(theRoute.done) + " kind " + std::to_string(int(move.kind)) + " to " +
                           std::to_string(move.x) + "," + std::to_string(move.y) + " from " + std::to_string(at.x) +
                           "," + std::to_string(at.y) + " loc " + std::to_string(loc.x) + "," + std::to_string(loc.y) +
                           (pet.GetCurrentLedge() ? " on ledge" : "") +
                           (move.ledge ? " ledge " + std::to_string(move.ledge->GetBounds().left) + "," +
                                             std::to_string(move.ledge->GetBounds().top) + "," +
                                             std::to_string(move.ledge->GetBounds().right) + "," +
                                             std::to_string(move.ledge->GetBounds().bottom)
                                       : std::string()));
        switch (move.kind) {
        case Move::kJumpOn: pet.JumpToLedge2(XTSmartPtr<Ledge>(move.ledge), move.edge); break;
        case Move::kWalk:
        case Move::kAlong:
            // Walked until the dog's middle is at the point, not only within a body's length of it; along a
            // surface closer still.
            pet.ResetLocomoteVariables0();
            pet.Perception().locomotion.distance = move.kind == Move::kAlong ? 8 : 30;
            pet.mWalk.centreDistance = true;
            pet.LocomoteToPoint2(move.x, move.kind == Move::kAlong ? at.y : move.y);
            break;
        case Move::kTurn: pet.BounceToRotation1(move.x); break;
        case Move::kStay:
            if (!theRoute.stayFrom || pet.GetCurrentLedge() != move.ledge)
                theRoute.stayFrom = platform::MillisecondClock() | 1;
            pet.BeOnLedge1(XTSmartPtr<Ledge>(move.ledge));
            break;
        case Move::kAct: pet.PlayUAction4(UAction(move.x), false, nullptr, nullptr, true); break;
        }
    }

    static bool Reached(PetSprite& pet, const Move& move, bool ended)
    {
        switch (move.kind) {
        case Move::kJumpOn: return pet.GetCurrentLedge() == move.ledge;
        case Move::kWalk: {
            const XPoint at = pet.GetDrawPoint();
            return std::abs(at.x - move.x) <= 40 && std::abs(at.y - move.y) <= 40;
        }
        case Move::kAlong: return std::abs(pet.GetDrawPoint().x - move.x) <= 20;
        case Move::kStay:
            // Time on the ledge counts only while the dog stands on it.
            if (pet.GetCurrentLedge() != move.ledge) {
                theRoute.stayFrom = 0;
                return false;
            }
            return theRoute.stayFrom && platform::MillisecondClock() - theRoute.stayFrom >= uint32_t(move.x);
        case Move::kTurn:
        case Move::kAct: return ended;
        }
        return false;
    }

    int mTries = 0;
};

XPoint Centre(const XRect& r) { return XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The route over a piece, from the piece as it stands; `floorY` is where the dog stands on the floor.
std::vector<Move> RouteOver(CoursePiece& piece, int floorY)
{
    std::vector<Move> moves;
    // A dog jumps onto a ledge's left end only facing right (rotation -64): it turns before it jumps.
    constexpr int kFacingRight = -64;
    if (auto* bridge = dynamic_cast<Sprite_Bridge*>(&piece)) {
        Ledge* ledge = bridge->GetCourseLedge();
        const XRect b = bridge->GetDrawRect();
        moves.push_back({Move::kWalk, b.left - 60, std::max(floorY, b.bottom + 30)});
        moves.push_back({Move::kTurn, kFacingRight});
        moves.push_back({Move::kJumpOn, 0, 0, ledge, 6});
        moves.push_back({Move::kStay, 500, 0, ledge});
        // Through every checkpoint on the surface, then off beyond the far end.
        for (int i = 0; i < 4; ++i) {
            const XRect c = bridge->GetCheckpoint(i);
            moves.push_back({Move::kAlong, (c.left + c.right) / 2});
        }
        moves.push_back({Move::kAlong, std::min(b.right + 150, 1000)});
    } else if (auto* slalom = dynamic_cast<Sprite_Slalom*>(&piece)) {
        // Below the foot line into the first gap, then along it into the second.
        const XRect z1 = slalom->GetZone(1), z2 = slalom->GetZone(2);
        moves.push_back({Move::kWalk, Centre(z1).x, z1.bottom + 60});
        moves.push_back({Move::kWalk, Centre(z1).x, Centre(z1).y});
        moves.push_back({Move::kWalk, Centre(z2).x, Centre(z2).y});
    } else if (auto* table = dynamic_cast<Sprite_Pause_Table*>(&piece)) {
        Ledge* ledge = table->GetCourseLedge();
        const XRect r = table->GetDrawRect();
        moves.push_back({Move::kWalk, r.left - 60, std::max(floorY, r.bottom + 30)});
        moves.push_back({Move::kTurn, kFacingRight});
        moves.push_back({Move::kJumpOn, 0, 0, ledge, 6});
        moves.push_back({Move::kStay, 16000, 0, ledge});
        moves.push_back({Move::kAlong, std::min(r.right + 150, 1000)});
    } else if (dynamic_cast<Sprite_OC_Hoop*>(&piece)) {
        moves.push_back({Move::kAct, Sprite_OC_Hoop::kJumpThroughAction, 0});
    }
    return moves;
}

class CoursePlayer : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        mNow = GetKoviApp().GetFramesDrawn();
        if (!mRegistered) {
            mRegistered = true;
            thePlan = SBehaviorRegistry::RegisterPlan(CoursePlan(), nullptr);
            SBehaviorRegistry::RegisterGoal(CourseGoal(), nullptr);
        }
        if (mDone) return;
        if (mLeftDown) Release();
        Area* area = g_Oberon.GetCurrentArea();
        if (!area || std::strcmp(area->GetName(), "Agility Yard") != 0) return;
        MiniGameController* controller = area->GetMiniGame();
        auto* game = controller ? dynamic_cast<MG_ObstacleCourse*>(controller->GetGame()) : nullptr;
        if (!game) {
            NoGame();
            return;
        }
        if (!mInGame) {
            mInGame = true;
            mEndNoted = false;
            mCrossed = 0;
        }
        const int phase = game->GetPhase();
        if (game->GetPiecesDone() != mCrossed) {
            mCrossed = game->GetPiecesDone();
            Note("crossed " + std::to_string(mCrossed));
        }
        if (phase == 6 || phase == 7) {
            if (!mEndNoted) {
                mEndNoted = true;
                const bool win = phase == 6;
                Note(std::string(win ? "won" : "lost") + " after " + std::to_string(game->GetPiecesDone()));
                ++played;
                won += win;
                // A game won, then a game given up.
                if (win) mWon = true;
                else if (mWon) mDoneAfterThis = true;
            }
            return;
        }
        CoursePiece* piece = game->GetCurrentPiece();
        if (piece && piece != theRoute.piece) {
            PetSprite* pet = nullptr;
            MiniGame::CountPets(&pet);
            const int serial = theRoute.serial + 1;
            theRoute = Route();
            theRoute.serial = serial;
            theRoute.piece = piece;
            theRoute.moves = RouteOver(*piece, pet ? pet->GetDrawPoint().y : 600);
            Note("piece " + std::to_string(piece->GetIndex()));
        }
        // Once a game is won, the hand gives up the next one at the quit spot.
        if (mWon && mNow >= mWaitUntil) {
            MoveTo(XPoint(40, 50));
            Press();
            mWaitUntil = mNow + 40;
            return;
        }
        if (phase != 3 && phase != 4 && phase != 1) return;
        if (!game->CourseIsClear() || mNow < mWaitUntil) return;
        Sprite_ObstacleCourseSelector* selector = game->GetSelector();
        if (!selector || !selector->GetEnabled()) return;
        // The pieces in the selector's order: bridge, slalom, table, hoop.
        for (int i = 0; i < 4; ++i) {
            Sprite_SelectorButton* button = selector->GetButton(i);
            if (!button || !button->GetEnabled() || selector->GetPieceDone(i)) continue;
            MoveTo(Centre(button->GetDrawRect()));
            Press();
            // Clicks a second apart at most count: try again a little later if this one did not place the piece.
            mWaitUntil = mNow + 25;
            return;
        }
    }

    std::vector<std::string> report;
    int won = 0, played = 0;

private:
    void Note(const std::string& what) { report.push_back(std::to_string(mNow) + " " + what); }

    void NoGame()
    {
        if (mInGame) {
            mInGame = false;
            const int serial = theRoute.serial + 1;
            theRoute = Route();
            theRoute.serial = serial;
            mWaitUntil = mNow + 40;
        }
        if (mDoneAfterThis || mGames >= kMostGames) {
            mDone = true;
            GetKoviApp().SetWantToQuit();
            return;
        }
        if (mNow < mWaitUntil || MiniGame::CountPets() != 1) return;
        // The course sign.
        MoveTo(XPoint(917, 505));
        Press();
        ++mGames;
        mWaitUntil = mNow + 60;
    }

    void MoveTo(XPoint stage)
    {
        mCursor = stage;
        Windows().MoveMouse(Screen(stage));
    }
    void Press()
    {
        Windows().PressButton(platform::MouseButton::kLeft, Screen(mCursor));
        mLeftDown = true;
    }
    void Release()
    {
        Windows().ReleaseButton(platform::MouseButton::kLeft, Screen(mCursor));
        mLeftDown = false;
    }

    static constexpr int kMostGames = 4;
    long mNow = 0;
    long mWaitUntil = 0;
    bool mDoneAfterThis = false;
    bool mWon = false;
    int mGames = 0;
    int mCrossed = 0;
    bool mRegistered = false;
    bool mInGame = false;
    bool mEndNoted = false;
    bool mLeftDown = false;
    bool mDone = false;
    XPoint mCursor;
};

// Run only by the test below, in a process of its own.
TEST(CourseProgramRun, DISABLED_PlaysInThisProcess)
{
    const char* folderText = std::getenv("KOVI_GAME_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by TheDogWalksTheSlalom...";
    const std::filesystem::path folder(folderText);
    CoursePlayer player;
    GetKoviApp().mCallbacks.Append(&player);
    std::ofstream(folder / "input.txt") << "60 goto Agility Yard\n";
    std::vector<std::string> args = {"kovi5",      "--root", KOVI_BUILD_ROOT, "--user",   (folder / "user").string(),
                                     "--headless", "--seed", "9",             "--frames", "12000",
                                     "--input",    (folder / "input.txt").string(),
                                     "--trace-behaviour", (folder / "trace.txt").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    {
        std::ofstream out(folder / "report.txt");
        for (const std::string& line : theMoves) out << line << "\n";
        for (const std::string& line : player.report) out << line << "\n";
        out << "counted " << player.won << "/" << player.played << "\n";
    }
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

TEST(CourseProgramRun, TheDogCrossesAllFourPiecesOnItsGoalAndWinsThenTheHandQuitsAndThePetFileCountsBoth)
{
    TempFolder temp;
    const std::filesystem::path folder = temp.Path();
    AdoptedDogs dogs(folder, std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_file/adult");
    ASSERT_TRUE(dogs.ok);
    std::filesystem::remove(dogs.pets[1].first);
    std::filesystem::create_directories(folder / "runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    const auto environment = programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_GAME_FOLDER"},
                                                     {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                      "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                                      "KOVI_GAME_FOLDER=" + folder.string()});
    const std::vector<std::pair<int, int>> before = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(before.size(), 5u);
    const programrun::Finished run = programrun::Run(
        {KOVI_TEST_PROGRAM_LINK, "--gtest_filter=CourseProgramRun.DISABLED_PlaysInThisProcess",
         "--gtest_also_run_disabled_tests"},
        environment, folder / "output.txt");
    if (const char* keep = std::getenv("KOVI_KEEP_COURSE_RUN")) {
        std::error_code ec;
        std::filesystem::copy(folder, keep,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              ec);
    }
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string reportText = ReadWholeFile(folder / "report.txt");
    std::vector<std::string> report;
    std::istringstream lines(reportText);
    for (std::string line; std::getline(lines, line);) report.push_back(line);
    ASSERT_FALSE(report.empty()) << run.output;

    // The dog crossed the four pieces in turn on its own goal and won; the quit spot then lost the next game.
    std::vector<std::string> events;
    for (const std::string& line : report) {
        std::istringstream in(line);
        long frame = 0;
        std::string rest;
        if (!(in >> frame >> std::ws) || !std::getline(in, rest)) continue;
        events.push_back(rest);
    }
    const std::vector<std::string> wanted = {"piece 0", "crossed 1", "piece 1", "crossed 2", "piece 2",
                                             "crossed 3", "piece 3", "crossed 4", "won after 4", "lost after 0"};
    EXPECT_EQ(events, wanted) << reportText;

    // Only the course's pair, the first, changes: two more played, one more won.
    const std::string counted = report.back();
    int won = -1, played = -1;
    ASSERT_EQ(std::sscanf(counted.c_str(), "counted %d/%d", &won, &played), 2) << counted;
    EXPECT_EQ(won, 1);
    EXPECT_EQ(played, 2);
    const std::vector<std::pair<int, int>> after = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::pair<int, int>> expected = before;
    expected[0].first += 1;
    expected[0].second += 2;
    EXPECT_EQ(after, expected) << reportText;
}

} // namespace
