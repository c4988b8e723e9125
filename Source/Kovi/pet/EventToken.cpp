#include "Kovi/pet/EventToken.h"

void EventList::Push(const EventToken& token) { entries.Append(token); }

void EventList::Empty()
{
    entries.Clear();
    spriteDestroyed = false;
}
