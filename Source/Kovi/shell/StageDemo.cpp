/*
 * Renders shaded balls once into palette pictures, then bounces them over the demo window's stage.
 * RunStageDemo builds a StageDemo and runs it; the window calls Frame, which steps each ball and
 * hands them all over as sprites to draw. Only frames the window reports as drawn are counted, and
 * that count ends a limited run.
 */
#include "Kovi/shell/StageDemo.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/VrelSprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Index 250 marks clear pixels. The ball shades lie between 30 and 147, so none can be taken for
// it.
constexpr uint8_t kKey = 250;

// Palette ramps of ten shades, lightest first: gold, ginger, pink, red, blue, violet, cream.
constexpr int kRamps[] = {4, 5, 8, 9, 12, 13, 2};

int Shade(int ramp, int shade) { return 10 + 10 * ramp + shade; }

// A ball lit from the upper left: a dark outlined disc and lighter ones drawn towards the light.
std::unique_ptr<Kovi5Filmstrip> BallPicture(int diameter, int ramp)
{
    XDrawPort canvas;
    const XRect size(0, 0, diameter + 2, diameter + 2);
    canvas.XInitPort(&size, 24, true, true, false);
    canvas.XFillRect(size, int(kKey));
    CircleRenderBlock disc;
    disc.color = Shade(ramp, 7);
    disc.color2 = 244;
    disc.mode = 2;
    disc.box = XRect(0, 0, diameter + 1, diameter + 1);
    canvas.XFillCircleEx(&disc);
    disc.mode = -1;
    // At diameter 40, step 1 gives a disc of 34 in shade 5 and step 4 one of 14 in shade 0. The
    // extra 1 on the last step keeps its shade from reaching -1, which belongs to the ramp before.
    for (int step = 1; step <= 4; ++step) {
        const int d = diameter - diameter * step / 6, shift = diameter * step / 12;
        disc.color = Shade(ramp, 7 - 2 * step + (step > 3 ? 1 : 0));
        disc.box = XRect(shift / 2 + 1, shift / 2 + 1, shift / 2 + d, shift / 2 + d);
        canvas.XFillCircleEx(&disc);
    }
    // Held as palette indices, so the key colour around the ball is left out when it is drawn.
    auto picture = std::make_unique<Kovi5Filmstrip>(nullptr);
    picture->CreateBlank(size.Width(), size.Height(), 8);
    XBitmapBuffer& b = picture->GetPicture();
    const XRGBQuad& key = XAbstractDraw::theirIdealBitmap.colors[kKey];
    for (int y = 0; y < size.Height(); ++y)
        for (int x = 0; x < size.Width(); ++x) {
            // Memory rows run the other way from the picture's: at height 42, y 0 reads row 41. A
            // pixel is three bytes: blue, green, red.
            const uint8_t* p = canvas.GetBits() + size_t(size.Height() - 1 - y) * canvas.GetRowBytes() + 3 * x;
            const bool clear = p[0] == key.blue && p[1] == key.green && p[2] == key.red;
            b.Row(uint32_t(y))[x] = clear ? kKey : XDrawPort::ITableLookup(p[2], p[1], p[0]);
        }
    return picture;
}

} // namespace

class StageDemo::Ball final : public VrelSprite {
public:
    // Everything follows from the index, so each run starts alike: ball 3 is 61 across in ramp 9
    // and moves by -5 and 4. The play area must be larger than the picture, as equal sizes would
    // make the remainders below divide by zero.
    Ball(int index)
        : mPicture(BallPicture(40 + (index * 7) % 25, kRamps[index % std::size(kRamps)])),
          mDx(2 + index % 5), mDy(1 + (index * 3) % 6)
    {
        const XRect b = mPicture->GetBounds();
        const int x = (index * 173) % (kWidth - b.Width()), y = (index * 97) % (kHeight - b.Height());
        if (index % 2) mDx = -mDx;
        SetDrawRect(XRect(x, y, x + b.Width(), y + b.Height()));
    }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw) override
    {
        mPicture->DrawFilmstripImage(0, port, where, clip);
    }
    void Step()
    {
        XRect r = GetDrawRect();
        // The direction turns before the move, so the ball stays inside: at left 3 with mDx -5 it
        // turns to 5 and goes to 8.
        if (r.left + mDx < 0 || r.right + mDx > kWidth) mDx = -mDx;
        if (r.top + mDy < 0 || r.bottom + mDy > kHeight) mDy = -mDy;
        r.Offset(mDx, mDy);
        SetDrawRect(r);
    }

private:
    std::unique_ptr<Kovi5Filmstrip> mPicture;
    int mDx, mDy;
};

StageDemo::StageDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter)
    : mWindow(windows, presenter)
{
    mWindow.Open("Kovi 5 - stage demo", [this] { Frame(); });
    for (int i = 0; i < kBalls; ++i) mBalls.push_back(std::make_unique<Ball>(i));
}

// Defined here, where Ball is complete, because unique_ptr must be able to delete one.
StageDemo::~StageDemo() = default;

void StageDemo::Frame()
{
    tlvector<VrelSprite*> list;
    for (auto& b : mBalls) {
        b->Step();
        list.Append(b.get());
    }
    if (mWindow.Draw(list)) ++mFrames;
}

void StageDemo::Run(long frames)
{
    // The target is a total: asking for 5 after 10 frames stops at 15.
    const long until = frames > 0 ? mFrames + frames : 0;
    mWindow.Run([&] { return until && mFrames >= until; });
}

bool StageDemo::Dump(const std::string& path, std::string* error) const
{
    return mWindow.WritePng(path, error);
}

int RunStageDemo(platform::WindowSystem& windows, platform::WindowPresenter& presenter, long frames,
                 const std::string& dump)
{
    try {
        StageDemo demo(windows, presenter);
        demo.Run(frames);
        std::string error;
        if (!dump.empty() && !demo.Dump(dump, &error)) {
            std::fprintf(stderr, "kovi5: %s: %s\n", dump.c_str(), error.c_str());
            return 1;
        }
        return 0;
    } catch (ErrorType e) {
        std::fprintf(stderr, "kovi5: the stage demo stopped on error %d (%s)\n", int(e), XApex::theirErrorParamString1);
        return 1;
    }
}
