// kovi5 --demo animate: one of our pets on the lawn, playing one of its script actions over and over, drawn by
// the stage frame by frame into the program's window (headless on the virtual clock, each frame a PNG).
#pragma once
#include "Kovi/shell/DemoWindow.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"

#include <memory>
#include <string>

class ScriptSprite;
namespace platform {
class WindowPresenter;
class WindowSystem;
} // namespace platform

class AnimateDemo {
public:
    static constexpr int kWidth = DemoWindow::kWidth;
    static constexpr int kHeight = DemoWindow::kHeight;

    // Where a breed's body, frames and scripts are found in the content root; null for a breed we do not have.
    struct Breed {
        const char* name;
        const char* folder;
        const char* base;
        const char* lnz;
        const char* scripts;
    };
    static const Breed* FindBreed(const std::string& name);

    // Loads the breed and its scripts (scriptFile, when given, instead of the breed's own) and opens the window.
    // Raises the loaders' errors.
    AnimateDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter, const Breed& breed,
                long action, const std::string& scriptFile = {});
    ~AnimateDemo();
    AnimateDemo(const AnimateDemo&) = delete;
    AnimateDemo& operator=(const AnimateDemo&) = delete;

    // One script step of the pet, drawn into the window; with a dump folder, written as frame-NNNN.png there.
    void Frame();
    // Draws a frame on every tick of the 50 ms clock until `frames` are drawn (0: until the window is closed).
    void Run(long frames);
    // Every frame drawn from now on is written into folder (made when missing); false (and why) when it cannot.
    bool DumpFramesTo(const std::string& folder, std::string* error);

    // Whether the scripts hold the action; without it no frame is drawn.
    bool HasAction() const;
    ScriptSprite& Pet() { return *mPet; }
    XStage& Stage() { return mWindow.Stage(); }
    long FramesDrawn() const { return mFrames; }
    // The first dump that failed, empty while all went well.
    const std::string& DumpError() const { return mDumpError; }

private:
    class OnStage;

    // First, so the pet goes before the window and the globals.
    DemoWindow mWindow;
    XTRefCountSmartPtr<XGlomz> mModel;
    Zavev mZavev;
    std::unique_ptr<ScriptSprite> mPet;
    std::unique_ptr<OnStage> mOnStage;
    long mAction = 0;
    long mFrames = 0;
    std::string mDumpFolder;
    std::string mDumpError;
};

// The demo from start to end: the exit status. dumpFolder may be empty.
int RunAnimateDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter, const std::string& breed,
                   long action, long frames, const std::string& dumpFolder);
