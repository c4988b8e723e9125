// A scene's mini-game, made while the scene is current. The games come with their own work; until then a
// controller knows its kind and whether its game runs, and starting one only says so in the trace.
#pragma once
#include <cstdint>

class Area;

class MiniGameController {
public:
    MiniGameController(Area& area, int32_t kind) : mArea(area), mKind(kind) {}
    virtual ~MiniGameController() = default;
    MiniGameController(const MiniGameController&) = delete;
    MiniGameController& operator=(const MiniGameController&) = delete;

    virtual bool GetIsRunning() const { return mRunning; }
    virtual void StartGame();
    // One frame of a running game.
    virtual void RunUpdate() {}

    int32_t GetKind() const { return mKind; }
    Area& GetArea() const { return mArea; }

protected:
    Area& mArea;
    int32_t mKind;
    bool mRunning = false;
};
