// The world manager: one global object, g_Oberon, that registers every sprite that exists and the areas that are
// loaded, knows the area shown now and carries out changes of area. The frame run joins it with the world.
#pragma once
#include "Engine/core/XStruct.h"
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Area;
class Host;
class XDrawPort;
class VrelSprite;

class Oberon {
public:
    virtual ~Oberon();

    // Appends the sprite to the all-sprites list unless it is there already, and marks it registered.
    VrelSprite& AddVrel(VrelSprite& sprite);
    // Takes the sprite out of the all-sprites list.
    VrelSprite& RemVrel(VrelSprite& sprite);

    // Every registered sprite, in order of registration.
    const tlvector<VrelSprite*>& GetAllSprites() const { return mAllSprites; }
    // Takes the sprite out of its host and puts it into `host` at `place` (-1: on top).
    void MoveVrelToHost(VrelSprite& sprite, Host& host, int place) const;
    // The same into the current area; nothing while there is none.
    void MoveVrelToHere(VrelSprite& sprite, int place) const;
    // Deletes the registered sprites marked for deletion, each after its host part persisted its contents.
    void DeleteMarkedVrels();
    // Has every area and registered sprite persist its contents (at shutdown).
    void PersistHosts();

    // Areas are registered by whoever loads them and taken out before they die.
    void AddArea(Area& area);
    void RemoveArea(Area& area);
    // The loaded area of that name (letter case ignored), or null.
    Area* GetArea(const char* name) const;
    // Makes the area of that name the target of the next change of area and answers it; an unknown name leaves
    // the choice as it was and answers null.
    Area* SetNextArea(const char* name);
    Area* GetCurrentArea() const { return mCurrentArea; }
    Area* GetNextArea() const { return mNextArea; }
    // Completes a pending change of area: the old one is left, the new one entered, and the shell takes on its
    // display mode.
    void RunTransitions();
    // Offers a window message to the current area; true when it took it (then `result` is the answer).
    bool HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                             intptr_t& result);
    // Brings sprites outside the visible play rectangle back on screen.
    void FixSpritesOffscreen();
    // The menu icon of an area or area group (letter case ignored), or null when it has none. Icons stay
    // until replaced or the world manager ends.
    XDrawPort* LoadAreaIcon(const char* name) const;
    // Whoever loads an area gives its icon here; null takes it away.
    void SetAreaIcon(const char* name, std::unique_ptr<XDrawPort> icon);

private:
    tlvector<VrelSprite*> mAllSprites;
    tlvector<Area*> mAreas;
    Area* mCurrentArea = nullptr;
    Area* mNextArea = nullptr;
    std::map<std::string, std::unique_ptr<XDrawPort>> mAreaIcons; // by lower-case name
};

extern Oberon g_Oberon;

// Tells every pet (except `except`) that an event happened, with its two sprites. The pets' event queues come
// with the pet; until then nobody listens.
void PushEventToAllKovi(int event, VrelSprite* a, VrelSprite* b, VrelSprite* except);
