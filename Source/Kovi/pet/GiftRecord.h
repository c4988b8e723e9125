// What a pet keeps for giving gifts, hiding behind the case and mounting. Kept beside the pet, by the pet's
// address, and forgotten when the pet goes.
#pragma once
#include "Engine/core/XDLink.h"

#include <cstdint>
#include <vector>

class PetSprite;
class VrelSprite;

struct GiftRecord {
    // The toys that changed hands in the gift exchange under way.
    std::vector<XTSmartPtr<VrelSprite>> exchanged;
    // kHiding while the pet hides behind the case; cleared with the pet's hide-behind link.
    int32_t hidingMarker = 0;
    // A contact dock put the pet in place to mount its partner.
    bool mountReady = false;

    static constexpr int32_t kHiding = -30000;
};

GiftRecord& GiftRecordOf(const PetSprite& pet);
// The hiding marker without making a record for a pet that has none.
int32_t HidingMarkerOf(const PetSprite& pet);
void ForgetGiftRecord(const PetSprite& pet);
