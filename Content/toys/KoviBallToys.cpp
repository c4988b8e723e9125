// Our ball-model toy module: a tug toy (a knotted rope that stretches between a pet's mouth and the hand) and a
// milk bottle (its teat goes to a pet's suckling mouth). Bodies, scripts and frames lie in \KviFiles\ under each
// toy's name; the module keeps their away pictures and sound lists.
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/ToySprite3D.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "KoviBallToys.inc"
};

// A toy whose item name names its body, scripts and frames.
class BallToy : public ToySprite3D {
public:
    void InitToyResources() override
    {
        LoadToyResources(GetToyFileName().c_str(), mLoadInfo.name, false);
        InitToyLnzAndScp(mLoadInfo.name, 0, nullptr);
    }
};

class TugToy : public BallToy {
public:
    // Adjective 2 of 35: pets take it for a tug toy, to pull against the hand or another pet.
    static constexpr int kTugToy = 35;

    TugToy()
    {
        SetAdjValue(eAdjToyz, kTugToy);
        mMouthBall = 0;
        mHandBall = 8;
        mTugStretchOn = true;
        // The rope lies along x from its mouth knot: a quarter turn this way stands the mouth knot where the
        // pull's roll aims, toward the pet, with the hand knot toward the hand.
        mPreRoll[kHoldTugging] = -64;
    }

    // Held by the hand, the rope swings from it or stretches to the pet pulling the other end.
    void RunUpdate() override
    {
        BallToy::RunUpdate();
        if (GetGrabbing()) RunUpdateTugging();
    }
};

class MilkBottle : public BallToy {
public:
    // Adjective 2 of 18: the teat goes to the suckling mouth.
    static constexpr int kBottle = 18;

    MilkBottle()
    {
        mMouthBall = 3;
        mHandBall = 0;
        SetAdjValue(eAdjToyz, kBottle);
    }
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    ToySprite* toy = nullptr;
    if (info.itemNumber == 1)
        toy = new MilkBottle;
    else
        toy = new TugToy;
    toy->InitDownload(info, list);
    return toy;
}
