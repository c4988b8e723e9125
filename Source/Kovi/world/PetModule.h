// The game module: it starts the game (world, areas, mouse, behaviour registry) and runs one frame of it.
#pragma once

class PetModule {
public:
    PetModule();
    virtual ~PetModule();
    PetModule(const PetModule&) = delete;
    PetModule& operator=(const PetModule&) = delete;

    virtual void InitPetModule();
    // One frame of the world; the screen draw port is open.
    virtual void DoDrawFrame();

    // The palette colour of a frame with nothing in it (a light green).
    static constexpr int kEmptyStageColour = 122;
};
