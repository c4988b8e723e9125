// Ancestors' bodies come from breed files anyone can write: two of any description, mixed part by part as the
// input's last bytes choose, must give a child that is written and reads back, or an error.
// Input: first description, a zero byte, second description, a zero byte, then one byte per trait.
#include "FuzzText.h"
#include "Kovi/heredity/XPhenotype.h"
#include "Kovi/heredity/XSex.h"
#include "Model/description/Zavev.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Loads text the way a pet file hands it over; false when the description is refused.
bool LoadText(Zavev& z, const std::string& text, const char* name)
{
    std::stringstream record;
    record.write(text.data(), std::streamsize(text.size()));
    record.put('\0');
    record.write("\xAA\xCC\xBB\x03", 4);
    z.StreamInCache(record);
    try {
        z.LoadZavevFile(name, nullptr, 1 + uint32_t(text.size() % 7));
        return true;
    } catch (ErrorType) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzztext::RootNowhere();
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t firstEnd = all.find('\0');
    if (firstEnd == std::string::npos) return 0;
    const size_t secondEnd = all.find('\0', firstEnd + 1);
    if (secondEnd == std::string::npos) return 0;
    const std::string texts[2] = {all.substr(0, firstEnd), all.substr(firstEnd + 1, secondEnd - firstEnd - 1)};
    const std::string choices = all.substr(secondEnd + 1);

    XPhenotype phenotype;
    const char* names[2] = {"\\KviFiles\\Fuzz\\A.lnz", "\\KviFiles\\Fuzz\\B.lnz"};
    for (int i = 0; i < 2; ++i) {
        auto body = std::make_unique<Zavev>();
        if (!LoadText(*body, texts[i], names[i]) || !XPhenotype::IsMixable(*body)) return 0;
        phenotype.GetAncestorList().ancestors.Append(body.release());
    }
    for (int trait = 1; trait < kTraitCount; ++trait) {
        const uint8_t c = size_t(trait) < choices.size() ? uint8_t(choices[size_t(trait)]) : uint8_t(trait * 37);
        phenotype.SetTrait(trait, XPhenotype::IsAncestorTrait(trait) ? c & 1 : int(c) - 60);
    }
    phenotype.spotSeed = choices.empty() ? 1 : uint8_t(choices[0]);
    phenotype.CalculatePrimaryBreed();

    std::string written;
    try {
        XSex mixer(nullptr);
        std::ostringstream out;
        mixer.MixTraits(phenotype).StreamOut(out);
        written = out.str();
    } catch (ErrorType) {
        return 0;
    }
    // What the mixer wrote is a description, and it keeps its tables when written again.
    Zavev child;
    if (!LoadText(child, written, "Kid")) __builtin_trap();
    std::ostringstream again;
    child.StreamOut(again);
    Zavev second;
    if (!LoadText(second, again.str(), "Kid")) __builtin_trap();
    if (second.mNumAddBalls != child.mNumAddBalls || second.mNumLines != child.mNumLines ||
        second.mNumMoves != child.mNumMoves || second.mNumProjections != child.mNumProjections ||
        second.GetNumTextures() != child.GetNumTextures())
        __builtin_trap();
    return 0;
}
