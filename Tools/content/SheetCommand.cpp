// kovi5-content sheet [--root DIR] [--trace FILE] MANIFEST OUTDIR: what our pets' scripts play for each action.
// Prints a table of every action of the cat, the dog and the mice (action, name, own animation or stand-in, frames,
// length) with a count per species, and writes a contact sheet per species (OUTDIR/Cat-sheet.png, Dog-sheet.png): a
// few frames of every named action under its name. A stand-in is an action all of whose scripts show nothing but
// the standing frame. With --trace, the lines of a headless run with --trace-behaviour and KOVI_TRACE=128 (its
// behaviour trace and its stderr, in one file): how many of the frames in which a pet played an action played a
// stand-in (a pet plays an action from its "action" line to its next one or the last frame traced). Slow under
// the sanitizers, so the default content build leaves it out (target contact-sheets).
#include "ArtPng.h"
#include "ContentCommand.h"
#include "PetDrawing.h"
#include "UActionManifest.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Model/script/ScriptFrames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSheetStandFrame = 0;
constexpr int kSheetThumbs = 4;
constexpr int kSheetThumbW = 100, kSheetThumbH = 84, kSheetLabelH = 16, kSheetColumns = 4, kSheetGap = 12;

struct SheetRow {
    int32_t action;
    std::string name;
    bool standIn;
    int distinct;
    int length; // frames of the first script
    std::vector<int32_t> shown;
};

std::vector<SheetRow> SheetRows(const ScriptTables& tables, const std::map<int32_t, std::string>& names)
{
    std::vector<SheetRow> rows;
    for (int32_t action = 0; action < tables.GetTableSize(); ++action) {
        const ActionRecord& a = *tables.GetAction(action);
        SheetRow row{action, "-", IsStandInAction(tables, a, kSheetStandFrame), 0, 0, {}};
        if (const auto it = names.find(action); it != names.end()) row.name = it->second;
        std::set<int32_t> distinct;
        for (int s = 0; s < a.scriptCount; ++s) {
            const std::vector<int32_t> frames = ScriptFramesNamed(tables.PoolOf(a), tables.ScriptOffset(a, s));
            if (s == 0) {
                row.length = int(frames.size());
                row.shown = frames;
            }
            distinct.insert(frames.begin(), frames.end());
        }
        row.distinct = int(distinct.size());
        rows.push_back(row);
    }
    return rows;
}

bool SheetReadScripts(const fs::path& path, ScriptTables& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    out.Load(bytes.data(), bytes.size(), path.string().c_str(), nullptr, 0, nullptr);
    return out.IsLoaded();
}

// One species' frames drawn into an RGB sheet; each thumbnail is the posed pet scaled to fit its cell.
class SheetPainter {
public:
    SheetPainter(const DefaultBreed& breed, int width, int height)
        : mWidth(width), mHeight(height), mRgba(size_t(width) * size_t(height) * 4, 255)
    {
        mModel = new XGlomz();
        mZavev.LoadZavevFile(breed.body, mModel, 1);
        mModel->InitGlomz(breed.folder, &mZavev, breed.species);
        // One scale for every pose, so the poses compare: the standing pet fills two thirds of a cell's width.
        BallState stand = State(0, 256);
        const int wide = std::max(1, stand.frameRect.Width());
        mScale = std::max(16, 256 * kSheetThumbW * 2 / (3 * wide));
    }

    void Thumb(int32_t frame, int left, int top)
    {
        BallState state = State(frame, mScale);
        const XRect r = state.frameRect;
        XRect size(0, 0, r.Width() + 4, r.Height() + 4);
        XDrawPort port;
        port.XInitPort(&size, 24, true, true, false);
        port.XFillRect(size, 11);
        XRect where(2, 2, 2 + r.Width(), 2 + r.Height());
        mModel->DisplayGlomzFrame(port, where, state);
        // Centred in the cell, its feet on the cell's floor; what does not fit is cut off.
        const int pw = size.Width(), ph = size.Height();
        const int ox = left + (kSheetThumbW - pw) / 2, oy = top + kSheetThumbH - ph;
        Copy(port, ox, oy, left, top, kSheetThumbW, kSheetThumbH);
    }

    void Label(const std::string& text, int left, int top, int width)
    {
        XRect size(0, 0, width, kSheetLabelH);
        XDrawPort port;
        port.XInitPort(&size, 24, true, true, false);
        port.XFillRect(size, Nearest(255, 255, 255));
        XRect r = size;
        port.XDrawText(text.c_str(), &r, Nearest(0, 0, 0), -1, 0, -12, width);
        Copy(port, left, top, left, top, width, kSheetLabelH);
    }

