// A splash text file as start-up reads it: the lines kept are no more than the count asks, none holds a line end
// or is longer than a line may be, the line picked is one of them, and drawing it over the gauge stays inside
// the picture.
#include "Engine/draw/XDrawPort.h"
#include "Kovi/dialogs/SplashScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = ParseSplashText(bytes);
    if (lines.size() > size) std::abort();
    for (const std::string& line : lines)
        if (line.size() > 255 || line.find('\n') != std::string::npos) std::abort();
    const int stored = size >= 2 ? int8_t(data[0]) : 0;
    const int draw = size >= 2 ? data[1] << 7 | data[size - 1] : 0;
    const SplashPick pick = PickSplashLine(stored, int(lines.size()), draw);
    if (lines.empty() ? pick.line != -1 : (pick.line < 0 || pick.line >= int(lines.size()))) std::abort();
    if (pick.nextCount != stored && (pick.nextCount < -1 || pick.nextCount > int(lines.size()))) std::abort();
    // Drawing is slow: only short files draw their pick.
    if (size <= 512 && pick.line >= 0) {
        const std::unique_ptr<XDrawPort> picture = DrawSplash(stored & 3, lines[size_t(pick.line)], draw % 11, 10);
        if (!picture || picture->GetSize().x != 400 || picture->GetSize().y != 400) std::abort();
    }
    return 0;
}
