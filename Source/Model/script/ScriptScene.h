// What a script sprite asks of the scene it stands in: where the horizon is and how a footstep sounds and
// shows. The world names the current scene; while none is named a sprite has no scene.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

enum EFoot : int32_t { eFootFirst = 0, eFootSecond = 1, eFootBody = 2 };

class ScriptScene {
public:
    virtual ~ScriptScene() = default;
    // The y of the scene's horizon at a screen point.
    virtual int GetHorizonAt(const XPoint&) const = 0;
    virtual void PlayFootstep(const XPoint&, bool isDog, EFoot, bool noFootprints) const = 0;

    // The scene sprites are in now, through the source the world installs.
    static ScriptScene* Current() { return theirSource ? theirSource() : nullptr; }
    static void SetCurrentSource(ScriptScene* (*source)()) { theirSource = source; }

private:
    static inline ScriptScene* (*theirSource)() = nullptr;
};
