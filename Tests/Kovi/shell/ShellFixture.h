// A headless program for shell tests: a copy of the build's content root, a user root and a settings store of
// its own, the headless window layer on its virtual clock (which is the program's clock), the presenter, a
// script that answers the boxes, and a fresh application object.
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/world/GlobalKoviData.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Launch.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"
#include "Platform/Trace.h"
#include "Platform/WindowPresenter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_savedContent = platform::ThePathResolver().ContentRoot();
        m_savedUser = platform::ThePathResolver().UserRoot();
        if (const char* root = std::getenv("KOVI_ROOT")) m_savedRootVariable = root;
        m_content = m_temp / "content";
        fs::copy(KOVI_BUILD_ROOT, m_content, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        platform::ThePathResolver().SetRoots(m_content, m_temp / "user");
        CDataFile::SetKeysFolder(m_temp / "user" / "Resource" / "Keys");
        setenv("KOVI_ROOT", m_content.c_str(), 1);
        m_store = std::make_unique<platform::SettingsStore>(m_temp / "settings");
        CDataFile::SetStore(m_store.get());

        platform::SetClockSource(&m_windows.Clock());
        // The scenes load their sound lists at start-up; the program plays into memory as a headless run does.
        m_savedAudio = platform::GetAudioBackend();
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::SetCurrentPresenter(&m_presenter);
        XDialogScript::Install(&m_script);
        m_windows.SetIdleHandler([this] {
            if (!m_windows.AdvanceToNextTimer()) m_windows.PostQuitMessage(0);
        });
        fs::create_directories(m_temp / "run");
        ::chmod((m_temp / "run").c_str(), 0700);
        m_app.SetInstanceFolder((m_temp / "run").string());
        m_traceLines.clear();
        platform::SetTraceSink([this](unsigned, const char* line) { m_traceLines.emplace_back(line); },
                               platform::kTraceShell | platform::kTraceError);
        // The program file of a test is not named like the program's.
        NewGlobals();
        SetProgramName("/opt/kovi/kovi5");
    }

    void TearDown() override
    {
        m_app.Cleanup();
        m_app.mCallbacks.Clear();
        platform::SetTraceSink({});
        platform::SetLaunchRecorder({});
        XDialogScript::Install(nullptr);
        platform::SetCurrentPresenter(nullptr);
        platform::SetClockSource(nullptr);
        platform::SetAudioBackend(m_savedAudio);
        KeepRandomSeed(false);
        KoviInfo::SetReproducible(false);
        DeleteGlobals();
        EXPECT_EQ(g_Oberon.GetAllSprites().GetCount(), 0) << "a sprite of the world outlived it";
        // Start-up filled the catalogue from this test's content root, which goes with the test.
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedKovi.Clear();
        DownloadInfo::s_DownloadedArea.Clear();
        DownloadInfo::s_DownloadedUserArea = UserAreaFindFiles();
        CDataFile::SetStore(nullptr);
        CDataFile::SetKeysFolder({});
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
        if (m_savedRootVariable.empty())
            unsetenv("KOVI_ROOT");
        else
            setenv("KOVI_ROOT", m_savedRootVariable.c_str(), 1);
        XApex::theirError = XApex::lastClearedError = kErrNone;
    }

    void SetProgramName(const char* path)
    {
        CShlGlobals* shl = Get_ShlGlobals();
        std::snprintf(shl->mFullProgramName, sizeof shl->mFullProgramName, "%s", path);
    }

    // Seeds the random numbers and sets the clock as a seeded headless run of the program does (`--seed`), then
    // makes the shell's globals afresh, as the program makes them at start-up: their making reads the clock and
    // draws a number. A run here then draws the same numbers as the program on the same seed and input.
    void SeedAsTheProgram(uint32_t seed, int64_t start)
    {
        DeleteGlobals();
        m_windows.Clock().Set(0, start);
        platform::GlobalRandom().Seed(seed);
        KeepRandomSeed(true);
        KoviInfo::SetReproducible(true);
        NewGlobals();
        SetProgramName("/opt/kovi/kovi5");
    }

    bool Start(const char* commandLine = "") { return m_app.Startup(GetProgramModule(), commandLine, SW_SHOWNORMAL); }

    // Start-up, then the frame clock running as WinMain starts it.
    void StartAndRunClock()
    {
        ASSERT_TRUE(Start());
        m_windows.SetTimer(Get_ShlGlobals()->mMainWindow, platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
        PumpPending();
    }

    // Dispatches what waits, without moving the clock; answers whether the quit message came.
    bool PumpPending()
    {
        platform::Message m;
        bool quit = false;
        while (m_windows.PeekMessage(m)) {
            if (m.id == platform::kMsgQuit) {
                quit = true;
                continue;
            }
            m_windows.DispatchMessage(m);
        }
        m_quitSeen = m_quitSeen || quit;
        return quit;
    }

    // Moves the clock to the next tick and runs it and whatever waits.
    void Tick()
    {
        m_windows.AdvanceToNextTimer();
        PumpPending();
    }

    platform::HeadlessWindowSystem& Windows() { return m_windows; }
    const fs::path& Content() const { return m_content; }
    platform::WindowHandle MainWindow() const { return Get_ShlGlobals()->mMainWindow; }

    bool IsStored(const char* name)
    {
        platform::SettingValue v;
        return m_store->QueryValue(g_DataFile.GetFullKey(), name, v) == platform::SettingsStatus::kOk;
    }

    bool Traced(const std::string& text) const
    {
        for (const std::string& line : m_traceLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    testfiles::TempFolder m_temp;
    fs::path m_content;
    fs::path m_savedContent, m_savedUser;
    std::string m_savedRootVariable;
    platform::AudioBackend m_savedAudio = platform::AudioBackend::kSdl;
    std::unique_ptr<platform::SettingsStore> m_store;
    platform::HeadlessWindowSystem m_windows;
    platform::WindowPresenter m_presenter{m_windows};
    XDialogScript m_script;
    std::vector<std::string> m_traceLines;
    bool m_quitSeen = false;
    KoviApp m_app;
};

} // namespace shelltest
