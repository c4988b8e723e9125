// The short warning sound of a refused choice. Tests set a recorder that receives each beep instead.
#pragma once
#include <functional>

namespace platform {

void Beep();

// Receives every beep in place of sounding it; empty restores the real one.
void SetBeepRecorder(std::function<void()> recorder);

} // namespace platform
