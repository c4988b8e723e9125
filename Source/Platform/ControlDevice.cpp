/*
 * Opens named devices through a replaceable opener. The opener is copied under the lock and called
 * after its release, so it may itself call either function here without deadlock.
 */
#include "Platform/ControlDevice.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_deviceLock;
ControlDeviceOpener g_opener;

} // namespace

std::unique_ptr<ControlDevice> OpenControlDevice(const char* name, ControlDeviceError* error)
{
    ControlDeviceError ignored;
    if (!error) error = &ignored;
    ControlDeviceOpener opener;
    {
        std::lock_guard<std::mutex> guard(g_deviceLock);
        opener = g_opener;
    }
    if (!opener || !name) {
        *error = ControlDeviceError::kNotFound;
        return nullptr;
    }
    *error = ControlDeviceError::kNone;
    auto device = opener(name, error);
    // A null device never goes with kNone: an opener that gives no reason is reported as kOther.
    if (!device && *error == ControlDeviceError::kNone) *error = ControlDeviceError::kOther;
    return device;
}

void SetControlDeviceOpener(ControlDeviceOpener opener)
{
    std::lock_guard<std::mutex> guard(g_deviceLock);
    g_opener = std::move(opener);
}

} // namespace platform
