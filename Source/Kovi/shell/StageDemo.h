// kovi5 --demo stage: a look at the compositor for newcomers. A tiled lawn with coloured balls bouncing over it,
// drawn by the stage frame by frame into the program's window (headless on the virtual clock).
#pragma once
#include "Kovi/shell/DemoWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class WindowPresenter;
class WindowSystem;
} // namespace platform

class StageDemo {
public:
    static constexpr int kBalls = 14;
    // The play area the demo's window shows.
    static constexpr int kWidth = DemoWindow::kWidth;
    static constexpr int kHeight = DemoWindow::kHeight;

    // Opens the window and makes the screen port, the stage with its tile and the balls. Raises the drawing
    // errors; the window layer's failure to make a window is error 2.
    StageDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter);
    ~StageDemo();
    StageDemo(const StageDemo&) = delete;
    StageDemo& operator=(const StageDemo&) = delete;

    // Moves the balls and draws one frame into the window.
    void Frame();
    // Draws a frame on every tick of the 50 ms clock until `frames` are drawn (0: until the window is closed).
    void Run(long frames);
    // Writes what the window shows as a PNG; false (and why) when it cannot.
    bool Dump(const std::string& path, std::string* error) const;

    platform::WindowHandle Window() const { return mWindow.Window(); }
    XStage& Stage() { return mWindow.Stage(); }
    long FramesDrawn() const { return mFrames; }

private:
    class Ball;

    DemoWindow mWindow;
    std::vector<std::unique_ptr<Ball>> mBalls;
    long mFrames = 0;
};

// The demo from start to end: the exit status.
int RunStageDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter, long frames,
                 const std::string& dump);
