// Shows the stage's finished frames in the stage window through the window layer, with the program's own boxes
// (dialogs) laid over them, so that a frame drawn while a box is up never paints over the box.
#pragma once
#include <cstdint>
#include <vector>

#include "Platform/Presenter.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

namespace platform {

class WindowSystem;
class WordPresenting;

class WindowPresenter final : public Presenter {
public:
    explicit WindowPresenter(WindowSystem& windows);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // The window frames go to; kNoWindow until the shell has one. A new window starts from a black frame.
    void SetWindow(WindowHandle window);
    WindowHandle Window() const { return m_window; }

    // Off, frames and boxes are dropped at once and nothing reaches the window layer: a headless run that
    // writes no picture has nobody to show them to.
    void SetShowing(bool on);
    bool IsShowing() const override { return m_showing; }

    bool HasWindow() const override;
    bool IsMinimised() const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int ScreenDepth() const override;
    void Present(const PixelView& picture, const Rect* rects, int count) override;

    // Lays a 24-bit bottom-up blue-green-red picture over the window at `where` (client coordinates) and shows
    // it at once; it stays over every later frame until removed. The key names it in later calls.
    void SetOverlay(uintptr_t key, const XRect& where, const uint8_t* bits, int rowBytes);
    // The window shows the last frame again where the overlay was.
    void RemoveOverlay(uintptr_t key);
    bool HasOverlay(uintptr_t key) const;

    // The composed picture (frame and overlays) of a client point, 0xRRGGBB; 0 outside.
    uint32_t ShownPixel(int x, int y) const;

private:
    struct Overlay {
        uintptr_t key = 0;
        XRect where;
        int rowBytes = 0;
        std::vector<uint8_t> bits;
    };

    void Grow(int width, int height);
    // Pixels x0 to x1 of the box's row y (client coordinates) as words, from `out` on.
    static void ComposeOverlay(const Overlay& o, int y, int x0, int x1, uint32_t* out);
    // Composes the rectangles (clipped to the buffers; the frame's copy holds the frame inside them) and hands them
    // to the window layer.
    void Show(const XRect* rects, int count);
    // Brings the frame's copy up to date from the window's pixels after frames that went only there: in one area,
    // or everywhere (and then the copy is the whole frame again). False when the window's pixels were not read.
    bool PullArea(const XRect& area) const;
    void PullFrame() const;
    const std::vector<uint32_t>& ShownBuffer() const { return m_overlays.empty() ? m_frame : m_shown; }
    uint32_t* FrameRow(std::vector<uint32_t>& buffer, int y) { return buffer.data() + size_t(y) * m_width; }

    WindowSystem& m_windows;
    WordPresenting* m_words; // the same layer when it takes words as they are; else null
    WindowHandle m_window = kNoWindow;
    int m_width = 0;
    int m_height = 0;
    bool m_showing = true;
    // Top-down words 0x00RRGGBB, m_width a row.
    // The last frame's pixels without overlays; while m_frameInWindow, the window's own pixels are newer except
    // under the overlays, where this copy is always the frame.
    mutable std::vector<uint32_t> m_frame;
    mutable bool m_frameInWindow = false;
    // For a layer that cannot lend its pixels: the frame with the overlays, as handed to it.
    std::vector<uint32_t> m_shown;
    std::vector<uint8_t> m_bgr;    // bottom-up blue-green-red bytes for a layer that takes no words
    std::vector<Overlay> m_overlays; // bottom first
};

// The presenter of the stage when it draws into a window; null headless.
inline WindowPresenter* StagePresenter() { return dynamic_cast<WindowPresenter*>(CurrentPresenter()); }

} // namespace platform
