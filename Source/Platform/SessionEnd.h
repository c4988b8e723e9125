// The end of the user's session (logout, shutdown, a `kill`) reaches the program as SIGTERM or SIGHUP. Left to
// their default the process dies on the spot and the pets lose all they did since the start; while a watch is
// alive these signals end the message pump instead, so the program shuts down as if its window were closed.
#pragma once
#include <thread>

namespace platform {

class WindowSystem;

class SessionEndWatch {
public:
    explicit SessionEndWatch(WindowSystem& windows);
    ~SessionEndWatch();
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;

    // The signal that ended the session, 0 while none came.
    static int Received();

private:
    WindowSystem& m_windows;
    int m_pipe[2] = {-1, -1};
    std::thread m_waiter;
};

// The display's connection breaking (the X server ends first at a logout) ends the process from inside the X
// library, with no way back to the message loop: the handler set here runs there first, once, and saves what the
// user must not lose. From then on no box is shown: nobody could see or answer it.
void SetDisplayLostHandler(void (*handler)());
void OnDisplayLost();
bool DisplayLost();

} // namespace platform
