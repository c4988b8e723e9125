// The connection to a tactile (force-feedback) mouse's driver: a device opened by name and driven by
// control codes. Without the driver every operation does nothing.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {
class ControlDevice;
}

class MMouseDevice {
public:
    enum : uint32_t { eGetCaps = 1, eSetForce = 3, eEnable = 6, eDisable = 7 };

    MMouseDevice();
    ~MMouseDevice();
    MMouseDevice(const MMouseDevice&) = delete;
    MMouseDevice& operator=(const MMouseDevice&) = delete;

    // A null name means "MMouse.VxD". The result is the failure flag of reading the capability word.
    int Open(const char* name);
    // Strength is a fraction of the maximum, 0 to 1; above 1 nothing is sent. The result is the failure flag.
    int SetForce(float strength);
    void Enable();
    void Disable();

    bool IsOpen() const { return m_pDevice != nullptr; }
    uint32_t GetCaps() const { return m_dwCaps; }
    // The last strength the driver accepted.
    float GetLastForce() const { return m_fLastForce; }

private:
    std::unique_ptr<platform::ControlDevice> m_pDevice;
    int m_nFailed = 0;
    uint32_t m_dwCaps = 0;
    uint32_t m_dwMaxStrength = 65535;
    float m_fLastForce = 1.0f;
};
