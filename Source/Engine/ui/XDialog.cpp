/*
 * Draws and runs dialog boxes painted in software into a 24-bit port, shown either as an overlay
 * inside the stage window or in a window of their own. RunModal lets the procedure initialise the
 * box, places it and then pumps messages, or plays an installed script, until End sets m_ended; a
 * box from CreateModeless is fed by its window procedure instead. Mouse, keys and script steps end
 * in the same methods, such as Press and ReplaceSelection, which change a control, tell the
 * procedure and redraw. Because the procedure may end the box at that moment, m_ended is tested
 * again after such calls.
 */
#include "Engine/ui/XDialog.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Platform/FontRenderer.h"
#include "Platform/Framebuffer.h"
#include "Platform/SessionEnd.h"
#include "Platform/Trace.h"
#include "Platform/Utf8.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace {

XDialogScript* g_script = nullptr;
// The innermost modal box. RunModal alone sets it, so a modeless box is not found through
// Current() and gets nothing from TakeMenuCommand.
XDialog* g_current = nullptr;

const CXRGBColor kFace(212, 208, 200);
const CXRGBColor kLight(255, 255, 255);
const CXRGBColor kShadow(128, 128, 128);
const CXRGBColor kDark(64, 64, 64);
const CXRGBColor kInk(0, 0, 0);
const CXRGBColor kCaption(10, 36, 106);

platform::FontSpec DialogFont(bool bold = false)
{
    platform::FontSpec f;
    f.face = platform::FontFace::Sans;
    f.pixelHeight = 12;
    f.bold = bold;
    return f;
}

int TextWidth(const platform::FontSpec& font, std::string_view text)
{
    return platform::FontRenderer::Instance().Measure(font, text.data(), text.size()).width;
}

// The width of the start of an edit's line, a tab going on to the next stop (every eight average characters)
// as a desktop edit field lays it out; a tab is no glyph of the font.
int EditWidth(const platform::FontSpec& font, std::string_view text)
{
    const int stop = std::max(1, 8 * TextWidth(font, "n"));
    int width = 0;
    for (size_t start = 0;;) {
        const size_t tab = text.find('\t', start);
        width += TextWidth(font, text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return width;
        // A tab moves on even from an exact stop: with stops 48 apart, a width of 50 goes to 96,
        // and so does a width of 48. The lower limit of 1 on `stop` keeps this division valid for
        // a font that measures nothing.
        width = (width / stop + 1) * stop;
        start = tab + 1;
    }
}

int LineHeight(const platform::FontSpec& font)
{
    // At least 1, because callers divide by the line height to find rows.
    return std::max(1, platform::FontRenderer::Instance().Measure(font, "Ag", 2).height);
}

// Lines of text broken at blanks to fit `width`; a word wider than the width is broken where it must be.
std::vector<std::string> WrapText(const std::string& text, int width, const platform::FontSpec& font)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Start may equal the size, so empty text gives one empty line and a final newline gives an
    // empty line after it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::erase(paragraph, '\r');
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t blank = paragraph.find(' ', i);
            std::string word = paragraph.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
            i = blank == std::string::npos ? paragraph.size() : blank + 1;
            // Blanks at the start of a line vanish, since the line is still empty when the empty
            // word before them is tried. Further blanks inside a line are kept: "a  b" passes
            // through "a" and "a " and comes out unchanged.
            std::string tried = line.empty() ? word : line + " " + word;
            if (TextWidth(font, tried) <= width) {
                line = tried;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line.clear();
            while (word.size() > 1 && TextWidth(font, word) > width) {
                // The longest head that fits (at least one character), found by halving.
                size_t fits = 1, tooLong = word.size();
                // The loop above has just measured the whole word as too wide, so its size is a
                // valid upper end. With the lower end at 1, each pass takes something off the word
                // and the loop around it must finish.
                while (tooLong - fits > 1) {
                    const size_t mid = (fits + tooLong) / 2;
                    (TextWidth(font, std::string_view(word).substr(0, mid)) <= width ? fits : tooLong) = mid;
                }
                lines.push_back(word.substr(0, fits));
                word.erase(0, fits);
            }
            line = word;
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Blends one line of text into a 24-bit port (no origin), clipped to `clip`.
void DrawLine(XDrawPort& port, const XRect& clip, int x, int y, const std::string& text,
              const platform::FontSpec& font, CXRGBColor colour)
{
    platform::TextMask mask;
    if (text.empty() || !platform::FontRenderer::Instance().Render(font, text.data(), text.size(), mask)) return;
    XRect c;
    c.Intersect(clip, port.GetBounds());
    uint8_t* bits = port.GetBits();
    const XPoint size = port.GetSize();
    // The port stores a pixel as blue, green, red, so the ink is put in the same order for the
    // channel loop.
    const int ink[3] = {colour.blue, colour.green, colour.red};
    for (int my = 0; my < mask.height; ++my) {
        const int py = y + my;
        if (py < c.top || py >= c.bottom) continue;
        // Rows lie bottom-up in the port: y 0 is the last row in memory.
        uint8_t* row = bits + static_cast<size_t>(size.y - 1 - py) * port.GetRowBytes();
        for (int mx = 0; mx < mask.width; ++mx) {
            const int px = x + mx;
            const int a = mask.coverage[static_cast<size_t>(my) * mask.width + mx];
            if (a == 0 || px < c.left || px >= c.right) continue;
            uint8_t* p = row + px * 3;
            // Adding 127 rounds to the nearest value: black at coverage 128 over white gives (0 +
            // 255 * 127 + 127) / 255 = 127. Full coverage gives exactly the ink.
            for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>((ink[ch] * a + p[ch] * (255 - a) + 127) / 255);
        }
    }
}

void Bevel(XDrawPort& port, const XRect& r, CXRGBColor topLeft, CXRGBColor bottomRight)
{
    port.XFillRect(XRect(r.left, r.top, r.right, r.top + 1), topLeft);
    port.XFillRect(XRect(r.left, r.top, r.left + 1, r.bottom), topLeft);
    // Drawn after the top and left edges, so the two corners they share with these edges take the
    // bottom right colour. Callers swap the two colours to make a raised edge look sunken.
    port.XFillRect(XRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
    port.XFillRect(XRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

void FillDisc(XDrawPort& port, const XRect& r, CXRGBColor colour)
{
    const int d = std::min(r.Width(), r.Height());
    // Distances are measured in half pixels, which keeps pixel centres whole numbers when the
    // diameter is even. For d = 12 at the origin the top row has dy = -11; half reaches 2, as 16 +
    // 121 fits in 144 and 36 + 121 does not, and pixels 3 to 8 are filled.
    const int cx2 = 2 * r.left + d, cy2 = 2 * r.top + d; // doubled centre
    for (int y = r.top; y < r.top + d; ++y) {
        const int dy = 2 * y + 1 - cy2;
        int half = 0;
        while ((2 * half + 2) * (2 * half + 2) + dy * dy <= d * d) ++half;
        if (dy * dy > d * d) continue;
        port.XFillRect(XRect((cx2 - 2 * half - 1) / 2, y, (cx2 + 2 * half + 1) / 2 + 1, y + 1), colour);
    }
}

void DrawIcon(XDrawPort& port, const XRect& r, const std::string& kind)
{
    CXRGBColor disc(0, 64, 192);
    CXRGBColor mark(255, 255, 255);
    // A kind that matches none of the names below is drawn as a white "i" on blue.
    const char* glyph = "i";
    if (kind == "stop") {
        disc = CXRGBColor(200, 0, 0);
        glyph = "X";
    } else if (kind == "question") {
        glyph = "?";
    } else if (kind == "exclamation") {
        disc = CXRGBColor(240, 200, 0);
        mark = CXRGBColor(0, 0, 0);
        glyph = "!";
    }
    FillDisc(port, r, disc);
    platform::FontSpec font = DialogFont(true);
    // Two thirds of the icon's height, so an icon 32 tall gets a letter of 21; below 8 the letter
    // would be unreadable.
    font.pixelHeight = std::max(8, r.Height() * 2 / 3);
    const int w = TextWidth(font, glyph);
    DrawLine(port, r, r.left + (r.Width() - w) / 2, r.top + (r.Height() - LineHeight(font)) / 2, glyph, font, mark);
}

// A small solid triangle pointing left or right, centred in r.
void DrawArrow(XDrawPort& port, const XRect& r, bool right)
{
    const int h = std::max(1, r.Height() / 3), cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Goes from the base to the tip, each column two pixels shorter than the last: in a box 16
    // tall h is 5 and the columns are 9, 7, 5, 3 and 1 pixels.
    for (int i = 0; i < h; ++i) {
        const int x = right ? cx - h / 2 + i : cx + h / 2 - i;
        port.XFillRect(XRect(x, cy - (h - i) + 1, x + 1, cy + (h - i)), kInk);
    }
}

// A small solid triangle pointing up or down, centred in r.
void DrawArrowUpDown(XDrawPort& port, const XRect& r, bool down)
{
    const int h = std::max(1, r.Width() / 3), cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < h; ++i) {
        const int y = down ? cy - h / 2 + i : cy + h / 2 - i;
        port.XFillRect(XRect(cx - (h - i) + 1, y, cx + (h - i), y + 1), kInk);
    }
}

// A range test: each id from the move message to the right double click counts as mouse input.
bool IsMouse(uint32_t id) { return id >= platform::kMsgMouseMove && id <= platform::kMsgRightDoubleClick; }
bool IsKey(uint32_t id) { return id == platform::kMsgKeyDown || id == platform::kMsgKeyUp || id == platform::kMsgChar; }

const CXRGBColor kField(255, 255, 255);
const CXRGBColor kGreyText(128, 128, 128);
constexpr int kEditMargin = 3;

// Swaps across and down, so that a vertical scroll bar is laid out as a horizontal one.
XRect Transposed(const XRect& r) { return XRect(r.top, r.left, r.bottom, r.right); }

// An edit's text as lines (no wrapping); a last empty line after a final newline.
std::vector<std::string_view> EditLines(const std::string& text)
{
    // The views point into `text`, so they must not be used after the string is changed or
    // destroyed.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The line and column of a character offset.
std::pair<int, int> LineOf(const std::string& text, int offset)
{
    int line = 0, start = 0;
    for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i)
        if (text[i] == '\n') ++line, start = i + 1;
    return {line, offset - start};
}

// The offset of the start of `line`, or of the text's end.
int LineStart(const std::string& text, int line)
{
    int at = 0;
    for (; line > 0; --line) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos) return static_cast<int>(text.size());
        at = static_cast<int>(nl) + 1;
    }
    return at;
}

} // namespace

int XDialogScript::TakeAnswer()
{
    // 0 stands for no answer left; RunModal asks HasAnswer first and so does not press control 0
    // by mistake.
    if (m_answers.empty()) return 0;
    int id = m_answers.front();
    m_answers.pop_front();
    return id;
}

void XDialogScript::Record(const XDialogRecord& record)
{
    // Stored before the observer is called, so an observer that looks at the script already finds
    // this box in it.
    m_shown.push_back(record);
    if (m_observer) m_observer(record);
}

void XDialogScript::Fail(const std::string& why)
{
    // The first failure is kept, because later ones usually follow from it. With the steps and
    // answers gone, RunModal closes each further box instead of playing on out of step.
    if (m_failure.empty()) m_failure = why;
    m_steps.clear();
    m_answers.clear();
}

// The pointer is kept without ownership: the script must outlive its installation, and null takes
// it out.
void XDialogScript::Install(XDialogScript* script) { g_script = script; }

XDialogScript* XDialogScript::Installed() { return g_script; }

XDialog* XDialog::Current() { return g_current; }

bool XDialog::ChooseMenuItem(int id)
{
    const XMenu* menu = m_menu ? XMenu::Find(m_menu) : nullptr;
    const XMenuItem* item = menu ? menu->FindItem(id) : nullptr;
    if (!item || !item->enabled || m_ended) return false;
    // Cleared before the procedure runs, so a menu the procedure opens in answer to this command
    // is not wiped out afterwards. A refused item returns above and leaves the menu as it was.
    m_menu = 0;
    if (m_procedure) m_procedure(*this, XDialogEvent::kCommand, id);
    if (!m_ended && m_port) Redraw();
    return true;
}

bool XDialog::TakeMenuCommand(int id) { return g_current && g_current->m_menu && g_current->ChooseMenuItem(id); }

std::unique_ptr<XDialog> XDialog::CreateModeless(const XDialogTemplate& dialogTemplate, XDialogProc procedure,
                                                 intptr_t param)
{
    std::unique_ptr<XDialog> dialog(new XDialog(dialogTemplate, std::move(procedure), platform::kNoWindow, param));
    dialog->m_modeless = true;
    // The procedure runs before Place, so a size or position it sets is used when the window is
    // created. The window stays hidden until Show is called.
    if (dialog->m_procedure) dialog->m_procedure(*dialog, XDialogEvent::kInit, 0);
    dialog->Place();
    return dialog;
}

XDialog::XDialog(const XDialogTemplate& dialogTemplate, XDialogProc procedure, platform::WindowHandle owner,
                 intptr_t param)
    : m_template(dialogTemplate), m_procedure(std::move(procedure)), m_param(param), m_owner(owner)
{
    for (const XControlTemplate& item : m_template.controls) {
        m_controls.push_back({item});
        Control& c = m_controls.back();
        // -1 means no item is selected; in a scroll bar the same field holds the position.
        if (item.kind == XControlKind::kList) c.pos = -1;
        if (item.kind == XControlKind::kEdit) {
            c.limit = kEditMaxLimit;
            // The caption is cut to the limit at a character boundary, and a newline is taken out
            // of a single-line edit, as SetItemText does for later text.
            c.item.caption = std::string(Utf8Prefix(c.item.caption, kEditMaxLimit));
            if (!(item.style & kStyleMultiLine)) std::erase(c.item.caption, '\n');
        }
        // The first enabled edit or list in template order takes the keyboard. An m_focusId of 0
        // means that no control has it.
        if (!m_focusId && (item.kind == XControlKind::kEdit || item.kind == XControlKind::kList) &&
            !(item.style & kStyleDisabled))
            m_focusId = item.id;
    }
}

XDialog::~XDialog() { Unshow(); }

XDialog::Control* XDialog::Find(int id)
{
    // When several controls share an id, the first in template order is the one found, so the
    // others cannot be reached by it.
    for (Control& c : m_controls)
        if (c.item.id == id) return &c;
    return nullptr;
}

const XDialog::Control* XDialog::Find(int id) const { return const_cast<XDialog*>(this)->Find(id); }

void XDialog::SetTitle(const std::string& title)
{
    m_template.title = title;
    if (m_port) Redraw();
}

std::string XDialog::ItemText(int id) const
{
    const Control* c = Find(id);
    return c ? c->item.caption : std::string();
}

void XDialog::SetItemText(int id, const std::string& text)
{
    Control* c = Find(id);
    if (!c) return;
    if (c->item.kind == XControlKind::kEdit) {
        // Never inside a character, or the name typed there is no longer text.
        std::string cut(Utf8Prefix(text, size_t(c->limit)));
        if (!(c->item.style & kStyleMultiLine)) std::erase(cut, '\n');
        std::erase(cut, '\r');
        // The procedure hears of a change the program makes, just as of one the user types.
        // Nothing is sent when the text stays the same, so a procedure that corrects the text from
        // within kChange settles instead of calling itself without end.
        const bool changed = cut != c->item.caption;
        c->item.caption = cut;
        c->selFirst = c->selEnd = 0;
        c->scroll = 0;
        if (changed && m_procedure) m_procedure(*this, XDialogEvent::kChange, id);
    } else {
        c->item.caption = text;
    }
    if (m_port) Redraw();
}

void XDialog::EnableItem(int id, bool enabled)
{
    Control* c = Find(id);
    if (!c) return;
    c->item.style = enabled ? c->item.style & ~uint32_t(kStyleDisabled) : c->item.style | kStyleDisabled;
    // Keys must not go on to a disabled edit or list. Enabling it again does not give the focus
    // back; SetFocus, a click or Tab does.
    if (!enabled && m_focusId == id) m_focusId = 0;
    if (m_port) Redraw();
}

bool XDialog::IsItemEnabled(int id) const
{
    const Control* c = Find(id);
    return c && c->Enabled();
}

void XDialog::CheckRadioButton(int first, int last, int id)
{
    // The group here is the range of ids, whereas Press finds it by template order. An id outside
    // the range clears the whole group.
    for (Control& c : m_controls)
        if (c.item.id >= first && c.item.id <= last) c.checked = c.item.id == id;
    if (m_port) Redraw();
}

void XDialog::SetEditFilter(int id, XCharFilter filter)
{
    // The filter is asked for typed and pasted text; SetItemText does not pass through it. It sees
    // single bytes, so a character of several bytes comes to it in pieces.
    if (Control* c = Find(id); c && c->item.kind == XControlKind::kEdit) c->filter = std::move(filter);
}

void XDialog::SetEditLimit(int id, int limit)
{
    // Counted in bytes. Text already longer is not cut here; the limit is applied when the text is
    // next set or edited.
    if (Control* c = Find(id); c && c->item.kind == XControlKind::kEdit) c->limit = std::clamp(limit, 0, kEditMaxLimit);
}

bool XDialog::ReplaceSelection(Control& c, const std::string& text, bool filtered)
{
    // Typing, pasting and deleting come through here. Everything is checked before the text is
    // touched, so a refused insertion changes nothing.
    if (c.item.kind != XControlKind::kEdit || !c.Enabled() || (c.item.style & kStyleReadOnly) || m_ended) return false;
    const bool multi = c.item.style & kStyleMultiLine;
    std::string add;
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n' && !multi) return false;
        if (filtered && c.filter && !c.filter(ch)) return false;
        add += ch;
    }
    std::string& now = c.item.caption;
    const int first = std::min(c.selFirst, c.selEnd), end = std::max(c.selFirst, c.selEnd);
    // What the selection gives up counts: with a limit of 10, 9 bytes of text and 2 of them
    // selected, 3 more bytes make 10 and are accepted.
    if (static_cast<int>(now.size()) - (end - first) + static_cast<int>(add.size()) > c.limit) return false;
    // Nothing to add and nothing selected, such as Backspace at the start of the text: this
    // succeeds without telling the procedure of a change.
    if (add.empty() && first == end) return true;
    now.replace(size_t(first), size_t(end - first), add);
    // The offsets must be right before kChange goes out, since the procedure may read the
    // selection or set the text itself.
    c.selFirst = c.selEnd = first + static_cast<int>(add.size());
    KeepCaretInView(c);
    if (m_procedure) m_procedure(*this, XDialogEvent::kChange, c.item.id);
    if (m_port && !m_ended) Redraw();
    return true;
}

