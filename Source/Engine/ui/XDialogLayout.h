// Dialog layouts kept as text resources ("DIALOG", numbered by template id) in the edition's resource module.
// One line each: "title TEXT", "size W H", "origin X Y", and controls "KIND ID LEFT TOP RIGHT BOTTOM [TEXT]"
// with KIND one of static, button, defbutton, checkbox, icon, scrollbar; blank lines and "#" lines are skipped.
#pragma once
#include "Engine/ui/XDialog.h"

#include <string>
#include <string_view>

class LoadedModule;

inline constexpr const char* kResourceTypeDialog = "DIALOG";

// The text is untrusted: false, with "line N: reason" in error, for anything out of bounds or unknown.
bool ParseDialogLayout(std::string_view text, XDialogTemplate& out, std::string& error);
// The layout numbered `id` in the module; false when the module lacks it or it is damaged (traced).
bool LoadDialogLayout(const LoadedModule* module, int id, XDialogTemplate& out);
