/*
 * Carries events to a pet, either at once through HandleSpriteDestroyed or by way of the queue.
 */
#include "Kovi/pet/EventToken.h"

#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"

EventToken::EventToken(int kind, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2)
    : InteractionToken(kind, sprite1, sprite2)
{
}

void EventList::PushEvent(PetSprite& pet, const EventToken& token)
{
    if (token.kind == eEventSpriteDestroyed) {
        mSpriteDestroyed = true;
        VrelSprite* dying = token.GetSprite1();
        pet.HandleSpriteDestroyed(dying, dying ? dying->GetSessionID() : int16_t(-1));
        return;
    }
    if (!dynamic_cast<Area*>(pet.GetInHost())) return;
    int free = -1;
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        // The scan runs to the end even after a free place is found, because an equal event may
        // stand behind it; only then is the first free place reused.
        if (mEntries[i] == token) return;
        if (free < 0 && mEntries[i].kind < 0) free = i;
    }
    if (free >= 0)
        mEntries[free] = token;
    else
        mEntries.Append(token);
}

void EventList::Empty()
{
    mEntries.Clear();
    mSpriteDestroyed = false;
}
