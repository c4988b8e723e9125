#include "Kovi/shell/AnimateDemo.h"

#include "Engine/Kovi5Filmstrip.h"
#include "Engine/ScriptSprite.h"
#include "Engine/XApex.h"
#include "Engine/XDrawPort.h"
#include "Engine/XPlatGlobals.h"
#include "Kovi/shell/StageDemo.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Framebuffer.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr AnimateDemo::Breed kBreeds[] = {
    {"cat", "\\KviFiles\\Cat\\", "Cat", "\\KviFiles\\Cat\\Tansy\\Tansy.lnz", "\\KviFiles\\Cat\\Cat.scp"},
    {"dog", "\\KviFiles\\Dog\\", "Dog", "\\KviFiles\\Dog\\Dapple\\Dapple.lnz", "\\KviFiles\\Dog\\Dog.scp"},
};

// Side on, so the legs show.
constexpr int kFacing = 64;

} // namespace

// The stage draws stage objects: this one stands in for the pet and draws it where it is.
class AnimateDemo::OnStage final : public VrelSprite {
public:
    explicit OnStage(ScriptSprite& pet) : mPet(pet) {}
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override { mPet.Draw(clip, where, port, e); }

private:
    ScriptSprite& mPet;
};

const AnimateDemo::Breed* AnimateDemo::FindBreed(const std::string& name)
{
    for (const Breed& b : kBreeds)
        if (name == b.name) return &b;
    return nullptr;
}

AnimateDemo::AnimateDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter, const Breed& breed,
                         long action, const std::string& scriptFile)
    : mWindows(windows), mPresenter(presenter), mAction(action)
{
    if (!Get_ShlGlobals()) {
        NewGlobals();
        mOwnGlobals = true;
    }
    CShlGlobals& g = *Get_ShlGlobals();
    g.mScreenRect = windows.ScreenRect();
    g.mShlRect = XRect(0, 0, kWidth, kHeight);
    g.mStageOrigin = XPoint();
    g.mActive = true;

    try {
        mModel = new XGlomz();
        mZavev.LoadZavevFile(breed.lnz, mModel, 1);
        mModel->InitGlomz(breed.folder, &mZavev, breed.base);
        mPet = std::make_unique<ScriptSprite>();
        mPet->InitScriptSprite(mModel, 0, eScriptSpriteFull);
        mPet->LoadScripts(scriptFile.empty() ? breed.scripts : scriptFile.c_str(), nullptr);
    } catch (ErrorType) {
        if (mOwnGlobals) DeleteGlobals();
        throw;
    }
    BallState& next = mPet->GetNextBallState();
    next.commonScale = mZavev.mDefaultScales[0] * 256 / 100;
    next.sizeScale = mZavev.mDefaultScales[1] * 256 / 100;
    mPet->SetXYZRotation(129, kFacing, 129, true);
    next.rotationY = kFacing;
    // Standing on the lawn in the middle of the window.
    mModel->GetCartesianCoordinates(next);
    const XRect frame = next.frameRect;
    const int left = (kWidth - frame.Width()) / 2, top = kHeight * 2 / 3 - frame.Height();
    mPet->SetDrawRect(XRect(left, top, left + frame.Width(), top + frame.Height()));
    mPet->PushStoredAction(mAction, -1, false);
    mOnStage = std::make_unique<OnStage>(*mPet);

    platform::WindowDesc desc;
    desc.title = "Kovi 5 - animation demo";
    desc.rect = XRect(0, 0, kWidth, kHeight);
    desc.procedure = [this](platform::WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        switch (id) {
        case platform::kMsgTimer:
            if (first == platform::kFrameTimerId) Frame();
            return 0;
        case platform::kMsgPaint: {
            const XRect r = mWindows.TakePaintRect(w);
            if (!r.IsEmpty()) mStage.SetDirty(r, false);
            return 0;
        }
        case platform::kMsgDestroy:
            mWindows.PostQuitMessage(0);
            return 0;
        default:
            return mWindows.DefaultProcedure(w, id, first, second);
        }
    };
    mWindow = windows.CreateWindow(desc);
    if (mWindow == platform::kNoWindow) {
        if (mOwnGlobals) DeleteGlobals();
        KoviRaiseText(kErrGdi, "CreateWindow");
    }
    g.mHwndCurrent = g.mMainWindow = mWindow;
    presenter.SetWindow(mWindow);
    windows.ShowWindow(mWindow, platform::ShowCommand::kShow);

    mScreen = std::make_unique<XDrawPort>();
    mScreen->XInitScreenPort();
    mStage.InitStage(true, true);
    std::unique_ptr<Kovi5Filmstrip> tile = DemoLawnTile();
    mStage.LoadTilePort(*tile);
    g_Stage = &mStage;
}

