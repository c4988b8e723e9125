// The base of every behaviour state: one prototype per class lives in the behaviour registry, shared by all pets;
// its Execute runs one frame of the state for the pet it is given and keeps every value in the pet.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"

#include <cstdint>

class CharacterSprite;

class State : public XDownloadBase {
public:
    State();
    State(short classID, unsigned long ownerTag);
    // Clones the library list; the registry index comes along unchanged.
    State(const State& other);
    State& operator=(const State&) = delete;
    ~State() override;

    // entering on the state's first call, leaving on its last (clean-up only), neither on the frames between.
    virtual void Execute(CharacterSprite& pet, bool entering, bool leaving);
    // A new object of the object's own class; the caller owns it.
    virtual State* Clone() const;

    // The same class from the same owner.
    bool operator==(const State& other) const { return mClassID == other.mClassID && mOwnerTag == other.mOwnerTag; }

    int32_t GetRegistryIndex() const { return mRegistryIndex; }
    void SetRegistryIndex(int32_t index) { mRegistryIndex = index; }
    uint32_t GetOwnerTag() const { return mOwnerTag; }
    int16_t GetClassID() const { return mClassID; }

protected:
    int32_t mRegistryIndex = -1;
    uint32_t mOwnerTag = kDefaultOwnerTag;
    int16_t mClassID = 25000;
};
