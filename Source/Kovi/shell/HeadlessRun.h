// A headless run of the whole program: the pump's idle step feeds the input of the coming frame or moves the
// virtual clock to the next timer, and after the last frame the run writes its picture and ends. The behaviour
// checker, when on, closes each frame here.
#pragma once
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/shell/KoviApp.h"

#include <string>

namespace platform {
class HeadlessWindowSystem;
}

class HeadlessRun : public ShellCallback {
public:
    // frames 0: run until the program ends by itself.
    HeadlessRun(platform::HeadlessWindowSystem& windows, KoviApp& app, long frames);
    ~HeadlessRun() override;

    void SetInput(HeadlessInput input)
    {
        mInput = std::move(input);
        mInput.GiveBoxSteps();
    }
    // Where the picture of the last frame goes (a PNG); empty for none.
    void SetDump(std::string path) { mDump = std::move(path); }

    // Installs the idle step on the window layer (and removes it with this object).
    void Install();
    // The idle step of the pump.
    void Idle();
    void OnFrameDrawn() override;

    long FramesSeen() const { return mFramesSeen; }
    // Why the input could not be played to its end; empty when it was.
    const std::string& InputFailure() const { return mInput.Failure(); }
    // Why the picture could not be written; empty when it was (or none was asked for).
    const std::string& DumpError() const { return mDumpError; }

private:
    platform::HeadlessWindowSystem& mWindows;
    KoviApp& mApp;
    long mFrames;
    long mFramesSeen = 0;
    HeadlessInput mInput;
    std::string mDump;
    std::string mDumpError;
    bool mInstalled = false;
};
