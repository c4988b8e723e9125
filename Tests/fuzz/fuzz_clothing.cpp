// Clothing files come with add-on modules anyone can write: any text must read as items or as none, and
// every item read must hold only what its lists can index. A damaged file is refused by the loader, never
// raised out of it.
#include "FuzzText.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/ZavevCache.h"
#include "Platform/PathResolver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

template <class Item>
void ReadAll(ZavevCache& cache, const char* key)
{
    if (!cache.SetFilePosition(key)) return;
    Item item;
    try {
        for (int guard = 0; guard < 100000 && item.Parse(cache, nullptr); ++guard) {
            if (item.type < kClothNone || item.type > kClothUnknown) __builtin_trap();
            item.DoGetBaseBall();
            Item copy(item);
            (void)copy;
        }
    } catch (ErrorType e) {
        // Parsing raises only the damaged-data error.
        if (e != kErrDataCorruption) __builtin_trap();
        XApex::ClearError();
    }
}

// The text as a clothing file in a content root of its own, read by the loader as the program reads it.
void LoadAsFile(const std::string& text)
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kovi-fuzz-clothing-XXXXXX").string();
        const fs::path made = mkdtemp(pattern.data());
        fs::create_directories(made / "content");
        std::atexit([] { std::error_code ec; fs::remove_all(root, ec); });
        return made;
    }();
    std::ofstream(root / "content" / "Fuzz.clo.txt", std::ios::binary | std::ios::trunc) << text;
    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path content = resolver.ContentRoot(), user = resolver.UserRoot();
    resolver.SetRoots(root / "content", root / "user");
    tlvector<ClothingInfo*> items;
    XApex::theirError = kErrNone;
    ClothingInfo::InitFromFile(items, "\\Fuzz.clo.txt", "Fuzz.clo", kClothNone, kSpeciesCat, nullptr);
    resolver.SetRoots(content, user);
    if (XApex::theirError != kErrNone) __builtin_trap();
    for (ClothingInfo* item : items) {
        if (item->type < kClothNone || item->type > kClothUnknown) __builtin_trap();
        delete item;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzztext::RootNowhere();
    const std::string text = fuzztext::Text(data, size);
    if (text.empty()) return 0;
    LoadAsFile(text);
    ZavevCache cache;
    try {
        cache.SetupCache("\\Resource\\Clothes\\Fuzz.txt", 5, nullptr, text.c_str());
    } catch (ErrorType) {
        XApex::ClearError();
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
