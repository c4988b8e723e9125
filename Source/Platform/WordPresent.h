// Frames handed to a window layer as 32-bit words 0x..RRGGBB: what a window's own pixels hold on most displays,
// so that a frame is converted once, on its way in, and showing it is a copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

namespace platform {

// Top-down rows; stride counts words and is at least width. The top byte of a word is never shown.
struct WordBuffer {
    const uint32_t* words = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool IsValid() const { return words && width > 0 && height > 0 && stride >= width; }
    const uint32_t* Row(int y) const { return words + static_cast<ptrdiff_t>(y) * stride; }
};

// A window layer that takes words as they are; the others are handed blue-green-red bytes.
class WordPresenting {
public:
    // Shows the given rectangles (buffer coordinates) at the same place in the client area; pixels outside
    // either are skipped. False for a bad buffer or window.
    virtual bool PresentWords(WindowHandle window, const WordBuffer& buffer, std::span<const XRect> rects) = 0;
    // The window's own pixels as words to write straight into, with their row stride (in words) and size; null
    // when the window shows nothing now or its pixels are laid out otherwise (PresentWords then). Every lock
    // that answers pixels is followed by an unlock, which shows the rectangles written.
    virtual uint32_t* LockWords(WindowHandle window, int& stride, int& width, int& height) = 0;
    virtual void UnlockWords(WindowHandle window, std::span<const XRect> written) = 0;

protected:
    ~WordPresenting() = default;
};

} // namespace platform
