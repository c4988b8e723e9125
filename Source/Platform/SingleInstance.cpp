/*
 * Uses a file lock in a private folder to decide whether this process is the first instance, and a
 * Unix socket beside it to carry one request from a later start to the first. Start either takes
 * the lock and calls Listen, or finds it held and becomes the client in Signal. Listen starts a
 * thread where Serve takes connections one at a time and Answer posts to the queue and replies
 * with one byte. That thread reads the queue pointer and both descriptors without a lock, so they
 * are set before it starts and closed only after it is joined.
 */
#include "Platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Platform/Trace.h"

namespace platform {
namespace {

constexpr const char* kLockName = "kovi5.lock";
constexpr const char* kSocketName = "kovi5.sock";
// How long one exchange over the socket may take before it is given up.
constexpr int kExchangeTimeoutMs = 1000;

// A folder only this user can reach: a real folder (not a link), ours, with no rights for group or others.
bool FolderIsPrivate(const std::string& folder, std::string* why)
{
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) {
        *why = "the folder " + folder + " cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = folder + " is not a folder";
        return false;
    }
    if (st.st_uid != geteuid()) {
        *why = "the folder " + folder + " belongs to another user";
        return false;
    }
    // Mode 0700 leaves 0 here and passes; 0750 leaves 050 and is turned down.
    if ((st.st_mode & 077) != 0) {
        *why = "the folder " + folder + " is open to other users";
        return false;
    }
    return true;
}

// Without these limits a peer that connects and stays silent would hold the only listener thread,
// and with it the join in the destructor. A wait that runs out makes recv or send return -1, which
// ReadAll and SendAll report as false.
void SetTimeouts(int fd)
{
    timeval tv{kExchangeTimeoutMs / 1000, (kExchangeTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The kernel supplies these credentials, so nothing the peer sends can change them. Both ends use
// this check: Answer on the client, Signal on the listener.
bool PeerIsThisUser(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
    return cred.uid == geteuid();
}

// A stream socket may deliver a message in pieces, hence the loop. The peer closing early (0) and
// a timeout (-1) both give false, and data may then be partly filled.
bool ReadAll(int fd, char* data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = recv(fd, data + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const char* data, size_t size)
{
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the process.
        ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The top byte is widened before its shift, as 0x80 or more shifted by 24 does not fit an int.
// Bytes 5C 08 00 00 give 0x85C, which is 2140.
uint32_t ReadLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void WriteLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // An equal length is refused too, since the terminating zero needs the last byte.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

// Two starts find each other only when both arrive at the same folder. A runtime folder that fails
// the check is no error by itself: its reason is dropped and the /tmp folder is tried.
std::string SingleInstance::DefaultFolder(std::string* error)
{
    std::string why;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && FolderIsPrivate(runtime, &why)) return runtime;
    std::string folder = "/tmp/kovi5-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot make " + folder + ": " + std::strerror(errno);
        return {};
    }
    // An existing folder of that name is used only when it is private to us; anyone could have made it.
    if (!FolderIsPrivate(folder, &why)) {
        if (error) *error = why;
        return {};
    }
    return folder;
}

SingleInstance::~SingleInstance()
{
    if (m_listener.joinable()) {
        // An eventfd takes an 8-byte number; a nonzero count makes it readable, which wakes the
        // poll in Serve.
        uint64_t one = 1;
        if (write(m_stopFd, &one, sizeof one) != sizeof one)
            Trace(kTraceError, "single instance: cannot stop the listener: %s", std::strerror(errno));
        m_listener.join();
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        // Still under our lock, so the socket there is ours.
        unlink(m_socketPath.c_str());
    }
    if (m_stopFd >= 0) close(m_stopFd);
    // Closing gives up the lock, so it comes last: a new first instance could otherwise bind its
    // socket before the unlink above, which would then remove it.
    if (m_lockFd >= 0) close(m_lockFd);
}

// Start calls this only before m_lockFd is set, so Start can be tried again after a failure.
SingleInstance::Outcome SingleInstance::Fail(const std::string& why)
{
    m_error = why;
    Trace(kTraceWarning, "single instance: %s", why.c_str());
    return Outcome::kUnavailable;
}

SingleInstance::Outcome SingleInstance::Start(PrivateMessageQueue& queue, const Options& options)
{
    // A repeated call changes nothing: the queue and options of the first successful start stay in
    // force.
    if (m_lockFd >= 0) return Outcome::kFirst;
    m_queue = &queue;
    std::string folder = options.folder;
    std::string why;
    if (folder.empty()) {
        folder = DefaultFolder(&why);
        if (folder.empty()) return Fail(why);
    } else if (!FolderIsPrivate(folder, &why)) {
        return Fail(why);
    }
    std::string lockPath = folder + "/" + kLockName;
    std::string socketPath = folder + "/" + kSocketName;
    sockaddr_un address;
    // Checked before the lock is tried, so Listen and Signal can build the same address without
    // looking at the result.
    if (!MakeAddress(socketPath, address)) return Fail("the path " + socketPath + " is too long for a socket");

    // O_CLOEXEC matters for the lock: flock belongs to the open file, so a program started from
    // here would inherit it and keep the lock held after this process ended.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Fail("cannot open " + lockPath + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return Fail(lockPath + " is not a lock file of this user");
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno. Only EWOULDBLOCK means that another
        // process holds the lock.
        int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) return Fail("cannot lock " + lockPath + ": " + std::strerror(error));
        return Signal(socketPath, options);
    }
    m_lockFd = fd;
    m_socketPath = socketPath;
    // We hold the lock, so we are the only instance even if nobody can reach us; later starts then give up.
    if (!Listen(socketPath)) Trace(kTraceWarning, "single instance: not listening: %s", m_error.c_str());
    return Outcome::kFirst;
}

bool SingleInstance::Listen(const std::string& socketPath)
{
    sockaddr_un address;
    MakeAddress(socketPath, address);
    // Left behind by a holder that died; the lock says nobody uses it.
    struct stat st;
    // bind fails on a path that exists, even when no process listens there any more.
    if (lstat(socketPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(socketPath.c_str());

    // Non-blocking, because a client may be gone between poll and accept4; a blocking accept would
    // then wait without noticing m_stopFd. Accepted connections do not inherit the flag on Linux,
    // so Answer still waits up to its timeouts.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        m_error = "cannot listen on " + socketPath + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    chmod(socketPath.c_str(), 0600);
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        m_error = std::string("eventfd: ") + std::strerror(errno);
        close(fd);
        unlink(socketPath.c_str());
        return false;
    }
    m_listenFd = fd;
    m_listener = std::thread([this] { Serve(); });
    return true;
}

void SingleInstance::Serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Trace(kTraceError, "single instance: poll: %s", std::strerror(errno));
            return;
        }
        // Tested before the listening socket, so a stop wins over waiting clients.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int connection = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        close(connection);
    }
}

