// A dog or cat on the stage. So far it answers only what the shell asks of a pet when it saves the pets left
// out in the playpen.
#pragma once
#include "Kovi/world/VrelSprite.h"

class PetSprite : public VrelSprite {
public:
    bool GetIsKovi() const override { return true; }

    // A young pet that goes with its mother.
    virtual bool GetIsDependent() const;
    virtual bool GetIsBehindPetDoor() const;
};
