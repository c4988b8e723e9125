// Our scene module, built once for each scene with that scene's pack (its pictures, surface map, sound list,
// captions, icon, About list, strings and item table). The scene's switches come from its build definitions.
#include "Engine/files/ModuleExports.h"
#include "Kovi/world/DownloadArea.h"

#include <cstdint>
#include <iterator>
#include <memory>

// A scene with a mini-game: its type and its start spot's stage rectangle and art group.
#ifdef KOVI_SCENE_GAME
#include "Kovi/games/MiniGame.h"
#endif

// The Adoption Center: its counter comes with the scene and goes with it, taking its candidates along.
#ifdef KOVI_SCENE_ADOPTION
#include "Kovi/toys/Sprite_Adpt.h"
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

namespace {

constexpr int kMouseHole[] = {KOVI_SCENE_MOUSE_HOLE};
constexpr int kSniffSpots[] = {KOVI_SCENE_SNIFF_SPOTS};
constexpr EAreaAdj kSniffRegion = 5;

alignas(8) const uint8_t kPack[] = {
#include KOVI_SCENE_PACK
};

#ifdef KOVI_SCENE_GAME
constexpr int kGameSpot[] = {KOVI_SCENE_GAME_SPOT};

// The start spot comes with the scene and goes with it.
class GameScene : public DownloadArea {
public:
    void InitTempVrel() override
    {
        mStart = std::make_unique<Sprite_MiniGameStart>();
        mStart->InitStart(*this, XRect(kGameSpot[0], kGameSpot[1], kGameSpot[2], kGameSpot[3]),
                          "\\Art\\Sprites\\MiniGames\\GameSpots.spr", KOVI_SCENE_GAME_ART);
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
    return area;
}
