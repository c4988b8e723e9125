// Our scene module, built once for each scene with that scene's pack (its pictures, surface map, sound list,
// captions, icon, About list, strings and item table). The scene's switches come from its build definitions.
#include "Engine/files/ModuleExports.h"
#include "Kovi/world/DownloadArea.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

// A scene with a mini-game: its type and its start spot's stage rectangle and art group.
#ifdef KOVI_SCENE_GAME
#include "Kovi/games/MiniGame.h"
// The spot's art file in the games' folder, without its extension.
#ifndef KOVI_SCENE_GAME_FILE
#define KOVI_SCENE_GAME_FILE "GameSpots"
#endif
#endif

// The Adoption Center: its counter comes with the scene and goes with it, taking its candidates along.
#ifdef KOVI_SCENE_ADOPTION
#include "Kovi/toys/Sprite_Adpt.h"
#endif

// The Kitchen: two cabinets, a lair under the counter, a wall clocks hang on and a balloon machine by the door.
#ifdef KOVI_SCENE_KITCHEN
#include "Engine/core/XRegion.h"
#include "Kovi/toys/Sprite_Balloon.h"
#include "Kovi/toys/Sprite_Cabn.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/toys/Sprite_Prop.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#endif

#if defined(KOVI_SCENE_FAMILY_ROOM) || defined(KOVI_SCENE_NURSERY) || defined(KOVI_SCENE_BACK_GARDEN)
#include "Platform/Random.h"
#endif

#if defined(KOVI_SCENE_KITCHEN) || defined(KOVI_SCENE_FAMILY_ROOM)
// A scene whose first stock goes in when it is first shown, not when every scene is built at start: its toys draw
// from the game's random stream as they are made, and a scene nobody visits must not move the runs of the others.
class StockedWhenShown : public DownloadArea {
public:
    void InitFillOnce() override {}
    void InitTempVrel() override { StockOnce(); }

protected:
    void StockOnce()
    {
        if (mStocked) return;
        mStocked = true;
        DownloadArea::InitFillOnce();
    }

private:
    bool mStocked = false;
};
#endif

// The Salon: the clothes closet comes with the scene and goes with it.
#ifdef KOVI_SCENE_SALON
#include "Kovi/toys/Sprite_CClo.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Oberon.h"
#endif

#ifndef KOVI_SCENE_DAY_NIGHT
#define KOVI_SCENE_DAY_NIGHT 0
#endif
// 1: the scene has rain, snow and a weather picture.
#ifndef KOVI_SCENE_WEATHER
#define KOVI_SCENE_WEATHER 0
#endif
// The mouse hole's stage rectangle (left, top, right, bottom), or 0: a scene without mice.
#ifndef KOVI_SCENE_MOUSE_HOLE
#define KOVI_SCENE_MOUSE_HOLE 0
#endif

// The floor's sniffing spots, four numbers (left, top, right, bottom) each, or 0: none.
#ifndef KOVI_SCENE_SNIFF_SPOTS
#define KOVI_SCENE_SNIFF_SPOTS 0
#endif

// Further floor regions, five numbers (region, left, top, right, bottom) each, or 0: none.
#ifndef KOVI_SCENE_ADJ_REGIONS
#define KOVI_SCENE_ADJ_REGIONS 0
#endif

// Ledges of the scene's own furniture (a table top), six numbers each (left, top, right, bottom, the ledge's flag,
// pets allowed), or none.
#ifdef KOVI_SCENE_LEDGES
#include "Kovi/world/Ledge.h"

#include <vector>
#endif

// The sink's rectangle (left, top, right, bottom) where it stands on one of the scene's ledges, or none.
#ifdef KOVI_SCENE_SINK
#include "Engine/draw/XDrawPort.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Oberon.h"
#endif

