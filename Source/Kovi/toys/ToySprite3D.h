// A toy built from the ball model: it can hang from a pet's mouth while the other end is pulled by the cursor
// or by another pet. So far only what the tugging and suckling pets ask of it: the pet at the other end, how it
// is held, where the hand grabs it and how far a pull stretches it.
#pragma once
#include "Kovi/toys/ToySprite.h"

class PetSprite;

class ToySprite3D : public ToySprite {
public:
    ToySprite3D() = default;
    ~ToySprite3D() override;

    // The cursor's distance from the pet's mouth (truncated); 0 without a pet.
    virtual int GetHandDistFromPetMouth(PetSprite* pet);

    // The pet at the other end of a tug (or suckling); null when none. Set and cleared by the pet's states.
    PetSprite* GetTuggingPet() const;
    void SetTuggingPet(PetSprite* pet);
    // 0 and 1: held in the mouth; 2: between two of the pet's balls; 3: in the mouth while the other end is pulled.
    E3DToyAttach GetTugMode() const { return mTugMode; }
    void SetTugMode(E3DToyAttach mode) { mTugMode = mode; }
    // Where the hand holds the toy on the screen: its draw point until the toy has a hand ball.
    XPoint GetGrabBallPoint();
    // How far a pull has stretched the toy beyond its length; it does not stretch yet.
    int GetTugStretch() const { return 0; }

private:
    XTSmartPtr<VrelSprite> mTuggingPet;
    E3DToyAttach mTugMode = 1;
};