bool XDialog::TypeText(int id, const std::string& text)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kEdit) return false;
    bool all = true;
    for (size_t at = 0; at < text.size();) {
        // A byte that cannot start a character has no length, and taking at least 1 keeps the loop
        // moving.
        const size_t length = std::max<size_t>(1, Utf8SequenceLength(static_cast<unsigned char>(text[at])));
        // The replacement stands on the left of &&, so a refused character does not keep the later
        // ones from being tried; the result only remembers that one was refused.
        all = ReplaceSelection(*c, text.substr(at, length), true) && all;
        at += length;
    }
    return all;
}

bool XDialog::Paste(int id, const std::string& text)
{
    Control* c = Find(id);
    return c && ReplaceSelection(*c, text, true);
}

void XDialog::SelectAll(int id)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kEdit) return;
    // selEnd is the end with the caret, so a text longer than the edit scrolls to its last part.
    c->selFirst = 0;
    c->selEnd = static_cast<int>(c->item.caption.size());
    KeepCaretInView(*c);
    if (m_port) Redraw();
}

std::pair<int, int> XDialog::EditSelection(int id) const
{
    const Control* c = Find(id);
    if (!c) return {0, 0};
    return {std::min(c->selFirst, c->selEnd), std::max(c->selFirst, c->selEnd)};
}

void XDialog::SetEditSelection(int id, int first, int end)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kEdit) return;
    const int size = static_cast<int>(c->item.caption.size());
    c->selFirst = std::clamp(first, 0, size);
    // A negative end stands for the end of the text: 0 and -1 select everything. The offsets are
    // bytes, so callers should give places between whole characters.
    c->selEnd = end < 0 ? size : std::clamp(end, 0, size);
    KeepCaretInView(*c);
    if (m_port) Redraw();
}

int XDialog::EditScroll(int id) const
{
    const Control* c = Find(id);
    return c && c->item.kind == XControlKind::kEdit ? c->scroll : 0;
}

void XDialog::ScrollEdit(int id, int lines)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kEdit || !(c->item.style & kStyleMultiLine)) return;
    const int lineHeight = LineHeight(DialogFont());
    const int shown = std::max(1, (c->item.rect.Height() - 2 * kEditMargin) / lineHeight);
    const int count = static_cast<int>(EditLines(c->item.caption).size());
    // The last line may rise no higher than the bottom row: 10 lines with 4 shown scroll to 6 at
    // most, and a text that fits does not scroll.
    c->scroll = std::clamp(c->scroll + lines, 0, std::max(0, count - shown));
    if (m_port) Redraw();
}

