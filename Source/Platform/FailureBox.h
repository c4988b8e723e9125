// A box for a failure that stops the program before it has its content (and so its palette and toolkit): a plain
// window of the window layer with the text and an OK button, shown only where a display exists.
#pragma once
#include <string>

namespace platform {

// Shows the text and waits for OK. False, showing nothing, when no display can be reached.
bool ShowFailureBox(const std::string& title, const std::string& text);

} // namespace platform
