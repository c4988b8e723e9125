/*
 * Picks the edition from the species packs that can be opened, chooses a text line, and shows both
 * in a centred window with a gauge that moves while the program loads. CreateSplashScreen installs
 * a Splash as the gauge host, so each gauge step arrives at ShowGauge and is painted from the
 * counts in the shell globals. DestroySplashScreen puts the earlier host back and takes the window
 * down. The one live Splash sits in TheSplash, which the query functions at the end read. Parsing
 * the text, picking a line and mapping the edition use their arguments alone.
 */
#include "Kovi/dialogs/SplashScreen.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/InitGaugeHost.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr int kSplashWidth = 400, kSplashHeight = 400;
// The bar of the gauge and also the box of the text line: 359 by 13 pixels, with right and bottom
// just outside it.
const XRect kTextRect(21, 372, 380, 385);
constexpr const char* kTextCountKey = "Splash Screen Text Count";
constexpr size_t kMaxLine = 255;
// A splash text above 1 MiB is not read at all; the splash then shows no line.
constexpr uintmax_t kMaxTextFile = 1 << 20;

struct EditionArt {
    const char* word;
    CXRGBColor sky, fur, dark;
};
// Index 0 both species, 1 cats, 2 dogs.
const EditionArt kArt[] = {{"Kovi 5", CXRGBColor(48, 80, 160), CXRGBColor(230, 190, 120), CXRGBColor(90, 60, 30)},
                           {"Mauk 5", CXRGBColor(32, 128, 64), CXRGBColor(240, 150, 60), CXRGBColor(110, 50, 20)},
                           {"Ruvo 5", CXRGBColor(176, 96, 32), CXRGBColor(220, 210, 190), CXRGBColor(70, 60, 50)}};

// Fills a disc one pixel row at a time. At dy rows from the centre the half width is the square
// root of radius² - dy², cut to a whole number: radius 5 and dy 3 give 4, a row of 9 pixels. The +
// 1 is the centre column, so even the top row is one pixel wide.
void Disc(XDrawPort& port, int cx, int cy, int radius, CXRGBColor colour)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        const int half = int(std::sqrt(double(radius * radius - dy * dy)));
        port.XFillRect(XRect(cx - half, cy + dy, cx + half + 1, cy + dy + 1), colour);
    }
}

// A pet's head of balls: two ears (pointed for cats is beyond a disc; tall ones here), the head, the muzzle,
// the eyes and the nose.
void DrawArt(XDrawPort& port, int edition)
{
    // An index outside 0 to 2 takes the nearest entry instead of reading past the table.
    const EditionArt& art = kArt[std::clamp(edition, 0, 2)];
    for (int y = 0; y < kSplashHeight; ++y) {
        // Runs from 0 in the top row to 59 in the bottom one, so the sky grows lighter downwards.
        // The sums are capped at 255 because the cast to a byte would wrap a larger one to a dark
        // value.
        const int shade = y * 60 / kSplashHeight;
        port.XFillRect(XRect(0, y, kSplashWidth, y + 1),
                       CXRGBColor(uint8_t(std::min(255, art.sky.red + shade)), uint8_t(std::min(255, art.sky.green + shade)),
                                  uint8_t(std::min(255, art.sky.blue + shade))));
    }
    // This pale band goes over the sky, and the gauge and text line are later drawn on it.
    port.XFillRect(XRect(0, 340, kSplashWidth, kSplashHeight), CXRGBColor(250, 246, 232));
    const int cx = 200, cy = 190;
    // The cat edition has smaller ears set higher: centres at y 110 with radius 34, against y 150
    // and radius 46 for the other two.
    const bool cat = edition == 1;
    const int earRadius = cat ? 34 : 46;
    Disc(port, cx - 78, cy - 70 + (cat ? -10 : 30), earRadius, art.dark);
    Disc(port, cx + 78, cy - 70 + (cat ? -10 : 30), earRadius, art.dark);
    // The discs are laid back to front. The head must follow the ears to hide their inner parts,
    // and the muzzle, eyes and nose must follow the head or it would cover them.
    Disc(port, cx, cy, 100, art.fur);
    Disc(port, cx, cy + 48, 48, CXRGBColor(250, 240, 225));
    for (int side : {-1, 1}) {
        Disc(port, cx + side * 40, cy - 22, 17, CXRGBColor(255, 255, 255));
        // The offsets of 3 and 6 are not multiplied by side, so both pupils and both highlights
        // shift to the right and the eyes look the same way.
        Disc(port, cx + side * 40 + 3, cy - 20, 10, CXRGBColor(30, 30, 40));
        Disc(port, cx + side * 40 + 6, cy - 25, 3, CXRGBColor(255, 255, 255));
    }
    Disc(port, cx, cy + 28, 14, CXRGBColor(40, 30, 30));
    const platform::FontSpec title{platform::FontFace::Serif, 40, true, false};
    const std::string word = art.word;
    const XPoint size = XDialog::TextExtent(title, word);
    const XRect all(0, 0, kSplashWidth, kSplashHeight);
    XDialog::DrawTextLine(port, all, (kSplashWidth - size.x) / 2, 300, word, title, CXRGBColor(40, 30, 60));
    port.XFrameRect(all, CXRGBColor(20, 20, 20));
}

