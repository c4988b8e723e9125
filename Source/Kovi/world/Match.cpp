#include "Kovi/world/Match.h"

#include "Kovi/world/VrelSprite.h"

Match::~Match() = default;

VrelSprite* Match::ScreenVrel(VrelSprite* sprite) const
{
    if (!sprite) return nullptr;
    bool passed = Test(sprite, 0);
    if (mKind == 2) passed = !passed;
    return passed ? sprite : nullptr;
}

bool Match::Test(VrelSprite*, int) const { return true; }

int Match::ScreenList(const tlvector<VrelSprite*>& in, tlvector<VrelSprite*>& out, bool keepPlaces) const
{
    int appended = 0;
    for (VrelSprite* sprite : in) {
        VrelSprite* passed = ScreenVrel(sprite);
        if (!passed && !keepPlaces) continue;
        out.Append(passed);
        ++appended;
    }
    return appended;
}

bool KoviMatch::Test(VrelSprite* sprite, int) const { return sprite->GetIsKovi(); }