namespace {

constexpr int kAdjRegions[] = {KOVI_SCENE_ADJ_REGIONS};
constexpr int kMouseHole[] = {KOVI_SCENE_MOUSE_HOLE};
constexpr int kSniffSpots[] = {KOVI_SCENE_SNIFF_SPOTS};
constexpr EAreaAdj kSniffRegion = 5;

alignas(8) const uint8_t kPack[] = {
#include KOVI_SCENE_PACK
};

#ifdef KOVI_SCENE_LEDGES
constexpr int kLedges[] = {KOVI_SCENE_LEDGES};
static_assert(std::size(kLedges) % 6 == 0, "six numbers a ledge");

#ifdef KOVI_SCENE_SINK
constexpr int kSink[] = {KOVI_SCENE_SINK};
static_assert(std::size(kSink) == 4, "the sink's rectangle");

// The sink pets drink at: a fixture of the scene, so it neither falls nor is saved with the scene's toys, the hand
// cannot take it and it is too big for a pet to carry off. It stands on its ledge from the start and has no picture
// of its own.
class SceneSink : public ToySprite {
public:
    static constexpr EType kFixtureType = 5;
    void InitToyResources() override {}
    void InitToyExtraCode(bool, Host*) override
    {
        SetPhysical(false);
        SetSaveable(false);
        SetGrabable(false);
        SetAdjValue(eAdjSize, 100);
        // A fixture the pets use, not a toy: the ledge behaviour looks for the sink among these.
        SetAdjValue(eAdjType, kFixtureType);
    }
    void StandOn(Ledge* ledge) { mCurrentLedge = ledge; }
#ifdef KOVI_SCENE_KITCHEN
    // The Kitchen's tap is left running now and then: the pets are told, and a cat may come up for a drink.
    bool GetActive() const override { return mRunning; }
    void RunUpdate() override
    {
        ToySprite::RunUpdate();
        ++mFrames;
        if (!mRunning && mFrames >= kDryFrames) {
            mRunning = true;
            mFrames = 0;
            PushEventToAllKovi(eTapTurnedOn, this, nullptr, nullptr);
        } else if (mRunning && mFrames >= kRunningFrames) {
            mRunning = false;
            mFrames = 0;
            SetDirty(true);
        }
        // The running water moves.
        if (mRunning) SetDirty(true);
    }
    // While the tap runs, a stream falls from the spout into the basin, its bright ripples running down it.
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override
    {
        ToySprite::Draw(clip, where, port, e);
        if (!mRunning || !port || !where) return;
        const XRect& at = GetDrawRect();
        const int dx = where->left - at.left, dy = where->top - at.top;
        const int middle = (at.left + at.right) / 2 + dx;
        const int top = at.top + kSpoutBelowTop + dy, bottom = at.bottom + dy;
        const auto fill = [&](XRect r, int colour) {
            if (clip) r.Intersect(XRect(r), *clip);
            if (!r.IsEmpty()) port->XFillRect(r, colour);
        };
        fill(XRect(middle - 2, top, middle + 2, bottom), kWaterEdge);
        fill(XRect(middle - 1, top, middle + 1, bottom), kWater);
        for (int y = top + (mFrames * 2) % kRippleStep; y < bottom; y += kRippleStep)
            fill(XRect(middle - 1, y, middle + 1, std::min(y + 2, bottom)), kRipple);
    }

private:
    // The event a prop that is turned on tells the pets.
    static constexpr int eTapTurnedOn = 17;
    // The spout's mouth below the sink's top (the scene tool draws the tap's bend 14 high, 4 above the rectangle).
    static constexpr int kSpoutBelowTop = 4;
    static constexpr int kRippleStep = 7;
    // Palette entries of the blue ramp: pale, light and nearly white.
    static constexpr int kWaterEdge = 133, kWater = 131, kRipple = 130;
    static constexpr int kDryFrames = 90 * 20, kRunningFrames = 15 * 20;
    bool mRunning = false;
    int mFrames = 0;
#endif
};
#endif

// A scene whose furniture has ledges (and maybe a sink on one): they are the scene's for as long as it lasts.
template <class Base>
class WithFixtures : public Base {
public:
    WithFixtures()
    {
        for (size_t i = 0; i + 5 < std::size(kLedges); i += 6) {
            const XRect bounds(kLedges[i], kLedges[i + 1], kLedges[i + 2], kLedges[i + 3]);
            mOwnLedges.push_back(std::make_unique<Ledge>(bounds, kLedges[i + 4] != 0, kLedges[i + 5] != 0));
            this->AddLedge(mOwnLedges.back().get());
        }
    }
    ~WithFixtures() override
    {
        for (const auto& ledge : mOwnLedges) this->RemoveLedge(ledge.get());
    }
#ifdef KOVI_SCENE_SINK
    void InitTempVrel() override
    {
        Base::InitTempVrel();
        const XRect at(kSink[0], kSink[1], kSink[2], kSink[3]);
        mSink = std::make_unique<SceneSink>();
        mSink->InitDownload(LoadInfo(GetNewSessionID(4950), "Sink"), nullptr);
        mSink->SetDrawRect(at);
        mSink->InitToy(false, this);
        for (const auto& ledge : mOwnLedges) {
            const XRect& top = ledge->GetBounds();
            const int middle = (at.left + at.right) / 2;
            if (middle >= top.left && middle <= top.right && at.bottom >= top.top && at.bottom <= top.bottom)
                mSink->StandOn(ledge.get());
        }
        g_Oberon.MoveVrelToHost(*mSink, *this, -1);
    }
    void KillTempVrel() override
    {
        mSink.reset();
        Base::KillTempVrel();
    }
#endif

private:
    std::vector<std::unique_ptr<Ledge>> mOwnLedges;
#ifdef KOVI_SCENE_SINK
    std::unique_ptr<SceneSink> mSink;
#endif
};
#else
template <class Base>
using WithFixtures = Base;
#endif


#ifdef KOVI_SCENE_GAME
constexpr int kGameSpot[] = {KOVI_SCENE_GAME_SPOT};
// The art file of the start spot, in the games' folder.
#ifndef KOVI_SCENE_GAME_FILE
#define KOVI_SCENE_GAME_FILE "GameSpots"
#endif

// The start spot comes with the scene and goes with it.
class GameScene : public DownloadArea {
public:
    void InitTempVrel() override
    {
        mStart = std::make_unique<Sprite_MiniGameStart>();
        mStart->InitStart(*this, XRect(kGameSpot[0], kGameSpot[1], kGameSpot[2], kGameSpot[3]),
                          "\\Art\\Sprites\\MiniGames\\" KOVI_SCENE_GAME_FILE ".spr", KOVI_SCENE_GAME_ART);
    }
    void KillTempVrel() override { mStart.reset(); }

private:
    std::unique_ptr<Sprite_MiniGameStart> mStart;
};
#endif

#ifdef KOVI_SCENE_ADOPTION
class AdoptionScene : public DownloadArea {
public:
    EShlMode GetShlMode() const override { return eShlAdoption; }
    void InitTempVrel() override
    {
        mCounter = std::make_unique<Sprite_Adpt>();
        mCounter->InitAdpt(*this, GetNewSessionID(4100));
    }
    void KillTempVrel() override
    {
        if (mCounter) mCounter->KillKovi();
        mCounter.reset();
    }

private:
    std::unique_ptr<Sprite_Adpt> mCounter;
};
#endif

#ifdef KOVI_SCENE_KITCHEN
// Fills a balloon at its nozzle now and then, and blows a full one until it bursts unless someone takes it.
class BalloonMachine : public BalloonMachineInterface {
public:
    explicit BalloonMachine(Area& area) : mArea(area) {}
    ~BalloonMachine()
    {
        if (mBalloon) mBalloon->MachineDetached();
    }
    void BalloonNotify(BalloonInterface& balloon, int) override
    {
        if (mBalloon && static_cast<BalloonInterface*>(mBalloon.get()) == &balloon) mBalloon = nullptr;
        mWait = 0;
    }
    void Run()
    {
        ++mWait;
        if (!mBalloon) {
            if (mWait < kRefillFrames) return;
            ToySprite* toy = mArea.InitFillToyz("Balloon", 0, kNozzle);
            auto* balloon = dynamic_cast<Sprite_Balloon*>(toy);
            if (!balloon) {
                if (toy) toy->SetShouldIBeDeleted(true);
                mWait = 0;
                return;
            }
            mBalloon = balloon;
            balloon->AttachToMachineAt(kNozzle, this);
            mWait = 0;
            return;
        }
        if (mWait % kBlowFrames == 0) mBalloon->DoInflate();
    }

private:
    static constexpr int kRefillFrames = 60, kBlowFrames = 200;
    static constexpr XPoint kNozzle{970, 330};
    Area& mArea;
    XTSmartPtr<Sprite_Balloon> mBalloon;
    int mWait = 0;
};

class KitchenScene : public WithFixtures<StockedWhenShown> {
    using Fixtured = WithFixtures<StockedWhenShown>;

public:
    void SetAdjRegion() override
    {
        DownloadArea::SetAdjRegion();
        // The wall above the counter and the cabinets is where things hang.
        XRegion wall;
        wall.RealAppend(XRect(0, 0, 1024, 90));
        wall.RealAppend(XRect(420, 90, 1024, 300));
        mAdjRegions[3] = wall;
    }
    void RealFillOnce(ERunMode mode, bool refill) override
    {
        DownloadArea::RealFillOnce(mode, refill);
        if (refill) return;
        InitFillToyz("Basket", 0, XPoint(640, 560));
        InitFillToyz("Paint Can", 0, XPoint(470, 520));
        InitFillToyz("Water Spray Bottle", 0, XPoint(820, 540));
        InitFillToyz("School Clock", 0, XPoint(700, 150));
        InitFillToyz("Blue Carpet", 0, XPoint(300, 640));
        InitFillToyz("Tall Stool", 0, XPoint(930, 600));
        InitFillToyz("Yellow Cat Dancer", 0, XPoint(560, 660));
        InitFillToyz("Red Boomerang", 0, XPoint(400, 560));
        // The pets' food bowl.
        InitFillToyz("Kovi Food", 0, XPoint(780, 480));
        // Added later: the stream is put back afterwards, so that the toys above come out as they always did.
        const platform::Random stream = platform::GlobalRandom();
        // A ball dispenser on the floor, and a bone left on the counter, where a dog climbs up after it.
        InitFillToyz("Ball Dispenser", 0, XPoint(880, 700));
        InitFillToyz("Bone", 0, XPoint(80, 284));
        platform::GlobalRandom() = stream;
    }
    void InitTempVrel() override
    {
        Fixtured::InitTempVrel();
        const XLibraryList* libs = GetLibraryList();
        MakeCabinet(mLow, 4801, "Kitchen Cupboard", 0, XPoint(40, 310), libs);
        MakeCabinet(mHigh, 4802, "Kitchen Shelf", 4, XPoint(120, 100), libs);
        mLair = std::make_unique<Sprite_Lair>();
        mLair->InitLair(4803, nullptr, nullptr, XRect(250, 400, 300, 436));
        g_Oberon.MoveVrelToHost(*mLair, *this, -1);
        mMachine = std::make_unique<BalloonMachine>(*this);
        MakeProps(libs);
    }
    void KillTempVrel() override
    {
        Fixtured::KillTempVrel();
        mMachine.reset();
        for (auto* cabinet : {&mLow, &mHigh})
            if (*cabinet) {
                (*cabinet)->PersistContents();
                cabinet->reset();
            }
        mLair.reset();
        for (auto* prop : {&mSteam, &mCurtain, &mFlier}) prop->reset();
    }
    void RunUpdate() override
    {
        DownloadArea::RunUpdate();
        if (mMachine) mMachine->Run();
        // Now and then one of the props comes on.
        if (mSteam && ++mPropWait >= kPropFrames) {
            mPropWait = 0;
            Sprite_Prop* props[] = {mSteam.get(), mCurtain.get(), mFlier.get()};
            props[platform::GameDraw() % 3]->Start(1 + platform::GameDraw() % 2);
        }
    }

private:
    void MakeCabinet(std::unique_ptr<Sprite_Cabn>& cabinet, short id, const char* name, int kind, XPoint at,
                     const XLibraryList* libs)
    {
        cabinet = std::make_unique<Sprite_Cabn>();
        cabinet->InitCabn(id, name, kind, libs, "\\Art\\Sprites\\Kitchen\\Cabinet.spr", 3, 2,
                          "\\Art\\Sprites\\Kitchen\\Sounds_Cabinet.txt");
        cabinet->SetKeepContents(true);
        cabinet->SetDoDropSound(true);
        XRect r = cabinet->GetDrawRect();
        r.Offset(at.x - r.left, at.y - r.top);
        cabinet->SetDrawRect(r);
        cabinet->FixRects(true);
        g_Oberon.MoveVrelToHost(*cabinet, *this, -1);
    }