void XDialog::KeepCaretInView(Control& c)
{
    const platform::FontSpec font = DialogFont();
    // The meaning of c.scroll depends on the style: the first line shown in a multi-line edit,
    // pixels hidden at the left in a single-line one. DrawEdit and the click in HandleInput read
    // it the same way.
    if (c.item.style & kStyleMultiLine) {
        const int shown = std::max(1, (c.item.rect.Height() - 2 * kEditMargin) / LineHeight(font));
        const int line = LineOf(c.item.caption, c.selEnd).first;
        if (line < c.scroll) c.scroll = line;
        if (line >= c.scroll + shown) c.scroll = line - shown + 1;
        return;
    }
    const int width = std::max(1, c.item.rect.Width() - 2 * kEditMargin);
    const int x = TextWidth(font, std::string_view(c.item.caption).substr(0, size_t(c.selEnd)));
    if (x < c.scroll) c.scroll = x;
    // The caret is one pixel wide and must lie inside: at x 130 in a width of 100 the scroll
    // becomes 31, which puts it on pixel 99.
    if (x > c.scroll + width - 1) c.scroll = x - width + 1;
    c.scroll = std::max(0, c.scroll);
}

void XDialog::SetFocus(int id)
{
    const Control* c = Find(id);
    // An id that is unknown, disabled or of another kind leaves the focus where it was.
    if (c && (c->item.kind == XControlKind::kEdit || c->item.kind == XControlKind::kList) && c->Enabled()) m_focusId = id;
    if (m_port) Redraw();
}

void XDialog::EditKey(Control& c, uint32_t key, bool control)
{
    // A reference to the live text, not a copy: after a replacement, `size` and the line and
    // column found below no longer describe it, so each case edits or moves once and leaves.
    const std::string& text = c.item.caption;
    const int size = static_cast<int>(text.size());
    auto moveTo = [&](int at) {
        c.selFirst = c.selEnd = std::clamp(at, 0, size);
        KeepCaretInView(c);
        if (m_port) Redraw();
    };
    if (control && key == 'A') return SelectAll(c.item.id);
    if (control && key == 'C') {
        const auto [first, end] = EditSelection(c.item.id);
        // With nothing selected the clipboard keeps what it had.
        if (platform::WindowSystem* w = platform::Windows(); w && end > first) w->SetClipboardText(text.substr(size_t(first), size_t(end - first)));
        return;
    }
    if (control && key == 'V') {
        if (const platform::WindowSystem* w = platform::Windows()) Paste(c.item.id, w->ClipboardText());
        return;
    }
    const bool empty = c.selFirst == c.selEnd;
    const auto [line, column] = LineOf(text, c.selEnd);
    switch (key) {
    // Whole characters: half of one left behind is no longer text.
    case platform::kKeyBackspace:
        // With no selection, the character before the caret is selected first, and the replacement
        // by nothing then removes it. Delete does the same with the character after the caret.
        if (empty && c.selEnd > 0) c.selFirst = int(Utf8PreviousBoundary(text, size_t(c.selEnd)));
        ReplaceSelection(c, "", false);
        break;
    case platform::kKeyDelete:
        if (empty && c.selEnd < size) c.selFirst = int(Utf8NextBoundary(text, size_t(c.selEnd)));
        ReplaceSelection(c, "", false);
        break;
    case platform::kKeyLeft:
        // With a selection, Left goes to its start and Right to its end, without stepping one
        // character further.
        moveTo(empty ? int(Utf8PreviousBoundary(text, size_t(c.selEnd))) : std::min(c.selFirst, c.selEnd));
        break;
    case platform::kKeyRight:
        moveTo(empty ? int(Utf8NextBoundary(text, size_t(c.selEnd))) : std::max(c.selFirst, c.selEnd));
        break;
    case platform::kKeyHome: moveTo(LineStart(text, line)); break;
    case platform::kKeyEnd: moveTo(LineStart(text, line) + static_cast<int>(EditLines(text)[size_t(line)].size())); break;
    case platform::kKeyUp:
    case platform::kKeyDown: {
        // Up and Down stay in the same column where the new line is long enough: from column 8
        // into a line of 3 the caret lands at its end. Beyond the first or last line the key does
        // nothing.
        const int to = line + (key == platform::kKeyUp ? -1 : 1);
        const std::vector<std::string_view> lines = EditLines(text);
        if (to < 0 || to >= static_cast<int>(lines.size())) break;
        moveTo(LineStart(text, to) + std::min(column, static_cast<int>(lines[size_t(to)].size())));
        break;
    }
    default: break;
    }
}

int XDialog::ListColumns(const Control& c) const
{
    if (c.item.cell.x <= 0) return 1;
    // 4 is the border of 2 pixels on both sides. A list 104 wide with cells of 32 has 100 / 32 = 3
    // columns.
    return std::max(1, (c.item.rect.Width() - 4) / c.item.cell.x);
}

int XDialog::ListRows(const Control& c) const
{
    // ListHit and DrawList work out the same row height; if one of the three is changed alone,
    // clicks select a different item from the one drawn there.
    const int rowHeight = c.item.cell.y > 0 ? c.item.cell.y : LineHeight(DialogFont()) + 2;
    return std::max(1, (c.item.rect.Height() - 4) / rowHeight);
}

// The item under a point of the dialog's client area, or -1.
int XDialog::ListHit(const Control& c, XPoint local) const
{
    const XRect& r = c.item.rect;
    if (!r.Contains(local)) return -1;
    const int columns = ListColumns(c);
    const int cellWidth = c.item.cell.x > 0 ? c.item.cell.x : r.Width() - 4;
    const int rowHeight = c.item.cell.y > 0 ? c.item.cell.y : LineHeight(DialogFont()) + 2;
    const int column = (local.x - r.left - 2) / std::max(1, cellWidth), row = (local.y - r.top - 2) / std::max(1, rowHeight);
    // The border needs a test of its own, because the division rounds toward zero and would count
    // a point on it as column or row 0.
    if (local.x < r.left + 2 || local.y < r.top + 2 || column >= columns || row >= ListRows(c)) return -1;
    // Items run along the rows: with 3 columns, a scroll of 2 rows and a click in row 1, column 2,
    // the index is (2 + 1) * 3 + 2 = 11.
    const int index = (c.scroll + row) * columns + column;
    return index < static_cast<int>(c.items.size()) ? index : -1;
}

int XDialog::AddListItem(int id, const std::string& text, intptr_t data)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kList) return -1;
    c->items.push_back({text, data});
    if (m_port) Redraw();
    return static_cast<int>(c->items.size()) - 1;
}

void XDialog::ClearList(int id)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kList) return;
    c->items.clear();
    // The selection goes with the items, and the procedure is not told; it gets kSelect from
    // SelectListItem alone.
    c->pos = -1;
    c->scroll = 0;
    if (m_port) Redraw();
}

int XDialog::ListCount(int id) const
{
    const Control* c = Find(id);
    return c && c->item.kind == XControlKind::kList ? static_cast<int>(c->items.size()) : 0;
}

std::string XDialog::ListText(int id, int index) const
{
    const Control* c = Find(id);
    // The kind needs no test here: AddListItem refuses other controls, so their item list is empty
    // and the index fails.
    return c && index >= 0 && index < static_cast<int>(c->items.size()) ? c->items[size_t(index)].text : std::string();
}

intptr_t XDialog::ListData(int id, int index) const
{
    const Control* c = Find(id);
    return c && index >= 0 && index < static_cast<int>(c->items.size()) ? c->items[size_t(index)].data : 0;
}

bool XDialog::SelectListItem(int id, int index)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kList || !c->visible || !c->Enabled() || m_ended) return false;
    // -1 is allowed and takes the selection away.
    if (index < -1 || index >= static_cast<int>(c->items.size())) return false;
    c->pos = index;
    if (index >= 0) {
        // The scroll counts rows, not items, and moves just enough to bring the selected row into
        // view.
        const int row = index / ListColumns(*c), rows = ListRows(*c);
        if (row < c->scroll) c->scroll = row;
        if (row >= c->scroll + rows) c->scroll = row - rows + 1;
    }
    // Sent even when the same item is selected again.
    if (m_procedure) m_procedure(*this, XDialogEvent::kSelect, id);
    if (m_port && !m_ended) Redraw();
    return true;
}

int XDialog::ListSelection(int id) const
{
    const Control* c = Find(id);
    return c && c->item.kind == XControlKind::kList ? c->pos : -1;
}

bool XDialog::DoubleClickListItem(int id, int index)
{
    // The selection comes first, so the procedure gets kSelect before kDoubleClick. It may end the
    // box on the former, and then the latter is not sent.
    if (index < 0 || !SelectListItem(id, index) || m_ended) return false;
    if (m_procedure) m_procedure(*this, XDialogEvent::kDoubleClick, id);
    return true;
}

int XDialog::ListTop(int id) const
{
    const Control* c = Find(id);
    return c && c->item.kind == XControlKind::kList ? c->scroll : 0;
}

void XDialog::SetItemPicture(int id, const XDrawPort* picture, int stretchType)
{
    Control* c = Find(id);
    if (!c) return;
    // The picture is not owned and is read again at each redraw, so it must stay alive until
    // another or null is set.
    c->picture = picture;
    c->stretch = stretchType;
    if (m_port) Redraw();
}

XRect XDialog::ItemPortRect(int id) const
{
    XRect r = ItemRect(id);
    // Item rectangles are measured from below the title bar, while the port includes the bar.
    r.Offset(0, kTitleHeight);
    return r;
}

void XDialog::ShowItem(int id, bool show)
{
    if (Control* c = Find(id)) c->visible = show;
    if (m_port) Redraw();
}

bool XDialog::IsItemVisible(int id) const
{
    const Control* c = Find(id);
    return c && c->visible;
}

void XDialog::CheckItem(int id, bool checked)
{
    if (Control* c = Find(id)) c->checked = checked;
    if (m_port) Redraw();
}

bool XDialog::IsItemChecked(int id) const
{
    const Control* c = Find(id);
    return c && c->checked;
}

XRect XDialog::ItemRect(int id) const
{
    const Control* c = Find(id);
    return c ? c->item.rect : XRect();
}

void XDialog::MoveItem(int id, const XRect& rect)
{
    if (Control* c = Find(id)) c->item.rect = rect;
    if (m_port) Redraw();
}

void XDialog::Resize(int width, int height)
{
    m_template.width = std::max(width, 1);
    m_template.height = std::max(height, 1);
    if (m_port) {
        // Place comes first, so that the window or overlay rectangle already has the new size when
        // Redraw makes a port to match and shows it.
        Place();
        Redraw();
    }
}

void XDialog::SetScrollRange(int id, int low, int high)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kScrollBar) return;
    c->low = low;
    // A high end below the low one is raised to it, which leaves a bar with a single position and
    // keeps the clamp below valid.
    c->high = std::max(low, high);
    c->pos = std::clamp(c->pos, c->low, c->high);
    if (m_port) Redraw();
}

void XDialog::SetScrollPos(int id, int pos)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kScrollBar) return;
    c->pos = std::clamp(pos, c->low, c->high);
    if (m_port) Redraw();
}

int XDialog::ScrollPos(int id) const
{
    const Control* c = Find(id);
    return c && c->item.kind == XControlKind::kScrollBar ? c->pos : 0;
}

