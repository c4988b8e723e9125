// A stool pets and toys can stand on. Resting in a scene it lays two ledges on its top, one for things and a
// narrower one for pets, and keeps what stands on them drawn in front of it; carried or falling it moves them
// out of the way and what stood on them falls. Each stool says where its top lies for its own art.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Ledge;

class Sprite_Stol : public ToySprite {
public:
    Sprite_Stol();
    ~Sprite_Stol() override;

    // The operation this class adds: the top ledge's rectangle for a draw rectangle.
    virtual XRect GetLedgeRect(XRect drawRect) = 0;

    void AddInHostExtraCode(Host& host) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void RunUpdate() override;

    Ledge* GetTopLedge() const { return mTopLedge; }
    Ledge* GetPetLedge() const { return mPetLedge; }
    bool GetLedgesPlaced() const { return mLedgesPlaced; }

    // How much narrower the pet ledge is on each side.
    static constexpr int kPetInset = 15;

private:
    void LinkSpritesOnLedges();
    void DropSpritesOnLedges();
    bool OnMyLedges(const VrelSprite& s) const;
    void RemoveLedges(Area& area);

    Ledge* mTopLedge = nullptr;
    Ledge* mPetLedge = nullptr;
    bool mLedgesPlaced = false;
};
