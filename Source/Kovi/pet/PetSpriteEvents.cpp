#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"

// A pet's events: so far they are queued and dropped at the next handling, with no reaction.

void PetSprite::PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor)
{
    GetInternals().events.Push(EventToken(event, subject, actor));
}

void PetSprite::HandleEvents() { GetInternals().events.Empty(); }

bool PetSprite::IsThisATrainableTreat(VrelSprite*) { return false; }
bool PetSprite::HandleOnLedge(EventToken&) { return false; }
bool PetSprite::EventAphrodisiac(EventToken&, int) { return false; }
bool PetSprite::EventBackgroundChange(EventToken&, int) { return false; }
bool PetSprite::EventCamera(EventToken&, int) { return false; }
bool PetSprite::EventClothed(EventToken&, int) { return false; }
bool PetSprite::EventCursor(EventToken&, int) { return false; }
bool PetSprite::EventDisciplineToy(EventToken&, int) { return false; }
bool PetSprite::EventIngested(EventToken&, int) { return false; }
bool PetSprite::EventLedgesRemoved(EventToken&, int) { return false; }
bool PetSprite::EventLoudNoise(EventToken&, int) { return false; }
bool PetSprite::EventMedicine(EventToken&, int) { return false; }
bool PetSprite::EventOverDisciplined(EventToken&, int) { return false; }
bool PetSprite::EventPaint(EventToken&, int) { return false; }
bool PetSprite::EventPet(EventToken&, int) { return false; }
bool PetSprite::EventTreat(EventToken&, int) { return false; }
bool PetSprite::EventUnfamiliarSprite(EventToken&, int) { return false; }
bool PetSprite::EventWateringCan(EventToken&, int) { return false; }
