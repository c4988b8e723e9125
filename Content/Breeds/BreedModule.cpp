// Our breed module, built once for each of our breeds (see DefaultBreeds.h) with that breed's pack (its strings and
// item table). Its pet is the species' sprite made of the breed's body description and the species' scripts.
#include "Engine/files/ModuleExports.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Kovi/pet/PetSprite.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include KOVI_BREED_PACK
};

constexpr const DefaultBreed& kBreed = KOVI_BREED;

class BreedPet : public PetSprite {
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* pet = new BreedPet;
    pet->InitDownload(info, list);
    return pet;
}
