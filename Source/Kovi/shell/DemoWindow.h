// What the demos share: the shell globals sized to a 1024 x 768 play area, the program's window with the screen
// port and a lawn-tiled stage, and the loop that draws a frame on every tick of the 50 ms clock.
#pragma once
#include "Engine/stage/XStage.h"
#include "Platform/WindowMessages.h"

#include <functional>
#include <memory>
#include <string>

class Kovi5Filmstrip;
class XDrawPort;
class VrelSprite;
namespace platform {
class WindowPresenter;
class WindowSystem;
} // namespace platform

class DemoWindow {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Makes the shell globals when there are none (deleted again with this object); opens no window yet.
    DemoWindow(platform::WindowSystem& windows, platform::WindowPresenter& presenter);
    ~DemoWindow();
    DemoWindow(const DemoWindow&) = delete;
    DemoWindow& operator=(const DemoWindow&) = delete;

    // Opens and shows the window; `frame` runs on each tick of the frame clock. Raises error 2 when the window
    // layer cannot make a window.
    void Open(const char* title, std::function<void()> frame);
    // Dispatches messages until `done` answers true after one of them, or the window is closed.
    void Run(const std::function<bool()>& done);
    // Draws the sprites over the lawn into the window; false when the screen cannot be drawn on.
    bool Draw(tlvector<VrelSprite*>& sprites);
    // Writes what the window shows as a PNG; false (and why) when it cannot.
    bool WritePng(const std::string& path, std::string* error) const;

    platform::WindowHandle Window() const { return mWindow; }
    XStage& Stage() { return mStage; }

private:
    platform::WindowSystem& mWindows;
    platform::WindowPresenter& mPresenter;
    platform::WindowHandle mWindow = platform::kNoWindow;
    bool mOwnGlobals = false;
    std::function<void()> mFrame;
    std::unique_ptr<XDrawPort> mScreen;
    XStage mStage;
};

// The demos' lawn tile: squares of two greens with a few flowers.
std::unique_ptr<Kovi5Filmstrip> DemoLawnTile();
