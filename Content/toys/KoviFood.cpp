// Our food toy module: a food bowl, a water bowl that fills itself again, and cheese that crumbles. The module
// keeps the art of all three (and of the cheese's crumbs) in its one toy folder, its string 1002, each under the
// item's own name. Built a second time as "Cheese.toy", the cheese alone, under the name the case's drawer offers it.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ModuleExports.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/SpriteDrinkable.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Platform/Random.h"
#include "TreatAdjectives.h"

#include <cstdint>
#include <string>

namespace {

alignas(8) const uint8_t kPack[] = {
#ifdef KOVI_FOOD_CHEESE_ONLY
#include "Cheese.inc"
#else
#include "KoviFood.inc"
#endif
};

constexpr int kToyzFood = 14;
constexpr int kFlavorKibble = 2;
constexpr int kFlavorWater = 14;
constexpr int kFlavorCheese = 3;

// A pet looks for food by these adjectives: a bowl without them is only a toy to it.
class FoodBowl : public Sprite_Bowl {
public:
    FoodBowl()
        : Sprite_Bowl(5, false)
    {
        SetAdjValue(eAdjFlavor, kFlavorKibble);
        SetAdjValue(eAdjEdible, 100);
        SetAdjValue(eAdjTasty, 60);
        SetAdjValue(eAdjSize, 30);
    }
    void InitToyResources() override { LoadToyResources(GetToyFileName().c_str(), "Food Bowl"); }
};

class WaterBowl : public SpriteDrinkable {
public:
    WaterBowl()
        : SpriteDrinkable(5)
    {
        SetAdjValue(eAdjFlavor, kFlavorWater);
        SetAdjValue(eAdjEdible, 100);
        SetAdjValue(eAdjLiquid, 100);
        SetAdjValue(eAdjSize, 30);
    }
    void InitToyResources() override { LoadToyResources(GetToyFileName().c_str(), "Water Bowl"); }
};

class CheeseCrumb : public Sprite_Crum {
public:
    using Sprite_Crum::Sprite_Crum;
    void InitToyResources() override { LoadToyResources(GetToyFileName().c_str(), "Crumb"); }
};

class Cheese : public Sprite_Food {
public:
    // A treat: eaten by a hungry pet, and a dog offered it from the hand is trained with it.
    Cheese()
    {
        SetAdjValue(eAdjToyz, kToyzFood);
        MakeTreat(*this, kFlavorCheese);
    }
    void InitToyResources() override { LoadToyResources(GetToyFileName().c_str(), "Cheese"); }
    // A crumb of one of three shapes, from this module.
    Sprite_Crum* NewCrum() override
    {
        auto* crumb = new CheeseCrumb(platform::GameDraw() % 3);
        crumb->InitDownload(mLoadInfo, GetLibraryList() ? GetLibraryList()->Clone() : nullptr);
        return crumb;
    }
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    ToySprite* toy = nullptr;
#ifdef KOVI_FOOD_CHEESE_ONLY
    // The drawer's cheese: the module's one item.
    toy = new Cheese;
#else
    switch (info.itemNumber) {
    case 1: toy = new WaterBowl; break;
    case 2: toy = new Cheese; break;
    default: toy = new FoodBowl; break;
    }
#endif
    toy->InitDownload(info, list);
    return toy;
}

#ifdef KOVI_FOOD_CHEESE_ONLY
// The drawer shows the cheese's away picture.
KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const& info, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL((std::string("Sprite_") + info.name).c_str(), list);
}
#endif
