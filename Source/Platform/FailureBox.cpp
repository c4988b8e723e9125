/*
 * Lays a message out in a picture in memory, then opens one window that shows it until the user
 * dismisses it. The text is wrapped and measured first, because the line count sets the height of
 * both picture and window. A paint message just presents the finished picture again, so no text is
 * rendered while messages run. The window procedure reaches the locals of ShowFailureBox by
 * reference, so the window has to be destroyed before they go.
 */
#include "Platform/FailureBox.h"

#include "Platform/FontRenderer.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace platform {
namespace {

constexpr int kWidth = 520;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr uint8_t kFace = 0xE8;

// Words laid into lines no wider than the room.
std::vector<std::string> Wrap(FontRenderer& fonts, const FontSpec& font, const std::string& text, int room)
{
    // Splitting on white space drops the line breaks and double spaces of the text. A word wider
    // than the room is not cut but gets a line of its own; empty text gives no lines.
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string line;
    for (std::string word; words >> word;) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // Without the empty test, a first word that is too wide would push an empty line ahead of
        // itself.
        if (!line.empty() && fonts.Measure(font, longer.data(), longer.size()).width > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A picture of blue, green, red rows, bottom-up, as the window layer shows it.
struct Picture {
    int width;
    int height;
    int rowBytes;
    std::vector<uint8_t> bits;

    // Rows are padded to a multiple of four bytes: 5 pixels need 15 bytes, and (15 + 3) & ~3 makes
    // that 16.
    Picture(int w, int h) : width(w), height(h), rowBytes((3 * w + 3) & ~3), bits(size_t(rowBytes) * h, kFace) {}
    // y counts from the top but memory starts with the bottom row, so y = 0 is the last row
    // stored. Nothing is checked here; callers clip first.
    uint8_t* At(int x, int y) { return bits.data() + size_t(height - 1 - y) * rowBytes + 3 * x; }
    void Fill(const XRect& r, uint8_t grey)
    {
        for (int y = std::max(0, r.top); y < std::min(height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(width, r.right); ++x) std::fill_n(At(x, y), 3, grey);
    }
    void Text(FontRenderer& fonts, const FontSpec& font, const std::string& text, int left, int top)
    {
        TextMask mask;
        if (!fonts.Render(font, text.data(), text.size(), mask)) return;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const int px = left + x, py = top + y;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const int cover = mask.coverage[size_t(y) * mask.width + x];
                uint8_t* p = At(px, py);
                // Black ink over what is there: cover 0 keeps the byte, 255 makes it 0, and 128 on
                // the face grey 232 gives 232 * 127 / 255 = 115.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * (255 - cover) / 255);
            }
    }
};

} // namespace

bool ShowFailureBox(const std::string& title, const std::string& text)
{
    // Without a display the window layer may still start on a driver nobody sees; nobody would close the box.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing.
    if ((!x || !*x) && (!wayland || !*wayland)) return false;
    std::unique_ptr<WindowSystem> windows = CreateWindowSystem(WindowBackend::kSdl);
    FontRenderer& fonts = FontRenderer::Instance();
    if (!windows || !fonts.Available()) return false;
    const FontSpec font{FontFace::Sans, 14};
    const std::vector<std::string> lines = Wrap(fonts, font, text, kWidth - 2 * kMargin);
    // The height comes from the font's metrics, whatever the letters; the 3 pixels keep lines
    // apart.
    const int lineHeight = fonts.Measure(font, "Ag", 2).height + 3;
    // Three lines of 20 pixels would give 16 + 60 + 16 + 26 + 16 = 134.
    const int height = kMargin + int(lines.size()) * lineHeight + kMargin + kButtonHeight + kMargin;

    Picture picture(kWidth, height);
    for (size_t i = 0; i < lines.size(); ++i) picture.Text(fonts, font, lines[i], kMargin, kMargin + int(i) * lineHeight);
    const XRect button(kWidth - kMargin - kButtonWidth, height - kMargin - kButtonHeight, kWidth - kMargin,
                       height - kMargin);
    // The dark fill remains as a border one pixel wide once the lighter fill covers its inside.
    picture.Fill(button, 0x60);
    picture.Fill(XRect(button.left + 1, button.top + 1, button.right - 1, button.bottom - 1), 0xF8);
    const TextExtent ok = fonts.Measure(font, "OK", 2);
    picture.Text(fonts, font, "OK", button.left + (button.Width() - ok.width) / 2,
                 button.top + (button.Height() - ok.height) / 2);

    // OK, Return, Escape or closing the window end the box.
    const XRect work = windows->WorkArea();
    WindowDesc desc;
    desc.title = title;
    // On a work area 1024 wide the offset is (1024 - 520) / 2 = 252; a box too large for the area
    // starts at its edge.
    const int left = work.left + std::max(0, (work.Width() - kWidth) / 2);
    const int top = work.top + std::max(0, (work.Height() - height) / 2);
    desc.rect = XRect(left, top, left + kWidth, top + height);
    WindowSystem& w = *windows;
    desc.procedure = [&](WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) -> intptr_t {
        const XRect all[] = {XRect(0, 0, kWidth, height)};
        switch (message) {
        case kMsgPaint:
            w.TakePaintRect(window);
            w.Present(window, picture.bits.data(), kWidth, height, picture.rowBytes, all);
            return 0;
        case kMsgLeftUp:
            if (!button.Contains(UnpackPoint(second))) return 0;
            w.PostQuitMessage(0);
            return 0;
        case kMsgKeyDown:
            // Space closes the box too. Quitting just ends the message loop; the window is
            // destroyed after it.
            if (first == kKeyReturn || first == kKeyEscape || first == kKeySpace) w.PostQuitMessage(0);
            return 0;
        case kMsgClose: w.PostQuitMessage(0); return 0;
        default: return w.DefaultProcedure(window, message, first, second);
        }
    };
    const WindowHandle box = windows->CreateWindow(desc);
    if (box == kNoWindow) return false;
    windows->ShowWindow(box, ShowCommand::kShow);
    windows->InvalidateRect(box);
    Message m;
    while (windows->GetMessage(m)) windows->DispatchMessage(m);
    windows->DestroyWindow(box);
    return true;
}

} // namespace platform
