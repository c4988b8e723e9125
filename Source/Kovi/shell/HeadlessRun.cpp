#include "Kovi/shell/HeadlessRun.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Platform/Framebuffer.h"
#include "Platform/HeadlessWindows.h"

HeadlessRun::HeadlessRun(platform::HeadlessWindowSystem& windows, KoviApp& app, long frames)
    : mWindows(windows), mApp(app), mFrames(frames)
{
}

HeadlessRun::~HeadlessRun()
{
    if (mInstalled) mWindows.SetIdleHandler({});
}

void HeadlessRun::Install()
{
    mWindows.SetIdleHandler([this] { Idle(); });
    mInstalled = true;
}

// Input for a frame goes in before its tick, so the frame's input history holds it.
void HeadlessRun::Idle()
{
    if (mInput.Feed(mWindows, mApp.GetFramesDrawn())) {
        // The run cannot do what it was asked: it ends now and says so.
        if (!mInput.Failure().empty() && !mApp.mWantToQuit) mApp.SetWantToQuit();
        return;
    }
    // With no timer left there is nothing more to wait for.
    if (!mWindows.AdvanceToNextTimer()) mWindows.PostQuitMessage(0);
}

void HeadlessRun::OnFrameDrawn()
{
    ++mFramesSeen;
    if (BehaviorChecker::IsOn()) BehaviorChecker::EndFrame();
    if (mFrames <= 0 || mFramesSeen != mFrames) return;
    if (!mDump.empty()) {
        const CShlGlobals* shl = Get_ShlGlobals();
        platform::Framebuffer shown;
        if (!shl || !mWindows.ReadPixels(shl->mMainWindow, shown))
            mDumpError = "the window cannot be read";
        else if (!shown.WritePng(mDump, &mDumpError) && mDumpError.empty())
            mDumpError = "cannot write it";
    }
    mApp.SetWantToQuit();
}