AnimateDemo::~AnimateDemo()
{
    if (g_Stage == &mStage) g_Stage = nullptr;
    mOnStage.reset();
    mPet.reset();
    mScreen.reset();
    mPresenter.SetWindow(platform::kNoWindow);
    if (mWindows.IsWindow(mWindow)) mWindows.DestroyWindow(mWindow);
    if (mOwnGlobals) DeleteGlobals();
}

bool AnimateDemo::HasAction() const
{
    return mAction >= 0 && mAction <= INT32_MAX && mPet->GetTables().GetAction(int32_t(mAction));
}

void AnimateDemo::Frame()
{
    if (!HasAction()) return;
    // The action starts again once its last frame has been shown.
    if (mPet->GetNumFramesRemainingInCurAction() == 0) mPet->PushStoredAction(mAction, -1, false);
    mPet->PopScript();
    // What the step made is what is drawn.
    mPet->AdvanceToNextBallState(true);
    // A pet whose script walks it out of the window comes back in on the other side.
    XRect r = mPet->GetDrawRect();
    if (r.right < 0) r.Offset(kWidth - r.left, 0);
    else if (r.left > kWidth) r.Offset(-r.right, 0);
    if (!(r == mPet->GetDrawRect())) mPet->SetDrawRect(r);
    mOnStage->SetDrawRect(mPet->GetDrawRect());
    tlvector<VrelSprite*> list;
    list.Append(mOnStage.get());
    if (XDrawPort::OpenScreenDrawPort()) return;
    mStage.DrawSprites(list);
    XDrawPort::CloseScreenDrawPort();
    ++mFrames;
    if (mDumpFolder.empty() || !mDumpError.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04ld.png", mFrames);
    const std::string path = (std::filesystem::path(mDumpFolder) / name).string();
    platform::Framebuffer shown;
    std::string error;
    if (!mWindows.ReadPixels(mWindow, shown)) error = "the window cannot be read";
    else if (!shown.WritePng(path, &error) && error.empty()) error = "cannot write it";
    if (!error.empty()) mDumpError = path + ": " + error;
}

void AnimateDemo::Run(long frames)
{
    const long until = frames > 0 ? mFrames + frames : 0;
    mWindows.SetTimer(mWindow, platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
    platform::Message m;
    while (mWindows.GetMessage(m)) {
        mWindows.DispatchMessage(m);
        if (until && mFrames >= until) break;
        if (!mDumpError.empty()) break;
    }
    if (mWindows.IsWindow(mWindow)) mWindows.KillTimer(mWindow, platform::kFrameTimerId);
}

bool AnimateDemo::DumpFramesTo(const std::string& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        if (error) *error = ec ? ec.message() : "not a folder";
        return false;
    }
    mDumpFolder = folder;
    mDumpError.clear();
    return true;
}

int RunAnimateDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter, const std::string& breed,
                   long action, long frames, const std::string& dumpFolder)
{
    const AnimateDemo::Breed* b = AnimateDemo::FindBreed(breed);
    if (!b) {
        std::fprintf(stderr, "kovi5: no breed \"%s\" (cat or dog)\n", breed.c_str());
        return 1;
    }
    try {
        AnimateDemo demo(windows, presenter, *b, action);
        if (!demo.HasAction()) {
            std::fprintf(stderr, "kovi5: the %s's scripts have no action %ld\n", breed.c_str(), action);
            return 1;
        }
        std::string error;
        if (!dumpFolder.empty() && !demo.DumpFramesTo(dumpFolder, &error)) {
            std::fprintf(stderr, "kovi5: %s: %s\n", dumpFolder.c_str(), error.c_str());
            return 1;
        }
        demo.Run(frames);
        if (!demo.DumpError().empty()) {
            std::fprintf(stderr, "kovi5: %s\n", demo.DumpError().c_str());
            return 1;
        }
        return 0;
    } catch (ErrorType e) {
        std::fprintf(stderr, "kovi5: the animation demo stopped on error %d (%s)\n", int(e),
                     XApex::theirErrorParamString1);
        return 1;
    }
}
