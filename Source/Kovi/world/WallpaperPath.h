// The playpen wallpaper's file: the "Playpen Wallpaper" setting names a picture in "\Resource\Wallpaper".
#pragma once
#include <cstddef>

// The wallpaper shown when the setting names none that can be shown.
inline constexpr const char* kDefaultWallpaper = "Logo";

// "\Resource\Wallpaper\NAME.bmp" into out; false (out emptied) when the name is not a plain file name that stays
// inside that folder, or the path does not fit.
bool MakeWallpaperPath(const char* name, char* out, size_t outSize);
