/*
 * Turns SIGTERM and SIGHUP into an ordinary quit of the message pump. The handler only records the
 * signal and writes a byte to a pipe; a waiter thread blocked on the other end posts the quit
 * message. Destroying the watch closes the write end, which ends the thread. Apart from that, a
 * process-wide flag lets the display-lost handler run once.
 */
#include "Platform/SessionEnd.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// A signal handler may only write to a descriptor; the waiter thread does the rest.
std::atomic<int> g_writeEnd{-1};
std::atomic<int> g_received{0};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

void OnSignal(int signal)
{
    int expected = 0;
    // Only the first signal is kept: SIGHUP then SIGTERM leaves SIGHUP's number, as the exchange
    // needs a 0 there.
    g_received.compare_exchange_strong(expected, signal);
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
    }
}

} // namespace

SessionEndWatch::SessionEndWatch(WindowSystem& windows) : m_windows(windows)
{
    g_received = 0;
    if (pipe2(m_pipe, O_CLOEXEC) != 0) {
        Trace(kTraceWarning, "The end of the session cannot be watched: the pets are saved only on a normal exit");
        return;
    }
    g_writeEnd = m_pipe[1];
    m_waiter = std::thread([this] {
        char byte = 0;
        ssize_t n;
        while ((n = read(m_pipe[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        // A byte is a signal; the end of the pipe is the watch going away.
        if (n == 1) {
            Trace(kTraceNote, "Signal %d: the session ends, the program shuts down", g_received.load());
            m_windows.PostQuitMessage(0);
        }
    });
    // Installed last, so a caught signal finds the pipe and its reader ready.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

SessionEndWatch::~SessionEndWatch()
{
    if (m_pipe[1] < 0) return;
    // Undone in reverse: closing the write end makes read return 0, so join returns, and the read
    // end closes once nobody reads it.
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeEnd = -1;
    close(m_pipe[1]);
    m_waiter.join();
    close(m_pipe[0]);
}

int SessionEndWatch::Received() { return g_received.load(); }

namespace {
std::atomic<void (*)()> g_displayLostHandler{nullptr};
std::atomic<bool> g_displayLost{false};
} // namespace

void SetDisplayLostHandler(void (*handler)()) { g_displayLostHandler = handler; }

void OnDisplayLost()
{
    if (g_displayLost.exchange(true)) return;
    Trace(kTraceWarning, "The display's connection broke: the program saves what it holds and ends");
    if (void (*handler)() = g_displayLostHandler.load()) handler();
}

bool DisplayLost() { return g_displayLost.load(); }

} // namespace platform
