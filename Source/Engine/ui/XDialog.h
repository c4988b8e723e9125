// The program's own dialog toolkit: templates as data, controls found by id, a dialog procedure that sees
// init, command, paint and close, modal runs that block in a nested message pump and answer a result, and
// modeless boxes that live in windows of their own beside the running world.
// Boxes are drawn with our draw ports inside the stage window (or, when the program has no window to show
// them in, in a window of their own). Headless runs answer boxes from a script and record every box shown.
#pragma once
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class XDrawPort;

// A scroll bar is horizontal, with arrows at its ends and a thumb at its position.
enum class XControlKind : uint8_t { kStatic, kButton, kCheckBox, kIcon, kScrollBar };

struct XControlTemplate {
    int id = 0;
    XControlKind kind = XControlKind::kStatic;
    XRect rect; // dialog client coordinates
    std::string caption;
    // Return presses the default button; for an icon, the caption names it ("stop", "question", ...).
    bool isDefault = false;
};

struct XDialogTemplate {
    int id = 0; // the template number, kept in the record of a box
    std::string title;
    int width = 0; // client area
    int height = 0;
    std::vector<XControlTemplate> controls;
    // Where a modeless box opens on the screen (its top-left corner); none: the middle of the work area.
    std::optional<XPoint> origin;
};

// kScroll carries the scroll bar's id; the request is read from XDialog::ScrollRequest.
enum class XDialogEvent { kInit, kCommand, kPaint, kClose, kScroll };

enum class XScrollCode { kLineLeft, kLineRight, kPageLeft, kPageRight, kThumbTrack };

struct XScrollRequest {
    XScrollCode code = XScrollCode::kLineLeft;
    int thumb = 0; // the position the thumb was dragged to, for kThumbTrack
};

class XDialog;
// Answers whether it handled the event. A command carries the control's id.
using XDialogProc = std::function<bool(XDialog& dialog, XDialogEvent event, int id)>;

// What a box showed and how it was answered, kept by the script.
struct XDialogRecord {
    int templateId = 0;
    std::string title;
    std::string text;                  // the visible static texts, one per line
    std::vector<std::string> buttons;  // captions of the visible push buttons, in template order
    std::vector<std::string> checkBoxes;
    int width = 0; // the client area as shown
    int height = 0;
    std::vector<int> pressed;          // the control ids the script pressed
    int result = 0;
    bool answered = false;             // false when the script ran out and the box was closed
};

// Headless runs: the boxes take their answers (control ids) from this queue instead of the user. A box whose
// queue runs dry is closed as by its close button. Every box shown is recorded.
class XDialogScript {
public:
    void Answer(int controlId) { m_answers.push_back(controlId); }
    void Answer(std::initializer_list<int> controlIds) { m_answers.insert(m_answers.end(), controlIds); }
    bool HasAnswer() const { return !m_answers.empty(); }
    int TakeAnswer();

    const std::vector<XDialogRecord>& Shown() const { return m_shown; }
    std::vector<XDialogRecord>& Shown() { return m_shown; }
    // Called with each record as its box ends (for traces and the headless program's output).
    void SetObserver(std::function<void(const XDialogRecord&)> observer) { m_observer = std::move(observer); }
    void Record(const XDialogRecord& record);

    // Null: boxes are answered by the user.
    static void Install(XDialogScript* script);
    static XDialogScript* Installed();

private:
    std::deque<int> m_answers;
    std::vector<XDialogRecord> m_shown;
    std::function<void(const XDialogRecord&)> m_observer;
};

class XDialog {
public:
    // Result of a dialog ended by the program's quit or by a failure to show it.
    static constexpr int kNoResult = -1;
    static constexpr int kTitleHeight = 20;

    // Runs the dialog modally and answers the result given to End. Owner kNoWindow: the stage window of the
    // shell settings. The procedure's init handler may change controls, text and size before the box shows.
    static int RunModal(const XDialogTemplate& dialogTemplate, XDialogProc procedure,
                        platform::WindowHandle owner = platform::kNoWindow, intptr_t param = 0);
    // A modeless box in a window of its own, hidden until Show; the procedure has seen init. It lives until
    // its owner destroys it: closing it is left to the procedure.
    static std::unique_ptr<XDialog> CreateModeless(const XDialogTemplate& dialogTemplate, XDialogProc procedure,
                                                   intptr_t param = 0);
    // The dialog running now (the innermost), or null.
    static XDialog* Current();

