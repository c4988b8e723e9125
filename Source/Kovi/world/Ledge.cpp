/*
 * Passes a ledge's moves on to its followers: SetBounds stores the new rectangle before it calls
 * FixLedgeMove on the living sprites, so GetBounds already answers the new place inside that call.
 */
#include "Kovi/world/Ledge.h"

#include "Kovi/world/VrelSprite.h"

Ledge::Ledge(const XRect& bounds, bool firstFlag, bool petsAllowed)
    : mBounds(bounds), mFirstFlag(firstFlag), mPetsAllowed(petsAllowed)
{
}

Ledge::~Ledge() = default;

const XRect& Ledge::SetBounds(const XRect& bounds)
{
    if (bounds == mBounds) return mBounds;
    mBounds = bounds;
    NotifyInterestedSprites();
    return mBounds;
}

void Ledge::NotifyInterestedSprites() const
{
    // By position: a sprite told of the move may add others to the list.
    for (int i = 0; i < mInterested.GetCount(); ++i)
        if (VrelSprite* sprite = mInterested[i].get()) sprite->FixLedgeMove(*this);
}

void Ledge::AddInterestedSprite(VrelSprite* sprite)
{
    if (!sprite) return;
    // One entry per sprite, so a move calls FixLedgeMove once for it.
    for (const XTSmartPtr<VrelSprite>& entry : mInterested)
        if (entry.get() == sprite) return;
    mInterested.Append() = sprite;
}