bool XDialog::Scroll(int id, XScrollCode code, int thumb)
{
    Control* c = Find(id);
    if (!c || !c->visible || m_ended || c->item.kind != XControlKind::kScrollBar) return false;
    // Reports the wish to scroll and leaves the position alone: the procedure reads the code and
    // thumb from m_scroll and must call SetScrollPos for the thumb to move.
    m_scroll = {code, thumb};
    if (m_procedure) m_procedure(*this, XDialogEvent::kScroll, id);
    return true;
}

void XDialog::Show(bool minimised, bool activate)
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || !m_ownWindow) return;
    windows->ShowWindow(m_host, minimised ? platform::ShowCommand::kMinimise
                                : activate ? platform::ShowCommand::kShow
                                           : platform::ShowCommand::kShowNoActivate);
    // For a modeless box this makes the first port. Until then m_port is null and the setters
    // change the controls without drawing, so a box can be filled in cheaply before it is shown.
    if (!minimised) Redraw();
}

bool XDialog::IsMinimised() const
{
    const platform::WindowSystem* windows = platform::Windows();
    return windows && m_ownWindow && windows->IsMinimised(m_host);
}

XRect XDialog::ScreenRect() const
{
    const platform::WindowSystem* windows = platform::Windows();
    // The zero rectangle for a box drawn inside the stage window, which has no window of its own
    // to ask.
    return windows && m_ownWindow ? windows->RestoredRect(m_host) : XRect();
}

void XDialog::MoveTo(XPoint screenTopLeft)
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || !m_ownWindow) return;
    const XRect now = windows->RestoredRect(m_host);
    windows->MoveWindow(m_host, XRect(screenTopLeft.x, screenTopLeft.y, screenTopLeft.x + now.Width(),
                                      screenTopLeft.y + now.Height()));
}

int XDialog::MeasureText(const std::string& text, int width)
{
    const platform::FontSpec font = DialogFont();
    // The wrapping, font and least width are those Draw uses for a static, so a static given this
    // height shows its whole text.
    return static_cast<int>(WrapText(text, std::max(width, 1), font).size()) * LineHeight(font);
}

std::string XDialog::WrapLines(const std::string& text, int width, const char* lineEnd)
{
    const std::vector<std::string> lines = WrapText(text, std::max(width, 1), DialogFont());
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line end goes between lines, not after the last one.
        if (i > 0) out += lineEnd;
        out += lines[i];
    }
    return out;
}

XPoint XDialog::MeasureTextBlock(const std::string& text, int maxWidth)
{
    const platform::FontSpec font = DialogFont();
    const std::vector<std::string> lines = WrapText(text, std::max(maxWidth, 1), font);
    int width = 0;
    // The widest line after wrapping, so short text gives a block narrower than maxWidth.
    for (const std::string& line : lines) width = std::max(width, TextWidth(font, line));
    return {width, static_cast<int>(lines.size()) * LineHeight(font)};
}

int XDialog::MeasureLine(const std::string& text, bool bold) { return TextWidth(DialogFont(bold), text); }

platform::FontSpec XDialog::Font(bool bold) { return DialogFont(bold); }

XPoint XDialog::TextExtent(const platform::FontSpec& font, const std::string& text)
{
    return {TextWidth(font, text), LineHeight(font)};
}

void XDialog::DrawTextLine(XDrawPort& port, const XRect& clip, int x, int y, const std::string& text,
                           const platform::FontSpec& font, CXRGBColor colour)
{
    DrawLine(port, clip, x, y, text, font, colour);
}

void XDialog::End(int result)
{
    // The first result stands; a later End, such as the one after RunModal's loop, cannot replace
    // it. A modal box is taken down by RunModal, once its loop sees m_ended.
    if (m_ended) return;
    m_ended = true;
    m_result = result;
    // A modeless box is kept until its owner lets go of it, often not before it is asked for again: ended, it
    // leaves the screen now.
    if (m_modeless && m_ownWindow)
        if (platform::WindowSystem* windows = platform::Windows()) windows->ShowWindow(m_host, platform::ShowCommand::kHide);
}

bool XDialog::Press(int id)
{
    Control* c = Find(id);
    if (!c || !c->visible || !c->Enabled() || m_ended) return false;
    if (c->item.kind != XControlKind::kButton && c->item.kind != XControlKind::kCheckBox &&
        c->item.kind != XControlKind::kRadio)
        return false;
    // The mark changes before the command goes out, so the procedure reads the new state.
    if (c->item.kind == XControlKind::kCheckBox) c->checked = !c->checked;
    if (c->item.kind == XControlKind::kRadio) {
        // Its group: the radios next to it in template order, split where one starts a group.
        const size_t at = size_t(c - m_controls.data());
        // With radios 0 to 3 in a row, where 0 and 2 start groups, pressing 3 steps back to 2 and
        // stops there: 2 and 3 form the group, and 0 and 1 keep their marks.
        size_t first = at, last = at;
        while (first > 0 && !(m_controls[first].item.style & kStyleGroup) &&
               m_controls[first - 1].item.kind == XControlKind::kRadio)
            --first;
        while (last + 1 < m_controls.size() && m_controls[last + 1].item.kind == XControlKind::kRadio &&
               !(m_controls[last + 1].item.style & kStyleGroup))
            ++last;
        for (size_t i = first; i <= last; ++i) m_controls[i].checked = i == at;
    }
    if (m_procedure) m_procedure(*this, XDialogEvent::kCommand, id);
    if (!m_ended && m_port) Redraw();
    return true;
}

void XDialog::Close()
{
    if (m_ended) return;
    bool handled = m_procedure && m_procedure(*this, XDialogEvent::kClose, 0);
    // The procedure can keep a modal box open by returning true. A modeless one is not ended here
    // in either case; its procedure has to call End.
    if (!handled && !m_modeless) End(kNoResult);
}

void XDialog::Place()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows) return;
    // The template's height is that of the client area, so the title bar is added for the outer
    // size.
    const int width = m_template.width, height = m_template.height + kTitleHeight;
    platform::WindowHandle stage = platform::kNoWindow;
    if (const CShlGlobals* g = Get_ShlGlobals()) stage = g->mHwndCurrent;
    auto shown = [windows](platform::WindowHandle w) { return windows->IsVisible(w) && !windows->IsMinimised(w); };
    // A box without an owner belongs to the front window of the program: the one the user is looking at.
    platform::WindowHandle candidate = m_owner;
    const platform::WindowHandle front = windows->FrontWindow();
    // A modal box goes to its owner if that can be seen, else to the front window, else to the
    // stage. A modeless one belongs to the stage.
    if (!m_modeless && !shown(candidate)) candidate = front != platform::kNoWindow ? front : stage;
    if (m_modeless) candidate = stage;
    const auto* presenter = dynamic_cast<const platform::WindowPresenter*>(platform::CurrentPresenter());
    const XRect client = windows->ClientRect(candidate);
    // Drawn inside the stage only when no other window of the program would cover it there.
    const bool inside = !m_modeless && !m_ownWindow && presenter && candidate != platform::kNoWindow &&
                        presenter->Window() == candidate && front == candidate && client.Width() >= width &&
                        client.Height() >= height;
    if (inside) {
        m_host = candidate;
        // In a client area of 640x480, a box of 300x180 including its title bar starts at 170,
        // 150.
        const int x = (client.Width() - width) / 2, y = (client.Height() - height) / 2;
        m_where = XRect(x, y, x + width, y + height);
        return;
    }
    // No window of the program can hold the box: it gets one of its own in the middle of the screen.
    const XRect screen = windows->WorkArea();
    int x = screen.left + (screen.Width() - width) / 2, y = screen.top + (screen.Height() - height) / 2;
    // A position given in the template counts for modeless boxes; modal ones stay centred in the
    // work area.
    if (m_modeless && m_template.origin) x = m_template.origin->x, y = m_template.origin->y;
    const XRect rect(x, y, x + width, y + height);
    // The window holds nothing but the box, so the box starts at 0, 0 in it. Hit and HandleInput
    // subtract m_where and thus serve both ways of showing.
    m_where = XRect(0, 0, width, height);
    // A box that already has its window keeps it; a resize just moves it.
    if (m_ownWindow && windows->IsWindow(m_host)) {
        windows->MoveWindow(m_host, rect);
        return;
    }
    platform::WindowDesc desc;
    desc.title = m_template.title;
    desc.rect = rect;
    desc.style = platform::WindowStyle::kPopup;
    desc.owner = candidate;
    // The procedure holds `this`, so the window must be gone before the dialog is. Unshow, which
    // the destructor calls, destroys it.
    desc.procedure = [this, windows](platform::WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        if (id == platform::kMsgPaint) {
            windows->TakePaintRect(w);
            if (m_port) Redraw();
            return 0;
        }
        // Closing it is the dialog's own decision.
        if (id == platform::kMsgClose) {
            if (m_modeless) Close();
            return 0;
        }
        // A modal box takes its input in its own pump; a modeless one through the program's.
        if (m_modeless && (IsMouse(id) || IsKey(id))) {
            HandleInput(platform::Message{w, id, first, second});
            return 0;
        }
        // The low 16 bits carry the id. An open menu is asked first, so in a modeless box a
        // command it does not know can still press a button with that id.
        if (id == platform::kMsgCommand && m_menu && ChooseMenuItem(static_cast<int>(first & 0xFFFF))) return 0;
        if (m_modeless && id == platform::kMsgCommand) {
            Press(static_cast<int>(first & 0xFFFF));
            return 0;
        }
        // The program's own messages (and those of the boxes, 1024 up) go to the procedure.
        if (m_modeless && m_procedure && (id >= 1024 && id != platform::kMsgScreenSaverRequest)) {
            m_messageParams = {first, second};
            // Set to 0 each time, so that a result left from an earlier message is not returned.
            // Returning true from the procedure passes m_messageResult back to the sender; false
            // lets the default handling go on.
            m_messageResult = 0;
            if (m_procedure(*this, XDialogEvent::kMessage, static_cast<int>(id))) return m_messageResult;
        }
        return windows->DefaultProcedure(w, id, first, second);
    };
    m_host = windows->CreateWindow(desc);
    // If no window could be made the box still runs, but Redraw has nowhere to show it.
    m_ownWindow = m_host != platform::kNoWindow;
    if (m_ownWindow && !m_modeless) windows->ShowWindow(m_host, platform::ShowCommand::kShow);
}

void XDialog::Redraw()
{
    const int width = m_template.width, height = m_template.height + kTitleHeight;
    // The port is kept from one redraw to the next and made anew when the size has changed.
    if (!m_port || m_port->GetSize() != XPoint(width, height)) {
        m_port = std::make_unique<XDrawPort>();
        XRect r(0, 0, width, height);
        m_port->XInitPort(&r, 24, false, true, false);
    }
    // Draw calls the procedure for kDrawItem and kPaint. It must not use setters that redraw while
    // handling these, as each would come straight back here.
    Draw(*m_port);
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || m_host == platform::kNoWindow) return;
    auto* presenter = dynamic_cast<platform::WindowPresenter*>(platform::CurrentPresenter());
    if (!m_ownWindow && presenter && presenter->Window() == m_host) {
        // The box's own address is the key of its overlay, and Unshow removes it by the same key.
        presenter->SetOverlay(reinterpret_cast<uintptr_t>(this), m_where, m_port->GetBits(), m_port->GetRowBytes());
        return;
    }
    const XRect all[] = {XRect(0, 0, width, height)};
    windows->Present(m_host, m_port->GetBits(), width, height, m_port->GetRowBytes(), all, {m_where.left, m_where.top});
}

