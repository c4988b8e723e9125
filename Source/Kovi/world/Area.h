// A play scene as the shell and the world manager see it: its name, its window mode, whether pets may come out
// in it and whether it lets the user quit, and the host of the sprites that stand in it. The scenes themselves
// build on it.
#pragma once
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Host.h"
#include "Model/script/ScriptScene.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <string>

class Sprite_Hole;
class VrelSprite;

class Area : public ScriptScene, public Host {
public:
    // Flag word bit: the quit question may not end the program here.
    static constexpr uint32_t kForbidsQuit = 0x20;

    explicit Area(std::string name) : mName(std::move(name)) {}
    ~Area() override;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    const std::string& GetName() const { return mName; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }

    // The display mode the shell takes on while this area is shown.
    virtual EShlMode GetShlMode() const { return eShlNormal; }
    // Whether pets may come out here.
    virtual bool GetKoviMenuEnabled() const { return true; }
    virtual bool GetIsNeeded() const { return true; }
    // Shows or arranges the area's windows (once, at the end of start-up).
    virtual void ShowMyWindow() {}
    // The area's origin in the stage window after a display change.
    virtual void AdjustNormalOrigin() {}
    // A window message offered to the area before the shell sees it; true when it took it (result set).
    virtual bool HandleWindozMessage(platform::WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t&) { return false; }
    virtual void EnterArea() {}
    virtual void LeaveArea() {}
    // The y of the scene's horizon at a screen point; a plain area has none above the screen.
    int GetHorizonAt(const XPoint&) const override { return 0; }
    // A footstep at a screen point (the scenes with ground sounds and prints play it).
    void PlayFootstep(const XPoint&, bool /*isDog*/, EFoot, bool /*noFootprints*/) const override {}
    // The ground's sound class at a point: 0 hard, 1 and 2 soft, 3 none.
    virtual int GetSurfaceAdjAt(const XPoint&) const { return 0; }
    // The rectangle sprites of this area are kept inside.
    virtual void GetWorldBoundary(XRect& bounds) const;
    // Moves an unheld physical sprite of this area for one frame; a plain area moves nothing.
    virtual void DoPhysics(VrelSprite*) {}
    // A hole where the ground takes one; a plain area makes none.
    virtual Sprite_Hole* MakeHoleHere(const XPoint&) const { return nullptr; }

protected:
    // Areas that learn their name after construction (those a module builds).
    void SetName(std::string name) { mName = std::move(name); }

private:
    std::string mName;
    uint32_t mFlags = 0;
};
