// The world manager: one global object, g_Oberon, that owns the play scenes, knows the one shown now, carries out
// changes of scene, runs the current scene once a frame, registers every sprite that exists, deletes the sprites
// marked for deletion once a frame and then frees the modules nothing uses any more.
#pragma once
#include "Engine/core/XDLink.h"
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

// The area that holds every sprite not (yet) in a shown area; never shown.
class Area_Crib;

class Oberon {
public:
    virtual ~Oberon();
    // Leaves the current area (remembering it for the next start, unless it is the screen saver) and deletes
    // every area.
    virtual void KillOberon();

    // Builds the world: the crib, the fixed sprites, the home scenes, the catalogue's scenes, and enters the
    // scene saved at the last shutdown (else the Family Room). Error 6 when a home scene's module is missing.
    void InitOberon();
    // Enters the area saved at the last shutdown, or `fallback` when it is gone or is the nursery.
    void EnterStartArea(Area& fallback);
    // Builds the areas of the content catalogue and the user-made areas that no area has the name of yet.
    void LoadArea();

    // Registers a new sprite: it starts in the crib (when there is one) and is listed once.
    VrelSprite& AddVrel(VrelSprite& sprite);
    // Takes the sprite out of its host and out of the list.
    VrelSprite& RemVrel(VrelSprite& sprite);

    // Every registered sprite, in order of registration.
    const tlvector<VrelSprite*>& GetAllSprites() const { return mAllSprites; }
    // Takes the sprite out of its host and puts it into `host` at `place` (-1: on top).
    void MoveVrelToHost(VrelSprite& sprite, Host& host, int place) const;
    // The same into the current area, whose sprites are then renumbered; nothing while there is none.
    void MoveVrelToHere(VrelSprite& sprite, int place) const;
    // Moves the carrying case into the current area, on top.
    void MoveCase();
    // Deletes the registered sprites marked for deletion (a pet takes its linked sprite along), then frees the
    // modules whose last user died.
    void FixShouldIBeDeleted();
    void DeleteMarkedVrels() { FixShouldIBeDeleted(); }
    // Releases a sprite wrongly left in the user's hand while no button is down.
    void FixUglyVrelUserGrab();
    // Has every pet, area and registered sprite persist its contents (at shutdown).
    void PersistHosts();
    // Has every registered pet save itself once (at shutdown, before the adopted pets are written).
    void PersistPets();

    // Areas register themselves when they are initialised and are taken out before they die.
    Area& AddArea(Area& area);
    Area& RemArea(Area& area);
    void RemoveArea(Area& area) { RemArea(area); }
    // Takes out every entry of the area of that name; the area found, or null.
    Area* RemArea(const char* name);
    // The first area of that name (a translated name is mapped back first; then compared exactly), or null.
    Area* GetArea(const char* name) const;
    // Builds an area from the area module of that file name; error 6 when the module yields none.
    Area* NewArea(const char* name);
    const tlvector<XTSmartPtr<Area>>& GetAreas() const { return mAreas; }
    // Makes the area of that name the target of the next change of area (null when none has it) and answers it.
    Area* SetNextArea(const char* name);
    Area* GetCurrentArea() const { return mCurrentArea.get(); }
    Area* GetNextArea() const { return mNextArea.get(); }
    Area* GetPreviousArea() const { return mPreviousArea.get(); }
    // Carries out a pending change of area: the old one is left, marked sprites die, the new one is entered and
    // marked sprites die again. True when it changed the area (no frame is drawn then), else whether the main
    // window is minimised.
    bool RunTransitions();
    // One frame of the current area: renumbering, clicks, always-runs, updates, depth order, drawing, deletion
    // and the stray grab.
    void Run();
    // Window messages: the size-limits query, the adopted-pet commands, then every area in order. Nonzero when
    // handled (then `result` is the answer).
    int HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                            intptr_t& result);
    // Keeps the sprites standing in the current area inside the play area.
    void FixSpritesOffscreen();
    // Opens the Go To menu at a point of the stage after the frame.
    void PickArea(XPoint where);
    // Writes what a host holds to the trace, descending into held hosts.
    Host& SeeHost(Host& host) const;

    // The menu icon of an area or area group (letter case ignored), or null when it has none. Icons stay
    // until replaced or the world manager ends.
    XDrawPort* LoadAreaIcon(const char* name) const;
    // Whoever loads an area gives its icon here; null takes it away.
    void SetAreaIcon(const char* name, std::unique_ptr<XDrawPort> icon);

    // The draw list of the last frame.
    const tlvector<VrelSprite*>& GetDrawList() const { return mDrawList; }
    // The current area's pets (GetIsKovi), every host in it searched in the order a kHostAll query takes, those
    // marked for deletion included: kept while no host's list changes, since every pet asks for the others
    // several times a frame.
    const tlvector<VrelSprite*>& GetScenePets();

    // The instance-data key of the area to return to.
    static constexpr const char* kAreaKey = "Oberon's Area";

private:
    // Stores each sprite's place in the current area's list of everything it holds.
    void RenumberCurrentArea() const;

    XTSmartPtr<Area> mCurrentArea;
    XTSmartPtr<Area> mNextArea;
    XTSmartPtr<Area> mPreviousArea;
    tlvector<XTSmartPtr<Area>> mAreas;
    tlvector<VrelSprite*> mAllSprites;
    tlvector<VrelSprite*> mDrawList;
    tlvector<VrelSprite*> mScenePets;
    const Area* mScenePetsArea = nullptr;
    uint32_t mScenePetsChanges = 0;
    bool mScenePetsKept = false;
    std::map<std::string, std::unique_ptr<XDrawPort>> mAreaIcons; // by lower-case name
};

extern Oberon g_Oberon;
// The scene editor's area, made at start-up; null before.
extern XTSmartPtr<Area> g_PlaysceneEditor;

// Tells every pet (except `except`) that an event happened, with its two sprites. The pets' event queues come
// with the pet; until then nobody listens.
void PushEventToAllKovi(int event, VrelSprite* a, VrelSprite* b, VrelSprite* except);
// Sees every event broadcast to the pets before they do (the behaviour trace and tests); null for none.
using KoviEventWatcher = void (*)(int event, VrelSprite* a, VrelSprite* b);
void SetKoviEventWatcher(KoviEventWatcher watcher);