std::unique_ptr<XDrawPort> XDialog::Picture()
{
    // Draws into a fresh port instead of m_port, so it works for a box that is no longer shown;
    // RunModal calls it after Unshow.
    auto picture = std::make_unique<XDrawPort>();
    XRect r(0, 0, m_template.width, m_template.height + kTitleHeight);
    picture->XInitPort(&r, 24, false, true, false);
    // What the procedure paints goes into the picture too.
    m_drawing = picture.get();
    Draw(*picture);
    // The port dies with the caller's pointer, so it must not stay behind as the drawing target.
    m_drawing = nullptr;
    return picture;
}

bool WriteDialogPng(XDrawPort& picture, const std::string& path, std::string* error)
{
    const XPoint size = picture.GetSize();
    platform::Framebuffer frame;
    frame.Resize(size.x, size.y);
    const platform::BgrBuffer bits{picture.GetBits(), size.x, size.y, picture.GetRowBytes()};
    const XRect all[] = {XRect(0, 0, size.x, size.y)};
    // Each caller may pass a null error pointer, so the reason is stored only where there is room
    // for it.
    if (!frame.CopyRects(bits, all, {0, 0})) {
        if (error) *error = "the picture cannot be read";
        return false;
    }
    return frame.WritePng(path, error);
}

void XDialog::Draw(XDrawPort& port)
{
    const int width = m_template.width, height = m_template.height + kTitleHeight;
    port.XFillRect(XRect(0, 0, width, height), kFace);
    port.XFrameRect(XRect(0, 0, width, height), kDark);
    Bevel(port, XRect(1, 1, width - 1, height - 1), kLight, kShadow);
    port.XFillRect(XRect(3, 3, width - 3, kTitleHeight - 1), kCaption);
    const platform::FontSpec titleFont = DialogFont(true);
    DrawLine(port, XRect(6, 3, width - 6, kTitleHeight - 1), 8, 3 + (kTitleHeight - 4 - LineHeight(titleFont)) / 2,
             m_template.title, titleFont, kLight);

    const platform::FontSpec font = DialogFont();
    const int lineHeight = LineHeight(font);
    // Controls are painted in template order, so a later one covers an earlier one where they
    // overlap.
    for (const Control& c : m_controls) {
        if (!c.visible) continue;
        XRect r = c.item.rect;
        r.Offset(0, kTitleHeight);
        switch (c.item.kind) {
        case XControlKind::kStatic: {
            int y = r.top;
            // Lines beyond the rectangle are cut off by the clip, not by the loop.
            for (const std::string& line : WrapText(c.item.caption, std::max(r.Width(), 1), font)) {
                DrawLine(port, r, r.left, y, line, font, kInk);
                y += lineHeight;
            }
            break;
        }
        case XControlKind::kButton: {
            const bool down = c.pushed;
            if (c.item.style & kStyleOwnerDrawn) {
                // What the procedure needs to paint the button is left in m_drawItem before the
                // call; the index -1 tells a button from a list item. Nothing else is drawn for
                // it.
                m_drawItem = {&port, r, c.item.id, -1, down, !c.Enabled()};
                if (m_procedure) m_procedure(*this, XDialogEvent::kDrawItem, c.item.id);
                break;
            }
            if (c.item.isDefault) port.XFrameRect(r, kInk);
            // The default button's black frame takes one pixel on each side, and the button is
            // drawn smaller to fit inside.
            XRect inner = c.item.isDefault ? XRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1) : r;
            Bevel(port, inner, down ? kDark : kLight, down ? kLight : kDark);
            const int w = TextWidth(font, c.item.caption), shift = down ? 1 : 0;
            const int tx = inner.left + (inner.Width() - w) / 2 + shift, ty = inner.top + (inner.Height() - lineHeight) / 2 + shift;
            // A light copy one pixel down and right, with the grey caption over it, makes disabled
            // text look engraved. The order matters, or the light copy would cover the grey.
            if (!c.Enabled()) DrawLine(port, inner, tx + 1, ty + 1, c.item.caption, font, kLight);
            DrawLine(port, inner, tx, ty, c.item.caption, font, c.Enabled() ? kInk : kGreyText);
            break;
        }
        case XControlKind::kCheckBox: {
            const int box = 13, top = r.top + (r.Height() - box) / 2;
            const XRect square(r.left, top, r.left + box, top + box);
            port.XFillRect(square, kLight);
            Bevel(port, square, kShadow, kLight);
            // The columns of the tick start 5, 6, 7, 8, 7, 6 and 5 pixels below the square's top
            // and are 3 tall, so they stay inside the 13 pixel box.
            if (c.checked)
                for (int i = 0; i < 7; ++i) {
                    // A tick: down three pixels, then up four.
                    const int x = square.left + 3 + i, y = square.top + (i < 3 ? 5 + i : 9 - (i - 2));
                    port.XFillRect(XRect(x, y, x + 1, y + 3), kInk);
                }
            DrawLine(port, r, r.left + box + 5, r.top + (r.Height() - lineHeight) / 2, c.item.caption, font,
                     c.Enabled() ? kInk : kGreyText);
            break;
        }
        case XControlKind::kRadio: {
            const int d = 12, top = r.top + (r.Height() - d) / 2;
            const XRect ring(r.left, top, r.left + d, top + d);
            // Three discs over one another: a grey one of 12, the field of 10 that leaves a ring
            // of one pixel, and a dot of 4 when checked.
            FillDisc(port, ring, kShadow);
            FillDisc(port, XRect(ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1), c.Enabled() ? kField : kFace);
            if (c.checked) FillDisc(port, XRect(ring.left + 4, ring.top + 4, ring.right - 4, ring.bottom - 4), kInk);
            DrawLine(port, r, r.left + d + 5, r.top + (r.Height() - lineHeight) / 2, c.item.caption, font,
                     c.Enabled() ? kInk : kGreyText);
            break;
        }
        case XControlKind::kEdit:
            DrawEdit(port, c, r);
            break;
        case XControlKind::kList:
            DrawList(port, const_cast<Control&>(c), r);
            break;
        case XControlKind::kPicture:
            if (c.picture) DrawPicture(port, r, *c.picture, PlacePicture(r, c.picture->GetSize().x, c.picture->GetSize().y, c.stretch));
            break;
        case XControlKind::kGroupBox: {
            // The frame starts half a line down, so that the caption sits on its top edge.
            const XRect frame(r.left, r.top + lineHeight / 2, r.right, r.bottom);
            port.XFrameRect(frame, kShadow);
            port.XFrameRect(XRect(frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1), kLight);
            // The light frame, shifted by one pixel, has painted over parts of the first, so the
            // shadow is drawn a second time to stay whole.
            port.XFrameRect(frame, kShadow);
            if (!c.item.caption.empty()) {
                const int w = TextWidth(font, c.item.caption);
                // Clears the frame behind the caption with 2 pixels to spare on both sides: the
                // text begins at 8, the gap at 6.
                port.XFillRect(XRect(r.left + 6, r.top, r.left + 10 + w, r.top + lineHeight), kFace);
                DrawLine(port, r, r.left + 8, r.top, c.item.caption, font, kInk);
            }
            break;
        }
        case XControlKind::kIcon:
            DrawIcon(port, r, c.item.caption);
            break;
        case XControlKind::kScrollBar: {
            const bool vertical = c.item.style & kStyleVertical;
            const XRect t = vertical ? Transposed(r) : r;
            // The arrows are square, but take no more than half the bar each, so they cannot
            // overlap in a very short one.
            const int a = std::min(t.Height(), t.Width() / 2);
            port.XFillRect(r, CXRGBColor(232, 230, 226));
            XRect left(t.left, t.top, t.left + a, t.bottom), right(t.right - a, t.top, t.right, t.bottom);
            if (vertical) left = Transposed(left), right = Transposed(right);
            for (const XRect& arrow : {left, right}) {
                port.XFillRect(arrow, kFace);
                Bevel(port, arrow, kLight, kDark);
            }
            if (vertical) {
                DrawArrowUpDown(port, left, false);
                DrawArrowUpDown(port, right, true);
            } else {
                DrawArrow(port, left, false);
                DrawArrow(port, right, true);
            }
            XRect thumb = ThumbRect(c);
            // ThumbRect answers in client coordinates and the port has the title bar on top.
            thumb.Offset(0, kTitleHeight);
            port.XFillRect(thumb, kFace);
            Bevel(port, thumb, kLight, kDark);
            break;
        }
        }
    }
    // Last, so what the procedure paints lies over the controls.
    if (m_procedure) m_procedure(*this, XDialogEvent::kPaint, 0);
}

void XDialog::DrawEdit(XDrawPort& port, const Control& c, const XRect& r)
{
    const platform::FontSpec font = DialogFont();
    const int lineHeight = LineHeight(font);
    // A read-only edit gets the grey field of a disabled one, but keeps black text and can still
    // show a selection.
    const bool enabled = c.Enabled() && !(c.item.style & kStyleReadOnly);
    port.XFillRect(r, enabled ? kField : kFace);
    Bevel(port, r, kShadow, kLight);
    const XRect inside(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    const bool multi = c.item.style & kStyleMultiLine;
    const int first = std::min(c.selFirst, c.selEnd), end = std::max(c.selFirst, c.selEnd);
    const std::string& text = c.item.caption;
    const std::vector<std::string_view> lines = EditLines(text);
    const bool focused = m_focusId == c.item.id && c.Enabled();
    int offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The scroll moves rows in a multi-line edit and pixels across in a single-line one, so
        // just one of row and x uses it.
        const int row = static_cast<int>(i) - (multi ? c.scroll : 0);
        const int y = inside.top + 1 + row * lineHeight;
        const int x = inside.left + 1 - (multi ? 0 : c.scroll);
        if (row >= 0 && y < inside.bottom) {
            // The selected part of the line on the highlight, in white.
            const int a = std::clamp(first - offset, 0, static_cast<int>(line.size()));
            // The selection in bytes of this line: for a selection from 3 to 8 and a line of 4
            // that starts at offset 5, a is 0 and b is 3, and the first three bytes are
            // highlighted.
            const int b = std::clamp(end - offset, 0, static_cast<int>(line.size()));
            const int xa = x + EditWidth(font, line.substr(0, size_t(a))), xb = x + EditWidth(font, line.substr(0, size_t(b)));
            if (b > a && focused) port.XFillRect(XRect(xa, y, xb, y + lineHeight), kCaption);
            const CXRGBColor ink = c.Enabled() ? kInk : kGreyText;
            // Each run between tabs where the line's layout puts it; the tabs themselves are not drawn.
            for (size_t from = 0; from < line.size();) {
                size_t to = line.find('\t', from);
                if (to == std::string_view::npos) to = line.size();
                // Cuts the run into the parts before, in and after the selection: a run of 0 to 10
                // with 3 to 6 selected gives 0, 3, 6, 10. The middle part is drawn in white, and
                // empty parts are skipped.
                const int cut[] = {int(from), std::clamp(a, int(from), int(to)), std::clamp(b, int(from), int(to)), int(to)};
                for (int k = 0; k < 3; ++k)
                    if (cut[k + 1] > cut[k])
                        DrawLine(port, inside, x + EditWidth(font, line.substr(0, size_t(cut[k]))), y,
                                 std::string(line.substr(size_t(cut[k]), size_t(cut[k + 1] - cut[k]))), font,
                                 k == 1 && focused ? kLight : ink);
                from = to + 1;
            }
            const int caret = c.selEnd - offset;
            // The caret shows when nothing is selected. It may stand after the last byte, so the
            // line's size itself counts as inside.
            if (focused && first == end && caret >= 0 && caret <= static_cast<int>(line.size())) {
                const int cx = x + EditWidth(font, line.substr(0, size_t(caret)));
                XRect bar(cx, y, cx + 1, y + lineHeight);
                bar.Intersect(bar, inside);
                port.XFillRect(bar, kInk);
            }
        }
        // The extra 1 is the newline that EditLines left out of the line.
        offset += static_cast<int>(line.size()) + 1;
    }
}

