#include "Engine/ui/XDialog.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/FontRenderer.h"
#include "Platform/Trace.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <string_view>

namespace {

XDialogScript* g_script = nullptr;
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

int LineHeight(const platform::FontSpec& font)
{
    return std::max(1, platform::FontRenderer::Instance().Measure(font, "Ag", 2).height);
}

// Lines of text broken at blanks to fit `width`; a word wider than the width is broken where it must be.
std::vector<std::string> WrapText(const std::string& text, int width, const platform::FontSpec& font)
{
    std::vector<std::string> lines;
    size_t start = 0;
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
    const int ink[3] = {colour.blue, colour.green, colour.red};
    for (int my = 0; my < mask.height; ++my) {
        const int py = y + my;
        if (py < c.top || py >= c.bottom) continue;
        uint8_t* row = bits + static_cast<size_t>(size.y - 1 - py) * port.GetRowBytes();
        for (int mx = 0; mx < mask.width; ++mx) {
            const int px = x + mx;
            const int a = mask.coverage[static_cast<size_t>(my) * mask.width + mx];
            if (a == 0 || px < c.left || px >= c.right) continue;
            uint8_t* p = row + px * 3;
            for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>((ink[ch] * a + p[ch] * (255 - a) + 127) / 255);
        }
    }
}

void Bevel(XDrawPort& port, const XRect& r, CXRGBColor topLeft, CXRGBColor bottomRight)
{
    port.XFillRect(XRect(r.left, r.top, r.right, r.top + 1), topLeft);
    port.XFillRect(XRect(r.left, r.top, r.left + 1, r.bottom), topLeft);
    port.XFillRect(XRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
    port.XFillRect(XRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

void FillDisc(XDrawPort& port, const XRect& r, CXRGBColor colour)
{
    const int d = std::min(r.Width(), r.Height());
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
    font.pixelHeight = std::max(8, r.Height() * 2 / 3);
    const int w = TextWidth(font, glyph);
    DrawLine(port, r, r.left + (r.Width() - w) / 2, r.top + (r.Height() - LineHeight(font)) / 2, glyph, font, mark);
}

// A small solid triangle pointing left or right, centred in r.
void DrawArrow(XDrawPort& port, const XRect& r, bool right)
{
    const int h = std::max(1, r.Height() / 3), cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < h; ++i) {
        const int x = right ? cx - h / 2 + i : cx + h / 2 - i;
        port.XFillRect(XRect(x, cy - (h - i) + 1, x + 1, cy + (h - i)), kInk);
    }
}

bool IsMouse(uint32_t id) { return id >= platform::kMsgMouseMove && id <= platform::kMsgRightDoubleClick; }
bool IsKey(uint32_t id) { return id == platform::kMsgKeyDown || id == platform::kMsgKeyUp; }

} // namespace

int XDialogScript::TakeAnswer()
{
    if (m_answers.empty()) return 0;
    int id = m_answers.front();
    m_answers.pop_front();
    return id;
}

void XDialogScript::Record(const XDialogRecord& record)
{
    m_shown.push_back(record);
    if (m_observer) m_observer(record);
}

void XDialogScript::Install(XDialogScript* script) { g_script = script; }

XDialogScript* XDialogScript::Installed() { return g_script; }

XDialog* XDialog::Current() { return g_current; }

std::unique_ptr<XDialog> XDialog::CreateModeless(const XDialogTemplate& dialogTemplate, XDialogProc procedure,
                                                 intptr_t param)
{
    std::unique_ptr<XDialog> dialog(new XDialog(dialogTemplate, std::move(procedure), platform::kNoWindow, param));
    dialog->m_modeless = true;
    if (dialog->m_procedure) dialog->m_procedure(*dialog, XDialogEvent::kInit, 0);
    dialog->Place();
    return dialog;
}

XDialog::XDialog(const XDialogTemplate& dialogTemplate, XDialogProc procedure, platform::WindowHandle owner,
                 intptr_t param)
    : m_template(dialogTemplate), m_procedure(std::move(procedure)), m_param(param), m_owner(owner)
{
    for (const XControlTemplate& item : m_template.controls) m_controls.push_back({item});
}

XDialog::~XDialog() { Unshow(); }

XDialog::Control* XDialog::Find(int id)
{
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
    if (Control* c = Find(id)) c->item.caption = text;
    if (m_port) Redraw();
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
        Place();
        Redraw();
    }
}

void XDialog::SetScrollRange(int id, int low, int high)
{
    Control* c = Find(id);
    if (!c || c->item.kind != XControlKind::kScrollBar) return;
    c->low = low;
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
    m_scroll = {code, thumb};
    if (m_procedure) m_procedure(*this, XDialogEvent::kScroll, id);
    return true;
}

void XDialog::Show(bool minimised)
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || !m_ownWindow) return;
    windows->ShowWindow(m_host, minimised ? platform::ShowCommand::kMinimise : platform::ShowCommand::kShowNoActivate);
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
    return static_cast<int>(WrapText(text, std::max(width, 1), font).size()) * LineHeight(font);
}

