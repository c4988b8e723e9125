// The ".srf" reader on arbitrary bytes: either error 9 with the map left empty, or a map whose every lookup,
// over a play area larger than the map and points outside it, stays inside its cells.
#include "Engine/core/XApex.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/SurfaceMap.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool globals = [] {
        NewGlobals();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        return true;
    }();
    (void)globals;

    SurfaceMap map;
    try {
        map.ReadSurfaceData(data, size, "fuzz.srf");
    } catch (ErrorType e) {
        if (e != kErrDataCorruption || !map.IsEmpty() || map.GetLowestHorizonAt(0, 1023) != -1) std::abort();
        XApex::ClearError();
        return 0;
    }
    if (map.IsEmpty()) std::abort();
    const SurfaceMap copy(map);
    for (int y = -100; y <= 900; y += 37) {
        for (int x = -100; x <= 1200; x += 53) {
            const XPoint p(x, y);
            const double bounce = copy.GetBounceyAt(p, 10.0);
            if (bounce < 0.0 || bounce > 0.1) std::abort();
            (void)map.GetSurfaceAt(p);
            (void)map.GetHorizonAt(p);
            (void)map.GetTheWallAt(p);
            (void)map.GetLowestHorizonAt(x, y);
        }
    }
    map.ComputeSmoothHorizon();
    return 0;
}
