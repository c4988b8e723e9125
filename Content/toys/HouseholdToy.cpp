// One item of our furniture module, built once per item name ("Basket.toy", "Paint Can.toy" ...), each with its
// own pack of art, sounds and strings. KOVI_HOUSEHOLD_KIND picks the class; a can's brush and a bottle's mist
// are item 1 of the same module.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ModuleExports.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/Sprite_Balloon.h"
#include "Kovi/toys/Sprite_Bask.h"
#include "Kovi/toys/Sprite_Cloc.h"
#include "Kovi/toys/Sprite_PBru.h"
#include "Kovi/toys/Sprite_PCan.h"
#include "Kovi/toys/Sprite_Pict.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/toys/Sprite_Spra.h"
#include "Kovi/toys/Sprite_Crpt.h"
#include "Kovi/toys/Sprite_Danc.h"
#include "Kovi/toys/Sprite_Stol.h"
#include "Kovi/toys/Sprite_Toss.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "TreatAdjectives.h"

#include <cmath>
#include <cstdint>
#include <string>

// 1 basket, 2 paint can, 3 spray bottle, 4 balloon, 5 clock, 6 plain toy of the adjective KOVI_HOUSEHOLD_TOYZ,
// 7 carpet, 8 dancer, 9 stool, 10 toss toy, 11 picture frame, 12 treat box, 13 soft bed or cushion, 14 toy to
// ride, 15 dispenser.
#ifndef KOVI_HOUSEHOLD_KIND
#define KOVI_HOUSEHOLD_KIND 6
#endif
#ifndef KOVI_HOUSEHOLD_TOYZ
#define KOVI_HOUSEHOLD_TOYZ -1
#endif
// The mist's flavour (23 for the flea spray), or the flavour of a box's treats.
#ifndef KOVI_HOUSEHOLD_FLAVOR
#define KOVI_HOUSEHOLD_FLAVOR -1
#endif

namespace {

alignas(8) const uint8_t kPack[] = {
#include "Household.inc"
};


// Item 1 of this module.
template <class T>
T* Companion(const LoadInfo& owner)
{
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, owner.DName, 1);
    auto* item = dynamic_cast<T*>(built);
    if (!item) delete built;
    return item;
}

// Toyz 14 is food: the plate of leftovers, a meal a hungry pet finds and eats up (not tasty enough to train with).
constexpr int kToyzFood = 14;
constexpr int kFlavorLeftovers = 2;

class Plain : public ToySprite {
public:
    Plain()
    {
        SetAdjValue(eAdjToyz, KOVI_HOUSEHOLD_TOYZ);
        if (KOVI_HOUSEHOLD_TOYZ == kToyzFood) {
            SetAdjValue(eAdjFlavor, kFlavorLeftovers);
            SetAdjValue(eAdjEdible, 100);
            SetAdjValue(eAdjTasty, 70);
            SetAdjValue(eAdjFatty, 40);
            SetAdjValue(eAdjSize, 20);
        }
    }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class Brush : public Sprite_PBru {
public:
    Brush() { SetAdjValue(eAdjToyz, kToyzBrush); }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class Can : public Sprite_PCan {
public:
    Can() { SetAdjValue(eAdjToyz, Sprite_PBru::kToyzCan); }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    Sprite_PBru* MakeBrush() override { return Companion<Sprite_PBru>(mLoadInfo); }
};

class Mist : public Sprite_Mist {
public:
    Mist() { SetAdjValue(eAdjFlavor, KOVI_HOUSEHOLD_FLAVOR); }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), "Mist"); }
};

class Bottle : public Sprite_Spra {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    Sprite_Mist* MakeMist() override { return Companion<Sprite_Mist>(mLoadInfo); }
};

