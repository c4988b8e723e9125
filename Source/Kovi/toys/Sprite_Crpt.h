// A carpet: rolled up it is carried like any toy; dropped where there is room it unrolls flat behind everything,
// cannot be picked up, and a click rolls it up again. Whether it lies unrolled is kept per carpet.
#pragma once
#include "Kovi/toys/ToySprite.h"

// What an add-on module or a behaviour may ask of a carpet: to lift an unrolled one into its float.
class CFloatCarpet {
public:
    virtual ~CFloatCarpet() = default;
    // True when the carpet lies unrolled with nothing over it; it floats at the end of its current group.
    virtual bool DoFloatCarpet() = 0;

    // 5 rolled, 0 just dropped, 1 unrolled, 2 rolling up, 4 about to float.
    enum : int { kUnrollDue = 0, kUnrolled = 1, kRolling = 2, kFloatDue = 4, kRolled = 5 };
    int GetFloatState() const { return mFloatState; }

protected:
    int mFloatState = kRolled;
};

class Sprite_Crpt : public ToySprite, public CFloatCarpet {
public:
    Sprite_Crpt();
    ~Sprite_Crpt() override;

    void RunClicksDropped(const char* group, const char* resting) override;
    void AddInHostExtraCode(Host& host) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    XPoint GetHoldMagic() override { return XPoint(151, 93); }
    void InitToyExtraCode(bool isNew, Host* host) override;
    void RunClicks() override;
    void RunUpdate() override;
    bool DoFloatCarpet() override;

    // The adjective value an unrolled carpet gives its Toyz adjective.
    static constexpr int kToyzUnrolled = 68;
    static constexpr int kFlatDepth = -50000;

private:
    void UnrollTest();
    void Push(const char* group);
};
