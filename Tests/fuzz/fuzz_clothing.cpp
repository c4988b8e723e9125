// Clothing files come with add-on modules anyone can write: any text must read as items or as none, and
// every item read must hold only what its lists can index.
#include "FuzzText.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/ZavevCache.h"

#include <cstdint>
#include <string>

namespace {

template <class Item>
void ReadAll(ZavevCache& cache, const char* key)
{
    if (!cache.SetFilePosition(key)) return;
    Item item;
    for (int guard = 0; guard < 100000 && item.Parse(cache, nullptr); ++guard) {
        if (item.type < kClothNone || item.type > kClothUnknown) __builtin_trap();
        item.DoGetBaseBall();
        Item copy(item);
        (void)copy;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzztext::RootNowhere();
    const std::string text = fuzztext::Text(data, size);
    if (text.empty()) return 0;
    ZavevCache cache;
    try {
        cache.SetupCache("\\Resource\\Clothes\\Fuzz.txt", 5, nullptr, text.c_str());
    } catch (ErrorType) {
        return 0;
    }
    ReadAll<FlatClothingInfo>(cache, "[Flat Clothing]");
    ReadAll<AddClothingInfo>(cache, "[Add Clothing]");
    for (const char* line : {"Hat \"none\" \"x\"", "Hat 'a", "Shirt |../x| |y|", text.c_str()}) {
        FlatClothingInfo item;
        EClothType empty;
        item.InitFromLnz(line, kSpeciesCat, empty);
    }
    return 0;
}