XPoint XDialog::MeasureTextBlock(const std::string& text, int maxWidth)
{
    const platform::FontSpec font = DialogFont();
    const std::vector<std::string> lines = WrapText(text, std::max(maxWidth, 1), font);
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, TextWidth(font, line));
    return {width, static_cast<int>(lines.size()) * LineHeight(font)};
}

int XDialog::MeasureLine(const std::string& text, bool bold) { return TextWidth(DialogFont(bold), text); }

void XDialog::End(int result)
{
    if (m_ended) return;
    m_ended = true;
    m_result = result;
}

bool XDialog::Press(int id)
{
    Control* c = Find(id);
    if (!c || !c->visible || m_ended) return false;
    if (c->item.kind != XControlKind::kButton && c->item.kind != XControlKind::kCheckBox) return false;
    if (c->item.kind == XControlKind::kCheckBox) c->checked = !c->checked;
    if (m_procedure) m_procedure(*this, XDialogEvent::kCommand, id);
    if (!m_ended && m_port) Redraw();
    return true;
}

void XDialog::Close()
{
    if (m_ended) return;
    bool handled = m_procedure && m_procedure(*this, XDialogEvent::kClose, 0);
    if (!handled && !m_modeless) End(kNoResult);
}

void XDialog::Place()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows) return;
    const int width = m_template.width, height = m_template.height + kTitleHeight;
    platform::WindowHandle candidate = m_owner;
    if (candidate == platform::kNoWindow)
        if (const CShlGlobals* g = Get_ShlGlobals()) candidate = g->mHwndCurrent;
    const auto* presenter = dynamic_cast<const platform::WindowPresenter*>(platform::CurrentPresenter());
    const XRect client = windows->ClientRect(candidate);
    const bool inside = !m_modeless && !m_ownWindow && presenter && candidate != platform::kNoWindow &&
                        presenter->Window() == candidate && windows->IsVisible(candidate) &&
                        !windows->IsMinimised(candidate) && client.Width() >= width && client.Height() >= height;
    if (inside) {
        m_host = candidate;
        const int x = (client.Width() - width) / 2, y = (client.Height() - height) / 2;
        m_where = XRect(x, y, x + width, y + height);
        return;
    }
    // No window of the program can hold the box: it gets one of its own in the middle of the screen.
    const XRect screen = windows->WorkArea();
    int x = screen.left + (screen.Width() - width) / 2, y = screen.top + (screen.Height() - height) / 2;
    if (m_modeless && m_template.origin) x = m_template.origin->x, y = m_template.origin->y;
    const XRect rect(x, y, x + width, y + height);
    m_where = XRect(0, 0, width, height);
    if (m_ownWindow && windows->IsWindow(m_host)) {
        windows->MoveWindow(m_host, rect);
        return;
    }
    platform::WindowDesc desc;
    desc.title = m_template.title;
    desc.rect = rect;
    desc.style = platform::WindowStyle::kPopup;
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
        return windows->DefaultProcedure(w, id, first, second);
    };
    m_host = windows->CreateWindow(desc);
    m_ownWindow = m_host != platform::kNoWindow;
    if (m_ownWindow && !m_modeless) windows->ShowWindow(m_host, platform::ShowCommand::kShow);
}

