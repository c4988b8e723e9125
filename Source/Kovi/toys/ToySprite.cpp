#include "Kovi/toys/ToySprite.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Oberon.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kToyArtRoot = "\\Art\\Sprites\\Toyz\\";

} // namespace

ToySprite::~ToySprite()
{
    delete mAwayFilmstrip;
    mAwayFilmstrip = nullptr;
}

void ToySprite::InitToy(bool isNew, Host* host)
{
    InitVrelSprite(mLoadInfo, kToyType);
    SetDepth(0);
    SetHeldMarker(true);
    InitToyResources();
    InitToyExtraCode(isNew, host);
    g_Oberon.AddVrel(*this);
    InitToyHostStuff();
    FixRects(false);
}

std::string ToySprite::GetToyName() const
{
    char name[256] = {};
    HINSTANCE const* modules = GetLibraryList() ? GetLibraryList()->GetInstanceList() : nullptr;
    HINSTANCE module = modules && modules[0] ? modules[0] : XDownload::s_NullLibInstance;
    if (module) module->LoadString(1002, name, sizeof name);
    return name;
}

void ToySprite::InitToyResources()
{
    const std::string name = GetToyName();
    LoadToyResources(name.c_str(), name.c_str());
}

void ToySprite::LoadToyResources(const char* folder, const char* file)
{
    char path[256];
    auto load = [&](const char* format) {
        std::snprintf(path, sizeof path, format, kToyArtRoot, folder, file);
        auto filmstrip = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        filmstrip->LoadFilmstrip(path);
        filmstrip->JumpCut(0);
        return filmstrip.release();
    };
    SetFilmstrip(load("%s%s\\%s.spr"));
    delete mAwayFilmstrip;
    mAwayFilmstrip = nullptr;
    mAwayFilmstrip = load("%s%s\\%s_Away.spr");
    std::snprintf(path, sizeof path, "%s%s\\Sounds_%s.txt", kToyArtRoot, folder, file);
    XSoundInit(path);
    // A toy's class name is its art folder's behind the "Sprite_" prefix.
    BannerSprite::LoadGlobalBCyclesOnce(mLoadInfo, (std::string("Sprite_") + folder).c_str(), GetLibraryList());
}
