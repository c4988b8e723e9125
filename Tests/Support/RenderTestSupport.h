// Shared helpers of the renderer tests: the built palette, pixel reads, temporary content roots.
#pragma once
#include "Engine/draw/XDrawPort.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace rendertest {

// Points KOVI_ROOT at a folder for the lifetime of the object.
class ScopedRoot {
public:
    explicit ScopedRoot(const std::string& root)
    {
        const char* old = std::getenv("KOVI_ROOT");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("KOVI_ROOT", root.c_str(), 1);
    }
    ~ScopedRoot()
    {
        if (m_had)
            setenv("KOVI_ROOT", m_old.c_str(), 1);
        else
            unsetenv("KOVI_ROOT");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Loads the palette the build wrote into its content root and the colour tables made from it.
inline void LoadBuiltPalette()
{
    ScopedRoot root(KOVI_BUILD_ROOT);
    XDrawPort::theirPalette = XAbstractDraw::CreateKoviPalette();
    XDrawPort::CreateITable();
}

inline uint32_t PaletteBGR(int index)
{
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
    return q.blue | (q.green << 8) | (q.red << 16);
}

// The pixel at port coordinates (no origin) of a 24-bit port.
inline uint32_t Pixel24(XDrawPort& port, int x, int y)
{
    const uint8_t* p = port.GetBits() + static_cast<size_t>(port.GetSize().y - 1 - y) * port.GetRowBytes() + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

inline uint8_t Pixel8(XDrawPort& port, int x, int y)
{
    return port.GetBits()[static_cast<size_t>(port.GetSize().y - 1 - y) * port.GetRowBytes() + x];
}

inline void MakePort(XDrawPort& port, int width, int height, int depth, bool circles = false)
{
    const XRect r(0, 0, width, height);
    port.XInitPort(&r, depth, circles, true, false);
}

inline std::filesystem::path TempDir(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / (std::string("kovi-render-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace rendertest