void XDialog::Redraw()
{
    const int width = m_template.width, height = m_template.height + kTitleHeight;
    if (!m_port || m_port->GetSize() != XPoint(width, height)) {
        m_port = std::make_unique<XDrawPort>();
        XRect r(0, 0, width, height);
        m_port->XInitPort(&r, 24, false, true, false);
    }
    Draw(*m_port);
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || m_host == platform::kNoWindow) return;
    auto* presenter = dynamic_cast<platform::WindowPresenter*>(platform::CurrentPresenter());
    if (!m_ownWindow && presenter && presenter->Window() == m_host) {
        presenter->SetOverlay(reinterpret_cast<uintptr_t>(this), m_where, m_port->GetBits(), m_port->GetRowBytes());
        return;
    }
    const XRect all[] = {XRect(0, 0, width, height)};
    windows->Present(m_host, m_port->GetBits(), width, height, m_port->GetRowBytes(), all, {m_where.left, m_where.top});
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
    for (const Control& c : m_controls) {
        if (!c.visible) continue;
        XRect r = c.item.rect;
        r.Offset(0, kTitleHeight);
        switch (c.item.kind) {
        case XControlKind::kStatic: {
            int y = r.top;
            for (const std::string& line : WrapText(c.item.caption, std::max(r.Width(), 1), font)) {
                DrawLine(port, r, r.left, y, line, font, kInk);
                y += lineHeight;
            }
            break;
        }
        case XControlKind::kButton: {
            const bool down = c.pushed;
            if (c.item.isDefault) port.XFrameRect(r, kInk);
            XRect inner = c.item.isDefault ? XRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1) : r;
            Bevel(port, inner, down ? kDark : kLight, down ? kLight : kDark);
            const int w = TextWidth(font, c.item.caption), shift = down ? 1 : 0;
            DrawLine(port, inner, inner.left + (inner.Width() - w) / 2 + shift,
                     inner.top + (inner.Height() - lineHeight) / 2 + shift, c.item.caption, font, kInk);
            break;
        }
        case XControlKind::kCheckBox: {
            const int box = 13, top = r.top + (r.Height() - box) / 2;
            const XRect square(r.left, top, r.left + box, top + box);
            port.XFillRect(square, kLight);
            Bevel(port, square, kShadow, kLight);
            if (c.checked)
                for (int i = 0; i < 7; ++i) {
                    // A tick: down three pixels, then up four.
                    const int x = square.left + 3 + i, y = square.top + (i < 3 ? 5 + i : 9 - (i - 2));
                    port.XFillRect(XRect(x, y, x + 1, y + 3), kInk);
                }
            DrawLine(port, r, r.left + box + 5, r.top + (r.Height() - lineHeight) / 2, c.item.caption, font, kInk);
            break;
        }
        case XControlKind::kIcon:
            DrawIcon(port, r, c.item.caption);
            break;
        case XControlKind::kScrollBar: {
            const int a = std::min(r.Height(), r.Width() / 2);
            port.XFillRect(r, CXRGBColor(232, 230, 226));
            const XRect left(r.left, r.top, r.left + a, r.bottom), right(r.right - a, r.top, r.right, r.bottom);
            for (const XRect& arrow : {left, right}) {
                port.XFillRect(arrow, kFace);
                Bevel(port, arrow, kLight, kDark);
            }
            DrawArrow(port, left, false);
            DrawArrow(port, right, true);
            XRect thumb = ThumbRect(c);
            thumb.Offset(0, kTitleHeight);
            port.XFillRect(thumb, kFace);
            Bevel(port, thumb, kLight, kDark);
            break;
        }
        }
    }
    if (m_procedure) m_procedure(*this, XDialogEvent::kPaint, 0);
}

