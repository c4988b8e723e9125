// Showing an SDL window's pixels on an X display without waiting for the display: the X library copies the
// rectangles into its requests, so the pixels may change as soon as a put returns. SDL's own update waits for the
// display to finish every time. Kept apart from the other platform sources, whose names the X headers would take.
#pragma once
#include <span>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace platform {

class DisplayBlit {
public:
    // The X window of an SDL window whose pixels (the surface) are laid out as the window's own: four bytes a
    // pixel, the same colour masks. False (and nothing is attached) elsewhere; the caller then presents as before.
    bool Attach(SDL_Window* window, const SDL_Surface& surface);
    bool IsAttached() const { return m_display != nullptr; }
    void Detach();
    // Sends the rectangles of the attached surface to the window and flushes the requests; waits for nothing.
    // False when nothing is attached or the pixels cannot be described to the X library.
    bool Put(const SDL_Surface& surface, std::span<const SDL_Rect> rects);

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
    // The screen's default graphics context: never freed, it lives as long as the display connection.
    void* m_gc = nullptr;
    int m_depth = 0;
    unsigned long m_masks[3] = {};
};

} // namespace platform
