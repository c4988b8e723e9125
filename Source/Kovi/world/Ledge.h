// A rectangle of a scene on which pets and toys can stand (a shelf, a table top). The sprites that care about it
// are told when it moves.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class VrelSprite;

class Ledge : public XSmartObject {
public:
    // The first flag and the value are kept for the scene's ledge queries; this class only carries them.
    explicit Ledge(const XRect& bounds = XRect(), bool firstFlag = false, bool petsAllowed = true);
    Ledge(const Ledge&) = delete;
    Ledge& operator=(const Ledge&) = delete;
    // Weak pointers to the ledge become null.
    ~Ledge() override;

    const XRect& GetBounds() const { return mBounds; }
    // New bounds tell every interested sprite that is still alive; the same bounds again tell nobody.
    const XRect& SetBounds(const XRect& bounds);
    void NotifyInterestedSprites() const;

    // Adds a sprite that is not yet in the list (null is ignored).
    void AddInterestedSprite(VrelSprite* sprite);
    // Entries become null when their sprites die.
    const tlvector<XTSmartPtr<VrelSprite>>& GetInterestedSprites() const { return mInterested; }

    bool GetFirstFlag() const { return mFirstFlag; }
    bool GetPetsAllowed() const { return mPetsAllowed; }
    void SetPetsAllowed(bool allowed) { mPetsAllowed = allowed; }
    int32_t GetValue() const { return mValue; }
    void SetValue(int32_t value) { mValue = value; }
    // How many pets stand on the ledge; a pet leaving a ledge it never raised cannot take it below 0.
    int32_t GetOccupantCount() const { return mOccupants; }
    void AddOccupant() { ++mOccupants; }
    void RemoveOccupant()
    {
        if (mOccupants > 0) --mOccupants;
    }

private:
    XRect mBounds;
    tlvector<XTSmartPtr<VrelSprite>> mInterested;
    bool mFirstFlag;
    bool mPetsAllowed;
    int32_t mValue = 0;
    int32_t mOccupants = 0;
};
