// Multi-frame art for the tests: ".spr" bytes put together by hand, frames written as PNGs and packed by our
// content tool, and a content root the filmstrips load from.
#pragma once
#include "Platform/PathResolver.h"
#include "TestFiles.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace sprtest {

// One frame as stored: its record and its coded bytes (the length word is added).
struct FrameSpec {
    int16_t left = 0, top = 0;
    uint16_t width = 0, height = 0;
    int32_t encoding = 1;
    std::vector<uint8_t> coded;
};

struct GroupSpec {
    std::string name;
    int32_t depth = 8;
    std::vector<FrameSpec> frames;
};

inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.at(at + i) = uint8_t(v >> (8 * i));
}

// Where the fields of a built file lie, for tests that damage them.
struct Layout {
    std::vector<size_t> groupAt;     // each group's name-length byte
    std::vector<size_t> depthAt;     // each group's depth
    std::vector<size_t> frameCountAt;
    std::vector<size_t> recordsAt;   // each group's first frame record
    std::vector<size_t> blockSizeAt; // each group's pixel-block size
    std::vector<size_t> blockAt;     // each group's pixel block
};

// Groups laid out one after the other, frames' data in order in each pixel block.
inline std::vector<uint8_t> Build(const std::vector<GroupSpec>& groups, Layout* layout = nullptr)
{
    std::vector<uint8_t> out;
    Put32(out, uint32_t(groups.size()));
    const size_t tableAt = out.size();
    out.resize(out.size() + 4 * groups.size());
    const size_t tableEnd = out.size();
    Layout l;
    for (size_t g = 0; g < groups.size(); ++g) {
        const GroupSpec& spec = groups[g];
        Set32(out, tableAt + 4 * g, uint32_t(out.size() - tableEnd));
        l.groupAt.push_back(out.size());
        out.push_back(uint8_t(spec.name.size()));
        if (!spec.name.empty()) {
            out.insert(out.end(), spec.name.begin(), spec.name.end());
            out.push_back(0);
        }
        l.depthAt.push_back(out.size());
        Put32(out, uint32_t(spec.depth));
        l.frameCountAt.push_back(out.size());
        Put32(out, uint32_t(spec.frames.size()));
        l.recordsAt.push_back(out.size());
        std::vector<uint8_t> block;
        for (const FrameSpec& f : spec.frames) {
            Put16(out, uint16_t(f.left));
            Put16(out, uint16_t(f.top));
            Put32(out, 0);
            Put16(out, f.height);
            Put16(out, f.width);
            Put32(out, uint32_t(block.size()));
            Put32(out, 0);
            Put32(out, uint32_t(f.encoding));
            Put32(block, uint32_t(f.coded.size() + 4));
            block.insert(block.end(), f.coded.begin(), f.coded.end());
        }
        l.blockSizeAt.push_back(out.size());
        Put32(out, uint32_t(block.size()));
        l.blockAt.push_back(out.size());
        out.insert(out.end(), block.begin(), block.end());
    }
    if (layout) *layout = l;
    return out;
}

// A frame of w x h palette indices coded with encoding 1 as literal runs (no see-through pixels).
inline FrameSpec Literal(int16_t left, int16_t top, uint16_t w, uint16_t h, uint8_t first)
{
    FrameSpec f{left, top, w, h, 1, {}};
    const size_t count = size_t(w) * h;
    for (size_t i = 0; i < count; i += 128) {
        const size_t n = std::min<size_t>(128, count - i);
        f.coded.push_back(uint8_t(n & 127));
        for (size_t k = i; k < i + n; ++k) f.coded.push_back(uint8_t(first + k % 7));
    }
    return f;
}

// RGBA rows top-down.
inline void WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    std::filesystem::create_directories(path.parent_path());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string());
}

// Packs a manifest with our content tool and the palette of the built content root; the tool's exit status.
inline int Pack(const std::filesystem::path& manifest, const std::filesystem::path& out)
{
    return testfiles::RunProgram({KOVI_CONTENT_TOOL, "spr", manifest.string(),
                                  std::string(KOVI_BUILD_ROOT) + "/Art/palette.bmp", out.string()});
}

// Points the program's content and user roots at a temporary folder while it lives.
class ContentRoot {
public:
    ContentRoot()
    {
        platform::PathResolver& r = platform::ThePathResolver();
        m_content = r.ContentRoot();
        m_user = r.UserRoot();
        r.SetRoots(m_folder.Path(), m_folder.Path() / "user");
    }
    ~ContentRoot() { platform::ThePathResolver().SetRoots(m_content, m_user); }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_folder / name; }
    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    testfiles::TempFolder m_folder;
    std::filesystem::path m_content, m_user;
};

} // namespace sprtest
