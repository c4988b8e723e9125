// A pet's working values that the behaviour code keeps between frames: the margins it keeps from walls and
// ledges, counters, marks, the sprites it is socially aware of and its event queue.
#pragma once
#include "Engine/core/XDLink.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/SocialAwareness.h"

#include <cstdint>
#include <memory>
#include <vector>

class VrelSprite;

struct KoviInternals {
    // The values every pet starts from (the members' own start values, and the rare flag drawn); draws one
    // random number.
    void Init();

    // How far from a wall, ceiling or ledge edge the pet aims.
    int32_t edgeMarginX = 130;
    int32_t edgeMarginY = 70;
    int32_t extraMargins[2] = {};
    uint8_t markerBytes[6] = {};
    int32_t words1[3] = {};
    int32_t markers1[2] = {};
    uint8_t flags1[6] = {};
    int32_t words2[2] = {};
    int32_t hundred = 100;
    int32_t markers2[2] = {};
    int32_t table[10] = {};
    int32_t words3[9] = {};
    int32_t sixty = 60;
    uint8_t flags2[11] = {};
    // True for about one pet in twenty.
    bool rareFlag = false;
    XTSmartPtr<VrelSprite> sprites[6];
    SocialAwareness social;
    EventToken eventToken;
    EventList events;
    std::vector<std::unique_ptr<InteractionToken>> ownedRecords[2];
    uint32_t ownerTags[2] = {kDefaultOwnerTag, kDefaultOwnerTag};
    int16_t ids[2] = {-1, -1};
    int32_t words4[2] = {};
};