// Returning without an answer closes the connection, which Signal counts as a failed attempt and
// tries again.
void SingleInstance::Answer(int connection)
{
    if (!PeerIsThisUser(connection)) {
        Trace(kTraceWarning, "single instance: refused a request from another user");
        return;
    }
    SetTimeouts(connection);
    char request[sizeof kRequest];
    if (!ReadAll(connection, request, sizeof request)) return;
    // Loaded once, so that the test and the Post below see the same handle even if SetWindow runs
    // meanwhile.
    WindowHandle window = m_window.load();
    char answer = kAnswerNotYet;
    if (std::memcmp(request, kRequest, sizeof request) == 0) {
        if (window != kNoWindow && m_queue->Post(window, kMsgComeForward, kPrivateMarker, 0)) answer = kAnswerDone;
    } else if (std::memcmp(request, kScreenSaverRequest, sizeof request) == 0) {
        // Read only after the longer request is recognised; a plain one ends after its 8 bytes,
        // and waiting for more would run into the timeout.
        uint8_t body[8];
        if (!ReadAll(connection, reinterpret_cast<char*>(body), sizeof body)) return;
        const uint32_t id = ReadLe32(body);
        const uint32_t first = ReadLe32(body + 4);
        if (!AcceptsScreenSaverMessage(id, first)) {
            Trace(kTraceWarning, "single instance: refused screen-saver message %u (%08x)", id, first);
            answer = kAnswerRefused;
        } else if (window != kNoWindow && m_queue->Post(window, kMsgScreenSaverRequest, first, intptr_t(id))) {
            answer = kAnswerDone;
        }
    } else {
        return;
    }
    SendAll(connection, &answer, 1);
}

// A first parameter of 0x84A50001 has the marker 0x84A5 in its high half and passes; a bare 1 does
// not. Ids meant for the launcher, such as kMsgSsvActive, are refused even with the marker.
bool SingleInstance::AcceptsScreenSaverMessage(uint32_t id, uint32_t first)
{
    return (id == kMsgSsvActivate || id == kMsgSsvReload) && HasScreenSaverMarker(first);
}

SingleInstance::Outcome SingleInstance::Signal(const std::string& socketPath, const Options& options)
{
    sockaddr_un address;
    MakeAddress(socketPath, address);
    std::string request(kRequest, sizeof kRequest);
    if (options.screenSaverMessage != 0) {
        uint8_t body[8];
        WriteLe32(body, options.screenSaverMessage);
        WriteLe32(body + 4, uint32_t(options.screenSaverFirst));
        request.assign(kScreenSaverRequest, sizeof kScreenSaverRequest);
        request.append(reinterpret_cast<const char*>(body), sizeof body);
    }
    // With the defaults, 50 attempts have 49 pauses of 100 ms, about 4.9 seconds plus the
    // exchanges themselves. "Not yet" and a failed exchange lead to another attempt; done and
    // refused end the loop.
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        char answer = 0;
        bool exchanged = false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && PeerIsThisUser(fd)) {
            SetTimeouts(fd);
            exchanged = SendAll(fd, request.data(), request.size()) && ReadAll(fd, &answer, 1);
        }
        close(fd);
        if (exchanged && answer == kAnswerDone) return Outcome::kSignalled;
        if (exchanged && answer == kAnswerRefused) return Outcome::kRefused;
    }
    return Outcome::kNoAnswer;
}

} // namespace platform