// The text's font: 12 pixels in the ordinary face, else the small face as large as fits (4 at least).
platform::FontSpec TextFont(const std::string& text)
{
    platform::FontSpec font{platform::FontFace::Sans, kTextRect.bottom - kTextRect.top - 1, false, false};
    // The first step down changes the face as well as the height, so the small face is first tried
    // at 11 pixels. At 4 the loop ends even if the text is still too wide.
    while (XDialog::TextExtent(font, text).x > kTextRect.right - kTextRect.left && font.pixelHeight > 4) {
        font.face = platform::FontFace::Small;
        --font.pixelHeight;
    }
    return font;
}

// The splash without its gauge and text line.
std::unique_ptr<XDrawPort> DrawSplashArt(int editionIndex)
{
    auto port = std::make_unique<XDrawPort>();
    XRect all(0, 0, kSplashWidth, kSplashHeight);
    port->XInitPort(&all, 24, false, true, false);
    // Without bits nothing is drawn, but the port is still returned, so the result is never null.
    if (port->GetBits()) DrawArt(*port, editionIndex);
    return port;
}

// The gauge and the text line over the art.
void DrawGaugeAndText(XDrawPort& port, const std::string& text, int done, int total)
{
    // A total of 0 means there is no gauge to show: the bar is left out, the division below is
    // avoided, and the text is still drawn.
    if (total > 0) {
        const CXRGBColor yellow(255, 255, 0);
        const int width = kTextRect.right - kTextRect.left;
        // The product is taken in 64 bits so that large counts cannot overflow it, and done is
        // held between 0 and total. For 50 of 200 the filled part is 359 * 50 / 200 = 89 pixels.
        const int filled = int(int64_t(width) * std::clamp(done, 0, total) / total);
        port.XFillRect(kTextRect, CXRGBColor(255, 255, 255));
        port.XFillRect(XRect(kTextRect.left, kTextRect.top, kTextRect.left + filled, kTextRect.bottom), yellow);
        // The end caps are one pixel column outside the bar and a pixel shorter at top and bottom,
        // which rounds its ends. The left one appears with the first progress, the right one when
        // the gauge is full.
        if (done > 0) port.XFillRect(XRect(kTextRect.left - 1, kTextRect.top + 1, kTextRect.left, kTextRect.bottom - 1), yellow);
        if (done >= total)
            port.XFillRect(XRect(kTextRect.right, kTextRect.top + 1, kTextRect.right + 1, kTextRect.bottom - 1), yellow);
    }
    if (!text.empty()) {
        const platform::FontSpec font = TextFont(text);
        const XPoint size = XDialog::TextExtent(font, text);
        const int width = kTextRect.right - kTextRect.left, height = kTextRect.bottom - kTextRect.top;
        // Text that fits is centred; wider text starts at the left edge so that its beginning is
        // what shows.
        const int x = kTextRect.left + (size.x < width ? (width - size.x) / 2 : 0);
        const int y = kTextRect.top + (size.y < height ? (height - size.y) / 2 : 0);
        XDialog::DrawTextLine(port, kTextRect, x, y, text, font, CXRGBColor(0, 0, 0));
    }
}

