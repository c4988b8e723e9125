// A running tic-tac-toe game on the stage: the game and its 38 pieces (and its puff) updated and drawn each frame
// in the Family Room with one dog, against the frame of the same room without it; the goal is under 0.1 ms.
#include "PetWorld.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/games/MG_PrarieDog.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/games/MiniGameController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct Room : benchstage::PetWorld {
    Room() : PetWorld("kovi-game-bench", KOVI_PET_FIXTURE, 1) {}

    bool Fill()
    {
        if (!BringInPets(benchstage::FloorPoint)) return false;
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
        for (int i = 0; i < 20; ++i) benchstage::NextFrame();
        return true;
    }
    void Frame()
    {
        benchstage::NextFrame();
        if (controller) controller->RunGame();
    }
    std::unique_ptr<MiniGameController> controller;
};

Room& TheRoom()
{
    static Room* room = new Room;
    return *room;
}

void BM_TicTacToeFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    static bool ready = r.Fill();
    if (!ready) {
        state.SkipWithError("the Family Room or our dog did not load");
        return;
    }
    static const double emptyNs = benchstage::BestNs(50, [&r] { r.Frame(); });
    if (!r.controller) {
        r.controller = std::make_unique<MiniGameController>(r.area);
        r.controller->StartMiniGame(eMiniGameTicTacToe);
    }
    // The grid draws and the gopher takes its first turn; then the board waits for the pet, its pieces still
    // updated and drawn every frame.
    for (int i = 0; i < 80; ++i) r.Frame();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        r.Frame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["game_ms"] = (per - emptyNs) / 1e6;
    state.counters["goal_ms"] = 0.1;
    state.counters["running"] = r.controller && r.controller->GetIsRunning() ? 1 : 0;
}

} // namespace

BENCHMARK(BM_TicTacToeFrame);

// The obstacle course with the slalom on the course: the game, its monkey, selector and buttons, the slalom's
// controller and poles, each watching the dog every frame, against the frame of the room without a game.
void BM_ObstacleCourseFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    static bool ready = r.pets.empty() ? r.Fill() : true;
    if (!ready) {
        state.SkipWithError("the Family Room or our dog did not load");
        return;
    }
    static const double emptyNs = [&r] {
        r.controller.reset();
        return benchstage::BestNs(50, [&r] { r.Frame(); });
    }();
    if (!r.controller || r.controller->GetType() != eMiniGameObstacleCourse) {
        r.controller = std::make_unique<MiniGameController>(r.area);
        r.controller->StartMiniGame(eMiniGameObstacleCourse);
        // The monkey wakes and the selector shows; then the slalom goes on the course.
        for (int i = 0; i < 40; ++i) r.Frame();
        if (auto* game = dynamic_cast<MG_ObstacleCourse*>(r.controller->GetGame()))
            game->SetCoursePiece(MG_ObstacleCourse::kSlalom);
        for (int i = 0; i < 5; ++i) r.Frame();
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        r.Frame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    auto* game = r.controller ? dynamic_cast<MG_ObstacleCourse*>(r.controller->GetGame()) : nullptr;
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["game_ms"] = (per - emptyNs) / 1e6;
    state.counters["goal_ms"] = 0.1;
    state.counters["slalom_on_course"] = game && game->GetCurrentPiece() && game->GetPhase() == 4 ? 1 : 0;
}

BENCHMARK(BM_ObstacleCourseFrame);

BENCHMARK_MAIN();
