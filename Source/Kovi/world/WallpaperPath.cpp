#include "Kovi/world/WallpaperPath.h"

#include <cstdio>
#include <cstring>

bool MakeWallpaperPath(const char* name, char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strstr(name, "..")) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
    const int n = std::snprintf(out, outSize, "\\Resource\\Wallpaper\\%s.bmp", name);
    if (n < 0 || size_t(n) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}
