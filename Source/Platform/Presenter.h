// Shows finished pictures in the program's window. The drawing code hands over rectangles of a pixel
// buffer; a backend puts them on screen (or, headless, into a frame that tests read back).
#pragma once
#include "Platform/SystemColors.h"

#include <cstdint>
#include <vector>

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr bool operator==(const Rect&) const = default;
};

// A picture with rows stored bottom-up (the drawing ports' layout). Depth 8 needs the palette.
struct PixelView {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    int depth = 0;
    const Rgb* palette = nullptr;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Whether the stage window exists, and whether it is minimised.
    virtual bool HasWindow() const = 0;
    virtual bool IsMinimised() const = 0;
    // The display the window lives on.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual int ScreenDepth() const = 0;
    // Copies the rectangles of the picture to the same place in the window.
    virtual void Present(const PixelView& picture, const Rect* rects, int count) = 0;
    // Whether presented frames reach anyone; off, the drawing may leave out work done only to present them.
    virtual bool IsShowing() const { return true; }
};

// The presenter of the running program (not owned); null until the window layer sets one.
Presenter* CurrentPresenter();
void SetCurrentPresenter(Presenter* presenter);

// Keeps what was presented in memory, top-down, for tests and the headless program.
class HeadlessPresenter : public Presenter {
public:
    HeadlessPresenter(int width, int height, int depth = 32);

    bool HasWindow() const override { return m_hasWindow; }
    bool IsMinimised() const override { return m_minimised; }
    int ScreenWidth() const override { return m_width; }
    int ScreenHeight() const override { return m_height; }
    int ScreenDepth() const override { return m_depth; }
    void Present(const PixelView& picture, const Rect* rects, int count) override;

    void SetHasWindow(bool on) { m_hasWindow = on; }
    void SetMinimised(bool on) { m_minimised = on; }

    // The colour shown at window point (x, y); black outside the frame.
    Rgb Pixel(int x, int y) const;
    int PresentCalls() const { return m_presentCalls; }
    // Every rectangle presented so far, clipped to the frame.
    const std::vector<Rect>& PresentedRects() const { return m_rects; }

private:
    int m_width;
    int m_height;
    int m_depth;
    bool m_hasWindow = true;
    bool m_minimised = false;
    int m_presentCalls = 0;
    std::vector<Rgb> m_frame;
    std::vector<Rect> m_rects;
};

} // namespace platform
