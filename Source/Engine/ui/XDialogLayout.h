// Dialog layouts kept as text resources ("DIALOG", numbered by template id) in the edition's resource module.
// One line each: "title TEXT", "size W H", "origin X Y", and controls "KIND ID LEFT TOP RIGHT BOTTOM [TEXT]"
// with KIND one of static, button, defbutton, ownerbutton, checkbox, icon, scrollbar, vscrollbar, edit, multiedit,
// readonly, list, ownerlist, radiogroup (the first radio of a group), radio, picture, group; "cell W H" after a
// list makes it a list of icon cells; after "units" sizes and places are in dialog units. Blank lines and "#"
// lines are skipped.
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
