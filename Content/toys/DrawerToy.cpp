// One of the carrying case's drawer toys: a module whose art, sounds and name (its string 1002, also its art
// folder) come from its own pack, and whose drawer icon is an item's away picture. Built as a plain toy, or
// (KOVI_DRAWER_BOX 31 or 33) as a seed or treat box whose item 1 is the seed or treat it deals out.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ModuleExports.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/toys/ToySprite.h"
#include "TreatAdjectives.h"

#include <cstdint>
#include <string>

#ifndef KOVI_DRAWER_BOX
#define KOVI_DRAWER_BOX 0
#endif

namespace {

alignas(8) const uint8_t kPack[] = {
#include "DrawerToy.inc"
};

class DrawerToy : public ToySprite {
public:
    explicit DrawerToy(int kind) : mKind(kind) {}
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    // A box's item says what it is; a plain toy keeps its own adjectives.
    void InitToyExtraCode(bool, Host*) override
    {
        if (mKind) SetAdjValue(eAdjToyz, mKind);
        if (mKind == Sprite_TBox::kItemKind) MakeTreat(*this, kTreatFlavour);
    }
    static constexpr int kTreatFlavour = 3;
    int mKind;
};

#if KOVI_DRAWER_BOX
// The box's item is item 1 of this same module.
ToySprite* NewItem(const LoadInfo& box)
{
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, box.DName, 1);
    auto* item = dynamic_cast<ToySprite*>(built);
    if (!item) delete built;
    return item;
}
#endif

#if KOVI_DRAWER_BOX == 31
class Box : public Sprite_SBox {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    ToySprite* NewSeed() override { return NewItem(mLoadInfo); }
};
#elif KOVI_DRAWER_BOX == 33
class Box : public Sprite_TBox {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
    ToySprite* NewTrea() override { return NewItem(mLoadInfo); }
};
#endif

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
#if KOVI_DRAWER_BOX
    if (info.itemNumber == 0) {
        auto* box = new Box;
        box->InitDownload(info, list);
        return box;
    }
#endif
    auto* toy = new DrawerToy(info.itemNumber == 1 ? KOVI_DRAWER_BOX : 0);
    toy->InitDownload(info, list);
    return toy;
}

KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const& info, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL((std::string("Sprite_") + info.name).c_str(), list);
}
