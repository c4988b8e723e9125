/*
 * Cuts an SDL window on an X display down to a set of rectangles through the X shape extension.
 * Attach finds the X display and window behind the SDL one; after that Empty, Subtract and Add
 * edit the window's bounding shape in place, and Whole takes the shape off and forgets the
 * display. Until Attach succeeds, and again after Whole, the editing calls do nothing, because
 * they test m_display first.
 */
#include "Platform/WindowShape.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/shape.h>

#include <dlfcn.h>

#include <cstddef>

namespace platform {
namespace {

// Subtract and Add hand their rectangles to X through a pointer cast without copying, so a change
// in size or in the place of width has to stop the build.
static_assert(sizeof(ShapeRect) == sizeof(XRectangle) && offsetof(XRectangle, width) == offsetof(ShapeRect, width));

// The shape extension from the library SDL itself loads; absent on other displays.
struct ShapeCalls {
    decltype(&XShapeQueryExtension) query = nullptr;
    decltype(&XShapeCombineRectangles) rectangles = nullptr;
    decltype(&XShapeCombineMask) mask = nullptr;

    static const ShapeCalls& Get()
    {
        static const ShapeCalls calls = [] {
            ShapeCalls c;
            // Kept loaded for the life of the process, as SDL keeps it.
            void* library = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
            if (!library) return c;
            c.query = reinterpret_cast<decltype(&XShapeQueryExtension)>(dlsym(library, "XShapeQueryExtension"));
            c.rectangles =
                reinterpret_cast<decltype(&XShapeCombineRectangles)>(dlsym(library, "XShapeCombineRectangles"));
            c.mask = reinterpret_cast<decltype(&XShapeCombineMask)>(dlsym(library, "XShapeCombineMask"));
            // All three or none: Attach tests query alone before the others are used.
            if (!c.query || !c.rectangles || !c.mask) c = ShapeCalls{};
            return c;
        }();
        return calls;
    }
};

} // namespace

bool WindowShape::Attach(SDL_Window* window)
{
    const ShapeCalls& x = ShapeCalls::Get();
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with.
    SDL_VERSION(&info.version);
    int eventBase = 0, errorBase = 0;
    if (!window || !x.query || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !x.query(info.info.x11.display, &eventBase, &errorBase))
        return false;
    m_display = info.info.x11.display;
    m_window = info.info.x11.window;
    return true;
}

void WindowShape::Empty()
{
    // Setting a list of no rectangles leaves an empty shape, while the None mask in Whole removes
    // the shape.
    if (m_display)
        ShapeCalls::Get().rectangles(static_cast<Display*>(m_display), m_window, ShapeBounding, 0, 0, nullptr, 0,
                                     ShapeSet, Unsorted);
}

void WindowShape::Whole()
{
    if (m_display)
        ShapeCalls::Get().mask(static_cast<Display*>(m_display), m_window, ShapeBounding, 0, 0, None, ShapeSet);
    m_display = nullptr;
}

void WindowShape::Subtract(std::span<const ShapeRect> rects)
{
    if (m_display && !rects.empty())
        ShapeCalls::Get().rectangles(static_cast<Display*>(m_display), m_window, ShapeBounding, 0, 0,
                                     reinterpret_cast<XRectangle*>(const_cast<ShapeRect*>(rects.data())),
                                     int(rects.size()), ShapeSubtract, Unsorted);
}

void WindowShape::Add(std::span<const ShapeRect> rects)
{
    if (m_display && !rects.empty())
        ShapeCalls::Get().rectangles(static_cast<Display*>(m_display), m_window, ShapeBounding, 0, 0,
                                     reinterpret_cast<XRectangle*>(const_cast<ShapeRect*>(rects.data())),
                                     int(rects.size()), ShapeUnion, Unsorted);
}

} // namespace platform
