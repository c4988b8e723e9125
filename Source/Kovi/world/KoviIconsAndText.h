// The icon and the pair of life-stage texts that menus and dialogs show for any catalogue item: an item's own
// come from its module (bitmap 1050, strings 1100 and 1101), read once and cached by class ID; stock items and
// items without them show the defaults. Main thread only.
#pragma once
#include "Engine/core/mystring.h"
#include "Engine/files/LoadedModule.h"

#include <memory>

class XDrawPort;
struct LoadInfo;

// Bitmaps are drawn ports: an icon returned stays owned here and lives until Kill (or Init for the defaults).
class KoviIcons {
public:
    static constexpr int kDefaultIconIds[3] = {504, 505, 506};
    static constexpr int kItemIconId = 1050;
    // The mouse the pet menus' "Mouse" item shows.
    static constexpr int kMouseIconId = 508;

    // Frees the three defaults and loads them again from the edition's resource module.
    void Init();
    // Deletes the three defaults.
    void Clear();
    // Deletes the defaults and every cached item bitmap, and empties the cache.
    void Kill();

    // A copy of bitmap `id` of the module at the menus' check-mark size. Error 5 with the ID when the module
    // has no such bitmap or it cannot be drawn. The flag has no effect.
    static std::unique_ptr<XDrawPort> LoadAnIcon(HINSTANCE module, int id, bool = false);

    // The item's icon: entry 0 of the defaults, or 1 for a cat breed, unless the item has one of its own. Null
    // only before Init. Error 6 when a non-stock item is no longer in the catalogue.
    XDrawPort* GetIcon(const LoadInfo& item) const;
    // Entry 0, 1 or 2 of the defaults, null for another index or before Init.
    XDrawPort* GetDefault(int index) const;
    // The mouse picture at the check-mark size; null before Init or when the edition has none.
    XDrawPort* GetMouseIcon() const { return mMouse.get(); }

    static KoviIcons s_Self;

private:
    std::unique_ptr<XDrawPort> mDefaults[3];
    std::unique_ptr<XDrawPort> mMouse;
};

// Which text of a pair: the pet profile asks the first for an adopted pet and the second otherwise.
enum EKoviTextType { eKoviTextAdopted = 0, eKoviTextOther = 1 };

class KoviText {
public:
    static constexpr int kItemTextIds[2] = {1100, 1101};

    // Sets the default texts: string 7157 for items other than cat breeds, 7158 for cat breeds.
    void Init();
    // The item's text of that type: four life-stage names separated by single blanks. Its module's own text when
    // it has one, else the default. Error 6 when a non-stock item is no longer in the catalogue.
    const char* GetText(EKoviTextType type, const LoadInfo& item) const;

    static KoviText s_Self;

private:
    // [0] for items other than cat breeds, [1] for cat breeds; each a pair by EKoviTextType.
    mystring mDefaults[2][2];
};
