/*
 * Finds the X display and socket beneath an SDL window and flushes that display on request. Until
 * Attach has stored a display, FlushAndHasQueued only returns false.
 */
#include "Platform/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

namespace platform {
namespace {

using FlushCall = int (*)(Display*);

// XFlush of the library SDL itself loaded; null when it is not loaded.
FlushCall Flush()
{
    static const FlushCall flush = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<FlushCall>(dlsym(library, "XFlush")) : nullptr;
    }();
    return flush;
}

} // namespace

bool DisplayConnection::Attach(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !Flush() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    m_display = info.info.x11.display;
    m_socket = ConnectionNumber(info.info.x11.display);
    return m_socket >= 0;
}

bool DisplayConnection::FlushAndHasQueued() const
{
    auto* display = static_cast<Display*>(m_display);
    if (!display) return false;
    // Attach stores a display only when Flush() is not null, so the pointer needs no test here.
    Flush()(display);
    // Read after the flush, which may itself move events from the socket into the queue.
    return QLength(display) > 0;
}

} // namespace platform
