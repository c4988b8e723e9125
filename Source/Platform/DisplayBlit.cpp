/*
 * Sends rectangles of an SDL surface to an X11 window through Xlib functions looked up at run
 * time. Attach checks that surface and window share one pixel layout and stores what Put needs;
 * Put then describes the surface as an XImage and issues a request for each visible rectangle. A
 * failed Attach leaves the object detached, so Put returns false.
 */
#include "Platform/DisplayBlit.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace platform {
namespace {

// From the X library SDL itself loads; absent where SDL runs without it.
struct BlitCalls {
    decltype(&XGetWindowAttributes) attributes = nullptr;
    decltype(&XInitImage) initImage = nullptr;
    decltype(&XPutImage) put = nullptr;
    decltype(&XFlush) flush = nullptr;

    static const BlitCalls& Get()
    {
        static const BlitCalls calls = [] {
            BlitCalls c;
            // Kept loaded for the life of the process, as SDL keeps it.
            void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (!library) return c;
            c.attributes = reinterpret_cast<decltype(&XGetWindowAttributes)>(dlsym(library, "XGetWindowAttributes"));
            c.initImage = reinterpret_cast<decltype(&XInitImage)>(dlsym(library, "XInitImage"));
            c.put = reinterpret_cast<decltype(&XPutImage)>(dlsym(library, "XPutImage"));
            c.flush = reinterpret_cast<decltype(&XFlush)>(dlsym(library, "XFlush"));
            // All four or none: Attach tests only attributes, and Put relies on the others without
            // a test.
            if (!c.attributes || !c.initImage || !c.put || !c.flush) c = BlitCalls{};
            return c;
        }();
        return calls;
    }
};

} // namespace

bool DisplayBlit::Attach(SDL_Window* window, const SDL_Surface& surface)
{
    Detach();
    const BlitCalls& x = BlitCalls::Get();
    SDL_SysWMinfo info;
    // SDL reads the version in the struct to know which layout the caller was built with, so it is
    // set before the query.
    SDL_VERSION(&info.version);
    if (!window || !x.attributes || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!x.attributes(display, info.info.x11.window, &attributes) || !attributes.visual || !attributes.screen)
        return false;
    const SDL_PixelFormat* f = surface.format;
    const Visual* v = attributes.visual;
    // No colours are converted on the way, so each channel must sit in the same bits on both
    // sides.
    if (f->BytesPerPixel != 4 || (attributes.depth != 24 && attributes.depth != 32) || f->Rmask != v->red_mask ||
        f->Gmask != v->green_mask || f->Bmask != v->blue_mask)
        return false;
    // Stored only after every check has passed, since m_display alone tells whether the object is
    // attached.
    m_display = display;
    m_window = info.info.x11.window;
    m_gc = DefaultGCOfScreen(attributes.screen);
    m_depth = attributes.depth;
    m_masks[0] = v->red_mask, m_masks[1] = v->green_mask, m_masks[2] = v->blue_mask;
    return true;
}

void DisplayBlit::Detach()
{
    // The display and the graphics context are borrowed, so nothing is closed or freed here.
    m_display = nullptr;
    m_window = 0;
    m_gc = nullptr;
}

bool DisplayBlit::Put(const SDL_Surface& surface, std::span<const SDL_Rect> rects)
{
    if (!m_display) return false;
    const BlitCalls& x = BlitCalls::Get();
    // The image is the surface's own pixels, described for the X library, which reads the rectangles from them.
    XImage image{};
    image.width = surface.w;
    image.height = surface.h;
    image.format = ZPixmap;
    image.data = static_cast<char*>(surface.pixels);
    image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = m_depth;
    image.bytes_per_line = surface.pitch;
    image.bits_per_pixel = 32;
    image.red_mask = m_masks[0], image.green_mask = m_masks[1], image.blue_mask = m_masks[2];
    // Comes after the fields are filled in: XInitImage checks them and sets the image's function
    // pointers from them.
    if (!x.initImage(&image)) return false;
    auto* display = static_cast<Display*>(m_display);
    const SDL_Rect whole{0, 0, surface.w, surface.h};
    for (const SDL_Rect& r : rects) {
        SDL_Rect c;
        // Clipping keeps reads inside the surface: at width 640, a rectangle at x 630 that is 20
        // wide becomes 10 wide. One wholly outside is skipped.
        if (SDL_IntersectRect(&r, &whole, &c))
            x.put(display, m_window, static_cast<GC>(m_gc), &image, c.x, c.y, c.x, c.y, unsigned(c.w), unsigned(c.h));
    }
    x.flush(display);
    return true;
}

} // namespace platform
