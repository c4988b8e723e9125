/*
 * Keeps the gift records in one map keyed by the pet's address, so ForgetGiftRecord must run
 * before another pet can take that address.
 */
#include "Kovi/pet/GiftRecord.h"

#include <unordered_map>

namespace {

std::unordered_map<const PetSprite*, GiftRecord>& Records()
{
    static std::unordered_map<const PetSprite*, GiftRecord> records;
    return records;
}

} // namespace

GiftRecord& GiftRecordOf(const PetSprite& pet) { return Records()[&pet]; }

int32_t HidingMarkerOf(const PetSprite& pet)
{
    const auto it = Records().find(&pet);
    return it == Records().end() ? 0 : it->second.hidingMarker;
}

void ForgetGiftRecord(const PetSprite& pet) { Records().erase(&pet); }
