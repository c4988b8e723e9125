// kovi5-content shot --breed cat|dog [--frame N] [--rotate A] [--icon SIZE] [--root DIR] OUT.png: poses one of our
// default pets and draws it with the engine's renderer into a palette PNG, to look at a pose or a breed without the
// program. With --icon the pet is scaled to fit a SIZE x SIZE picture with a clear background: the program's icon.
// OUT.bmp writes a 24-bit BMP on the plain background instead: the adoption centre's breed pictures.
#include "Bmp24.h"
#include "ContentCommand.h"
#include "PetDrawing.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// This palette index fills the port before drawing, and WritePng makes the same entry see-through,
// so both uses must keep the same value.
constexpr int kBackground = 11;
constexpr int kMargin = 8;

// `lnz` is what the Zavev is loaded from, while `folder` and `base` go to InitGlomz. `name` is
// matched exactly against the --breed argument.
struct Breed {
    const char* name;
    const char* folder;
    const char* base;
    const char* lnz;
};

constexpr Breed kBreeds[] = {
    {"cat", kTansyBreed.folder, kTansyBreed.species, kTansyBreed.body},
    {"dog", kDappleBreed.folder, kDappleBreed.species, kDappleBreed.body},
};

// The port's pixels as palette indices: every pixel the renderer writes is a palette colour. With `clear`, the
// background colour is see-through.
bool WritePng(const std::string& path, XDrawPort& port, bool clear)
{
    const int width = port.GetSize().x, height = port.GetSize().y;
    png_color colours[256];
    // The engine's palette is copied in order, so an index found below means the same colour in
    // the PNG as in the engine.
    for (int i = 0; i < 256; ++i) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[i];
        colours[i] = {q.red, q.green, q.blue};
    }
    std::vector<uint8_t> rows(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The port's rows run bottom up with blue first in each pixel, so the picture's top
            // row, y = 0, of a 100-pixel-high port is read from row 99.
            const uint8_t* p = port.GetBits() + size_t(height - 1 - y) * size_t(port.GetRowBytes()) + size_t(3 * x);
            // The lowest matching index wins when the palette repeats a colour, and a pixel with
            // no match becomes index 0.
            int found = 0;
            for (int i = 0; i < 256; ++i)
                if (colours[i].blue == p[0] && colours[i].green == p[1] && colours[i].red == p[2]) {
                    found = i;
                    break;
                }
            rows[size_t(y) * size_t(width) + size_t(x)] = uint8_t(found);
        }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here. `rows` is built before this point, so a jump
    // passes over no C++ object that needs destroying.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    // A tRNS chunk may be shorter than the palette, and entries beyond its end count as opaque.
    // Only indices 0 to 11 are given: eleven opaque ones, then the clear background.
    png_byte alpha[kBackground + 1];
    std::fill(alpha, alpha + kBackground, png_byte(255));
    alpha[kBackground] = 0;
    if (clear) png_set_tRNS(png, info, alpha, kBackground + 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + size_t(y) * size_t(width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    return std::fclose(file) == 0;
}

bool WriteBmp(const std::string& path, XDrawPort& port)
{
    const int width = port.GetSize().x, height = port.GetSize().y;
    bmp24::Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = port.GetBits() + size_t(height - 1 - y) * size_t(port.GetRowBytes()) + size_t(3 * x);
            // Packs the pixel as 0xRRGGBB: stored bytes 10, 20, 30 (hex) become 0x302010.
            picture.Set(x, y, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    return bmp24::WriteBmp(path, picture);
}

int Usage()
{
    std::fprintf(stderr, "usage: kovi5-content shot --breed cat|dog [--frame N] [--rotate A] [--icon SIZE] [--root DIR] "
                         "OUT.png|OUT.bmp\n");
    return 2;
}

// Returns 0 on success, 1 when the picture cannot be written and 2 for bad arguments.
int Run(const std::vector<std::string>& args)
{
    std::string breedName, out, root;
    int frame = 0, rotate = 0, icon = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last without its value matches no branch and ends in the usage text, as
        // does a second output path.
        const bool value = i + 1 < args.size();
        if (args[i] == "--breed" && value) breedName = args[++i];
        else if (args[i] == "--frame" && value) frame = std::atoi(args[++i].c_str());
        else if (args[i] == "--rotate" && value) rotate = std::atoi(args[++i].c_str());
        else if (args[i] == "--icon" && value) icon = std::atoi(args[++i].c_str());
        else if (args[i] == "--root" && value) root = args[++i];
        else if (out.empty() && args[i].rfind("--", 0) != 0) out = args[i];
        else return Usage();
    }
    const Breed* breed = nullptr;
    for (const Breed& b : kBreeds)
        if (breedName == b.name) breed = &b;
    // An icon size of 0 means no icon was asked for; any other size must lie between 16 and 512.
    if (!breed || out.empty() || (icon != 0 && (icon < 16 || icon > 512))) return Usage();
    UsePetContentRoot(root);

    XTRefCountSmartPtr<XGlomz> model(new XGlomz());
    Zavev zavev;
    zavev.LoadZavevFile(breed->lnz, model, 1);
    model->InitGlomz(breed->folder, &zavev, breed->base);

    BallState state;
    state.frame = frame;
    state.rotationY = rotate;
    // The breed's default scales are percentages of 256, so a default of 50 gives 128.
    state.commonScale = zavev.mDefaultScales[0] * 256 / 100;
    state.sizeScale = zavev.mDefaultScales[1] * 256 / 100;
    // This call fills in state.frameRect for the pose, and the picture's size is taken from it, so
    // it has to come before the port is set up.
    model->GetCartesianCoordinates(state);
    XRect frameRect = state.frameRect;
    XDrawPort port;
    XRect size(0, 0, frameRect.Width() + 2 * kMargin, frameRect.Height() + 2 * kMargin);
    XRect where(kMargin, kMargin, kMargin + frameRect.Width(), kMargin + frameRect.Height());
    if (icon) {
        // Both the pet's stance and its balls are scaled, a step smaller each time until it fits inside the icon
        // with a pixel to spare all round.
        const int room = icon - 2, original = std::max({frameRect.Width(), frameRect.Height(), 1});
        // The unscaled values are kept because each try starts from them; scaling the previous
        // result would compound the shrinking.
        const int32_t common = state.commonScale, sized = state.sizeScale;
        // With icon 64, room is 62; a pet 124 across with a common scale of 256 is tried at 128,
        // then 125 at 98 percent. The product is taken in 64 bits so it cannot overflow, and a
        // scale never drops below 1. If nothing fits by 12 percent, that last try is used.
        for (int percent = 100; percent > 10; percent -= 2) {
            state.commonScale = std::max(1, int32_t(int64_t(common) * room * percent / (100LL * original)));
            state.sizeScale = std::max(1, int32_t(int64_t(sized) * room * percent / (100LL * original)));
            // The pose is worked out again at each scale, so the rectangle tested, and later drawn
            // into, belongs to the scales left in `state`.
            model->GetCartesianCoordinates(state);
            frameRect = state.frameRect;
            if (frameRect.Width() <= room && frameRect.Height() <= room) break;
        }
        size = XRect(0, 0, icon, icon);
        // Centres the pet: one 50 wide in a 64-pixel icon starts at 7.
        const int left = (icon - frameRect.Width()) / 2, top = (icon - frameRect.Height()) / 2;
        where = XRect(left, top, left + frameRect.Width(), top + frameRect.Height());
    }
    // Both writers step three bytes a pixel, so the port must stay 24 bits deep.
    port.XInitPort(&size, 24, true, true, false);
    port.XFillRect(size, kBackground);
    model->DisplayGlomzFrame(port, where, state);
    // The ending is compared case-sensitively and needs a name before it; every other output path
    // gets a PNG. Only an icon's PNG has the clear background.
    const bool bmp = out.size() > 4 && out.compare(out.size() - 4, 4, ".bmp") == 0;
    if (bmp ? !WriteBmp(out, port) : !WritePng(out, port, icon != 0)) {
        std::fprintf(stderr, "kovi5-content shot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

const ContentCommand kShot("shot",
                           "--breed cat|dog [--frame N] [--rotate A] [--icon SIZE] [--root DIR] OUT.png  draw a posed "
                           "pet",
                           Run);

} // namespace