    intptr_t Param() const { return m_param; }
    int TemplateId() const { return m_template.id; }
    const std::string& Title() const { return m_template.title; }
    void SetTitle(const std::string& title);

    bool HasItem(int id) const { return Find(id) != nullptr; }
    std::string ItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    void ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    void CheckItem(int id, bool checked);
    bool IsItemChecked(int id) const;
    XRect ItemRect(int id) const;
    void MoveItem(int id, const XRect& rect);

    // Scroll bars: the thumb is kept inside the range.
    void SetScrollRange(int id, int low, int high);
    void SetScrollPos(int id, int pos);
    int ScrollPos(int id) const;
    // As a click on a part of a scroll bar (or a drag of its thumb): the procedure sees kScroll. False, doing
    // nothing, for a control that is not a visible scroll bar.
    bool Scroll(int id, XScrollCode code, int thumb = 0);
    const XScrollRequest& ScrollRequest() const { return m_scroll; }

    // Modeless boxes: shown without taking the keyboard, or minimised.
    void Show(bool minimised);
    bool IsMinimised() const;
    // The box's window on the screen as it is when not minimised.
    XRect ScreenRect() const;
    // Moves the box's window so that its top-left corner is there; its size stays.
    void MoveTo(XPoint screenTopLeft);

    int Width() const { return m_template.width; }
    int Height() const { return m_template.height; }
    void Resize(int width, int height);
    void SetTopmost(bool topmost) { m_topmost = topmost; }
    bool IsTopmost() const { return m_topmost; }

    // Height of `text` word-wrapped at `width` pixels in the dialog font.
    static int MeasureText(const std::string& text, int width);
    // The widest line and the height of `text` word-wrapped at `maxWidth`.
    static XPoint MeasureTextBlock(const std::string& text, int maxWidth);
    // The width of one line of text in the dialog font.
    static int MeasureLine(const std::string& text, bool bold = false);
    // The whole box (title bar included) in the client coordinates of the window that shows it.
    XRect WindowRect() const { return m_where; }
    platform::WindowHandle HostWindow() const { return m_host; }

    // The run ends with this result once the current event has been handled.
    void End(int result);
    bool HasEnded() const { return m_ended; }
    int Result() const { return m_result; }

    // What a click does: a check box toggles, then the procedure sees the command. Answers false, doing
    // nothing, for a control that is not a visible button or check box.
    bool Press(int id);
    // As the close button: the procedure's close handler, or the end with kNoResult when it has none.
    void Close();

    XDialog(const XDialog&) = delete;
    XDialog& operator=(const XDialog&) = delete;
    ~XDialog();

private:
    struct Control {
        XControlTemplate item;
        bool visible = true;
        bool checked = false;
        bool pushed = false;
        int low = 0, high = 100, pos = 0; // scroll bars
    };
    enum class ScrollPart { kNone, kLeftArrow, kRightArrow, kPageLeft, kPageRight, kThumb };

    XDialog(const XDialogTemplate& dialogTemplate, XDialogProc procedure, platform::WindowHandle owner,
            intptr_t param);
    Control* Find(int id);
    const Control* Find(int id) const;
    void Place();
    void Redraw();
    void Draw(XDrawPort& port);
    void HandleInput(const platform::Message& message);
    Control* Hit(XPoint client);
    ScrollPart HitScrollBar(const Control& c, XPoint local) const;
    static XRect ThumbRect(const Control& c);
    int ThumbPosAt(const Control& c, int x) const;
    XDialogRecord MakeRecord() const;
    void Unshow();

    XDialogTemplate m_template;
    std::vector<Control> m_controls;
    XDialogProc m_procedure;
    intptr_t m_param = 0;
    platform::WindowHandle m_owner = platform::kNoWindow;
    platform::WindowHandle m_host = platform::kNoWindow;
    bool m_ownWindow = false;
    XRect m_where;
    bool m_topmost = false;
    bool m_modeless = false;
    XScrollRequest m_scroll;
    int m_draggedThumb = 0; // the scroll bar whose thumb the mouse drags
    bool m_ended = false;
    int m_result = kNoResult;
    int m_pressedId = 0; // the button held down by the mouse
    XDialog* m_outer = nullptr;
    std::unique_ptr<XDrawPort> m_port;
};

// Ends a modal dialog after the stage window has been asked to repaint what the dialog covered.
void CleanEndDialog(XDialog& dialog, int result);
