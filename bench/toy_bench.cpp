// Our toys on the stage: 20 toys (10 flat ones from "Kovi Toys", 5 ball-model ones wearing our mouse's body, 5
// bowls from "Kovi Food") updated and drawn each frame in the Family Room with one dog, against the frame of the
// same room without them; the goal is under 0.3 ms. And one tug update of a ball-model toy stretched between the
// hand and the dog's mouth, against a copy (memcpy) of the toy's pose; the goal is under 20 microseconds.
#include "PetWorld.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Model/description/Zavev.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A ball-model toy with our mouse's body, so that it has balls to pose and draw.
class BenchBallToy : public ToySprite3D {
public:
    void LoadBody(int16_t id)
    {
        InitVrelSprite(LoadInfo(id, "Bench Ball Toy"), kToyType);
        SetAdjValue(EAdj(5), 100);
        mZavev = std::make_unique<Zavev>(GetLibraryList());
        mToyModel = new XGlomz(GetLibraryList());
        mZavev->LoadZavevFile("\\KviFiles\\Mouse\\mouse1.lnz", mToyModel.get(), 1);
        mToyModel->InitGlomz("\\KviFiles\\Mouse\\", mZavev.get(), "Mouse");
        InitScriptSprite(mToyModel.get(), 0, eScriptSpriteLight);
        // Snout to tail end: the length of the body.
        mMouthBall = 4;
        mHandBall = 15;
        mTugStretchOn = true;
        mBaseScale = mZavev->mDefaultScales[0];
        mSizeScale = mZavev->mDefaultScales[1];
        ApplyScale();
        mToyModel->GetCartesianCoordinates(GetNextBallState());
        const XRect frame = GetNextBallState().frameRect;
        SetDrawRect(XRect(0, 0, frame.Width(), frame.Height()));
        g_Oberon.AddVrel(*this);
    }
};

struct Room : benchstage::PetWorld {
    Room() : PetWorld("kovi-toy-bench", KOVI_PET_FIXTURE, 1) {}

    bool Fill()
    {
        if (!BringInPets(benchstage::FloorPoint)) return false;
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
        for (int i = 0; i < 20; ++i) Stir(i);
        return true;
    }

    void AddToys()
    {
        for (int i = 0; i < 10; ++i)
            if (ToySprite* toy = area->InitFillToyz("Kovi Toys", i % 2, benchstage::FloorPoint(i + 3))) flat.push_back(toy);
        for (int i = 0; i < 5; ++i)
            if (auto* bowl = dynamic_cast<Sprite_Bowl*>(area->InitFillToyz("Kovi Food", i % 2, benchstage::FloorPoint(i + 13))))
                bowls.push_back(bowl);
        for (int i = 0; i < 5; ++i) {
            auto* toy = new BenchBallToy;
            toy->LoadBody(int16_t(5000 + i));
            g_Oberon.MoveVrelToHere(*toy, -1);
            toy->SetDrawPoint(benchstage::FloorPoint(i + 18));
            balls.push_back(toy);
        }
    }

    // Something changes every frame: a flat toy nudged, a bowl bitten (it refills itself or is topped up), a
    // ball-model toy set spinning.
    void Stir(int frame)
    {
        if (!flat.empty()) {
            ToySprite& toy = *flat[size_t(frame) % flat.size()];
            const XPoint at = toy.GetDrawPoint();
            toy.SetDrawPoint(XPoint(at.x + ((frame / 10) % 2 ? 2 : -2), at.y));
        }
        if (!bowls.empty() && frame % 4 == 0) {
            Sprite_Bowl& bowl = *bowls[size_t(frame / 4) % bowls.size()];
            if (bowl.Eat()) bowl.SetBites(34);
        }
        if (!balls.empty() && frame % 3 == 0) balls[size_t(frame / 3) % balls.size()]->Toss();
        // The dog stands throughout: left to itself it wanders (and costs more than the toys while it walks, or
        // leaves the room), so the frames with and without the toys would not be alike.
        for (PetSprite* pet : pets)
            if (pet && pet->GetCurrentState() != 0) pet->NewState(0);
        benchstage::NextFrame();
    }

    std::vector<ToySprite*> flat;
    std::vector<Sprite_Bowl*> bowls;
    std::vector<BenchBallToy*> balls;
};

Room& TheRoom()
{
    static Room* room = new Room;
    return *room;
}

// Filled once for both cases: filled again after the first case's frames, the room would wait for a dog that has
// long come in and wandered, and report it missing.
bool RoomReady()
{
    static const bool ready = TheRoom().Fill();
    return ready;
}

// Nanoseconds of one frame of the room as it stands: 40 frames to settle, then the mean of `frames`.
double MeanFrameNs(Room& r, int frames)
{
    int frame = 0;
    for (int i = 0; i < 40; ++i) r.Stir(frame++);
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        r.Stir(frame++);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / frames;
}

void BM_TwentyToysFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    if (!RoomReady()) {
        state.SkipWithError("the Family Room or our dog did not load");
        return;
    }
    // The same stage without the toys, timed as the toy frames are: the same frame (Stir with nothing to stir),
    // the same settling first, the mean of many frames rather than the best batch.
    static const double emptyNs = r.flat.empty() ? MeanFrameNs(r, 400) : 0.0;
    if (r.flat.empty()) r.AddToys();
    int frame = 0;
    for (int i = 0; i < 40; ++i) r.Stir(frame++);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        r.Stir(frame++);
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["toys_ms"] = (per - emptyNs) / 1e6;
    state.counters["goal_ms"] = 0.3;
    state.counters["toys"] = double(r.flat.size() + r.bowls.size() + r.balls.size());
}

void BM_OneTugUpdate(benchmark::State& state)
{
    Room& r = TheRoom();
    if (!RoomReady() || r.pets.empty() || !r.pets.front() || !VrelSprite::s_CursorSprite) {
        state.SkipWithError("the Family Room or our dog did not load");
        return;
    }
    if (r.flat.empty()) r.AddToys();
    BenchBallToy& toy = *r.balls.front();
    PetSprite& dog = *r.pets.front();
    const XPoint mouth = dog.GetBallPoint(dog.MapFromUBall(UBall(3)));
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(mouth.x + 120, mouth.y - 40);
    toy.SetGrabbing(VrelSprite::s_CursorSprite.get(), nullptr);
    toy.SetTuggingPet(&dog);
    BallPose copy;
    const BallPose& pose = toy.GetNextBallState();
    const double copyNs = benchstage::BestNs(20000, [&] { std::memcpy(&copy, &pose, sizeof copy); });
    int frame = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // The hand sways so that each update has a new span to fit.
        Get_ShlGlobals()->mCursorHistory[0] = XPoint(mouth.x + 100 + (frame++ % 40), mouth.y - 40);
        toy.RunUpdateTugging();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    toy.SetGrabbing(nullptr, nullptr);
    toy.SetTuggingPet(nullptr);
    state.counters["tug_us"] = per / 1000.0;
    state.counters["memcpy_pose_ns"] = copyNs;
    state.counters["tug_over_memcpy"] = per / std::max(copyNs, 0.001);
    state.counters["goal_us"] = 20.0;
    state.counters["stretch"] = toy.GetTugStretch();
}

} // namespace

BENCHMARK(BM_TwentyToysFrame);
BENCHMARK(BM_OneTugUpdate);

BENCHMARK_MAIN();