// The splash while it is up. `art` is the backdrop, drawn once and then only copied from;
// `picture` is the backdrop with gauge and text, and is what the window is given.
struct Splash : InitGaugeHost {
    int edition = 0;
    std::string text;
    std::unique_ptr<XDrawPort> art;
    std::unique_ptr<XDrawPort> picture;
    platform::WindowHandle window = platform::kNoWindow;
    // Not owned; kept so that DestroySplashScreen can put it back.
    InitGaugeHost* previousHost = nullptr;

    // Brings the picture up to date and presents it. The picture is made even when there is no
    // window, so SplashScreenPicture has something to give. Without shell globals the total counts
    // as 0 and only the text is drawn. `gaugeStep` marks a call from ShowGauge, the one case in
    // which less than the whole window may be presented.
    void Paint(bool gaugeStep = false)
    {
        const CShlGlobals* shl = Get_ShlGlobals();
        const int done = shl ? shl->mGaugeCount : 0, total = shl ? shl->mGaugeTotal : 0;
        // The gauge moves hundreds of times a start: the art is drawn once, and each step puts the art back
        // under the gauge's strip and draws the gauge and text over it.
        if (!art) art = DrawSplashArt(edition);
        // The first call has to copy the whole backdrop into the new picture; later ones restore
        // only the strip.
        const bool whole = !picture;
        // One pixel wider than the bar on both sides, to take in the end caps.
        const XRect strip(kTextRect.left - 1, kTextRect.top, kTextRect.right + 1, kTextRect.bottom);
        if (whole) {
            const XRect all(0, 0, kSplashWidth, kSplashHeight);
            picture = std::make_unique<XDrawPort>();
            picture->XInitPort(&all, 24, false, true, false);
            art->XCopyBits(picture.get(), all, all);
        } else {
            art->XCopyBits(picture.get(), strip, strip);
        }
        if (picture->GetBits()) DrawGaugeAndText(*picture, text, done, total);
        platform::WindowSystem* windows = platform::Windows();
        if (!windows || !windows->IsWindow(window)) return;
        // A step of the gauge shows its strip alone, unless the window also waits to be painted.
        const bool waiting = !windows->TakePaintRect(window).IsEmpty();
        const XRect shown[] = {gaugeStep && !whole && !waiting ? strip : XRect(0, 0, kSplashWidth, kSplashHeight)};
        windows->Present(window, picture->GetBits(), kSplashWidth, kSplashHeight, picture->GetRowBytes(), shown);
    }

    // Takes out and drops whatever is queued in the keyboard range and the mouse range. Messages
    // outside the two ranges, paint among them, stay in the queue.
    void RemoveWaitingInput() override
    {
        platform::WindowSystem* windows = platform::Windows();
        if (!windows) return;
        platform::Message m;
        while (windows->PeekMessage(m, {platform::kNoWindow, platform::kMsgKeyDown, platform::kMsgKeyUp}))
            ;
        while (windows->PeekMessage(m, {platform::kNoWindow, platform::kMsgMouseMove, platform::kMsgRightDoubleClick}))
            ;
    }
    // The false makes this a look only: the message stays queued for whoever reads it next.
    // Without a window system nothing is waiting.
    static bool Waiting(uint32_t first, uint32_t last)
    {
        platform::WindowSystem* windows = platform::Windows();
        platform::Message m;
        return windows && windows->PeekMessage(m, {platform::kNoWindow, first, last}, false);
    }
    // Key releases do not count, and the mouse range starts at the left button, since movement is
    // asked about separately.
    bool KeyOrButtonWaiting() override
    {
        return Waiting(platform::kMsgKeyDown, platform::kMsgKeyDown) ||
               Waiting(platform::kMsgLeftDown, platform::kMsgRightDoubleClick);
    }
    bool MouseMoveWaiting() override { return Waiting(platform::kMsgMouseMove, platform::kMsgMouseMove); }
    XPoint CursorPosition() override
    {
        const platform::WindowSystem* windows = platform::Windows();
        return windows ? windows->CursorPosition() : XPoint{};
    }
    XRect GaugeRect() override { return kTextRect; }
    // Both arguments are ignored: Paint reads the counts from the shell globals, so they must be
    // updated before this is called.
    void ShowGauge(int, const XRect&) override { Paint(true); }
};

// Owns the one splash; empty while none is up.
std::unique_ptr<Splash>& TheSplash()
{
    static std::unique_ptr<Splash> splash;
    return splash;
}

