/*
 * Puts a pet's working values back to their start; the event queue and the single event token are
 * left alone.
 */
#include "Kovi/pet/KoviInternals.h"

#include "Platform/Random.h"

#include <algorithm>
#include <iterator>

void KoviInternals::Init()
{
    edgeMarginX = 130;
    edgeMarginY = 70;
    std::fill(std::begin(extraMargins), std::end(extraMargins), 0);
    // The marker arrays are declared as zeros and get their -1 or 0xFF only here, so Init must run
    // before they are read.
    std::fill(std::begin(markerBytes), std::end(markerBytes), 0xFF);
    std::fill(std::begin(words1), std::end(words1), 0);
    std::fill(std::begin(markers1), std::end(markers1), -1);
    std::fill(std::begin(flags1), std::end(flags1), 0);
    std::fill(std::begin(words2), std::end(words2), 0);
    hundred = 100;
    std::fill(std::begin(markers2), std::end(markers2), -1);
    std::fill(std::begin(table), std::end(table), 0);
    std::fill(std::begin(words3), std::end(words3), 0);
    sixty = 60;
    std::fill(std::begin(flags2), std::end(flags2), 0);
    // Remainders 0 to 4 of 100 set the flag.
    rareFlag = platform::GameDraw() % 100 < 5;
    for (XTSmartPtr<VrelSprite>& sprite : sprites) sprite = nullptr;
    social.Init();
    for (auto& list : ownedRecords) list.clear();
    ownerTags[0] = ownerTags[1] = kDefaultOwnerTag;
    ids[0] = ids[1] = -1;
    words4[0] = words4[1] = 0;
}
