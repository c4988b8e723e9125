#include "Kovi/world/WallpaperPath.h"

#include "Engine/files/SafeFileName.h"

#include <cstdio>

bool MakeWallpaperPath(const char* name, char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    // The setting is outside input: only a plain name inside the wallpaper folder is used.
    if (!name || !IsSafeFileName(name)) return false;
    const int n = std::snprintf(out, outSize, "\\Resource\\Wallpaper\\%s.bmp", name);
    if (n < 0 || size_t(n) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}