void XDialog::DrawList(XDrawPort& port, Control& c, const XRect& r)
{
    const platform::FontSpec font = DialogFont();
    const int lineHeight = LineHeight(font);
    port.XFillRect(r, kField);
    Bevel(port, r, kShadow, kLight);
    const int columns = ListColumns(c), rows = ListRows(c);
    const bool icons = c.item.cell.x > 0 && c.item.cell.y > 0;
    const int cellWidth = icons ? c.item.cell.x : r.Width() - 4, cellHeight = icons ? c.item.cell.y : lineHeight + 2;
    const XRect inside(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int index = (c.scroll + row) * columns + column;
            // The cells are filled in item order, so once one lies past the last item, the rest do
            // too.
            if (index >= static_cast<int>(c.items.size())) return;
            const XRect cell(inside.left + column * cellWidth, inside.top + row * cellHeight,
                             inside.left + (column + 1) * cellWidth, inside.top + (row + 1) * cellHeight);
            const bool selected = index == c.pos;
            if (c.item.style & kStyleOwnerDrawn) {
                // In a list the item's index and whether it is selected go to the procedure, which
                // paints the whole cell, highlight included.
                m_drawItem = {&port, cell, c.item.id, index, selected, !c.Enabled()};
                if (m_procedure) m_procedure(*this, XDialogEvent::kDrawItem, c.item.id);
                continue;
            }
            const std::string& text = c.items[size_t(index)].text;
            if (selected) port.XFillRect(cell, kCaption);
            const int w = TextWidth(font, text);
            const int x = icons ? cell.left + (cell.Width() - w) / 2 : cell.left + 2;
            // In a list of icon cells the text stands at the bottom, centred; in a plain list it
            // fills the row from the left.
            const int y = icons ? cell.bottom - lineHeight - 1 : cell.top + 1;
            DrawLine(port, cell, x, y, text, font, selected ? kLight : kInk);
        }
}

XDialog::Control* XDialog::Hit(XPoint client)
{
    // From the host window's client area to the box's own, below the title bar. Labels, group
    // boxes and disabled controls are passed over, so a group box does not catch clicks meant for
    // what it surrounds.
    const XPoint p(client.x - m_where.left, client.y - m_where.top - kTitleHeight);
    for (Control& c : m_controls)
        if (c.visible && c.Enabled() &&
            (c.item.kind == XControlKind::kButton || c.item.kind == XControlKind::kCheckBox ||
             c.item.kind == XControlKind::kScrollBar || c.item.kind == XControlKind::kRadio ||
             c.item.kind == XControlKind::kEdit || c.item.kind == XControlKind::kList) &&
            c.item.rect.Contains(p))
            return &c;
    return nullptr;
}

// In dialog client coordinates: square, as tall as the bar, between the arrows (a vertical bar is laid out as
// a horizontal one, across and down swapped).
XRect XDialog::ThumbRect(const Control& c)
{
    const bool vertical = c.item.style & kStyleVertical;
    const XRect r = vertical ? Transposed(c.item.rect) : c.item.rect;
    const int a = std::min(r.Height(), r.Width() / 2);
    // Two arrows and the thumb itself leave the rest to travel. A bar of 200x16 with range 0 to
    // 100 has 152 pixels, and position 50 puts the thumb at 16 + 76 = 92 from the left.
    const int travel = std::max(0, r.Width() - 3 * a), span = c.high - c.low;
    const int x = r.left + a + (span > 0 ? (c.pos - c.low) * travel / span : 0);
    const XRect thumb(x, r.top, x + a, r.bottom);
    return vertical ? Transposed(thumb) : thumb;
}

int XDialog::ThumbPosAt(const Control& c, int x) const
{
    const XRect r = (c.item.style & kStyleVertical) ? Transposed(c.item.rect) : c.item.rect;
    const int a = std::min(r.Height(), r.Width() / 2);
    const int travel = r.Width() - 3 * a, span = c.high - c.low;
    if (travel <= 0 || span <= 0) return c.low;
    // Measured from the thumb's middle at its lowest position, so the thumb centres under the
    // pointer. In a bar of 200x16 with range 0 to 100, x 100 gives 76, and (7600 + 76) / 152 = 50.
    const int along = x - (r.left + a + a / 2);
    // Half of the travel is added with the sign of the distance, which rounds to the nearest
    // position on both sides of the start. A pointer dragged past either end stays at that end.
    return std::clamp(c.low + (along * span + (along >= 0 ? travel / 2 : -travel / 2)) / travel, c.low, c.high);
}

XDialog::ScrollPart XDialog::HitScrollBar(const Control& c, XPoint local) const
{
    const bool vertical = c.item.style & kStyleVertical;
    const XRect r = vertical ? Transposed(c.item.rect) : c.item.rect;
    // The point is swapped along with the bar, so the tests below compare across for both
    // directions.
    if (vertical) local = XPoint(local.y, local.x);
    if (!r.Contains(local)) return ScrollPart::kNone;
    const int a = std::min(r.Height(), r.Width() / 2);
    if (local.x < r.left + a) return ScrollPart::kLeftArrow;
    if (local.x >= r.right - a) return ScrollPart::kRightArrow;
    const XRect thumb = vertical ? Transposed(ThumbRect(c)) : ThumbRect(c);
    if (local.x < thumb.left) return ScrollPart::kPageLeft;
    if (local.x >= thumb.right) return ScrollPart::kPageRight;
    return ScrollPart::kThumb;
}

namespace {
XDialog::MenuFilter g_menuFilter = nullptr;
} // namespace

void XDialog::SetMenuFilter(MenuFilter filter) { g_menuFilter = filter; }

