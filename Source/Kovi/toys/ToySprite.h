// A toy: a stage object built from an item of a toy module, drawn from 2-D art named after the toy, with a
// second "away" picture that containers show when it is put away. InitToy brings a built toy to life in a fixed
// order; the toy classes fill in the steps.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <string>

class ToySprite : public VrelSprite {
public:
    ToySprite() = default;
    ~ToySprite() override;

    bool GetIsToyz() const override { return true; }

    // The operations this class adds, in slot order.
    // A new toy (true; a host filling itself passes null) or one restored inside a host (false, the host): sets
    // the sprite up, loads its resources, runs its own code, registers it with the world and readies its host.
    virtual void InitToy(bool isNew, Host* host);
    virtual bool GetDontBringToScreenSaver() const { return false; }
    // The art "\Art\Sprites\Toyz\N\N.spr", its away art "N_Away.spr" and sound list "Sounds_N.txt", N being the
    // toy's name.
    virtual void InitToyResources();
    virtual void InitToyExtraCode(bool, Host*) {}
    virtual void InitToyHostStuff() {}

    // String 1002 of the toy's own module (the first of its list); empty when there is none.
    std::string GetToyName() const;
    Kovi5Filmstrip* GetAwayFilmstrip() const { return mAwayFilmstrip; }

    // The sprite type of toys.
    static constexpr EType kToyType = 6;

protected:
    // Loads the art and sounds of "\Art\Sprites\Toyz\FOLDER\FILE...": a module with several toys keeps them in
    // one folder. Missing art raises the filmstrip's error; a missing sound list leaves the toy silent.
    void LoadToyResources(const char* folder, const char* file);

    Kovi5Filmstrip* mAwayFilmstrip = nullptr;
};
