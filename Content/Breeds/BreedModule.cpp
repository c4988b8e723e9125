// Our breed module, built once for each of our breeds (see DefaultBreeds.h) with that breed's pack (its strings and
// item table). Its pet is the species' sprite made of the breed's body description and the species' scripts, and
// it comes into a scene through the pet door.
#include "Engine/files/ModuleExports.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Kovi/pet/PetSprite.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include KOVI_BREED_PACK
};

constexpr const DefaultBreed& kBreed = KOVI_BREED;

#if KOVI_BREED_IS_DOG
using Species = DogSprite;
constexpr EChrz kChrz = eChrzDog;
#else
using Species = CatSprite;
constexpr EChrz kChrz = eChrzCat;
#endif

class BreedPet final : public Species {
public:
    // Our breeds have no scripts of their own beyond the species' ones.
    void SetUpBreed(const LoadInfo& info, bool) override
    {
        InitPetSprite(info, kChrz, kBreed.body, kBreed.scripts, nullptr, true, KoviInfo::SessionIDtoIndex(info.id));
    }
    // The looks come from the record alone; nothing of the breed's own is kept apart.
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int action) override
    {
        if constexpr (kChrz == eChrzDog)
            PushDogAction(action);
        else
            PushCatAction(action);
    }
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
