// One running program per user: the first start holds a lock file and listens on a local socket beside it; a
// later start finds the lock held, tells the first to come forward over the socket and then exits. The first
// receives that as kMsgComeForward (first parameter kPrivateMarker) on its private queue. A lock whose holder
// died is free again (the lock dies with its process) and is simply taken. A later start may instead carry a
// screen-saver message (activate, or reload the settings): the first takes it only with the screen-saver marker
// and only from this user, and receives it as kMsgScreenSaverRequest.
#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "Platform/MessageQueue.h"
#include "Platform/WindowMessages.h"

namespace platform {

class SingleInstance {
public:
    enum class Outcome {
        kFirst,        // this is the only instance; it now holds the lock and listens
        kSignalled,    // another instance runs and was told to come forward: exit
        kNoAnswer,     // another instance holds the lock but never answered (still starting): exit
        kUnavailable,  // the lock could not be set up safely (see Error()); nothing is known of other instances
        kRefused,      // another instance runs and refused the screen-saver message: exit
    };

    struct Options {
        std::string folder;  // empty: DefaultFolder()
        int attempts = 50;   // how often a later start tries to reach the first
        int intervalMs = 100;
        // Not 0: the message a later start sends in place of "come forward" (kMsgSsvActivate or kMsgSsvReload),
        // with its first parameter.
        uint32_t screenSaverMessage = 0;
        uintptr_t screenSaverFirst = 0;
    };

    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Stops listening and gives the lock up.
    ~SingleInstance();

    // The queue receives kMsgComeForward from the listener thread; it must outlive this object.
    Outcome Start(PrivateMessageQueue& queue, const Options& options);
    Outcome Start(PrivateMessageQueue& queue) { return Start(queue, Options()); }

    // The window that is brought forward. Until one is set, later starts are told "not yet" and keep trying.
    void SetWindow(WindowHandle window) { m_window.store(window); }

    const std::string& Error() const { return m_error; }

    // $XDG_RUNTIME_DIR when it is ours and private, else /tmp/kovi5-UID (made with mode 0700). Empty, and
    // error set, when neither can be trusted.
    static std::string DefaultFolder(std::string* error = nullptr);

    // The bytes a later start sends, and the first one's answers.
    static constexpr char kRequest[8] = {'K', 'o', 'v', 'i', '5', 'F', 'W', 'D'};
    static constexpr char kAnswerDone = 'Y';
    static constexpr char kAnswerNotYet = 'N';
    static constexpr char kAnswerRefused = 'R';
    // A screen-saver message: these bytes, then its id and first parameter as 32-bit little-endian numbers.
    static constexpr char kScreenSaverRequest[8] = {'K', 'o', 'v', 'i', '5', 'S', 'S', 'V'};
    // Whether the listener passes on a screen-saver message: a launcher-to-program id with the marker.
    static bool AcceptsScreenSaverMessage(uint32_t id, uint32_t first);

private:
    Outcome Fail(const std::string& why);
    bool Listen(const std::string& socketPath);
    Outcome Signal(const std::string& socketPath, const Options& options);
    void Serve();
    void Answer(int connection);

    PrivateMessageQueue* m_queue = nullptr;
    std::atomic<WindowHandle> m_window{kNoWindow};
    std::string m_error;
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_stopFd = -1;  // an eventfd that ends the listener
    std::thread m_listener;
};

} // namespace platform
