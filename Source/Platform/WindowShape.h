// Shaping an SDL window on an X display: only the given rectangles of it show and take the mouse; the screen
// behind shows through the rest. Kept apart from the other platform sources, whose names the X headers would take.
#pragma once
#include <cstdint>
#include <span>

struct SDL_Window;

namespace platform {

// Laid out as the X library's rectangle.
struct ShapeRect {
    int16_t x, y;
    uint16_t width, height;
};

class WindowShape {
public:
    // The X window of an SDL window; false (and nothing changes) where the display cannot shape windows.
    bool Attach(SDL_Window* window);
    bool IsAttached() const { return m_display != nullptr; }
    // The window shows nothing / everything again; Whole also detaches.
    void Empty();
    void Whole();
    // Takes the rectangles out of what shows, or adds them.
    void Subtract(std::span<const ShapeRect> rects);
    void Add(std::span<const ShapeRect> rects);

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
};

} // namespace platform
