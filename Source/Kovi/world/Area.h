// A play scene as the shell and the world manager see it: its name, its window mode, whether pets may come out
// in it and whether it lets the user quit. The scenes themselves build on it.
#pragma once
#include "Engine/files/XPlatGlobals.h"
#include "Model/script/ScriptScene.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <string>

class Area : public ScriptScene {
public:
    // Flag word bit: the quit question may not end the program here.
    static constexpr uint32_t kForbidsQuit = 0x20;

    explicit Area(std::string name) : mName(std::move(name)) {}
    virtual ~Area();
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

private:
    std::string mName;
    uint32_t mFlags = 0;
};
