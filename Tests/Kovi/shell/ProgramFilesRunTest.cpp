// The program's own files as a run meets them: the settings file it replaces (settings that change reach the file
// together, at most once a frame, never once per value) and the code modules it opens (only as the build made them).
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the program headless with its folders under `temp` and the content the build made (or `root`); answers its
// exit status (-1 when it did not exit).
int RunHeadless(const TempFolder& temp, int frames, std::string& output, const std::string& root = "")
{
    const std::string t = temp.Path().string();
    std::filesystem::create_directories(temp.Path() / "run");
    std::vector<std::pair<std::string, std::string>> folders = {
        {"KOVI_USER", t + "/user"}, {"XDG_CONFIG_HOME", t + "/config"}, {"XDG_RUNTIME_DIR", t + "/run"}};
    if (!root.empty()) folders.push_back({"KOVI_ROOT", root});
    std::vector<std::string> drop{"KOVI_ROOT", "XDG_DATA_HOME"}, add;
    for (const auto& [name, value] : folders) {
        drop.push_back(name);
        add.push_back(name + "=" + value);
    }
    const programrun::Finished run =
        programrun::Run({KOVI_PROGRAM, "--headless", "--seed", "3", "--frames", std::to_string(frames)},
                        programrun::Environment(drop, add), temp.Path() / "output.txt");
    output = run.output;
    return run.status;
}

// Counts the times a file named `name` was put in place in `folder` (each write of the store renames a new file
// over the old one).
class ReplacementCounter {
public:
    ReplacementCounter(const std::filesystem::path& folder, std::string name) : m_name(std::move(name))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~ReplacementCounter()
    {
        if (m_fd >= 0) close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    int Count()
    {
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len && m_name == event->name) ++m_count;
            }
        }
        return m_count;
    }

private:
    int m_fd = -1;
    int m_count = 0;
    std::string m_name;
};

} // namespace

TEST(SettingsWrites, ARunReplacesTheSettingsFileOnceAtStartAndOnceAtExit)
{
    TempFolder temp;
    std::filesystem::create_directories(temp.Path() / "run");
    const std::filesystem::path folder = temp.Path() / "config" / "kovi5";
    std::filesystem::create_directories(folder);
    for (int frames : {20, 300}) {
        SCOPED_TRACE(frames);
        ReplacementCounter counter(folder, "settings");
        ASSERT_TRUE(counter.Watching());
        std::string output;
        ASSERT_EQ(RunHeadless(temp, frames, output), 0) << output;
        // What start-up writes goes out after the first frame, what the exit writes after the last; the frames
        // between change nothing of the settings.
        EXPECT_LE(counter.Count(), 2);
        EXPECT_GE(counter.Count(), 1);
    }
}

namespace {

// A copy of the content the build made, with one module's middle 100 bytes flipped.
std::string RootWithDamagedModule(const TempFolder& temp, const std::string& module)
{
    const std::filesystem::path root = temp.Path() / "root";
    std::filesystem::copy(KOVI_BUILD_ROOT, root, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = root / module;
    std::string bytes = ReadWholeFile(file);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 100; ++i) bytes[i] = char(bytes[i] ^ 0xA5);
    std::filesystem::remove(file);
    temp.Write(std::filesystem::relative(file, temp.Path()), bytes);
    std::filesystem::permissions(file, std::filesystem::perms(0755));
    return root.string();
}

} // namespace

TEST(DamagedModules, AToyModuleNotAsTheBuildMadeItIsLeftOutByNameAndTheRunGoesOn)
{
    TempFolder temp;
    const std::string root = RootWithDamagedModule(temp, "Resource/Toyz/Kovi Toys.toy");
    std::string output;
    EXPECT_EQ(RunHeadless(temp, 5, output, root), 0) << output;
    EXPECT_NE(output.find("Kovi Toys.toy refused: damaged"), std::string::npos) << output;
}

TEST(DamagedModules, ADamagedRequiredSceneIsNamedWithItsCause)
{
    TempFolder temp;
    const std::string root = RootWithDamagedModule(temp, "Resource/Area/Family Room.env");
    std::string output;
    EXPECT_NE(RunHeadless(temp, 5, output, root), 0) << output;
    // The box names the file and why it was refused; it is there, so it is not "not found".
    const size_t box = output.find("box \"");
    ASSERT_NE(box, std::string::npos) << output;
    const std::string boxes = output.substr(box);
    EXPECT_NE(boxes.find("Family Room.env (damaged"), std::string::npos) << output;
    EXPECT_EQ(boxes.find("File Not Found"), std::string::npos) << output;
}
