// The Salon's clothes closet: every installed clothing item on three shelves, scrolled sideways by two buttons.
// A click on an item hands a fresh clothing sprite to the hand; clothing dropped on the shelves is taken back.
// Items first seen in a load stand in the middle of the shelves.
#pragma once
#include "Engine/files/LoadInfo.h"
#include "Engine/stage/OpaquePainter.h"
#include "Kovi/world/VrelSprite.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Kovi5Filmstrip;
class XDrawPort;
class XLibraryList;

class Sprite_CClo : public VrelSprite, public XOpaquePainter {
public:
    static constexpr uint16_t kClassID = 202;
    static constexpr int kColumns = 5;
    static constexpr int kRows = 3;
    static constexpr int kSlots = kColumns * kRows;
    // Frames an emptied slot waits before it shows its item again.
    static constexpr int kRefillFrames = 14;
    static constexpr int kNameSize = 260;
    // More stored names than this are not ours: the list is not read.
    static constexpr int kMaxNames = 1024;
    static constexpr const char* kArt = "\\Art\\Sprites\\Area\\Salon\\ClosetButtons.spr";
    static constexpr const char* kListSizeKey = "Clothes Closet's ListSize";
    static constexpr const char* kNameInfoKey = "Clothes Closet's NameInfo";
    enum EButton { eScrollLeft = 0, eScrollRight = 1, eButtons = 2 };

    struct Button {
        XRect rect;
        int32_t state = 0; // 0 idle, 1 held down, 2 released over it (cleared the next frame)
        int32_t offset = 0; // 1 while shown pressed
        bool leftWhileHeld = false;
    };

    Sprite_CClo();
    ~Sprite_CClo() override;

    void InitCClo(int16_t id, const XLibraryList* libs);

    uint16_t GetClassID() const override { return kClassID; }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    bool GetOpaqueArea(int depth, XRect& bounds, const std::vector<XRect>*& holes) override;
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    void FixRects(bool force) override;
    void RunClicks() override;
    void RunAlways() override;
    void RunUpdate() override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;

    // Fills the shelves from the catalogue's clothing, new items in the middle; writes the known names.
    void LoadClotData();
    // Empties the shelves and their art.
    void KillClotData();
    // Puts every clothing sprite of the current scene back.
    void NukeClot();

    // The stored names: none unless the count is 1..kMaxNames and the names are exactly count x kNameSize bytes.
    // Each name ends within its entry.
    static std::vector<std::string> ParseNames(int32_t count, const uint8_t* bytes, size_t size);
    static std::vector<std::string> ReadStoredNames();

    const std::vector<LoadInfo>& GetItems() const { return mItems; }
    const std::vector<uint8_t>& GetNewMarks() const { return mNewMarks; }
    const std::vector<uint16_t>& GetTakenBack() const { return mTakenBack; }
    int GetScrollColumn() const { return mScrollColumn; }
    int GetCountdown(int slot) const { return mCountdown[slot]; }
    const Button& GetButton(int button) const { return mButtons[button]; }
    const XRect& GetShelfRect() const { return mShelf; }
    const XRect& GetSlotRect(int slot) const { return mSlotRects[slot]; }
    // The item index slot `slot` shows, or -1 when it shows none.
    int ItemAt(int slot) const;

    // Set when the clothes folder changed: the shelves fill again on the next frame.
    bool mRefill = true;

private:
    void TakeItem(int slot);
    void Scroll(int step);
    void Redraw(const Button& button) { SetDirty(button.rect, true); }
    void ReleaseButtons();
    void WriteNames() const;
    // Calls `draw(art, frame, at)` for the body and then each shown item, in drawing order.
    template <class F>
    void ForEachShelfPicture(F&& draw) const;
    // The body and items as composed when they last changed, or null when they must be drawn from their art.
    XDrawPort* ShelvesPicture();

    // What the composed body and items show: they are composed again when any of it changes.
    struct ShelvesState {
        int32_t column = 0;
        uint32_t shown = 0; // a bit per slot that shows its item
        uint32_t generation = 0;
        XRect at;
        bool operator==(const ShelvesState&) const = default;
    };

    XLibraryList* mLibs = nullptr;
    Kovi5Filmstrip* mArt = nullptr;
    Button mButtons[eButtons];
    int32_t mRepeat = 0;
    std::vector<LoadInfo> mItems;
    std::vector<uint8_t> mNewMarks;
    std::vector<Kovi5Filmstrip*> mItemArt;
    std::vector<std::string> mNames;
    int32_t mScrollColumn = 0;
    XRect mShelf;
    XRect mCloset;
    XRect mLaidOutFor;
    int32_t mColumnWidth = 1;
    int32_t mRowHeight = 1;
    XRect mSlotRects[kSlots];
    int32_t mCountdown[kSlots] = {};
    std::vector<uint16_t> mTakenBack;
    uint32_t mItemsGeneration = 0;
    ShelvesState mShelvesState;
    bool mShelvesComposed = false;
    std::unique_ptr<XDrawPort> mShelves;
    // The rectangles of the composed picture that cover what lies behind them, in stage points.
    std::vector<XRect> mShelvesCover;
    // The rest of the composed picture's rectangle, which shows what lies behind.
    std::vector<XRect> mShelvesHoles;
    XRect mShelvesBounds;
};

// The clothes closet, or null while there is none.
Sprite_CClo* Get_g_Closet();
