// Body descriptions come from breed files anyone can write and from pet files: any bytes must load or fail
// with an error, and whatever loads must write text that loads again to the same counts.
#include "FuzzText.h"
#include "Model/description/Zavev.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Loads text the way a pet file hands it over; false when the description is refused.
bool LoadText(Zavev& z, const std::string& text)
{
    std::stringstream record;
    record.write(text.data(), std::streamsize(text.size()));
    record.put('\0');
    record.write("\xAA\xCC\xBB\x03", 4);
    z.StreamInCache(record);
    try {
        z.LoadZavevFile("\\KviFiles\\Fuzz\\Fuzz.lnz", nullptr, 1 + uint32_t(text.size() % 7));
        return true;
    } catch (ErrorType) {
        return false;
    }
}

int PaintBalls(const Zavev& z)
{
    int n = 0;
    for (const TextureInfo& info : z.mTextureInfo) n += info.paintBalls.GetCount();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No file may be reached: a text from a pet file never reads the default chain, and nothing is there.
    fuzztext::RootNowhere();
    const std::string text = fuzztext::Text(data, size);
    if (text.empty()) return 0;

    Zavev first;
    if (!LoadText(first, text)) return 0;
    std::ostringstream written;
    first.StreamOut(written);

    Zavev second;
    if (!LoadText(second, written.str())) __builtin_trap();
    if (second.mNumAddBalls != first.mNumAddBalls || second.mNumLines != first.mNumLines ||
        second.mNumMoves != first.mNumMoves || second.mNumProjections != first.mNumProjections ||
        PaintBalls(second) != PaintBalls(first) || second.GetNumTextures() != first.GetNumTextures())
        __builtin_trap();
    return 0;
}
