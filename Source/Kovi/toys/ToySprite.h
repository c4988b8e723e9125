// A toy: a stage object built from a toy module's item. So far only what hosts ask when they fill themselves
// with stock toys and rebuild their saved contents.
#pragma once
#include "Kovi/world/VrelSprite.h"

class ToySprite : public VrelSprite {
public:
    bool GetIsToyz() const override { return true; }
    // A new stock item (true, null) or an item restored inside a host (false, the host).
    virtual void InitToy(bool fromStock, Host* host);
};
