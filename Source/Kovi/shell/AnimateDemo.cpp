#include "Kovi/shell/AnimateDemo.h"

#include "Engine/core/XApex.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Kovi/world/VrelSprite.h"
#include "Model/script/ScriptSprite.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The values follow the field order of Breed: species fills base, and body fills lnz.
constexpr AnimateDemo::Breed kBreeds[] = {
    {"cat", kTansyBreed.folder, kTansyBreed.species, kTansyBreed.body, kTansyBreed.scripts},
    {"dog", kDappleBreed.folder, kDappleBreed.species, kDappleBreed.body, kDappleBreed.scripts},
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
    // A plain reference, so the pet must outlive this object; mOnStage is declared after mPet and
    // is therefore destroyed first.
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
    : mWindow(windows, presenter), mAction(action)
{
    mModel = new XGlomz();
    // The description is loaded before InitGlomz, which is given a pointer to it.
    mZavev.LoadZavevFile(breed.lnz, mModel, 1);
    mModel->InitGlomz(breed.folder, &mZavev, breed.base);
    mPet = std::make_unique<ScriptSprite>();
    mPet->InitScriptSprite(mModel, 0, eScriptSpriteFull);
    mPet->LoadScripts(scriptFile.empty() ? breed.scripts : scriptFile.c_str(), nullptr);
    BallState& next = mPet->GetNextBallState();
    // Turns a percentage into a scale where 256 is full size: 100 gives 256 and 50 gives 128.
    next.commonScale = mZavev.mDefaultScales[0] * 256 / 100;
    next.sizeScale = mZavev.mDefaultScales[1] * 256 / 100;
    mPet->SetXYZRotation(129, kFacing, 129, true);
    next.rotationY = kFacing;
    // Standing on the lawn in the middle of the window.
    mModel->GetCartesianCoordinates(next);
    const XRect frame = next.frameRect;
    // The bottom edge lands at two thirds of the window height whatever the frame's height,
    // because top is measured back from there.
    const int left = (kWidth - frame.Width()) / 2, top = kHeight * 2 / 3 - frame.Height();
    mPet->SetDrawRect(XRect(left, top, left + frame.Width(), top + frame.Height()));
    mPet->PushStoredAction(mAction, -1, false);
    mOnStage = std::make_unique<OnStage>(*mPet);
    mWindow.Open("Kovi 5 - animation demo", [this] { Frame(); });
}

// Defined here because ScriptSprite and OnStage are incomplete types in the header, and the
// unique_ptr members need them whole to delete them.
AnimateDemo::~AnimateDemo() = default;

bool AnimateDemo::HasAction() const
{
    // The range is checked before the cast, so a large number cannot wrap round to some other
    // action.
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
    // A pet at -120 to -20 moves to kWidth to kWidth + 100. Its left edge then equals kWidth and
    // is not beyond it, so the next frame does not throw it back.
    if (r.right < 0) r.Offset(kWidth - r.left, 0);
    else if (r.left > kWidth) r.Offset(-r.right, 0);
    if (!(r == mPet->GetDrawRect())) mPet->SetDrawRect(r);
    mOnStage->SetDrawRect(mPet->GetDrawRect());
    tlvector<VrelSprite*> list;
    list.Append(mOnStage.get());
    // A frame that could not be drawn is neither counted nor dumped.
    if (!mWindow.Draw(list)) return;
    ++mFrames;
    // After the first failed write no more are tried, which keeps the first error for the caller.
    if (mDumpFolder.empty() || !mDumpError.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04ld.png", mFrames);
    const std::string path = (std::filesystem::path(mDumpFolder) / name).string();
    std::string error;
    if (!mWindow.WritePng(path, &error)) mDumpError = path + ": " + error;
}

void AnimateDemo::Run(long frames)
{
    // The limit counts from the frames already drawn: 20 more after 30 stops at 50. Zero sets no
    // limit.
    const long until = frames > 0 ? mFrames + frames : 0;
    mWindow.Run([&] { return (until && mFrames >= until) || !mDumpError.empty(); });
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
        // Checked before Run, because without the action Frame never raises the count and a frame
        // limit would never be reached.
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
        // The demo has already been destroyed by unwinding here, so the message uses the error
        // number and the global parameter string.
        std::fprintf(stderr, "kovi5: the animation demo stopped on error %d (%s)\n", int(e),
                     XApex::theirErrorParamString1);
        return 1;
    }
}
