// A header followed by the first group file (the header's own size says where it ends): any bytes must load
// or fail with an error, and every frame that loads must take a breed's shape changes, pose and draw.
#include "Engine/draw/XDrawPort.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Save(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A description with every shape change on: a cat for the fixed numbering, else a plain model of n balls.
std::string Description(int balls)
{
    if (balls == XSpeciesInfo::kSpeciesBalls)
        return "[Lnz Version]\n2\n[Species]\n1\n[Num Glomz]\n67\n\n[Body Extension]\n7\n\n[Face Extension]\n-4\n\n"
               "[Ear Extension]\n130\n\n[Leg Extension]\n5\n-3\n\n[Head Enlargement]\n110\n5\n\n"
               "[Feet Enlargement]\n90\n0\n\n[Key Balls]\n24\n2\n24\n40\n55\n56\n37\n-1\n3\n24\n\n[Eyes]\n14 15\n27 28\n\n"
               "[Move]\n7 1 2 3 24\n\n[Project Ball]\n4 5 50\n\n[Add Ball]\n24 3 -20 0 40 -1 0 0 -1 -1 2 8 0\n\n";
    const int n = std::clamp(balls, 1, glomzfile::kMaxBaseBalls);
    const int last = n - 1;
    return "[Lnz Version]\n2\n[Species]\n0\n[Num Glomz]\n" + std::to_string(n) + "\n\n[Key Balls]\n0\n" +
           std::to_string(last) + "\n" + std::to_string(last) + "\n\n[Move]\n" + std::to_string(last) + " 4 0 2 0\n\n" +
           "[Project Ball]\n0 " + std::to_string(last) + " 150\n\n[Head Balls]\n" + std::to_string(last) + "\n\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kovi-fuzz-bdt-XXXXXX").string();
        const fs::path made = mkdtemp(pattern.data());
        fs::create_directories(made / "content" / "Frames");
        platform::ThePathResolver().SetRoots(made / "content", made / "user");
        std::atexit([] { std::error_code ec; fs::remove_all(root, ec); });
        return made;
    }();
    int32_t frameCount = 0;
    int16_t balls = 0;
    if (size >= size_t(glomzfile::kNumFramesAt + 4)) std::memcpy(&frameCount, data + glomzfile::kNumFramesAt, 4);
    if (size >= size_t(glomzfile::kNumBallsAt + 2)) std::memcpy(&balls, data + glomzfile::kNumBallsAt, 2);
    const size_t split = std::min<size_t>(size, size_t(glomzfile::kFrameOffsetsAt) + 4 * size_t(std::clamp(frameCount, 0, 1 << 20)));
    Save(root / "content" / "Frames" / "F.bhd", data, split);
    Save(root / "content" / "Frames" / "F0.bdt", data + split, size - split);

    std::stringstream record;
    record << Description(balls) << '\0';
    record.write("\xAA\xCC\xBB\x03", 4);
    XTRefCountSmartPtr<XGlomz> model(new XGlomz());
    Zavev zavev;
    zavev.StreamInCache(record);
    try {
        zavev.LoadZavevFile("\\Frames\\F.lnz", model, 1);
        model->InitGlomz("\\Frames\\", &zavev, "F");
    } catch (ErrorType) {
        return 0;
    }
    static XDrawPort* port = [] {
        auto* p = new XDrawPort();
        const XRect r(0, 0, 200, 160);
        p->XInitPort(&r, 24, true, true, false);
        return p;
    }();
    const int first = model->GetFirstFrame();
    const int end = model->GetNumGroups() > 0 ? first + std::min(model->GetNumFrames(), 8) : first;
    for (int frame = first; frame < end; ++frame) {
        // Frame numbers reach 0x40000000: the pose's own numbers are taken from the frame's low bits.
        const int spin = frame & 255;
        BallState state;
        state.frame = frame;
        state.commonScale = 200 + frame % 100;
        state.sizeScale = 300;
        state.rotationY = spin * 37;
        state.rotationX = spin * 11;
        state.headYaw = 20;
        state.lid[0] = state.lid[1] = 60;
        state.lidTilt[0] = 5;
        state.blendFrame = frame + 1 < end ? frame + 1 : first;
        state.blendPercent = 40;
        state.diffFrom[0] = first;
        state.diffTo[0] = end - 1;
        state.mods.legA = 4;
        try {
            model->GetCartesianCoordinates(state);
            model->DisplayGlomzFrame(*port, XRect(10, 10, 190, 150), state);
            model->GetAlignment(frame);
        } catch (ErrorType) {
            // A frame the group file fails to hold, or a frame of a group that is not there.
        }
    }
    return 0;
}
