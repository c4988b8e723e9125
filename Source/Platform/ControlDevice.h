// Devices outside the program opened by name and driven by numbered control codes (the tactile mouse's
// driver). This platform has none: opening reports "not found" unless an opener is installed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class ControlDevice {
public:
    virtual ~ControlDevice() = default;
    // Sends one code with its input and fills the output; false when the device refuses the call.
    virtual bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                         uint32_t* returned) = 0;
};

enum class ControlDeviceError { kNone, kNotFound, kNotSupported, kOther };

using ControlDeviceOpener = std::function<std::unique_ptr<ControlDevice>(const char* name, ControlDeviceError*)>;

// Null with the reason when the device cannot be opened.
std::unique_ptr<ControlDevice> OpenControlDevice(const char* name, ControlDeviceError* error);
// Replaces how devices are opened; an empty opener restores "no such device".
void SetControlDeviceOpener(ControlDeviceOpener opener);

} // namespace platform