class Basket : public Sprite_Bask {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class Balloon : public Sprite_Balloon {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class Clock : public Sprite_Cloc {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class Carpet : public Sprite_Crpt {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class PomPom : public Sprite_PPom {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class Dancer : public Sprite_Danc {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    VrelSprite* MakePPom() override { return Companion<Sprite_PPom>(mLoadInfo); }
};

class Stool : public Sprite_Stol {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    // The seat: the top rows of the resting picture.
    XRect GetLedgeRect(XRect r) override { return XRect(r.left, r.top, r.right, r.top + kSeatRows); }

private:
    static constexpr int kSeatRows = 12;
};

class Boomerang : public Sprite_Toss {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class PictureFrame : public Sprite_Pict {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

// A treat box's treat.
class Treat : public ToySprite {
public:
    Treat()
    {
        SetAdjValue(eAdjToyz, Sprite_TBox::kItemKind);
        MakeTreat(*this, KOVI_HOUSEHOLD_FLAVOR);
    }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

class TreatBox : public Sprite_TBox {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    ToySprite* NewTrea() override { return Companion<ToySprite>(mLoadInfo); }
};

// A bed or a cushion: big and soft, where a drowsy pet lies down and a parent beds its newborn.
class Bed : public ToySprite {
public:
    Bed()
    {
        SetAdjValue(eAdjSize, kBedSize);
        SetAdjValue(eAdjSoft, kBedSoft);
        SetAdjValue(eAdjFuzzy, kBedSoft);
    }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }

private:
    static constexpr int kBedSize = 100, kBedSoft = 100;
};

// A wind-up car a pet jumps on and rides: lying free on the floor it drives off by itself now and then, towards the
// middle of the scene, and tells the pets it goes by. Its spring keeps it going at a steady speed for a while, and
// only then does it roll to a stop. It draws no random number: its drives come at fixed times.
class Ride : public ToySprite {
public:
    Ride()
    {
        SetAdjValue(eAdjRideable, 100);
        SetAdjValue(eAdjSize, kRideSize);
    }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    void RunUpdate() override
    {
        ToySprite::RunUpdate();
        const bool free = GetPhysical() && !GetGrabbing() && dynamic_cast<Area*>(GetInHost());
        if (!free) mDriving = 0, mOnItsOwn = false;
        if (mOnItsOwn) TurnAtTheStageEdge();
        if (GetSpeed() <= 0) mOnItsOwn = false;
        if (mDriving > 0) {
            --mDriving;
            // The spring makes up what the floor took, in whatever way the car now goes.
            if (!GetFalling() && !GetCurrentLedge() && GetSpeed() > 0 && GetSpeed() < kDriveSpeed)
                SetVelocity(kDriveSpeed, GetAngle());
            return;
        }
        if (!free || GetSpeed() > 1.0) {
            mWound = 0;
            return;
        }
        if (++mWound < kWindFrames) return;
        mWound = 0;
        mDriving = kDriveFrames;
        mOnItsOwn = true;
        const CShlGlobals* shell = Get_ShlGlobals();
        const int middle = shell ? shell->mShlRect.GetCenter().x : 512;
        SetVelocity(kDriveSpeed, GetDrawPoint().x < middle ? 0.0 : kLeftwards);
        PushEventToAllKovi(kEventNearby, this, nullptr, nullptr);
    }

private:
    // Driving by itself, and rolling to a stop after, the car turns where the stage ends: the floor's walls stand
    // 100 px beyond it, and a drive towards one ended with the car partly out of sight. Thrown by the hand, it
    // goes as any toy goes.
    void TurnAtTheStageEdge()
    {
        const CShlGlobals* shell = Get_ShlGlobals();
        if (!shell || GetSpeed() <= 0) return;
        const XRect stage = shell->mShlRect;
        const XRect at = GetDrawRect();
        const double across = std::cos(GetAngle());
        int back = 0;
        if (at.left < stage.left && across < 0) back = stage.left - at.left;
        else if (at.right > stage.right && across > 0) back = stage.right - at.right;
        if (back == 0) return;
        SetVelocity(GetSpeed(), kLeftwards - GetAngle());
        SetDrawRect(XRect(at.left + back, at.top, at.right + back, at.bottom));
    }

    static constexpr int kRideSize = 85;
    static constexpr int kWindFrames = 20 * 20;
    // A drive: five seconds at a steady speed above the one a ride needs (5). Pushed once and left to the floor's
    // friction, the car fell below that speed within a second, before a pet that heard it could come up to it, and
    // slowed so fast that the chase, which expects a toy to go on as it goes, jumped at where the car never came.
    static constexpr int kDriveFrames = 5 * 20;
    static constexpr double kDriveSpeed = 7.0, kLeftwards = 3.14159265358979;
    // The event a toy going by tells the pets.
    static constexpr int kEventNearby = 6;
    int mWound = 0;
    int mDriving = 0;
    bool mOnItsOwn = false;
};

// The dispenser's ball: small, round and bouncy.
class DispensedBall : public ToySprite {
public:
    DispensedBall()
    {
        SetAdjValue(eAdjSize, kBallSize);
        SetAdjValue(eAdjRound, 100);
        SetAdjValue(eAdjBounce, kBallBounce);
    }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }

private:
    static constexpr int kBallSize = 15, kBallBounce = 70;
};

// A dispenser (Toyz 11): it hands out its item, item 1 of this module, whenever the last was taken.
class Dispenser : public Sprite_SBox {
public:
    static constexpr int kToyzDispenser = 11;
    Dispenser() { SetAdjValue(eAdjToyz, kToyzDispenser); }
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    ToySprite* NewSeed() override { return Companion<ToySprite>(mLoadInfo); }
};

ToySprite* Build(int item)
{
#if KOVI_HOUSEHOLD_KIND == 1
    (void)item;
    return new Basket;
#elif KOVI_HOUSEHOLD_KIND == 2
    if (item == 1) return new Brush;
    return new Can;
#elif KOVI_HOUSEHOLD_KIND == 3
    if (item == 1) return new Mist;
    return new Bottle;
#elif KOVI_HOUSEHOLD_KIND == 4
    (void)item;
    return new Balloon;
#elif KOVI_HOUSEHOLD_KIND == 5
    (void)item;
    return new Clock;
#elif KOVI_HOUSEHOLD_KIND == 7
    (void)item;
    return new Carpet;
#elif KOVI_HOUSEHOLD_KIND == 8
    if (item == 1) return new PomPom;
    return new Dancer;
#elif KOVI_HOUSEHOLD_KIND == 9
    (void)item;
    return new Stool;
#elif KOVI_HOUSEHOLD_KIND == 10
    (void)item;
    return new Boomerang;
#elif KOVI_HOUSEHOLD_KIND == 11
    (void)item;
    return new PictureFrame;
#elif KOVI_HOUSEHOLD_KIND == 12
    if (item == 1) return new Treat;
    return new TreatBox;
#elif KOVI_HOUSEHOLD_KIND == 13
    (void)item;
    return new Bed;
#elif KOVI_HOUSEHOLD_KIND == 14
    (void)item;
    return new Ride;
#elif KOVI_HOUSEHOLD_KIND == 15
    if (item == 1) return new DispensedBall;
    return new Dispenser;
#else
    (void)item;
    return new Plain;
#endif
}

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    ToySprite* toy = Build(info.itemNumber);
    toy->InitDownload(info, list);
    return toy;
}

// The drawer of the carrying case shows an item by its away picture.
KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const& info, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL((std::string("Sprite_") + info.name).c_str(), list);
}
