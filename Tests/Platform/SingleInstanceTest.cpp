/*
 * Starts several SingleInstance objects against one temporary folder and checks which of them
 * becomes the first and what reaches its message queue when a later one starts. The objects meet
 * only through the lock file and the socket in that folder. After Start, the first must be given a
 * window with SetWindow before later starts can signal it. Where a separate process is needed, a
 * test forks a child and hears from it over a pipe. The tests that involve another user are
 * skipped unless they run as root.
 */
#include "Platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace platform;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
        // the folder is recorded only once that has succeeded.
        std::string pattern = ::testing::TempDir() + "kovi5-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;  // mkdtemp makes it 0700
    }
    void TearDown() override
    {
        // Tests change the folder's mode, and remove_all needs the owner's read, write and search
        // permission to empty it.
        chmod(folder.c_str(), 0700);
        std::filesystem::remove_all(folder);
    }
    // Few attempts with short waits, so that a start expected to give up does so quickly.
    SingleInstance::Options Quick() const
    {
        SingleInstance::Options o;
        o.folder = folder;
        o.attempts = 3;
        o.intervalMs = 10;
        return o;
    }
    // These names must match the ones SingleInstance uses inside its folder, because tests plant,
    // inspect and chmod these files directly.
    std::string LockPath() const { return folder + "/kovi5.lock"; }
    std::string SocketPath() const { return folder + "/kovi5.sock"; }
};

TEST_F(SingleInstanceTest, SecondStartTellsTheFirstToComeForward)
{
    // Separate queues show which instance a message was delivered to.
    PrivateMessageQueue firstQueue, secondQueue;
    SingleInstance first;
    ASSERT_EQ(first.Start(firstQueue, Quick()), SingleInstance::Outcome::kFirst) << first.Error();
    // The value is arbitrary; it comes back as the window of the delivered message.
    first.SetWindow(42);

    SingleInstance second;
    EXPECT_EQ(second.Start(secondQueue, Quick()), SingleInstance::Outcome::kSignalled);
    Message m;
    // The message is already queued when the second Start returns, so no waiting is needed. The
    // last argument takes it off the queue, which is why the third start below leaves a size of 1
    // and not 2.
    ASSERT_TRUE(firstQueue.Peek(m, {}, true));
    EXPECT_EQ(m.window, 42u);
    EXPECT_EQ(m.id, kMsgComeForward);
    EXPECT_EQ(m.first, kPrivateMarker);
    EXPECT_EQ(m.second, 0);
    EXPECT_TRUE(secondQueue.Empty());

    // A third start is told the same; the first keeps its lock throughout.
    SingleInstance third;
    EXPECT_EQ(third.Start(secondQueue, Quick()), SingleInstance::Outcome::kSignalled);
    EXPECT_EQ(firstQueue.Size(), 1u);
}

TEST_F(SingleInstanceTest, FirstWithoutWindowYetIsNotSignalledAndTheSecondGivesUp)
{
    PrivateMessageQueue queue;
    SingleInstance first;
    ASSERT_EQ(first.Start(queue, Quick()), SingleInstance::Outcome::kFirst);
    SingleInstance second;
    // The lock is held but its holder has no window, so the second neither takes over nor reports
    // success. Both share one queue, so its being empty covers both.
    EXPECT_EQ(second.Start(queue, Quick()), SingleInstance::Outcome::kNoAnswer);
    EXPECT_TRUE(queue.Empty());
}

TEST_F(SingleInstanceTest, LockIsFreeAgainWhenTheFirstEnds)
{
    PrivateMessageQueue queue;
    {
        // The inner scope ends the first's life, and its destructor must both free the lock and
        // remove the socket file.
        SingleInstance first;
        ASSERT_EQ(first.Start(queue, Quick()), SingleInstance::Outcome::kFirst);
    }
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
    SingleInstance again;
    EXPECT_EQ(again.Start(queue, Quick()), SingleInstance::Outcome::kFirst);
}

TEST_F(SingleInstanceTest, LockOfAHolderThatDiedIsTakenOver)
{
    // A holder that locked, left a socket file and was killed without cleaning up.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::string lockPath = LockPath(), socketPath = SocketPath();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit or a signal, so it never returns into the test framework
    // and runs the remaining tests a second time.
    if (child == 0) {
        // The flock lasts as long as the child keeps this descriptor open, and the kernel drops it
        // when the process dies. The socket file bound below stays on disk after that.
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        // The socket is bound but never listens, so connecting to it fails although the lock is
        // held.
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(1);
        char c = 'x';
        // This byte tells the parent that lock and socket are in place; starting earlier, the
        // parent could win the lock itself.
        if (write(ready[1], &c, 1) != 1) _exit(1);
        for (;;) pause();
    }
    // With the parent's write end closed, a child that exits early makes the read return 0 and the
    // test fail instead of hanging.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    PrivateMessageQueue queue;
    {
        // While it lives (and never answers) a start gives up.
        SingleInstance meanwhile;
        EXPECT_EQ(meanwhile.Start(queue, Quick()), SingleInstance::Outcome::kNoAnswer);
    }
    // SIGKILL cannot be caught, so nothing is cleaned up. Waiting for the child makes sure its
    // lock is gone before the next start.
    kill(child, SIGKILL);
    int status;
    waitpid(child, &status, 0);

    SingleInstance first;
    // Binding to a path that exists fails, so the leftover socket file has to be replaced as well
    // as the lock taken. The second start then proves that the new socket answers.
    ASSERT_EQ(first.Start(queue, Quick()), SingleInstance::Outcome::kFirst) << first.Error();
    first.SetWindow(3);
    SingleInstance second;
    EXPECT_EQ(second.Start(queue, Quick()), SingleInstance::Outcome::kSignalled);
    EXPECT_EQ(queue.Size(), 1u);
}

