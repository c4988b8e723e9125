/*
 * Drives the mouse through its driver's control codes: Open gets the device and reads its
 * capability word, after which SetForce, Enable and Disable send one request each. Open and
 * SetForce share m_nFailed, which keeps the outcome of the last request either of them sent.
 */
#include "Engine/sound/MMouseDevice.h"

#include "Platform/ControlDevice.h"
#include "Platform/Trace.h"


MMouseDevice::MMouseDevice() = default;
MMouseDevice::~MMouseDevice() = default;

int MMouseDevice::Open(const char* name)
{
    if (!name) name = "MMouse.VxD";
    platform::ControlDeviceError error = platform::ControlDeviceError::kNone;
    m_pDevice = platform::OpenControlDevice(name, &error);
    if (!m_pDevice) {
        if (error == platform::ControlDeviceError::kNotSupported)
            platform::Trace(platform::kTraceNote, "MMouse.VxD is claiming to not support DeviceIoControl.\n");
        else if (error == platform::ControlDeviceError::kNotFound)
            platform::Trace(platform::kTraceNote, "File Not Found, MMouse.VxD\n");
        // A missing driver gives 0 as well, so IsOpen is what tells whether there is a device.
        return 0;
    }
    uint32_t caps = 0;
    uint32_t returned = 0;
    m_nFailed = m_pDevice->Control(eGetCaps, nullptr, 0, &caps, sizeof caps, &returned) ? 0 : 1;
    if (!m_nFailed) m_dwCaps = caps;
    return m_nFailed;
}

int MMouseDevice::SetForce(float strength)
{
    if (!m_pDevice) return 0;
    // Above the maximum (or not a number) nothing is sent; below 0 means no force, not a huge one.
    if (!(strength <= 1.0f)) return m_nFailed;
    if (strength < 0.0f) strength = 0.0f;
    // The fraction is cut, not rounded: strength 0.5 gives 32767.5 and sends 32767.
    uint32_t value = static_cast<uint32_t>(static_cast<double>(m_dwMaxStrength) * strength);
    uint32_t returned = 0;
    m_nFailed = m_pDevice->Control(eSetForce, &value, sizeof value, nullptr, 0, &returned) ? 0 : 1;
    if (!m_nFailed) m_fLastForce = strength;
    return m_nFailed;
}

void MMouseDevice::Enable()
{
    uint32_t returned = 0;
    if (m_pDevice) m_pDevice->Control(eEnable, nullptr, 0, nullptr, 0, &returned);
}

void MMouseDevice::Disable()
{
    uint32_t returned = 0;
    if (m_pDevice) m_pDevice->Control(eDisable, nullptr, 0, nullptr, 0, &returned);
}