// A pack counts as present when the resolver finds it and it can be opened for reading. Its
// contents are not looked at.
bool PackPresent(const char* name)
{
    const platform::ResolvedPath found = platform::ThePathResolver().ResolveForReading(name);
    if (!found.Ok()) return false;
    std::ifstream in(found.path, std::ios::binary);
    return bool(in);
}

// The text line of this start from the edition's splash text, found through the path resolver.
std::string ChooseText(int edition)
{
    const platform::ResolvedPath found =
        platform::ThePathResolver().ResolveForReading(std::string("\\Resource\\") + SplashTextFile(edition));
    // No failure here stops the start: a missing, oversized or empty text gives an empty string,
    // and the splash goes without a line.
    if (!found.Ok()) return {};
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(found.path, ec);
    if (ec || size > kMaxTextFile) return {};
    std::ifstream in(found.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::vector<std::string> lines = ParseSplashText(bytes.str());
    const int stored = g_DataFile.GetInstTLInt(kTextCountKey, 0);
    // The generator is drawn only for a random line, so starts that show the lines in order leave it as it was.
    const bool random = !lines.empty() && (stored < 0 || stored >= int(lines.size()));
    // The test for `random` above has to match the cases in which PickSplashLine uses its draw. If
    // it missed one, the draw would be 0 and that start would show the first line each time.
    const SplashPick pick = PickSplashLine(stored, int(lines.size()), random ? platform::GlobalRandom().Next() : 0);
    if (pick.line < 0) return {};
    // Saved only when it changes, so nothing more is written once the count has reached -1.
    if (pick.nextCount != stored) g_DataFile.SetInstTLInt(kTextCountKey, pick.nextCount);
    return lines[size_t(pick.line)];
}

} // namespace

int SplashEditionIndex(bool catPack, bool dogPack)
{
    // One bit for each pack makes the sum the index itself for 0, 1 and 2; only 3, both packs, has
    // to be folded back to 0.
    const int bits = (catPack ? 1 : 0) | (dogPack ? 2 : 0);
    return bits == 3 ? 0 : bits;
}

// The mode numbers run in another order than the indices, so they are mapped, not cast. Any index
// other than 1 or 2 counts as both species.
int SplashRunMode(int editionIndex)
{
    switch (editionIndex) {
    case 1: return CShlGlobals::kRunModeMauk;
    case 2: return CShlGlobals::kRunModeRuvo;
    default: return CShlGlobals::kRunModeKovi;
    }
}

const char* SplashTextFile(int editionIndex)
{
    switch (editionIndex) {
    case 1: return "mauksplash.txt";
    case 2: return "ruvosplash.txt";
    default: return "kovisplash.txt";
    }
}

