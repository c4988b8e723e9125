// kovi5-content toy-balls ROOT: writes the ball frames of our ball-model toys, one resting frame each:
// \KviFiles\Tug Toy\Tug Toy.bhd (a rope of nine balls along x, knots at the ends) and
// \KviFiles\Milk Bottle\Milk Bottle.bhd (a bottle of six balls standing up, the teat on top) and
// \KviFiles\Dirt\Dirt.bhd (the clump of earth a dig throws) and \KviFiles\Clothes\Clothes.bhd (the one ball a
// ball-model clothing item stands on while it lies in the scene), with their group files, then loads each back through
// the engine and checks its balls.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Model/balls/XGlomzData.h"
#include "Model/balls/XGlomzFile.h"
#include "Platform/PathResolver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Ball {
    int x, y, size;
};

struct ToyModel {
    const char* name;
    std::vector<Ball> balls;
};

const ToyModel kModels[] = {
    {"Tug Toy", {{-32, 0, 16}, {-24, 0, 10}, {-16, 0, 10}, {-8, 0, 10}, {0, 0, 10}, {8, 0, 10}, {16, 0, 10}, {24, 0, 10}, {32, 0, 16}}},
    {"Milk Bottle", {{0, 22, 26}, {0, 10, 28}, {0, -2, 26}, {0, -30, 10}, {0, -14, 16}, {0, -22, 14}}},
    {"Dirt", {{0, 0, 12}, {-7, 2, 8}, {6, 3, 9}, {-2, -6, 7}, {4, -4, 6}}},
    {"Clothes", {{0, 0, 14}}},
};

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content toy-balls ROOT\n");
        return 1;
    }
    const fs::path root = args[0];
    for (const ToyModel& model : kModels) {
        glomzfile::SetRecord set;
        glomzfile::FrameRecord frame;
        for (const Ball& b : model.balls) {
            set.sizes.push_back(int16_t(b.size));
            XPointRot3_16 p{};
            p.x = int16_t(b.x), p.y = int16_t(b.y), p.z = 0;
            frame.balls.push_back(p);
        }
        set.frames.push_back(frame);
        set.groupEnds = {1};
        const glomzfile::SetFiles files = glomzfile::WriteSet(set);
        const fs::path folder = root / "KviFiles" / model.name;
        std::error_code ec;
        fs::create_directories(folder, ec);
        bool ok = WriteBytes(folder / (std::string(model.name) + ".bhd"), files.header);
        for (size_t g = 0; g < files.groups.size(); ++g)
            ok = ok && WriteBytes(folder / (std::string(model.name) + std::to_string(g) + ".bdt"), files.groups[g]);
        if (!ok) {
            std::fprintf(stderr, "toy-balls: cannot write the frames of %s\n", model.name);
            return 1;
        }
    }
    // Read back through the engine's reader.
    platform::ThePathResolver().SetRoots(root, root);
    for (const ToyModel& model : kModels) {
        try {
            XGlomzData data;
            const std::string folder = std::string("\\KviFiles\\") + model.name + "\\";
            data.InitGlomzData(folder.c_str(), model.name, nullptr);
            data._LoadGlomzHeader();
            BallFrame* frame = data.GetRawFramePtr(0);
            const bool found = frame != nullptr;
            if (found) data.ReleaseRawFramePtr(0);
            if (!found || data.GetNumBalls() != int(model.balls.size())) {
                std::fprintf(stderr, "toy-balls: %s reads back with %d balls\n", model.name, data.GetNumBalls());
                return 1;
            }
        } catch (ErrorType e) {
            std::fprintf(stderr, "toy-balls: %s does not read back (error %d)\n", model.name, int(e));
            return 1;
        }
    }
    return 0;
}

const ContentCommand kToyBalls("toy-balls", "ROOT  write the ball frames of our tug toy, milk bottle and flying earth", Run);

} // namespace
