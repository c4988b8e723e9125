// The connection to the X display under SDL's windows, so that the message loop can wait on it itself: SDL's own
// wait reads the connection about seven times before it sleeps (two pumps, a flush, a look), every frame. Kept
// apart from the other platform sources, whose names the X headers would take.
#pragma once

struct SDL_Window;

namespace platform {

class DisplayConnection {
public:
    // The connection of the SDL window's display; false (and nothing changes) on a display that is not X.
    bool Attach(SDL_Window* window);
    bool IsAttached() const { return m_display != nullptr; }
    // The connection's socket, to wait on.
    int Socket() const { return m_socket; }
    // Sends the requests still buffered (which reads the socket once) and answers whether events were read off it
    // already and wait in the X library's queue, where a wait on the socket would not see them.
    bool FlushAndHasQueued() const;

private:
    void* m_display = nullptr;
    int m_socket = -1;
};

} // namespace platform
