// The golden-picture check shared by the drawing tests: what was drawn must match the committed PNG pixel for
// pixel. KOVI_UPDATE_GOLDEN=1 rewrites the committed PNG instead; on a mismatch the drawn picture is written
// beside the build as NAME-actual.png for a look.
#pragma once
#include "Support/PalettePng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace palettepng {

inline void ExpectGolden(const std::string& golden, const Image& actual)
{
    const char* update = std::getenv("KOVI_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        EXPECT_TRUE(Write(golden, actual)) << golden;
        return;
    }
    Image expected;
    ASSERT_TRUE(Read(golden, expected)) << "cannot read " << golden << " (KOVI_UPDATE_GOLDEN=1 makes it)";
    const bool sameSize = expected.width == actual.width && expected.height == actual.height;
    size_t differ = 0, first = 0;
    if (sameSize)
        for (size_t i = 0; i < actual.rgb.size(); i += 3)
            if (actual.rgb[i] != expected.rgb[i] || actual.rgb[i + 1] != expected.rgb[i + 1] ||
                actual.rgb[i + 2] != expected.rgb[i + 2])
                first = differ++ ? first : i / 3;
    if (sameSize && !differ) return;
    const std::string out = std::string(KOVI_BUILD_ROOT) + "/../" + std::filesystem::path(golden).stem().string() +
                            "-actual.png";
    Write(out, actual);
    if (!sameSize)
        ADD_FAILURE() << golden << ": drawn " << actual.width << "x" << actual.height << ", expected "
                      << expected.width << "x" << expected.height << "; the picture drawn is in " << out;
    else
        ADD_FAILURE() << golden << ": " << differ << " pixels differ, the first at (" << first % actual.width << ", "
                      << first / actual.width << "); the picture drawn is in " << out;
}

} // namespace palettepng
