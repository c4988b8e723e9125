/*
 * Runs MMouseDevice against a fake control device and checks what it sends, traces and returns.
 * The fixture puts its own hooks into the platform layer: a trace sink that fills `lines` and,
 * when a test asks for it, an opener that hands out recorders. Each recorder writes into the
 * fixture's `calls` and obeys its `fail` flag, so a test can steer and inspect a device it never
 * holds itself. TearDown takes both hooks out again.
 */
#include "Engine/sound/MMouseDevice.h"

#include "Platform/ControlDevice.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Call {
    uint32_t code;
    std::vector<uint8_t> in;
};

// Records every control call; answers the capability word and refuses calls when told to.
struct MMouseDeviceRecorder : platform::ControlDevice {
    // Both pointers refer to fixture members, because the recorder is handed away as a unique_ptr
    // while the test still needs the record and the switch.
    std::vector<Call>* calls;
    bool* fail;
    MMouseDeviceRecorder(std::vector<Call>* c, bool* f) : calls(c), fail(f) {}
    bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                 uint32_t* returned) override
    {
        const auto* bytes = static_cast<const uint8_t*>(in);
        // Recorded before the failure check, so refused calls are listed too. The bytes are
        // copied, which keeps them readable after the caller's buffer is gone.
        calls->push_back({code, std::vector<uint8_t>(bytes, bytes + inSize)});
        if (*fail) return false;
        if (code == MMouseDevice::eGetCaps && outSize == 4) {
            uint32_t caps = 0x5A;
            std::memcpy(out, &caps, 4);
            *returned = 4;
        }
        return true;
    }
};

class MMouseDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTraceSink([this](unsigned, const char* line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        // The hooks are global and their lambdas capture this fixture, so they must not outlive
        // it.
        platform::SetControlDeviceOpener(nullptr);
        platform::SetTraceSink(nullptr);
    }
    void InstallRecorder()
    {
        platform::SetControlDeviceOpener([this](const char* name, platform::ControlDeviceError*) {
            opened.push_back(name);
            return std::make_unique<MMouseDeviceRecorder>(&calls, &fail);
        });
    }
    uint32_t SentStrength(size_t i) const
    {
        uint32_t v = 0;
        EXPECT_EQ(calls[i].in.size(), 4u);
        std::memcpy(&v, calls[i].in.data(), 4);
        return v;
    }

    std::vector<std::string> lines;
    std::vector<std::string> opened;
    std::vector<Call> calls;
    bool fail = false;
};

TEST_F(MMouseDeviceTest, WithoutTheDriverOneTraceLineAndNothingElse)
{
    MMouseDevice mouse;
    EXPECT_EQ(mouse.Open(nullptr), 0);
    EXPECT_FALSE(mouse.IsOpen());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "File Not Found, MMouse.VxD\n");
    EXPECT_EQ(mouse.SetForce(0.5f), 0);
    mouse.Enable();
    mouse.Disable();
    // The 0.5 above was not stored, since no device took it; 1.0 is the starting value.
    EXPECT_EQ(mouse.GetLastForce(), 1.0f);

    platform::SetControlDeviceOpener([](const char*, platform::ControlDeviceError* e) {
        *e = platform::ControlDeviceError::kNotSupported;
        return std::unique_ptr<platform::ControlDevice>();
    });
    lines.clear();
    EXPECT_EQ(mouse.Open(nullptr), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MMouse.VxD is claiming to not support DeviceIoControl.\n");
}

TEST_F(MMouseDeviceTest, ControlCodesAndStrengths)
{
    InstallRecorder();
    MMouseDevice mouse;
    EXPECT_EQ(mouse.Open(nullptr), 0);
    ASSERT_EQ(opened, std::vector<std::string>{"MMouse.VxD"});
    // Opening sends one call by itself, before GetCaps is asked.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, 1u);
    EXPECT_EQ(mouse.GetCaps(), 0x5Au);

    // Strength scales to 65535 and the fraction is dropped: 0.5 gives 32767.5, sent as 32767.
    // SetForce returns 0 even when nothing is sent, so only the call count shows a skipped value.
    struct Case {
        float strength;
        bool sent;
        uint32_t value;
    };
    // Above the maximum nothing is sent; below 0 is no force at all, never a wrapped-around huge one.
    for (Case c : {Case{0.5f, true, 32767}, Case{1.0f, true, 65535}, Case{0.0f, true, 0}, Case{1.5f, false, 0},
                   Case{-0.5f, true, 0}, Case{-1e9f, true, 0}, Case{std::nanf(""), false, 0}}) {
        calls.clear();
        EXPECT_EQ(mouse.SetForce(c.strength), 0);
        ASSERT_EQ(calls.size(), c.sent ? 1u : 0u) << c.strength;
        if (c.sent) {
            EXPECT_EQ(calls[0].code, 3u);
            EXPECT_EQ(SentStrength(0), c.value) << c.strength;
        }
    }

    calls.clear();
    mouse.Enable();
    mouse.Disable();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].code, 6u);
    EXPECT_EQ(calls[1].code, 7u);
    EXPECT_TRUE(calls[0].in.empty());

    // A refused call shows in the failure flag and leaves the last accepted strength.
    mouse.SetForce(0.3f);
    EXPECT_FLOAT_EQ(mouse.GetLastForce(), 0.3f);
    fail = true;
    EXPECT_EQ(mouse.SetForce(0.8f), 1);
    EXPECT_FLOAT_EQ(mouse.GetLastForce(), 0.3f);
    EXPECT_EQ(mouse.SetForce(2.0f), 1) << "nothing sent: the flag of the last call stands";
    fail = false;
    // An accepted call clears the flag.
    EXPECT_EQ(mouse.SetForce(0.8f), 0);
}

} // namespace