// Reads the count, then takes lines until it is reached or the text ends. "2", "Hello", "Bye",
// "Extra" give Hello and Bye; "5", "Hello" give Hello alone.
std::vector<std::string> ParseSplashText(std::string_view bytes)
{
    std::vector<std::string> lines;
    // Cuts the next line off the front of `bytes`. It fails only when nothing is left, so a blank
    // line in the middle is kept and counted.
    auto nextLine = [&bytes](std::string_view& line) {
        if (bytes.empty()) return false;
        const size_t end = bytes.find('\n');
        line = bytes.substr(0, end);
        // With no line end left everything is removed; npos + 1 would wrap to 0 and the same text
        // would be read again.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Only the line end goes: a last line without one keeps its last character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line)) return lines;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    int count = 0;
    // from_chars does not skip leading blanks, which is why they were removed above. It stops at
    // the first character that is not a digit, so "12 lines" reads as 12.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), count);
    (void)end;
    // A first line without a number, or with one that is too large, zero or negative, gives no
    // lines at all.
    if (error != std::errc() || count <= 0) return lines;
    while (int(lines.size()) < count && nextLine(line)) lines.emplace_back(line.substr(0, kMaxLine));
    return lines;
}

SplashPick PickSplashLine(int storedCount, int lines, int draw)
{
    SplashPick pick;
    pick.nextCount = storedCount;
    // With no lines the stored count is handed back unchanged, so a start without a text does not
    // lose the place.
    if (lines <= 0) return pick;
    const int randomLine = std::abs(draw) % lines;
    if (storedCount < 0) {
        pick.line = randomLine;
    } else if (storedCount < lines) {
        pick.line = storedCount;
        pick.nextCount = storedCount + 1;
    } else {
        pick.line = randomLine;
        pick.nextCount = -1;
    }
    return pick;
}

// Draws the whole picture afresh from its arguments, using neither the live splash nor the shell
// globals.
std::unique_ptr<XDrawPort> DrawSplash(int editionIndex, const std::string& text, int done, int total)
{
    auto port = DrawSplashArt(editionIndex);
    if (port->GetBits()) DrawGaugeAndText(*port, text, done, total);
    return port;
}

void CreateSplashScreen()
{
    // An earlier splash must go first. Otherwise it would be saved below as the previous host and
    // then freed when TheSplash is replaced.
    DestroySplashScreen();
    CShlGlobals* shl = Get_ShlGlobals();
    auto splash = std::make_unique<Splash>();
    splash->edition = SplashEditionIndex(PackPresent("\\Resource\\Mauk 5 Rez.pack"), PackPresent("\\Resource\\Ruvo 5 Rez.pack"));
    if (shl) shl->mRunMode = SplashRunMode(splash->edition);
    splash->text = ChooseText(splash->edition);

    if (platform::WindowSystem* windows = platform::Windows()) {
        const bool saver = Get_SSvGlobals() && Get_SSvGlobals()->mRunning;
        // Under a running screen saver the splash is centred on the shell's screen rectangle,
        // otherwise on the work area. A width of 1920 from 0 puts the left edge at 760.
        const XRect around = saver && shl ? shl->mScreenRect : windows->WorkArea();
        const int left = around.left + (around.right - around.left - kSplashWidth) / 2;
        const int top = around.top + (around.bottom - around.top - kSplashHeight) / 2;
        platform::WindowDesc desc;
        std::string title = shl ? std::filesystem::path(shl->mFullProgramName).stem().string() : "";
        desc.title = title;
        desc.rect = XRect(left, top, left + kSplashWidth, top + kSplashHeight);
        desc.style = platform::WindowStyle::kPopup;
        Splash* self = splash.get();
        // The procedure keeps a bare pointer to the Splash, so the object must outlive its window.
        // Moving the unique_ptr into TheSplash below does not change its address.
        desc.procedure = [self, windows](platform::WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
            if (id == platform::kMsgPaint) {
                self->Paint();
                return 0;
            }
            return windows->DefaultProcedure(w, id, first, second);
        };
        splash->window = windows->CreateWindow(desc);
        if (splash->window != platform::kNoWindow) {
            windows->ShowWindow(splash->window, platform::ShowCommand::kShowNoActivate);
            if (CDlgGlobals* dlg = Get_DlgGlobals()) {
                dlg->mSplashWindow = splash->window;
                if (saver) dlg->mSplashRect = desc.rect;
            }
        }
    }
    // Read before the next line replaces it, or the earlier host would be lost.
    splash->previousHost = GetInitGaugeHost();
    SetInitGaugeHost(splash.get());
    // Painted at once, without waiting for a paint message to be handled.
    splash->Paint();
    TheSplash() = std::move(splash);
}

void DestroySplashScreen()
{
    // Taken out of TheSplash first, so SplashScreenUp already answers false during the teardown.
    // The local owner keeps the object alive past DestroyWindow, whose messages may still reach
    // the window's procedure.
    std::unique_ptr<Splash> splash = std::move(TheSplash());
    if (!splash) return;
    // If another host has been installed since, it is left in place.
    if (GetInitGaugeHost() == splash.get()) SetInitGaugeHost(splash->previousHost);
    platform::WindowSystem* windows = platform::Windows();
    if (windows && windows->IsWindow(splash->window)) windows->DestroyWindow(splash->window);
    if (CDlgGlobals* dlg = Get_DlgGlobals()) {
        if (dlg->mSplashWindow == splash->window) dlg->mSplashWindow = 0;
        dlg->mSplashRect = XRect();
    }
}

bool SplashScreenUp() { return TheSplash() != nullptr; }

// Answers a reference into the live splash, good only until that is destroyed; with none up it
// refers to a lasting empty string.
const std::string& SplashScreenText()
{
    static const std::string none;
    return TheSplash() ? TheSplash()->text : none;
}

// The picture still belongs to the splash and goes with it.
const XDrawPort* SplashScreenPicture() { return TheSplash() ? TheSplash()->picture.get() : nullptr; }