void XDialog::HandleInput(const platform::Message& m)
{
    // While a menu is open its filter sees the input first, and what it takes does not reach the
    // controls.
    if (m_menu && g_menuFilter && g_menuFilter(m.window, m.id, m.first, m.second)) return;
    platform::WindowSystem* windows = platform::Windows();
    switch (m.id) {
    case platform::kMsgLeftDown:
    // A double click scrolls or presses like a plain one, so fast clicking on an arrow loses no
    // click.
    case platform::kMsgLeftDoubleClick:
        if (Control* c = Hit(platform::UnpackPoint(m.second)); c && c->item.kind == XControlKind::kScrollBar) {
            const XPoint client = platform::UnpackPoint(m.second);
            const XPoint local(client.x - m_where.left, client.y - m_where.top - kTitleHeight);
            const int id = c->item.id;
            switch (HitScrollBar(*c, local)) {
            case ScrollPart::kLeftArrow: Scroll(id, XScrollCode::kLineLeft); break;
            case ScrollPart::kRightArrow: Scroll(id, XScrollCode::kLineRight); break;
            case ScrollPart::kPageLeft: Scroll(id, XScrollCode::kPageLeft); break;
            case ScrollPart::kPageRight: Scroll(id, XScrollCode::kPageRight); break;
            case ScrollPart::kThumb:
                m_draggedThumb = id;
                // With the mouse captured, moves and the release still arrive when the pointer
                // leaves the box.
                if (windows) windows->SetCapture(m_host);
                break;
            case ScrollPart::kNone: break;
            }
        } else if (c && (c->item.kind == XControlKind::kEdit || c->item.kind == XControlKind::kList)) {
            const XPoint client = platform::UnpackPoint(m.second);
            const XPoint local(client.x - m_where.left, client.y - m_where.top - kTitleHeight);
            m_focusId = c->item.id;
            if (c->item.kind == XControlKind::kList) {
                // A double click counts when it lands on the item already selected, normally by
                // its first click. On another item it just selects, and on empty space it does
                // nothing.
                const int index = ListHit(*c, local);
                if (m.id == platform::kMsgLeftDoubleClick && index >= 0 && index == c->pos)
                    DoubleClickListItem(c->item.id, index);
                else if (index >= 0)
                    SelectListItem(c->item.id, index);
            } else if (m.id == platform::kMsgLeftDoubleClick) {
                SelectAll(c->item.id);
            } else {
                // The caret goes to the character boundary nearest the click.
                const platform::FontSpec font = DialogFont();
                const std::string& text = c->item.caption;
                const bool multi = c->item.style & kStyleMultiLine;
                const int line = multi ? c->scroll + (local.y - c->item.rect.top - kEditMargin) / LineHeight(font) : 0;
                const std::vector<std::string_view> lines = EditLines(text);
                // A click above the first line or below the last goes to the nearest one.
                const int at = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
                const std::string_view row = lines[size_t(at)];
                const int x = local.x - c->item.rect.left - kEditMargin + (multi ? 0 : c->scroll);
                // The nearest place between two characters, never inside one of several bytes.
                size_t column = 0;
                while (column < row.size()) {
                    const size_t next = Utf8NextBoundary(row, column);
                    // Stops before a character when x lies in its left half: for one from 10 to
                    // 16, x 12 has 4 pixels to its end and 2 to its start, so the caret stays
                    // before it; x 14 goes past it.
                    if (EditWidth(font, row.substr(0, next)) - x > x - EditWidth(font, row.substr(0, column))) break;
                    column = next;
                }
                c->selFirst = c->selEnd = LineStart(text, at) + static_cast<int>(column);
            }
            if (!m_ended) Redraw();
        } else if (c) {
            m_pressedId = c->item.id;
            // Push buttons alone are drawn pressed; check boxes and radios wait for the release to
            // change.
            c->pushed = c->item.kind == XControlKind::kButton;
            if (windows) windows->SetCapture(m_host);
            Redraw();
        }
        break;
    case platform::kMsgMouseMove:
        if (const Control* c = m_draggedThumb ? Find(m_draggedThumb) : nullptr) {
            const XPoint client = platform::UnpackPoint(m.second);
            const int along = (c->item.style & kStyleVertical) ? client.y - m_where.top - kTitleHeight : client.x - m_where.left;
            // The thumb follows if the procedure answers by setting the position; a position is
            // reported for each move, even an unchanged one.
            Scroll(m_draggedThumb, XScrollCode::kThumbTrack, ThumbPosAt(*c, along));
        }
        break;
    case platform::kMsgLeftUp: {
        if (windows) windows->ReleaseCapture();
        if (m_draggedThumb) {
            // The release ends the drag and must not count as a click on whatever lies under the
            // pointer.
            m_draggedThumb = 0;
            break;
        }
        Control* c = Hit(platform::UnpackPoint(m.second));
        const int pressed = m_pressedId;
        m_pressedId = 0;
        // Done before Press, so a redraw made by the procedure already shows the button up.
        // Releasing anywhere but on the pressed control calls it off.
        for (Control& each : m_controls) each.pushed = false;
        if (c && c->item.id == pressed)
            Press(pressed);
        else
            Redraw();
        break;
    }
    case platform::kMsgChar: {
        Control* c = Find(m_focusId);
        const unsigned char ch = static_cast<unsigned char>(m.first);
        // Control characters come as keys.
        if (c && c->item.kind == XControlKind::kEdit && ch >= 0x20 && ch != 0x7F) {
            // A character of several bytes goes in whole or not at all, so the edit's limit never splits it.
            if ((ch & 0xC0) == 0x80) {
                if (c->typing.empty()) break; // a stray continuation byte
                c->typing += char(ch);
            } else {
                // A new first byte drops an unfinished character before it.
                c->typing.assign(1, char(ch));
            }
            // Text comes one byte to a message. For a character sent as C3 A9, the first byte
            // announces a length of 2 and waits here; the second completes it and both go in
            // together.
            if (c->typing.size() < Utf8SequenceLength(static_cast<unsigned char>(c->typing[0]))) break;
            if (Utf8SequenceLength(static_cast<unsigned char>(c->typing[0])) != 0) ReplaceSelection(*c, c->typing, true);
            c->typing.clear();
            break;
        }
        // Reached when no edit has the focus, so letters typed into an edit do not press buttons.
        if (const int id = ButtonForLetter(ch)) Press(id);
        break;
    }
    case platform::kMsgKeyDown: {
        Control* focus = Find(m_focusId);
        const bool control = windows && windows->IsKeyDown(platform::kKeyControl);
        if (m.first == platform::kKeyTab) {
            // The next edit or list takes the keys.
            const size_t count = m_controls.size();
            // Without a focus the search starts behind the last control, so the first one tried is
            // index 0. It goes once round and comes to the present one last, which then keeps the
            // focus.
            size_t at = focus ? size_t(focus - m_controls.data()) : count - 1;
            for (size_t n = 0; n < count; ++n) {
                at = (at + 1) % count;
                const Control& next = m_controls[at];
                if (next.visible && next.Enabled() && (next.item.kind == XControlKind::kEdit || next.item.kind == XControlKind::kList)) {
                    SetFocus(next.item.id);
                    break;
                }
            }
            break;
        }
        if (focus && focus->item.kind == XControlKind::kEdit && focus->visible) {
            if (m.first == platform::kKeyReturn && (focus->item.style & kStyleMultiLine)) {
                ReplaceSelection(*focus, "\n", true);
                break;
            }
            // Return in a single-line edit and Escape go on to the default button and to Close.
            // Other keys end here, so arrows in an edit do not move a scroll bar.
            if (m.first != platform::kKeyReturn && m.first != platform::kKeyEscape) {
                EditKey(*focus, static_cast<uint32_t>(m.first), control);
                break;
            }
        }
        if (focus && focus->item.kind == XControlKind::kList && focus->visible &&
            (m.first == platform::kKeyUp || m.first == platform::kKeyDown || m.first == platform::kKeyLeft || m.first == platform::kKeyRight)) {
            // Up and down move by a whole row, left and right by one item. With nothing selected
            // the first key takes item 0, and a step past either end is ignored.
            const int step = (m.first == platform::kKeyUp || m.first == platform::kKeyDown) ? ListColumns(*focus) : 1;
            const int forward = (m.first == platform::kKeyDown || m.first == platform::kKeyRight) ? step : -step;
            const int to = focus->pos < 0 ? 0 : focus->pos + forward;
            if (to >= 0 && to < static_cast<int>(focus->items.size())) SelectListItem(focus->item.id, to);
            break;
        }
        if (focus && focus->item.kind == XControlKind::kList && m.first == platform::kKeyReturn && focus->pos >= 0) {
            // Return on a selected item acts as a double click and so comes before the default
            // button.
            DoubleClickListItem(focus->item.id, focus->pos);
            break;
        }
        // Asked after the focused edit and list have had their turn; a key for which the box has
        // no bar goes on.
        if (ScrollByKey(static_cast<uint32_t>(m.first))) break;
        if (m.first == platform::kKeyEscape) {
            Close();
        } else if (m.first == platform::kKeyReturn) {
            for (const Control& c : m_controls)
                if (c.visible && c.item.isDefault && c.item.kind == XControlKind::kButton) {
                    // Press does its own check, so a disabled default button swallows Return
                    // without effect.
                    Press(c.item.id);
                    break;
                }
        }
        break;
    }
    default:
        break;
    }
}

int XDialog::ButtonForLetter(unsigned char letter) const
{
    // A button answers to its marked letter ("&Yes"), else to its first one, when no other button shares it.
    if (!std::isalnum(letter)) return 0;
    int found = 0;
    for (const Control& c : m_controls) {
        if (!c.visible || !c.Enabled() || c.item.kind != XControlKind::kButton || c.item.caption.empty()) continue;
        const std::string& caption = c.item.caption;
        const size_t mark = caption.find('&');
        // A mark at the very end has no letter after it, and the first letter serves instead.
        const char key = mark != std::string::npos && mark + 1 < caption.size() ? caption[mark + 1] : caption[0];
        if (std::tolower(static_cast<unsigned char>(key)) != std::tolower(letter)) continue;
        // A second button with the same letter makes the choice unclear: with "Open" and "OK" the
        // letter o presses neither.
        if (found) return 0;
        found = c.item.id;
    }
    return found;
}

bool XDialog::ScrollByKey(uint32_t key)
{
    // Left and right move the box's level bar, the others its upright one, as a click on its arrows or its trough.
    struct KeyScroll {
        uint32_t key;
        bool vertical;
        XScrollCode code;
    };
    static constexpr KeyScroll kKeys[] = {
        {platform::kKeyLeft, false, XScrollCode::kLineLeft},   {platform::kKeyRight, false, XScrollCode::kLineRight},
        {platform::kKeyUp, true, XScrollCode::kLineLeft},      {platform::kKeyDown, true, XScrollCode::kLineRight},
        {platform::kKeyPageUp, true, XScrollCode::kPageLeft},  {platform::kKeyPageDown, true, XScrollCode::kPageRight},
    };
    // The vertical bar uses the codes of the horizontal one, with left for up and right for down,
    // as HitScrollBar does. The first visible and enabled bar of the right direction gets the key.
    for (const KeyScroll& k : kKeys) {
        if (k.key != key) continue;
        for (const Control& c : m_controls)
            if (c.visible && c.Enabled() && c.item.kind == XControlKind::kScrollBar &&
                ((c.item.style & kStyleVertical) != 0) == k.vertical)
                return Scroll(c.item.id, k.code);
    }
    return false;
}

XDialogRecord XDialog::MakeRecord() const
{
    XDialogRecord record;
    record.templateId = m_template.id;
    record.title = m_template.title;
    record.width = m_template.width;
    record.height = m_template.height;
    for (const Control& c : m_controls) {
        // Hidden controls are left out, so the record shows what a user could have read.
        if (!c.visible) continue;
        if (c.item.kind == XControlKind::kStatic) record.text += (record.text.empty() ? "" : "\n") + c.item.caption;
        if (c.item.kind == XControlKind::kButton) record.buttons.push_back(c.item.caption);
        if (c.item.kind == XControlKind::kCheckBox || c.item.kind == XControlKind::kRadio)
            record.checkBoxes.push_back(c.item.caption);
    }
    return record;
}

void XDialog::Unshow()
{
    platform::WindowSystem* windows = platform::Windows();
    if (m_ownWindow) {
        if (windows) windows->DestroyWindow(m_host);
        // Cleared at once, so a second Unshow does not destroy the window again.
        m_ownWindow = false;
    } else if (auto* presenter = dynamic_cast<platform::WindowPresenter*>(platform::CurrentPresenter())) {
        presenter->RemoveOverlay(reinterpret_cast<uintptr_t>(this));
    }
    m_host = platform::kNoWindow;
    // Without a port the setters no longer redraw, so the controls can still be changed after the
    // box has gone.
    m_port.reset();
}

// Plays the script's steps that belong to this box, in order, until one ends it or the steps run out. A step of
// another template, or one the box cannot do, stops the script.
bool RunBoxSteps(XDialog& d, XDialogScript& script, XDialogRecord& record)
{
    auto fail = [&](const XBoxStep& step, const std::string& why) {
        script.Fail(step.where + ": " + why);
        return false;
    };
    while (!d.m_ended && script.HasStep()) {
        // A copy, because the step is dropped from the script before its values are used.
        const XBoxStep step = script.NextStep();
        const std::string box = "box " + std::to_string(d.TemplateId());
        if (step.templateId != d.TemplateId())
            return fail(step, "a step for box " + std::to_string(step.templateId) + ", but " + box + " (\"" +
                                  d.Title() + "\") showed");
        // Dropped before it is carried out: the procedure may open another box, whose RunModal
        // plays the same script and must find the next step at the front.
        script.DropStep();
        XDialog::Control* c = d.Find(step.controlId);
        const std::string control = box + " control " + std::to_string(step.controlId);
        const bool usable = c && c->visible && c->Enabled();
        switch (step.action) {
        case XBoxStep::Action::kPress:
            // Noted before the press, so a refused one appears in the record too.
            record.pressed.push_back(step.controlId);
            if (!d.Press(step.controlId)) return fail(step, control + " cannot be pressed");
            break;
        case XBoxStep::Action::kText:
            if (!usable || c->item.kind != XControlKind::kEdit) return fail(step, control + " is not an edit that takes text");
            d.SetFocus(step.controlId);
            // The old text is selected and removed first, so the step's value replaces it.
            d.SelectAll(step.controlId);
            // As the user types: characters the edit refuses are left out.
            if (!d.ReplaceSelection(*c, "", false)) return fail(step, control + " takes no text");
            d.TypeText(step.controlId, step.value);
            break;
        case XBoxStep::Action::kCheck: {
            if (!usable || (c->item.kind != XControlKind::kCheckBox && c->item.kind != XControlKind::kRadio))
                return fail(step, control + " is not a check box or radio");
            const bool want = step.value != "0";
            // Pressing cannot clear a radio, so asking a checked one for "0" skips the press and
            // fails at the next test. A control already in the wanted state is not pressed and
            // sends no command.
            if (c->checked != want && !(c->item.kind == XControlKind::kRadio && !want)) d.Press(step.controlId);
            if (c->checked != want) return fail(step, control + " cannot be set to " + step.value);
            break;
        }
        case XBoxStep::Action::kSelect:
            // The value is the item's index; -1 clears the selection, and text that is no number
            // counts as 0.
            if (!usable || !d.SelectListItem(step.controlId, std::atoi(step.value.c_str())))
                return fail(step, control + " has no item " + step.value);
            break;
        case XBoxStep::Action::kMenu:
            record.pressed.push_back(step.controlId);
            if (!d.ChooseMenuItem(step.controlId))
                return fail(step, box + " shows no menu with an enabled item " + std::to_string(step.controlId));
            break;
        case XBoxStep::Action::kScroll:
            if (!usable || c->item.kind != XControlKind::kScrollBar) return fail(step, control + " is not a scroll bar");
            // The thumb position goes to the procedure as written, not clamped to the bar's range.
            d.Scroll(step.controlId, XScrollCode::kThumbTrack, std::atoi(step.value.c_str()));
            break;
        }
    }
    return true;
}

