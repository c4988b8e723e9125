// A piece of scene furniture with doors (a kitchen cabinet or shelf) holding food and toys in a grid of spots.
// A click on its doors opens or shuts it; a sprite dropped into an open cabinet takes the nearest fitting spot;
// the first time a scene fills, a cabinet stocks its own items by its kind and the edition.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <vector>

class XLibraryList;

class Sprite_Cabn : public VrelSprite {
public:
    Sprite_Cabn();
    ~Sprite_Cabn() override;

    void InitCabn(short id, const char* name, int kind, XLibraryList const* libs, const char* art, int columns,
                  int rows, const char* sounds);

    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    void FixRects(bool force) override;
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override;
    void RunClicks() override;
    void RunUpdate() override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void RealFillOnce(ERunMode mode, bool refill) override;

    bool GetDoDropSound() const { return mDropSound; }
    void SetDoDropSound(bool on) { mDropSound = on; }
    bool IsOpen() const { return GetOpenMode() == eOpenClicks; }
    int GetKind() const { return mKind; }
    const std::vector<XRect>& GetSpots() const { return mSpots; }
    const XRect& GetOpeningRect() const { return mOpening; }
    const XRect& GetShuttingRect() const { return mShutting; }
    const XRect& GetInnerRect() const { return mInner; }

    // The item names a cabinet of this kind stocks in an edition (refill: only what every fill brings).
    struct Stock {
        const char* name;
        int spot;
    };
    static std::vector<Stock> StockFor(int kind, ERunMode mode, bool refill);

private:
    void SetOpen(EOpen mode, int foley, int event);
    void LayOut();
    void PlaceInSpot(VrelSprite& sprite, int spot);
    XRect FrameRect(const char* group) const;

    int mKind = 0;
    int mColumns = 1;
    int mRows = 1;
    std::vector<XRect> mSpots;
    std::vector<XPoint> mOffsets;
    XRect mOpening;
    XRect mShutting;
    XRect mInner;
    bool mDropSound = false;
    bool mInitialised = false;
};
