// The hand's toys: a bouncy ball, a box that takes what is dropped on it and a shelf whose top is a ledge of its
// area. Both the test toy module and the test program build them; they carry no art, since what they show is not
// under test.
#pragma once
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"

namespace handtoys {

enum Item { kBall = 0, kBox = 1, kShelf = 2 };

class HandBall : public ToySprite {
public:
    void InitToyResources() override {}
    void InitToyExtraCode(bool, Host*) override
    {
        SetAdjValue(eAdjBounce, 60);
        SetAdjValue(eAdjFriction, 10);
    }
};

class HandBox : public ToySprite {
public:
    void InitToyResources() override {}
    void InitToyExtraCode(bool, Host*) override { SetPhysical(false); }
    void InitToyHostStuff() override { InitHost(eOpenAll, false, 0); }
    EDrop GetDropTest(const VrelSprite& dropped) const override
    {
        return GetDrawRect().Contains(const_cast<VrelSprite&>(dropped).GetDrawPoint()) ? eDropTake : eDropNo;
    }
};

// Its ledge is its top ten pixels, in the area that holds it.
class HandShelf : public ToySprite {
public:
    void InitToyResources() override {}
    void InitToyExtraCode(bool, Host*) override
    {
        SetPhysical(false);
        SetLedge(new Ledge(Top(GetDrawRect())));
    }
    void SetDrawRect(const XRect& r) override
    {
        ToySprite::SetDrawRect(r);
        if (Ledge* ledge = GetLedge()) ledge->SetBounds(Top(GetDrawRect()));
    }
    void AddInHostExtraCode(Host& host) override
    {
        ToySprite::AddInHostExtraCode(host);
        if (auto* area = dynamic_cast<Area*>(&host); area && GetLedge()) area->AddLedge(GetLedge());
    }
    void RemInHostExtraCode(Host& host, const char* a, const char* b) override
    {
        if (auto* area = dynamic_cast<Area*>(&host); area && GetLedge()) area->RemoveLedge(GetLedge());
        ToySprite::RemInHostExtraCode(host, a, b);
    }
    ~HandShelf() override
    {
        if (auto* area = dynamic_cast<Area*>(GetInHost()); area && GetLedge()) area->RemoveLedge(GetLedge());
    }

private:
    static XRect Top(const XRect& r) { return XRect(r.left, r.top, r.right, r.top + 10); }
};

// One of the module's items, ready for InitToy.
inline ToySprite* NewHandToy(LoadInfo const& info, XLibraryList* list)
{
    ToySprite* toy = nullptr;
    switch (info.itemNumber) {
    case kBall: toy = new HandBall; break;
    case kBox: toy = new HandBox; break;
    default: toy = new HandShelf; break;
    }
    toy->InitDownload(info, list);
    return toy;
}

} // namespace handtoys