int XDialog::RunModal(const XDialogTemplate& dialogTemplate, XDialogProc procedure, platform::WindowHandle owner,
                      intptr_t param)
{
    if (platform::DisplayLost()) {
        // Nobody can see or answer a box any more: what it says goes to the terminal, and it ends unanswered.
        std::string text;
        for (const auto& control : dialogTemplate.controls)
            if (control.kind == XControlKind::kStatic && !control.caption.empty())
                text += (text.empty() ? "" : " ") + control.caption;
        std::fprintf(stderr, "kovi5: box \"%s\": %s\n", dialogTemplate.title.c_str(), text.c_str());
        return kNoResult;
    }
    XDialog dialog(dialogTemplate, std::move(procedure), owner, param);
    // Boxes opened from within a box form a chain through m_outer.
    dialog.m_outer = g_current;
    g_current = &dialog;
    // Puts the outer box back when this function is left, by whichever way, before the dialog
    // itself is destroyed.
    struct Restore {
        XDialog& d;
        ~Restore() { g_current = d.m_outer; }
    } restore{dialog};

    if (dialog.m_procedure) dialog.m_procedure(dialog, XDialogEvent::kInit, 0);
    XDialogScript* script = XDialogScript::Installed();
    platform::WindowSystem* windows = platform::Windows();
    // Windows made from here on are opened from the box (a viewer its button opens): they take their own input.
    const platform::WindowHandle firstOpened = windows ? windows->NextHandle() : platform::kNoWindow;
    // The procedure may already have ended the box in kInit; then it is not shown at all, though
    // it is still recorded.
    if (!dialog.m_ended && windows) {
        dialog.Place();
        dialog.Redraw();
    }
    // Taken after kInit, so it holds the texts the procedure filled in, not the bare template's.
    XDialogRecord record = dialog.MakeRecord();
    platform::Trace(platform::kTraceShell, "#### Box \"%s\": %s", record.title.c_str(), record.text.c_str());

    bool answered = false;
    while (!dialog.m_ended) {
        // With a script, or without a window system, no messages are pumped: steps are played
        // first, then answers, and a box that is still open after them is closed.
        if (script || !windows) {
            if (script && script->HasStep()) {
                if (!RunBoxSteps(dialog, *script, record)) {
                    dialog.Close();
                    break;
                }
                answered = dialog.m_ended;
                if (dialog.m_ended) break;
            }
            if (script && script->HasAnswer()) {
                const int id = script->TakeAnswer();
                record.pressed.push_back(id);
                dialog.Press(id);
                // An answer that does not end the box is followed by the next one, so a script can
                // set a check box and then press a button.
                answered = dialog.m_ended;
                continue;
            }
            dialog.Close();
            break;
        }
        platform::Message m;
        if (!windows->GetMessage(m)) {
            // The program is quitting: the box closes and the quit goes on to the outer pump.
            windows->PostQuitMessage(static_cast<int>(static_cast<intptr_t>(m.first)));
            dialog.Close();
            break;
        }
        // Relies on window handles being given out in rising order: one at or above the mark was
        // created while this box was up.
        const bool opened = m.window >= firstOpened && m.window != dialog.m_host && windows->IsWindow(m.window);
        if ((IsMouse(m.id) || IsKey(m.id)) && !opened) {
            // Modal: the box takes the keyboard wherever it was, and the mouse of the program's other windows is
            // dropped.
            if (m.window == dialog.m_host) {
                dialog.HandleInput(m);
            } else if (IsKey(m.id)) {
                // The key is passed on under the box's own window, as though that had the
                // keyboard.
                platform::Message key = m;
                key.window = dialog.m_host;
                dialog.HandleInput(key);
            }
            continue;
        }
        windows->DispatchMessage(m);
    }
    // The procedure may have handled kClose without ending the box, and the loop is left all the
    // same, so the box is ended here.
    if (!dialog.m_ended) dialog.End(kNoResult);
    // A press or drag cut short by the end of the box would otherwise leave the mouse captured by
    // its window.
    if (windows && windows->Capture() == dialog.m_host && dialog.m_host != platform::kNoWindow) windows->ReleaseCapture();
    dialog.Unshow();
    // Drawn in its owner's window, the box is no window of the display: the trace tells a watcher it went.
    platform::Trace(platform::kTraceShell, "#### Box \"%s\" closed: %d", record.title.c_str(), dialog.m_result);
    record.result = dialog.m_result;
    record.answered = answered;
    if (script && script->KeepsPictures()) record.picture = dialog.Picture();
    if (script) script->Record(record);
    return dialog.m_result;
}

XRect DialogUnitsToPixels(const XRect& units)
{
    static const XPoint base = [] {
        const platform::FontSpec font = DialogFont();
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The average width of the 52 letters, rounded to nearest: 312 pixels give 312 / 26 = 12
        // and (12 + 1) / 2 = 6. It is worked out once, on the first call.
        return XPoint((TextWidth(font, letters) / 26 + 1) / 2, LineHeight(font));
    }();
    // Rounds to nearest on both sides of zero: with a base of 6, 7 units are (42 + 2) / 4 = 11
    // pixels and -7 units are -11.
    auto across = [](int u) { return (u * base.x + (u >= 0 ? 2 : -2)) / 4; };
    auto down = [](int u) { return (u * base.y + (u >= 0 ? 4 : -4)) / 8; };
    // The edges are converted, not width and height, so controls that touch in units still touch
    // in pixels.
    return XRect(across(units.left), down(units.top), across(units.right), down(units.bottom));
}

XPicturePlacement PlacePicture(const XRect& item, int w, int h, int stretchType)
{
    XPicturePlacement out{item, XRect(0, 0, std::max(w, 0), std::max(h, 0))};
    const int width = item.Width(), height = item.Height();
    // An empty picture or item leaves nothing to scale, and the divisions below need sizes above
    // zero.
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return out;
    if (stretchType == 0) {
        // Its own size: centred when smaller, its middle shown when larger.
        XRect& d = out.destination;
        XRect& s = out.source;
        // In an item 100 wide, a picture of 60 is drawn from 20 to 80, and one of 140 shows its
        // columns 20 to 120.
        if (w < width) d.left += (width - w) / 2;
        if (w > width) s.left = (w - width) / 2;
        if (h < height) d.top += (height - h) / 2;
        if (h > height) s.top = (h - height) / 2;
        const int shownW = std::min(w, width), shownH = std::min(h, height);
        d.right = d.left + shownW, d.bottom = d.top + shownH;
        s.right = s.left + shownW, s.bottom = s.top + shownH;
    } else if (stretchType == 2) {
        XRect& d = out.destination;
        // Fits the whole picture in and keeps its shape; the tighter direction sets the scale. For
        // 200x100 in 100x100, the scales are 500 and 1000 thousandths, so the full width is used.
        if (width * 1000 / w >= height * 1000 / h) {
            const int fitted = w * height / h, half = (fitted - width + 1) / 2;
            d.left -= half, d.right += half;
        } else {
            // Half is negative when the picture is flatter than the item, which moves both edges
            // inward: fitted 50 in 100 gives -49 / 2 = -24, and the picture spans 24 to 76. Other
            // stretch types fill the item and ignore the shape.
            const int fitted = width * h / w, half = (fitted - height + 1) / 2;
            d.top -= half, d.bottom += half;
        }
    }
    return out;
}

void DrawPicture(XDrawPort& port, const XRect& clip, const XDrawPort& picture, const XPicturePlacement& where)
{
    const XRect& d = where.destination;
    const XRect& s = where.source;
    const XPoint size = port.GetSize(), from = picture.GetSize();
    if (picture.GetDepth() != 24 || port.GetDepth() != 24 || d.IsEmpty() || s.IsEmpty()) return;
    XRect c;
    c.Intersect(clip, port.GetBounds());
    c.Intersect(c, d);
    const uint8_t* src = const_cast<XDrawPort&>(picture).GetBits();
    uint8_t* dst = port.GetBits();
    for (int y = c.top; y < c.bottom; ++y) {
        const int sy = std::clamp(s.top + (y - d.top) * s.Height() / d.Height(), 0, from.y - 1);
        const uint8_t* srow = src + size_t(from.y - 1 - sy) * const_cast<XDrawPort&>(picture).GetRowBytes();
        uint8_t* drow = dst + size_t(size.y - 1 - y) * port.GetRowBytes();
        for (int x = c.left; x < c.right; ++x) {
            const int sx = std::clamp(s.left + (x - d.left) * s.Width() / d.Width(), 0, from.x - 1);
            std::copy_n(srow + sx * 3, 3, drow + x * 3);
        }
    }
}

void CleanEndDialog(XDialog& dialog, int result)
{
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* g = Get_ShlGlobals();
    if (windows && g && g->mHwndCurrent != platform::kNoWindow) {
        // The box's corners in the stage window's client coordinates.
        XRect r = dialog.WindowRect();
        // A box drawn in the stage window already has its rectangle in the stage's coordinates;
        // one in its own window goes through the screen.
        if (dialog.HostWindow() != g->mHwndCurrent && windows->IsWindow(dialog.HostWindow())) {
            const XPoint a = windows->ScreenToClient(g->mHwndCurrent, windows->ClientToScreen(dialog.HostWindow(), {r.left, r.top}));
            r = XRect(a.x, a.y, a.x + r.Width(), a.y + r.Height());
        }
        // The rectangle is worked out and marked for repainting before End, which hides a modeless
        // box's window. Without a stage window the box is still ended.
        windows->InvalidateRect(g->mHwndCurrent, &r);
    }
    dialog.End(result);
}