    bool Save(const fs::path& path) const { return WriteRgbaPng(path, mRgba, mWidth, mHeight); }

private:
    static int Nearest(int red, int green, int blue)
    {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[i];
            const int d = (q.red - red) * (q.red - red) + (q.green - green) * (q.green - green) +
                          (q.blue - blue) * (q.blue - blue);
            if (d < bestDistance) best = i, bestDistance = d;
        }
        return best;
    }

    BallState State(int32_t frame, int scale)
    {
        BallState state;
        state.frame = frame;
        state.rotationY = 40;
        state.commonScale = mZavev.mDefaultScales[0] * scale / 100;
        state.sizeScale = mZavev.mDefaultScales[1] * scale / 100;
        mModel->GetCartesianCoordinates(state);
        return state;
    }

    // The port's pixels at (ox, oy) of the sheet, clipped to the box (left, top, w, h).
    void Copy(XDrawPort& port, int ox, int oy, int left, int top, int w, int h)
    {
        const int pw = port.GetSize().x, ph = port.GetSize().y;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const int sx = ox + x, sy = oy + y;
                if (sx < left || sy < top || sx >= left + w || sy >= top + h || sx >= mWidth || sy >= mHeight) continue;
                const uint8_t* p = port.GetBits() + size_t(ph - 1 - y) * size_t(port.GetRowBytes()) + size_t(3 * x);
                uint8_t* o = &mRgba[(size_t(sy) * size_t(mWidth) + size_t(sx)) * 4];
                o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = 255;
            }
    }

    int mWidth, mHeight;
    std::vector<uint8_t> mRgba;
    XTRefCountSmartPtr<XGlomz> mModel;
    Zavev mZavev;
    int mScale = 256;
};

bool SheetWrite(const DefaultBreed& breed, const std::vector<SheetRow>& rows, const fs::path& out)
{
    std::vector<const SheetRow*> named;
    for (const SheetRow& r : rows)
        if (r.name != "-") named.push_back(&r);
    const int cellW = kSheetThumbs * kSheetThumbW, cellH = kSheetLabelH + kSheetThumbH;
    const int rowsOfCells = (int(named.size()) + kSheetColumns - 1) / kSheetColumns;
    const int width = kSheetColumns * (cellW + kSheetGap) + kSheetGap;
    const int height = rowsOfCells * (cellH + kSheetGap) + kSheetGap;
    SheetPainter painter(breed, width, height);
    for (size_t i = 0; i < named.size(); ++i) {
        const SheetRow& r = *named[i];
        const int left = kSheetGap + int(i % kSheetColumns) * (cellW + kSheetGap);
        const int top = kSheetGap + int(i / kSheetColumns) * (cellH + kSheetGap);
        painter.Label(std::to_string(r.action) + " " + r.name + (r.standIn ? " (stand-in)" : ""), left, top, cellW);
        for (int t = 0; t < kSheetThumbs && !r.shown.empty(); ++t) {
            const size_t at = r.shown.size() * size_t(t) / kSheetThumbs;
            painter.Thumb(r.shown[at], left + t * kSheetThumbW, top + kSheetLabelH);
        }
    }
    return painter.Save(out);
}

// The share of action frames of a behaviour trace's pets that played stand-ins.
void SheetTraceShare(const std::string& path, const std::map<std::string, std::vector<SheetRow>>& species)
{
    std::ifstream in(path);
    struct Playing {
        long since = 0;
        int action = -1;
        bool standIn = false;
        std::string species;
    };
    std::map<int, Playing> pets;
    std::map<std::string, std::pair<long, long>> frames; // species: stand-in frames, all frames
    long last = 0;
    auto close = [&](const Playing& p, long until) {
        if (p.action < 0) return;
        auto& f = frames[p.species];
        f.second += until - p.since;
        if (p.standIn) f.first += until - p.since;
    };
    for (std::string line; std::getline(in, line);) {
        char what[16] = {}, kind[8] = {};
        long frame = 0;
        int pet = 0, action = 0;
        if (std::sscanf(line.c_str(), "%ld %d %15s", &frame, &pet, what) < 3) continue;
        last = std::max(last, frame);
        if (std::string(what) != "action" ||
            std::sscanf(line.c_str(), "%ld %d action %d # %7s", &frame, &pet, &action, kind) != 4)
            continue;
        const std::string name = kind[0] == 'c' ? "Cat" : "Dog";
        if (const auto it = pets.find(pet); it != pets.end()) close(it->second, frame);
        const std::vector<SheetRow>& rows = species.at(name);
        const bool standIn = action >= 0 && size_t(action) < rows.size() && rows[size_t(action)].standIn;
        pets[pet] = Playing{frame, action, standIn, name};
    }
    for (const auto& [pet, playing] : pets) close(playing, last);
    long standIns = 0, all = 0;
    for (const auto& [name, f] : frames) {
        std::printf("# %s: %ld of %ld action frames played stand-ins\n", name.c_str(), f.first, f.second);
        standIns += f.first;
        all += f.second;
    }
    std::printf("# stand-in share: %ld of %ld action frames (%.1f %%)\n", standIns, all,
                all ? 100.0 * double(standIns) / double(all) : 0.0);
}

