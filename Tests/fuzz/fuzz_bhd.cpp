// Ball frame headers come from breed modules and add-on content: any bytes must load or fail with an error,
// and a header that loads must answer for its frames without reading past its tables.
#include "Model/balls/XGlomzData.h"
#include "Platform/PathResolver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kovi-fuzz-bhd-XXXXXX").string();
        const fs::path made = mkdtemp(pattern.data());
        fs::create_directories(made / "content" / "Frames");
        platform::ThePathResolver().SetRoots(made / "content", made / "user");
        std::atexit([] { std::error_code ec; fs::remove_all(root, ec); });
        return made;
    }();
    {
        std::ofstream out(root / "content" / "Frames" / "F.bhd", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    XGlomzData frames;
    frames.InitGlomzData("\\Frames\\", "F", nullptr);
    try {
        frames._LoadGlomzHeader();
    } catch (ErrorType) {
        return 0;
    }
    int32_t sizes[glomzfile::kMaxBaseBalls] = {};
    frames.InitBallSize(sizes);
    const int first = frames.GetFirstFrame();
    for (int frame : {first - 1, first, first + frames.GetNumFrames() - 1, first + frames.GetNumFrames()}) {
        frames.GetGroupOfFrame(frame);
        try {
            // No group file is there: a covered frame is error 7, any other 36.
            frames.GetRawFramePtr(frame);
            __builtin_trap();
        } catch (ErrorType e) {
            if (e != kErrFileNotFound2 && e != kErrBadFrame) __builtin_trap();
        }
    }
    return 0;
}