XDialog::Control* XDialog::Hit(XPoint client)
{
    const XPoint p(client.x - m_where.left, client.y - m_where.top - kTitleHeight);
    for (Control& c : m_controls)
        if (c.visible &&
            (c.item.kind == XControlKind::kButton || c.item.kind == XControlKind::kCheckBox ||
             c.item.kind == XControlKind::kScrollBar) &&
            c.item.rect.Contains(p))
            return &c;
    return nullptr;
}

// In dialog client coordinates: square, as tall as the bar, between the arrows.
XRect XDialog::ThumbRect(const Control& c)
{
    const XRect& r = c.item.rect;
    const int a = std::min(r.Height(), r.Width() / 2);
    const int travel = std::max(0, r.Width() - 3 * a), span = c.high - c.low;
    const int x = r.left + a + (span > 0 ? (c.pos - c.low) * travel / span : 0);
    return XRect(x, r.top, x + a, r.bottom);
}

int XDialog::ThumbPosAt(const Control& c, int x) const
{
    const XRect& r = c.item.rect;
    const int a = std::min(r.Height(), r.Width() / 2);
    const int travel = r.Width() - 3 * a, span = c.high - c.low;
    if (travel <= 0 || span <= 0) return c.low;
    const int along = x - (r.left + a + a / 2);
    return std::clamp(c.low + (along * span + (along >= 0 ? travel / 2 : -travel / 2)) / travel, c.low, c.high);
}

XDialog::ScrollPart XDialog::HitScrollBar(const Control& c, XPoint local) const
{
    const XRect& r = c.item.rect;
    if (!r.Contains(local)) return ScrollPart::kNone;
    const int a = std::min(r.Height(), r.Width() / 2);
    if (local.x < r.left + a) return ScrollPart::kLeftArrow;
    if (local.x >= r.right - a) return ScrollPart::kRightArrow;
    const XRect thumb = ThumbRect(c);
    if (local.x < thumb.left) return ScrollPart::kPageLeft;
    if (local.x >= thumb.right) return ScrollPart::kPageRight;
    return ScrollPart::kThumb;
}

void XDialog::HandleInput(const platform::Message& m)
{
    platform::WindowSystem* windows = platform::Windows();
    switch (m.id) {
    case platform::kMsgLeftDown:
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
                if (windows) windows->SetCapture(m_host);
                break;
            case ScrollPart::kNone: break;
            }
        } else if (c) {
            m_pressedId = c->item.id;
            c->pushed = c->item.kind == XControlKind::kButton;
            if (windows) windows->SetCapture(m_host);
            Redraw();
        }
        break;
    case platform::kMsgMouseMove:
        if (const Control* c = m_draggedThumb ? Find(m_draggedThumb) : nullptr) {
            const XPoint client = platform::UnpackPoint(m.second);
            Scroll(m_draggedThumb, XScrollCode::kThumbTrack, ThumbPosAt(*c, client.x - m_where.left));
        }
        break;
    case platform::kMsgLeftUp: {
        if (windows) windows->ReleaseCapture();
        if (m_draggedThumb) {
            m_draggedThumb = 0;
            break;
        }
        Control* c = Hit(platform::UnpackPoint(m.second));
        const int pressed = m_pressedId;
        m_pressedId = 0;
        for (Control& each : m_controls) each.pushed = false;
        if (c && c->item.id == pressed)
            Press(pressed);
        else
            Redraw();
        break;
    }
    case platform::kMsgKeyDown:
        if (m.first == platform::kKeyEscape) {
            Close();
        } else if (m.first == platform::kKeyReturn) {
            for (const Control& c : m_controls)
                if (c.visible && c.item.isDefault && c.item.kind == XControlKind::kButton) {
                    Press(c.item.id);
                    break;
                }
        }
        break;
    default:
        break;
    }
}