    // Steam over the kettle stirs the curtain; the curtain chases off the bird at the window (a moth by night),
    // and none comes to the window while the kettle steams.
    void MakeProps(const XLibraryList* libs)
    {
        Area* crib = g_Oberon.GetArea("Crib");
        auto make = [&](std::unique_ptr<Sprite_Prop>& prop, short id, const char* art, int groups, bool paired,
                        int base, int range) {
            prop = std::make_unique<Sprite_Prop>();
            prop->InitProp(id, libs, art, groups, paired, base, range, true);
            if (crib) g_Oberon.MoveVrelToHost(*prop, *crib, -1);
        };
        make(mSteam, 4804, "\\Art\\Sprites\\Kitchen\\Steam.spr", 2, true, 1, 3);
        make(mCurtain, 4805, "\\Art\\Sprites\\Kitchen\\Curtain.spr", 1, false, 0, 0);
        make(mFlier, 4806, "\\Art\\Sprites\\Kitchen\\Flier.spr", 1, false, 0, 0);
        mSteam->AddDependency(mCurtain.get(), ePropBringsAlong);
        mCurtain->AddDependency(mFlier.get(), ePropSendsAway);
        mFlier->AddDependency(mSteam.get(), ePropBlockedBy);
    }

    static constexpr int kPropFrames = 150;
    std::unique_ptr<Sprite_Cabn> mLow, mHigh;
    std::unique_ptr<Sprite_Lair> mLair;
    std::unique_ptr<Sprite_Prop> mSteam, mCurtain, mFlier;
    int mPropWait = 0;
    std::unique_ptr<BalloonMachine> mMachine;
};
#endif

#ifdef KOVI_SCENE_FAMILY_ROOM
// The Family Room: the pets' food and water bowls stand on the open floor right of the rug.
class FamilyRoomScene : public StockedWhenShown {
public:
    // The bowls draw from the game's random stream as they are made; the stream is put back afterwards, so that a
    // user's first start and every later one go on from the same numbers.
    void RealFillOnce(ERunMode mode, bool refill) override
    {
        DownloadArea::RealFillOnce(mode, refill);
        if (refill) return;
        const platform::Random stream = platform::GlobalRandom();
        InitFillToyz("Kovi Food", 0, XPoint(780, 610));
        InitFillToyz("Kovi Food", 1, XPoint(870, 560));
        platform::GlobalRandom() = stream;
    }
};
#endif

#ifdef KOVI_SCENE_BACK_GARDEN
// The Back Garden: its walls are for climbing; a cushion lies on the lawn below the case, a wind-up car stands by the
// flower beds and a hoop on the open lawn.
// They are stocked without moving the game's random stream (see FamilyRoomScene).
class GardenScene : public DownloadArea {
public:
    void RealFillOnce(ERunMode mode, bool refill) override
    {
        DownloadArea::RealFillOnce(mode, refill);
        if (refill) return;
        const platform::Random stream = platform::GlobalRandom();
        InitFillToyz("Cushion", 0, XPoint(170, 700));
        InitFillToyz("Toy Car", 0, XPoint(860, 700));
        // The hoop stands here and not on the course, whose own hoop piece the game's hand fetches.
        InitFillToyz("Hoop", 0, XPoint(560, 480));
        platform::GlobalRandom() = stream;
    }
    bool GetHasClimbableWalls() const override { return true; }
};
#endif

#ifdef KOVI_SCENE_NURSERY
// The Nursery: a soft bed for the newborns beside the rug, stocked without moving the game's random stream (see
// FamilyRoomScene).
class NurseryScene : public DownloadArea {
public:
    void RealFillOnce(ERunMode mode, bool refill) override
    {
        DownloadArea::RealFillOnce(mode, refill);
        if (refill) return;
        const platform::Random stream = platform::GlobalRandom();
        InitFillToyz("Pet Bed", 0, XPoint(300, 640));
        platform::GlobalRandom() = stream;
    }
};
#endif

#ifdef KOVI_SCENE_SALON
class SalonScene : public DownloadArea {
public:
    void RealFillOnce(ERunMode mode, bool refill) override
    {
        DownloadArea::RealFillOnce(mode, refill);
        if (refill) return;
        // A frame for a picture of the user's (a right click chooses it), standing on the floor by the wall. Its
        // number keys the picture it keeps: one of its own, which no sprite made earlier at a later start takes.
        if (ToySprite* frame = InitFillToyz("Picture Frame", 0, XPoint(480, 540)))
            frame->SetSessionID(GetNewSessionID(4910));
    }
    void InitTempVrel() override
    {
        mCloset = std::make_unique<Sprite_CClo>();
        mCloset->InitCClo(GetNewSessionID(4900), GetLibraryList());
        g_Oberon.MoveVrelToHost(*mCloset, *this, -1);
    }
    void KillTempVrel() override { mCloset.reset(); }

private:
    std::unique_ptr<Sprite_CClo> mCloset;
};
#endif

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
#ifdef KOVI_SCENE_GAME
    auto* area = new GameScene;
    area->SetMiniGame(true, KOVI_SCENE_GAME);
#elif defined(KOVI_SCENE_ADOPTION)
    auto* area = new AdoptionScene;
#elif defined(KOVI_SCENE_KITCHEN)
    auto* area = new KitchenScene;
#elif defined(KOVI_SCENE_SALON)
    auto* area = new SalonScene;
#elif defined(KOVI_SCENE_FAMILY_ROOM)
    auto* area = new FamilyRoomScene;
#elif defined(KOVI_SCENE_NURSERY)
    auto* area = new NurseryScene;
#elif defined(KOVI_SCENE_BACK_GARDEN)
    auto* area = new GardenScene;
#elif defined(KOVI_SCENE_LEDGES)
    auto* area = new WithFixtures<DownloadArea>;
#else
    auto* area = new DownloadArea;
#endif
    area->SetDayNightEnabled(KOVI_SCENE_DAY_NIGHT != 0);
    if (KOVI_SCENE_WEATHER != 0) {
        area->SetWeatherBackground(true);
        area->SetWeather(true, true, 0);
    }
    area->InitDownload(info, list);
    if constexpr (std::size(kMouseHole) == 4)
        area->AddMouseHole(XRect(kMouseHole[0], kMouseHole[1], kMouseHole[2], kMouseHole[3]));
    if constexpr (std::size(kSniffSpots) % 4 == 0)
        for (size_t i = 0; i + 3 < std::size(kSniffSpots); i += 4)
            area->AddAdjRegionRect(kSniffRegion, XRect(kSniffSpots[i], kSniffSpots[i + 1], kSniffSpots[i + 2],
                                                       kSniffSpots[i + 3]));
    if constexpr (std::size(kAdjRegions) % 5 == 0)
        for (size_t i = 0; i + 4 < std::size(kAdjRegions); i += 5)
            area->AddAdjRegionRect(EAreaAdj(kAdjRegions[i]), XRect(kAdjRegions[i + 1], kAdjRegions[i + 2],
                                                                   kAdjRegions[i + 3], kAdjRegions[i + 4]));
    return area;
}