TEST_F(SingleInstanceTest, UnsafeFolderOrLockFileIsRefused)
{
    // The lambdas capture nothing and so convert to this plain function pointer. An ASSERT inside
    // one returns from that lambda only.
    struct Case {
        const char* name;
        void (*spoil)(const std::string& folder);
    };
    const Case cases[] = {
        {"folder open to others", [](const std::string& f) { chmod(f.c_str(), 0777); }},
        {"folder readable by group", [](const std::string& f) { chmod(f.c_str(), 0750); }},
        {"lock file is a link",
         [](const std::string& f) { ASSERT_EQ(symlink("/etc/passwd", (f + "/kovi5.lock").c_str()), 0); }},
        {"lock file is a folder", [](const std::string& f) { ASSERT_EQ(mkdir((f + "/kovi5.lock").c_str(), 0700), 0); }},
        {"folder is a link",
         [](const std::string& f) {
             std::filesystem::rename(f, f + "-real");
             ASSERT_EQ(symlink((f + "-real").c_str(), f.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new 0700 folder. On a link, remove_all deletes the link and not
        // its target, so the "-real" folder is removed separately.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(folder + "-real");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        c.spoil(folder);
        PrivateMessageQueue queue;
        SingleInstance instance;
        EXPECT_EQ(instance.Start(queue, Quick()), SingleInstance::Outcome::kUnavailable);
        EXPECT_FALSE(instance.Error().empty());
    }
    // After the last case the folder is a link, and TearDown would leave its target behind.
    std::filesystem::remove_all(folder + "-real");
}

TEST_F(SingleInstanceTest, LockFileOfAnotherUserIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    int fd = open(LockPath().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The folder stays root's own and private, so the owner of the lock file is the only thing
    // that can cause the refusal.
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    close(fd);
    PrivateMessageQueue queue;
    SingleInstance instance;
    EXPECT_EQ(instance.Start(queue, Quick()), SingleInstance::Outcome::kUnavailable);
}

TEST_F(SingleInstanceTest, RequestFromAnotherUserIsIgnored)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    PrivateMessageQueue queue;
    SingleInstance first;
    ASSERT_EQ(first.Start(queue, Quick()), SingleInstance::Outcome::kFirst);
    first.SetWindow(9);
    // Open the way on purpose so that only the peer check stands between the other user and the program.
    chmod(folder.c_str(), 0711);
    // Mode 0711 lets others pass through the folder, and connecting needs write permission on the
    // socket. Both come after Start, which refuses a folder opened to others.
    chmod(SocketPath().c_str(), 0666);

    std::string socketPath = SocketPath();
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char verdict = 'e';
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                // Without MSG_NOSIGNAL, a connection already closed by the peer would kill the
                // child with SIGPIPE before it reports its verdict.
                send(s, SingleInstance::kRequest, sizeof SingleInstance::kRequest, MSG_NOSIGNAL);
                char answer = 0;
                verdict = recv(s, &answer, 1, 0) == 1 ? answer : 'c';  // 'c': closed without an answer
            } else {
                verdict = 'n';
            }
        }
        if (write(result[1], &verdict, 1) != 1) _exit(1);
        _exit(0);
    }
    close(result[1]);
    char verdict = 0;
    ASSERT_EQ(read(result[0], &verdict, 1), 1);
    close(result[0]);
    int status;
    waitpid(child, &status, 0);
    // Only 'c' shows that the child became the other user, connected and was turned away; after
    // 'n' or 'e' an empty queue would prove nothing.
    EXPECT_EQ(verdict, 'c');
    EXPECT_TRUE(queue.Empty());
}

// What a process of user 65534 gets back when it sends these bytes to the socket: the answer byte, 'c' when the
// connection closed without one, 'n' when it could not connect, 'e' when it could not become that user.
char AnswerToAnotherUser(const std::string& socketPath, const std::string& bytes)
{
    int result[2];
    if (pipe(result) != 0) return 'e';
    pid_t child = fork();
    if (child < 0) return 'e';
    if (child == 0) {
        char verdict = 'e';
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                char answer = 0;
                verdict = recv(s, &answer, 1, 0) == 1 ? answer : 'c';
            } else {
                verdict = 'n';
            }
        }
        if (write(result[1], &verdict, 1) != 1) _exit(1);
        _exit(0);
    }
    close(result[1]);
    char verdict = 'e';
    // A child that ended before writing leaves nothing to read, which counts as 'e'.
    if (read(result[0], &verdict, 1) != 1) verdict = 'e';
    close(result[0]);
    int status;
    waitpid(child, &status, 0);
    return verdict;
}