XDialogRecord XDialog::MakeRecord() const
{
    XDialogRecord record;
    record.templateId = m_template.id;
    record.title = m_template.title;
    record.width = m_template.width;
    record.height = m_template.height;
    for (const Control& c : m_controls) {
        if (!c.visible) continue;
        if (c.item.kind == XControlKind::kStatic) record.text += (record.text.empty() ? "" : "\n") + c.item.caption;
        if (c.item.kind == XControlKind::kButton) record.buttons.push_back(c.item.caption);
        if (c.item.kind == XControlKind::kCheckBox) record.checkBoxes.push_back(c.item.caption);
    }
    return record;
}

void XDialog::Unshow()
{
    platform::WindowSystem* windows = platform::Windows();
    if (m_ownWindow) {
        if (windows) windows->DestroyWindow(m_host);
        m_ownWindow = false;
    } else if (auto* presenter = dynamic_cast<platform::WindowPresenter*>(platform::CurrentPresenter())) {
        presenter->RemoveOverlay(reinterpret_cast<uintptr_t>(this));
    }
    m_host = platform::kNoWindow;
    m_port.reset();
}

int XDialog::RunModal(const XDialogTemplate& dialogTemplate, XDialogProc procedure, platform::WindowHandle owner,
                      intptr_t param)
{
    XDialog dialog(dialogTemplate, std::move(procedure), owner, param);
    dialog.m_outer = g_current;
    g_current = &dialog;
    struct Restore {
        XDialog& d;
        ~Restore() { g_current = d.m_outer; }
    } restore{dialog};

    if (dialog.m_procedure) dialog.m_procedure(dialog, XDialogEvent::kInit, 0);
    XDialogScript* script = XDialogScript::Installed();
    platform::WindowSystem* windows = platform::Windows();
    if (!dialog.m_ended && windows) {
        dialog.Place();
        dialog.Redraw();
    }
    XDialogRecord record = dialog.MakeRecord();
    platform::Trace(platform::kTraceShell, "#### Box \"%s\": %s", record.title.c_str(), record.text.c_str());

    bool answered = false;
    while (!dialog.m_ended) {
        if (script || !windows) {
            if (script && script->HasAnswer()) {
                const int id = script->TakeAnswer();
                record.pressed.push_back(id);
                dialog.Press(id);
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
        if (IsMouse(m.id) || IsKey(m.id)) {
            // Modal: input for the program's other windows is dropped.
            if (m.window == dialog.m_host) dialog.HandleInput(m);
            continue;
        }
        windows->DispatchMessage(m);
    }
    if (!dialog.m_ended) dialog.End(kNoResult);
    if (windows && windows->Capture() == dialog.m_host && dialog.m_host != platform::kNoWindow) windows->ReleaseCapture();
    dialog.Unshow();
    record.result = dialog.m_result;
    record.answered = answered;
    if (script) script->Record(record);
    return dialog.m_result;
}

void CleanEndDialog(XDialog& dialog, int result)
{
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* g = Get_ShlGlobals();
    if (windows && g && g->mHwndCurrent != platform::kNoWindow) {
        // The box's corners in the stage window's client coordinates.
        XRect r = dialog.WindowRect();
        if (dialog.HostWindow() != g->mHwndCurrent && windows->IsWindow(dialog.HostWindow())) {
            const XPoint a = windows->ScreenToClient(g->mHwndCurrent, windows->ClientToScreen(dialog.HostWindow(), {r.left, r.top}));
            r = XRect(a.x, a.y, a.x + r.Width(), a.y + r.Height());
        }
        windows->InvalidateRect(g->mHwndCurrent, &r);
    }
    dialog.End(result);
}
