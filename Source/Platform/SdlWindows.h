// The window layer on SDL: real windows whose pixels go through a streaming texture, shown at the largest
// whole-number scale that still leaves a 1024 x 768 screen (coordinates the program sees are unscaled).
#pragma once
#include <memory>
#include <string>

namespace platform {

class WindowSystem;

// Null (and error says why) when SDL's video cannot start, e.g. without a display.
std::unique_ptr<WindowSystem> CreateSdlWindowSystem(std::string* error);

} // namespace platform
