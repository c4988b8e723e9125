/*
 * Picks prize names out of one table by testing each row's edition mask against the bit for the
 * run mode. CountFor, NameAt and Fill walk the rows in the same order, so indexes from 0 to
 * CountFor minus 1 are valid for NameAt under the same mode. Fill can give a shorter list, because
 * it also asks a caller's predicate, a role IsInstalled fits.
 */
#include "Kovi/games/PrizeLists.h"

#include "Engine/files/LoadInfo.h"
#include "Kovi/world/DownloadInfo.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace prizes {
namespace {

// kBoth is a bit of its own and not the union of cat and dog: a row marked kDog | kCat has mask 3
// and is absent from the combined edition, whose bit is 4.
enum : unsigned { kCat = 1, kDog = 2, kBoth = 4, kAll = kCat | kDog | kBoth };

struct Prize {
    const char* name;
    unsigned editions;
};

// Row order sets the indexes, so moving or inserting a row shifts what NameAt returns. Names also
// serve as module file names in IsInstalled, so a changed spelling changes the file looked for.
constexpr Prize kPrizes[] = {
    {"Art Deco Clock", kAll},
    {"Beef Treat Box", kDog | kCat},
    {"Blue Carpet", kAll},
    {"Blue Dog Food Bowl", kDog},
    {"Blue Picture Frame", kAll},
    {"Bone Treat Box", kDog | kBoth},
    {"Brown Picture Frame", kAll},
    {"Bug Barn", kAll},
    {"Burlap Scratching Post", kCat | kBoth},
    {"Candy Hearts", kAll},
    {"Carnation Seeds", kAll},
    {"Carrot Seeds", kAll},
    {"Catnip Plant", kCat | kBoth},
    {"Mauk Plush", kCat | kBoth},
    {"Chewy Sneaker", kAll},
    {"Cotton Candy Treat Box", kAll},
    {"Ruvo Plush", kAll},
    {"Fish Food", kAll},
    {"Flea Circus", kAll},
    {"Flute", kAll},
    {"GoldFish Bowl", kAll},
    {"Green Carpet", kAll},
    {"Green Picture Frame", kAll},
    {"Healthy Treat Box", kAll},
    {"Hearts Mug", kAll},
    {"Jack O'Lantern", kAll},
    {"Leprechaun", kAll},
    {"Love Potion Bottle", kAll},
    {"Marble Vase", kAll},
    {"Medicine Bottle", kAll},
    {"Paint Can", kAll},
    {"Perfume Spray Bottle", kAll},
    {"Popcorn Treat Box", kAll},
    {"Propeller Plane", kAll},
    {"Red Boomerang", kAll},
    {"Red Cat Food Bowl", kCat | kBoth},
    {"Red Picture Frame", kAll},
    {"Red Pillow", kAll},
    {"Red Round Pillow", kAll},
    {"Red Toy Car", kAll},
    {"Rose Seeds", kAll},
    {"Rubber Duo Ball", kDog | kBoth},
    {"Satin Pillow", kAll},
    {"School Clock", kAll},
    {"Silver Hoop", kAll},
    {"Soccer Ball", kAll},
    {"Stars Mug", kAll},
    {"Striped Circus Ball", kAll},
    {"Striped Mug", kAll},
    {"Surprise", kCat | kBoth},
    {"Tall Stool", kAll},
    {"Tug Toy", kAll},
    {"Violet Seeds", kAll},
    {"Wool Chew Doll", kDog | kBoth},
    {"Xmas Light Box", kAll},
    {"Xmas Ornament Box", kAll},
    {"Xmas Tree", kAll},
    {"Yellow Cat Dancer", kCat | kBoth},
    {"Yellow Flying Disc", kDog | kBoth},
};

// Modes such as 2, 7 or -1 all fall through to kBoth.
unsigned EditionBit(int runMode) { return runMode == 0 ? kCat : runMode == 1 ? kDog : kBoth; }

} // namespace

int CountFor(int runMode)
{
    int count = 0;
    for (const Prize& prize : kPrizes)
        if (prize.editions & EditionBit(runMode)) ++count;
    return count;
}

const char* NameAt(int runMode, int index)
{
    // The index drops just on rows of this edition, since the mask is tested first. For mode 2 and
    // index 1, the clock lowers it to 0, the beef box is skipped, and "Blue Carpet" is returned.
    // An index past the end gives null.
    for (const Prize& prize : kPrizes)
        if ((prize.editions & EditionBit(runMode)) && index-- == 0) return prize.name;
    return nullptr;
}

// Adds to what the list already holds. An empty predicate accepts each name, and the pointers stay
// valid because they refer to literals in the table.
void Fill(int runMode, tlvector<const char*>& out, const std::function<bool(const char*)>& installed)
{
    for (const Prize& prize : kPrizes)
        if ((prize.editions & EditionBit(runMode)) && (!installed || installed(prize.name))) out.Append(prize.name);
}

bool IsInstalled(const char* name)
{
    // The name must not be null, as it is appended to a string; "Flute" becomes
    // "\Resource\Toyz\Flute.toy".
    const std::string module = std::string("\\Resource\\Toyz\\") + name + ".toy";
    return DownloadInfo::FindLoadInfo(kLoadTypeToy, DownloadInfo::_MatchByDLL(module.c_str(), 0)) != nullptr;
}

} // namespace prizes
