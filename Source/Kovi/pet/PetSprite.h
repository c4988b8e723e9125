// A dog or cat on the stage. So far it answers only what the shell asks of a pet when it saves the pets left
// out in the playpen and when it shuts down.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class PetSprite : public VrelSprite {
public:
    bool GetIsKovi() const override { return true; }

    // A young pet that goes with its mother.
    virtual bool GetIsDependent() const;
    virtual bool GetIsBehindPetDoor() const;

    // Flag word bit: the destructor does not save the pet (it was saved already).
    static constexpr uint32_t kDontSaveInDestructor = 0x200;
    uint32_t mPetFlags = 0;
};