TEST_F(SingleInstanceTest, ScreenSaverMessagesWithTheMarkerReachTheFirstWithTheirParameters)
{
    PrivateMessageQueue firstQueue, laterQueue;
    SingleInstance first;
    ASSERT_EQ(first.Start(firstQueue, Quick()), SingleInstance::Outcome::kFirst) << first.Error();
    first.SetWindow(42);
    struct Case {
        uint32_t id;
        uintptr_t first;
    };
    // The upper half 0x84A5 is the marker and the lower half the parameter, here 1 or 0.
    for (const Case& c : {Case{kMsgSsvActivate, 0x84A50001u}, Case{kMsgSsvActivate, 0x84A50000u},
                          Case{kMsgSsvReload, 0x84A50000u}}) {
        SingleInstance::Options options = Quick();
        options.screenSaverMessage = c.id;
        options.screenSaverFirst = c.first;
        SingleInstance later;
        EXPECT_EQ(later.Start(laterQueue, options), SingleInstance::Outcome::kSignalled);
        Message m;
        ASSERT_TRUE(firstQueue.Peek(m, {}, true));
        EXPECT_EQ(m.window, 42u);
        // The request arrives under an id of its own: the original id moves to second, while first
        // keeps marker and parameter unchanged.
        EXPECT_EQ(m.id, kMsgScreenSaverRequest);
        EXPECT_EQ(m.first, c.first);
        EXPECT_EQ(m.second, intptr_t(c.id));
    }
    EXPECT_TRUE(laterQueue.Empty());
}

TEST_F(SingleInstanceTest, ScreenSaverMessagesWithoutTheMarkerOrOfTheWrongKindAreRefused)
{
    PrivateMessageQueue firstQueue, laterQueue;
    SingleInstance first;
    ASSERT_EQ(first.Start(firstQueue, Quick()), SingleInstance::Outcome::kFirst) << first.Error();
    first.SetWindow(42);
    struct Case {
        const char* name;
        uint32_t id;
        uintptr_t first;
    };
    // The first three cases spoil the marker under an id that is otherwise accepted; the other
    // four keep a good marker and use an id that may not be sent.
    const Case cases[] = {
        {"no marker", kMsgSsvActivate, 0x00000001u},
        {"another marker", kMsgSsvActivate, 0x84A60000u},
        {"marker in the low half", kMsgSsvActivate, 0x000084A5u},
        {"the program's own answer", kMsgSsvActive, 0x84A50000u},
        {"the program's own creation notice", kMsgSsvCreate, 0x84A50000u},
        {"a private message of the program", kMsgComeForward, 0x84A50000u},
        {"a window message", kMsgClose, 0x84A50000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance::Options options = Quick();
        options.screenSaverMessage = c.id;
        options.screenSaverFirst = c.first;
        SingleInstance later;
        EXPECT_EQ(later.Start(laterQueue, options), SingleInstance::Outcome::kRefused);
        EXPECT_TRUE(firstQueue.Empty());
    }
}

TEST_F(SingleInstanceTest, ScreenSaverMessageFromAnotherUserIsIgnored)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    PrivateMessageQueue queue;
    SingleInstance first;
    ASSERT_EQ(first.Start(queue, Quick()), SingleInstance::Outcome::kFirst);
    first.SetWindow(9);
    // Open the way on purpose so that only the peer check stands between the other user and the program.
    chmod(folder.c_str(), 0711);
    chmod(SocketPath().c_str(), 0666);
    // The explicit length copies the whole array, including any zero bytes.
    std::string bytes(SingleInstance::kScreenSaverRequest, sizeof SingleInstance::kScreenSaverRequest);
    // Two 32-bit values, low byte first: 57 08 00 00 is 0x0857, and 01 00 A5 84 carries the
    // accepted marker in its upper half.
    const uint8_t body[8] = {0x57, 0x08, 0, 0, 0x01, 0x00, 0xA5, 0x84};  // 2135, 0x84A50001
    bytes.append(reinterpret_cast<const char*>(body), sizeof body);
    EXPECT_EQ(AnswerToAnotherUser(SocketPath(), bytes), 'c');
    EXPECT_TRUE(queue.Empty());
}

TEST(SingleInstanceFolder, DefaultFolderIsPrivate)
{
    std::string error;
    std::string folder = SingleInstance::DefaultFolder(&error);
    ASSERT_FALSE(folder.empty()) << error;
    struct stat st;
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

} // namespace
