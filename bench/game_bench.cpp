// A running tic-tac-toe game on the stage: the game and its 38 pieces (and its puff) updated and drawn each frame
// in the Family Room with one dog, against the frame of the same room without it; the goal is under 0.1 ms. The
// scarab game is timed the same way, and the memory game likewise, its six tiles, note and host, while it shows its
// sequence and waits for the pet's steps.
#include "PetWorld.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/games/MG_PrarieDog.h"
#include "Kovi/games/MG_MrBonez.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/MG_ScarabCrunchy.h"
#include "Kovi/games/ScarabPieces.h"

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

// The dog is brought in once for every case: asked again, a later case found it gone into the game of the one
// before and skipped.
bool RoomReady()
{
    static const bool ready = TheRoom().Fill();
    return ready;
}

void BM_TicTacToeFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    if (!RoomReady()) {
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

void BM_MemoryFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    if (!RoomReady()) {
        state.SkipWithError("the Family Room or our dog did not load");
        return;
    }
    // The room without a game first (another case may have left its game running).
    r.controller.reset();
    const double emptyNs = benchstage::BestNs(50, [&r] { r.Frame(); });
    r.controller = std::make_unique<MiniGameController>(r.area);
    r.controller->StartMiniGame(eMiniGameMemory);
    // The host wakes and the first tile lights; the frames measured show and then wait for the pet's steps.
    for (int i = 0; i < 40; ++i) r.Frame();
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
    r.controller.reset();
}

} // namespace

BENCHMARK(BM_TicTacToeFrame);
BENCHMARK(BM_MemoryFrame);

// The scarab game with its four scarabs, lids, cobra and panel, against the same room without a game. Every
// scarab walks: one led out of its vase by the game, the others shown by hand, and each put back at its vase
// before it reaches the bottom, so that none gets away and the game keeps running.
void BM_ScarabFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    if (!RoomReady()) {
        state.SkipWithError("the Family Room or our dog did not load");
        return;
    }
    r.controller.reset();
    for (int i = 0; i < 20; ++i) r.Frame();
    const double emptyNs = benchstage::BestNs(50, [&r] { r.Frame(); });
    r.controller = std::make_unique<MiniGameController>(r.area);
    r.controller->StartMiniGame(eMiniGameScarab);
    auto* game = dynamic_cast<MG_ScarabCrunchy*>(r.controller->GetGame());
    if (!game) {
        state.SkipWithError("no scarab game");
        return;
    }
    // The cobra comes up and the first vase opens.
    for (int i = 0; i < 60 && game->GetPhase() != 3; ++i) r.Frame();
    for (int v = 0; v < MG_ScarabCrunchy::kVases; ++v)
        if (!game->GetScarab(v)->GetVisible()) game->GetScarab(v)->SetVisible(true);
    const auto keepOnStage = [&r, game] {
        if (r.controller->GetGame() != game) return;
        for (int v = 0; v < MG_ScarabCrunchy::kVases; ++v) {
            Sprite_Scarab* scarab = game->GetScarab(v);
            if (scarab->GetPoint().y > 680) scarab->SetPoint(Sprite_Scarab::StartPoint(v));
        }
    };
    const auto t0 = Clock::now();
    for (auto _ : state) {
        keepOnStage();
        r.Frame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["game_ms"] = (per - emptyNs) / 1e6;
    state.counters["goal_ms"] = 0.1;
    const bool running = r.controller->GetGame() == game;
    state.counters["running"] = running && game->GetPhase() == 3 ? 1 : 0;
    state.counters["walking"] = [running, game] {
        int walking = 0;
        if (!running) return 0;
        for (int v = 0; v < MG_ScarabCrunchy::kVases; ++v) walking += game->GetScarab(v)->GetVisible();
        return walking;
    }();
}

BENCHMARK(BM_ScarabFrame);

// The obstacle course with the slalom on the course: the game, its monkey, selector and buttons, the slalom's
// controller and poles, each watching the dog every frame, against the frame of the room without a game.
void BM_ObstacleCourseFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    if (!RoomReady()) {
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
