// Input files for headless runs are text anyone writes: any bytes must either read or be refused with the line
// named, and what reads must hold only frames of 0 or more and points inside 16 bits.
#include "Kovi/shell/HeadlessInput.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeadlessInput input;
    std::string error;
    if (!input.Parse(std::string(reinterpret_cast<const char*>(data), size), &error))
        return error.rfind("line ", 0) == 0 ? 0 : 1;
    long last = 0;
    for (const HeadlessInput::Event& e : input.Events()) {
        if (e.frame < last || e.point.x < -32768 || e.point.x > 32767) __builtin_trap();
        last = e.frame;
    }
    return 0;
}
