// Clothing from any module goes on a pet: whatever a clothing file says, putting its items on a small pet model,
// drawing it and taking them off again must stay inside the tables and leave the description as it was.
#include "Engine/draw/XDrawPort.h"
#include "FuzzText.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzFile.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/Zavev.h"
#include "Model/description/ZavevCache.h"
#include "Platform/PathResolver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Opening the file truncates it, so an older file of that name is replaced whole.
void Save(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A content root with a cat of 67 balls in a ring, one frame, and a description with added balls and lines.
fs::path MakeRoot()
{
    // A writable array, because mkdtemp puts the chosen name over the X characters in place.
    char pattern[] = "/tmp/kovi-fuzz-wear-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    const fs::path root = fs::path(made) / "content";
    fs::create_directories(root / "Frames");
    glomzfile::SetRecord set;
    glomzfile::FrameRecord frame;
    // The balls lie in a flat grid, nine to a row and 12 apart, with small steps in depth. Ball 66
    // gets x = 3 * 12 - 48 = -12, y = 7 * 12 - 40 = 44, z = 1 and size 8 + 3 = 11. One size is
    // pushed for each ball, so both lists have the same length.
    for (int b = 0; b < XSpeciesInfo::kSpeciesBalls; ++b) {
        XPointRot3_16 p;
        p.x = int16_t((b % 9) * 12 - 48), p.y = int16_t((b / 9) * 12 - 40), p.z = int16_t(b % 5);
        frame.balls.push_back(p);
        set.sizes.push_back(int16_t(8 + b % 7));
    }
    set.frames.push_back(frame);
    // The single group ends after frame 1, which is why only groups[0] is saved below, as
    // Cat0.bdt.
    set.groupEnds = {1};
    const glomzfile::SetFiles files = glomzfile::WriteSet(set);
    Save(root / "Frames" / "Cat.bhd", std::string(files.header.begin(), files.header.end()));
    Save(root / "Frames" / "Cat0.bdt", std::string(files.groups[0].begin(), files.groups[0].end()));
    std::string lnz = "[Lnz Version]\n2\n[Species]\n1\n[Num Glomz]\n67\n[Add Ball]\n";
    // The first numbers run 0, 3, 6 up to 33, all below the 67 balls declared above.
    for (int k = 0; k < 12; ++k) lnz += std::to_string(k * 3) + " 1 2 3 60 0 0 1 -1 2 -2\n";
    lnz += "[Zavev]\n2 3\n36 24\n24 36\n6 36\n[Adjust Clothing]\nHat 0 -3 0 0.9\nShirt 1 1 1 1.1\n";
    Save(root / "Frames" / "Cat.lnz", lnz);
    return root;
}

// Flattens the description into one list of numbers, so that a before and an after can be compared
// with a single !=. A change in a field not listed here goes unnoticed.
std::vector<int64_t> Tables(const Zavev& z)
{
    std::vector<int64_t> t = {z.mNumAddBalls, z.mNumLines, z.mNumAddGroups, z.mNumHeadBalls,
                              const_cast<Zavev&>(z).GetTextureList().GetCount()};
    for (int b = 0; b < Zavev::kMaxBalls; ++b) {
        t.insert(t.end(), {z.mColor[b], z.mSavedColor[b], z.mOutlineColor[b], z.mOutline[b], z.mColorGroup[b],
                           z.mFuzz[b], z.mBallSize[b], z.mBodyArea[b], z.mOmitted[b], z.mTextureInfo[b].texture,
                           z.mTextureInfo[b].paintBalls.GetCount(), z.mBallLines[b].count, z.mAddBalls[b].base,
                           z.mAddBalls[b].x, z.mAddBalls[b].ballSize, z.mAddBalls[b].bodyArea});
        // Only the entries within count are taken; what lies past it in the array does not affect
        // the comparison.
        for (int i = 0; i < z.mBallLines[b].count; ++i) t.push_back(z.mBallLines[b].lines[i]);
    }
    for (const ZavevInfo& l : z.mLines) t.insert(t.end(), {l.startBall, l.endBall, l.color, l.startThickness});
    return t;
}

// Appends up to 64 items of one section; a missing section adds none. The same Item is parsed into
// again on each turn, so a clone is kept.
template <class Item>
void Collect(ZavevCache& cache, const char* key, std::vector<std::unique_ptr<ClothingInfo>>& items)
{
    if (!cache.SetFilePosition(key)) return;
    Item item;
    for (int guard = 0; guard < 64 && item.Parse(cache, nullptr); ++guard) items.emplace_back(item.Clone());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call only; later inputs read the same model files.
    static const fs::path root = MakeRoot();
    platform::ThePathResolver().SetRoots(root, root.parent_path() / "user");
    const std::string text = fuzztext::Text(data, size);
    if (text.empty()) return 0;

    std::vector<std::unique_ptr<ClothingInfo>> items;
    try {
        ZavevCache cache;
        cache.SetupCache("\\Resource\\Clothes\\Fuzz.txt", 2, nullptr, text.c_str());
        Collect<FlatClothingInfo>(cache, "[Flat Clothing]", items);
        Collect<AddClothingInfo>(cache, "[Add Clothing]", items);
    } catch (ErrorType) {
        return 0;
    }
    if (items.empty()) return 0;

    // Each pass starts from a newly loaded description and model. No try surrounds this part, so
    // an error raised while dressing, drawing or undressing ends the run as a failure.
    for (bool pet : {true, false}) {
        auto zavev = std::make_unique<Zavev>();
        zavev->mIsPet = pet;
        XTRefCountSmartPtr<XGlomz> model(new XGlomz());
        zavev->LoadZavevFile("\\Frames\\Cat.lnz", model.get(), 1);
        model->InitGlomz("\\Frames\\", zavev.get(), "Cat");
        // Taken after loading and before the first AddTo, so it holds the undressed state.
        const std::vector<int64_t> before = Tables(*zavev);
        Clothing& set = *zavev->GetClothing();
        for (const auto& item : items) set.AddTo(*item, model.get());
        model->ClothesAddGlomzChanged();

        BallState state;
        state.commonScale = state.sizeScale = 256;
        state.rotationY = 40;
        // This comes before the drawing because the target rectangle below is sized from
        // state.frameRect, which is not set here.
        model->GetCartesianCoordinates(state);
        XDrawPort port;
        const XRect all(0, 0, 160, 160);
        port.XInitPort(&all, 8, true, true, false);
        model->DisplayGlomzFrame(port, XRect(20, 20, 20 + state.frameRect.Width(), 20 + state.frameRect.Height()), state);

        // The first item off on its own, then the rest.
        if (set.GetNumFlat()) set.RemoveSlot(set.GetFlat(0).type);
        set.TakeOffAll();
        // Whatever the order of removal, each listed number must be back at its undressed value.
        if (Tables(*zavev) != before) __builtin_trap();
        // Lets go of the model while the description it was initialised with still exists.
        model = nullptr;
    }
    return 0;
}