int Run(const std::vector<std::string>& args)
{
    std::string root, manifest, outDir, trace;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--root" && i + 1 < args.size()) root = args[++i];
        else if (args[i] == "--trace" && i + 1 < args.size()) trace = args[++i];
        else if (manifest.empty() && args[i].rfind("--", 0) != 0) manifest = args[i];
        else if (outDir.empty() && args[i].rfind("--", 0) != 0) outDir = args[i];
        else manifest.clear(), outDir.clear(), i = args.size();
    }
    if (manifest.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: kovi5-content sheet [--root DIR] [--trace FILE] MANIFEST OUTDIR\n");
        return 2;
    }
    std::map<int, uactionmanifest::Row> uactions;
    std::vector<uactionmanifest::Constant> constants;
    std::string error;
    if (!uactionmanifest::ReadManifest(manifest, uactions, constants, error)) {
        std::fprintf(stderr, "kovi5-content sheet: %s\n", error.c_str());
        return 1;
    }
    UsePetContentRoot(root);

    struct Species {
        const char* name;
        const char* scripts;
        const DefaultBreed* breed;
        bool cat;
    };
    const Species species[] = {{"Cat", "KviFiles/Cat/Cat.scp", &kTansyBreed, true},
                               {"Dog", "KviFiles/Dog/Dog.scp", &kDappleBreed, false},
                               {"Mouse", "KviFiles/Mouse/mouse.scp", nullptr, false}};
    std::error_code ec;
    fs::create_directories(outDir, ec);
    std::map<std::string, std::vector<SheetRow>> allRows;
    std::printf("species\taction\tname\tplays\tframes\tlength\n");
    for (const Species& s : species) {
        ScriptTables file;
        if (!SheetReadScripts(fs::path(root) / s.scripts, file)) {
            std::fprintf(stderr, "kovi5-content sheet: cannot read %s under %s\n", s.scripts, root.c_str());
            return 1;
        }
        std::map<int32_t, std::string> names;
        if (s.breed) {
            for (const auto& [u, row] : uactions) {
                const int32_t action = s.cat ? row.cat : row.dog;
                // The numbered "ActN" rows and the voice table's actions have no name of their own.
                if (action < 0 || row.name.rfind("Act", 0) == 0 || row.name.rfind("Unmapped", 0) == 0) continue;
                std::string& name = names[action];
                name += (name.empty() ? "" : "/") + row.name;
            }
            for (const uactionmanifest::Constant& c : constants)
                if ((c.species == "cat") == s.cat) {
                    std::string& name = names[c.action];
                    name += (name.empty() ? "" : "/") + c.name;
                }
        }
        const std::vector<SheetRow>& rows = allRows[s.name] = SheetRows(file, names);
        int standIns = 0, namedStandIns = 0, namedCount = 0;
        for (const SheetRow& r : rows) {
            std::printf("%s\t%d\t%s\t%s\t%d\t%d (%.2f s)\n", s.name, int(r.action), r.name.c_str(),
                        r.standIn ? "stand-in" : "own", r.distinct, r.length, r.length * 0.05);
            standIns += r.standIn;
            namedCount += r.name != "-";
            namedStandIns += r.standIn && r.name != "-";
        }
        std::printf("# %s: %d actions, %d stand-ins; %d named actions, %d of them stand-ins\n", s.name,
                    int(rows.size()), standIns, namedCount, namedStandIns);
        if (s.breed && !SheetWrite(*s.breed, rows, fs::path(outDir) / (std::string(s.name) + "-sheet.png"))) {
            std::fprintf(stderr, "kovi5-content sheet: cannot write the %s sheet in %s\n", s.name, outDir.c_str());
            return 1;
        }
    }
    if (!trace.empty()) SheetTraceShare(trace, allRows);
    return 0;
}

const ContentCommand kSheet("sheet",
                            "[--root DIR] [--trace FILE] MANIFEST OUTDIR  print what every action plays, write "
                            "contact sheets",
                            Run);

} // namespace
