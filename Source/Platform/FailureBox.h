// A box for a failure that stops the program before it has its own window and content to draw one with: the
// platform's plain message box, shown only where a display exists.
#pragma once
#include <string>

namespace platform {

// Shows the text and waits for OK. False, showing nothing, when no display can be reached.
bool ShowFailureBox(const std::string& title, const std::string& text);

} // namespace platform
