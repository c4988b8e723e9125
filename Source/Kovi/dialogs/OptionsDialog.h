// The general options box: the user's switches of the shell settings, the playpen wallpaper, and the
// program's own autostart entry.
#pragma once
#include "Engine/ui/XDialog.h"

#include <cstdint>
#include <string>
#include <vector>

// The wallpapers offered: the pictures of the wallpaper folder ("*.bmp", by name without regard to letter
// case, without the extension), then the built-in logo.
std::vector<std::string> WallpaperChoices();
// Whether a wallpaper file's bytes are a picture the playpen takes: a BMP of 8 or 24 bits in one plane that the
// BMP reader accepts.
bool WallpaperBytesUsable(const uint8_t* data, size_t size);

// The box's procedure (template 128), for the opener and for tests that drive it.
XDialogProc OptionsProcedure();
