// The game module: it starts the game (world, behaviour registry, mice) and runs one frame of it, deciding first
// whether an adopted pet comes out into the scene.
#pragma once
#include "Engine/core/XStruct.h"

class Match;
class PetSprite;
class VrelSprite;

class PetModule {
public:
    // g_MouseSprite gets its five (empty) entries.
    PetModule();
    // Ends the world, lets go of the mice, the behaviour registry and the adopted pets' records.
    virtual ~PetModule();
    PetModule(const PetModule&) = delete;
    PetModule& operator=(const PetModule&) = delete;

    virtual void InitPetModule();
    // One frame: the cursor sprite follows the pointer; a tick that changes the area (or a minimised window) ends
    // there, drawing nothing and counting no frame; else the frame is counted, a pet may come out and the world
    // runs its current area. A missing ball-data file (error 7) sends its pet to its fail-safe state and the
    // frame ends normally; any other error frees the modules waiting to go and is thrown on. The screen draw
    // port is open.
    virtual void DoDrawFrame();
    // After a frame: true when it showed nothing new and nothing in the world acts on its own (no pet in the
    // scene, no mice or roaches that may come out, no weather, no game, no screen saver, nothing in the user's
    // hand, no change of scene pending). A window may then wait for the user instead of drawing frames; a pet or
    // candidate that may come out does so only at a set frame (FramesToComeOut), which a resting window runs on
    // time.
    virtual bool IsStill() const;
    // Frames from now to the next one at which a pet or adoption candidate may come out on its own (at least 1).
    virtual int FramesToComeOut() const;

    // Once per drawn frame: when the countdown allows, brings an adopted pet out through the carrying case (an
    // adoption candidate in the adoption centre, a pet from outside in the screen saver).
    void CheckForPetToComeOut();
    // The "Pets in Playpen" entry (0 or 1) to bring out at frames 1 and 80 of a run; -1 when none.
    void GetPetToComeOutOnStartup(int& playpen) const;
    // The pets out in the current area that are not dependants. When the playpen pet is among them its entry is
    // used up: the entry becomes 0, playpen -1, and alreadyOut is set.
    void GetNonDependentPetsArray(tlvector<PetSprite*>& pets, bool& alreadyOut, int& playpen) const;
    // Whether there is room for one more pet out.
    bool GetIsFreeToTakeOutPet(tlvector<PetSprite*>& pets) const;
    // The adopted pets (indices) that may come out; `chosen` becomes the playpen pet's index when there is one,
    // whose entry is then used up.
    void GetPetsNotOut(tlvector<int>& candidates, int& chosen, int& playpen, tlvector<PetSprite*>& pets) const;
    // The candidate not played with for a day or more whose neglect is highest (ties drawn); -1 when none.
    void GetMostNeglectedPet(tlvector<int>& candidates, int& mostNeglected, int& neglect) const;
    // A random candidate, or in the adoption centre a random breed index; `chosen` stays -1 when none.
    void GetRandomPetToComeOut(tlvector<int>& candidates, int& chosen, tlvector<PetSprite*>& pets) const;

    // The palette colour of a frame with nothing in it (a light green).
    static constexpr int kEmptyStageColour = 122;
    // The adoption centre's commands that bring out a breed: this number plus the breed's index.
    static constexpr int kFirstBreedCommand = 3000;

private:
    // Error 7: the pet whose ball data has no file goes to its fail-safe state.
    void AbsorbMissingBallData();
    // The carrying case is there at a size that lets pets out (closed, it hides its pet door).
    bool CaseLetsPetsOutHere() const;
    // The case lets pets out, the scene has a pet door and is not the nursery.
    bool MayComeOutHere() const;
    void ChooseAndBringOut(int playpen);
    // The chosen adopted pet comes out (or, in the adoption centre, breed `chosen` does).
    void BringOut(int chosen, int playpen);
};

// Host::GetHostList on the world's current area; 0 when there is none. Answers the number added.
int GetHostListInCurrentArea(tlvector<VrelSprite*>& out, const Match& match, int flags);
// Builds adopted pet `index` through the catalogue's module of its breed (found by load type and base name): the
// pet takes the adopted record and runs its breed's set-up (`reused` in the screen saver). Null, having built
// nothing that stays, when the catalogue has no such breed or the module does not build a pet.
PetSprite* BuildAdoptedPet(int index, bool reused);
