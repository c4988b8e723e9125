// A toy: a stage object built from an item of a toy module, drawn from 2-D art named after the toy, with a
// second "away" picture that containers show when it is put away. InitToy brings a built toy to life in a fixed
// order; the toy classes fill in the steps.
// Add-on modules build on this class: keep the virtual operations in their order, and raise
// platform::kModuleInterfaceVersion whenever that order or the fields change.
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

    // Grabbed: the named group (or "GrabbedA"); dropped: the drop group then the resting group ("DroppedA",
    // "RestingA"); a toy that does not animate in 2-D is kept inside the play area instead.
    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;
    void AddInHostExtraCode(Host& host) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void RunUpdate() override;

    // The away picture, placed in `rect`: frame n of the "AwayA" run, or the given frame.
    void MoveAwayFrameTo(int n, XRect& rect, XPoint& offset) override;
    void MoreAwayFrameTo(short frame, XRect& rect, XPoint& offset) override;
    void DrawAwayFrameTo(XDrawPort* port) override;

    // String 1002 of the toy's own module (the first of its list); empty when there is none.
    std::string GetToyName() const;
    // The toy's name when it may become a folder and file name; empty (no art) when it is empty or refused.
    std::string GetToyFileName() const;
    Kovi5Filmstrip* GetAwayFilmstrip() const { return mAwayFilmstrip; }

    // Whether grab and drop switch the 2-D groups: a toy that runs its own frames turns it off.
    bool GetAnimateGrabDrop() const { return mAnimateGrabDrop; }
    void SetAnimateGrabDrop(bool on) { mAnimateGrabDrop = on; }
    // The 2-D groups switch: the flag, a main picture and no ball model (adjective 5 unset).
    bool GetAnimates2D() const;

    // The sprite type of toys.
    static constexpr EType kToyType = 6;

protected:
    // Loads the art and sounds of "\Art\Sprites\Toyz\FOLDER\FILE...": a module with several toys keeps them in
    // one folder. Missing art raises the filmstrip's error; a missing sound list leaves the toy silent. A folder
    // or file name that is empty or not one plain name loads nothing.
    void LoadToyResources(const char* folder, const char* file, bool mainArt = true);
    // Queues `group` (unless null) then `then` (unless null) on the main picture, emptying the queue first.
    void QueueGroups(bool shown, const char* group, const char* then = nullptr);

    Kovi5Filmstrip* mAwayFilmstrip = nullptr;
    bool mAnimateGrabDrop = true;
};
