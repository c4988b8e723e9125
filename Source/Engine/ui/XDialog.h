// The program's own dialog toolkit: templates as data, controls found by id, a dialog procedure that sees
// init, command, paint and close, modal runs that block in a nested message pump and answer a result, and
// modeless boxes that live in windows of their own beside the running world.
// Boxes are drawn with our draw ports inside the stage window (or, when the program has no window to show
// them in, in a window of their own). Headless runs answer boxes from a script and record every box shown.
#pragma once
#include "Engine/draw/CXRGBColor.h"
#include "Platform/FontRenderer.h"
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

// A scroll bar is horizontal (or vertical with kStyleVertical), with arrows at its ends and a thumb at its
// position. An edit holds text the user types; a list shows items (rows, or icon cells of `cell`); radios of
// one group (from a radio with kStyleGroup to the next) check one at a time; a picture shows a 24-bit port;
// a group box frames others under its caption.
enum class XControlKind : uint8_t { kStatic, kButton, kCheckBox, kIcon, kScrollBar, kEdit, kList, kRadio, kPicture, kGroupBox };

enum XControlStyle : uint32_t {
    kStyleMultiLine = 0x01, // edits: Return starts a new line, lines scroll up and down
    kStyleReadOnly = 0x02,  // edits: shown and selectable, never changed by the user
    kStyleOwnerDrawn = 0x04, // buttons and list items: the procedure draws them on kDrawItem
    kStyleDisabled = 0x08,  // greyed; clicks and script presses do nothing
    kStyleGroup = 0x10,     // radios: the first of a group
    kStyleVertical = 0x20,  // scroll bars
};

struct XControlTemplate {
    int id = 0;
    XControlKind kind = XControlKind::kStatic;
    XRect rect; // dialog client coordinates
    std::string caption;
    // Return presses the default button; for an icon, the caption names it ("stop", "question", ...).
    bool isDefault = false;
    uint32_t style = 0; // XControlStyle bits
    XPoint cell{};      // lists: the size of an icon cell; none: one row of text a line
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

// kScroll carries the scroll bar's id; the request is read from XDialog::ScrollRequest. kChange: an edit's
// text changed. kSelect, kDoubleClick: a list's selection, a double click on one of its items. kDrawItem: an
// owner-drawn button or list item is to be drawn (XDialog::DrawItem says where). kMessage: a window message
// other than input reached a modeless box (id is its number, XDialog::MessageParams its parameters).
enum class XDialogEvent { kInit, kCommand, kPaint, kClose, kScroll, kChange, kSelect, kDoubleClick, kDrawItem, kMessage };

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
    // The box as it looked when the script finished with it (only when the script keeps pictures).
    std::shared_ptr<XDrawPort> picture;
};

// One scripted step of a box: press a button, type text into an edit (as typed, filter and all), set a check
// box (value 0 or 1), select a list item (value: its index, -1 none), move a scroll bar to a position.
struct XBoxStep {
    // kMenu: the item of command `controlId` chosen from the menu the box shows.
    enum class Action { kPress, kText, kCheck, kSelect, kScroll, kMenu };
    int templateId = 0;
    Action action = Action::kPress;
    int controlId = 0;
    std::string value;
    std::string where; // names the step in failures ("line 12")
};

// Headless runs: the boxes take their answers (control ids) from this queue instead of the user. A box whose
// queue runs dry is closed as by its close button. Every box shown is recorded.
class XDialogScript {
public:
    void Answer(int controlId) { m_answers.push_back(controlId); }
    void Answer(std::initializer_list<int> controlIds) { m_answers.insert(m_answers.end(), controlIds); }
    bool HasAnswer() const { return !m_answers.empty(); }
    int TakeAnswer();
    // Steps are taken in order by the boxes as they show, before the plain answers; a box of another template
    // than the next step's, or a step its box cannot do, stops the script: Failure() says which step.
    void AddStep(const XBoxStep& step) { m_steps.push_back(step); }
    bool HasStep() const { return !m_steps.empty(); }
    const XBoxStep& NextStep() const { return m_steps.front(); }
    void DropStep() { m_steps.pop_front(); }
    void Fail(const std::string& why);
    const std::string& Failure() const { return m_failure; }

    const std::vector<XDialogRecord>& Shown() const { return m_shown; }
    std::vector<XDialogRecord>& Shown() { return m_shown; }
    // Called with each record as its box ends (for traces and the headless program's output).
    void SetObserver(std::function<void(const XDialogRecord&)> observer) { m_observer = std::move(observer); }
    // Each record then holds the box's picture.
    void KeepPictures(bool keep) { m_keepPictures = keep; }
    bool KeepsPictures() const { return m_keepPictures; }
    void Record(const XDialogRecord& record);

    // Null: boxes are answered by the user.
    static void Install(XDialogScript* script);
    static XDialogScript* Installed();

private:
    std::deque<int> m_answers;
    std::deque<XBoxStep> m_steps;
    std::string m_failure;
    bool m_keepPictures = false;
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

    // Greyed: clicks and presses do nothing.
    void EnableItem(int id, bool enabled);
    bool IsItemEnabled(int id) const;
    // Radios: checks `id` and clears the others from `first` to `last`.
    void CheckRadioButton(int first, int last, int id);

    // Edits. Typed and pasted characters go through the filter (false refuses); a paste with a refused
    // character is refused whole. The limit (at most kEditMaxLimit characters) holds for typing and pasting.
    // SetItemText sets an edit's text as the program's, unfiltered but cut at the limit. Every change of the
    // text sends kChange.
    static constexpr int kEditMaxLimit = 32767;
    using XCharFilter = std::function<bool(char)>;
    void SetEditFilter(int id, XCharFilter filter);
    void SetEditLimit(int id, int limit);
    // Answers false, changing nothing, when the edit refuses (read-only, disabled, filter, limit).
    bool TypeText(int id, const std::string& text);
    bool Paste(int id, const std::string& text);
    void SelectAll(int id);
    // The selection as [first, end) character offsets.
    std::pair<int, int> EditSelection(int id) const;
    void SetEditSelection(int id, int first, int end);
    // The first line (multi-line) or pixel column (single line) shown; scrolling follows the caret.
    int EditScroll(int id) const;
    void ScrollEdit(int id, int lines);
    // The control typed keys go to (an edit), or 0.
    int Focus() const { return m_focusId; }
    void SetFocus(int id);

    // Lists. Items keep their order; selection -1 is none. Select and DoubleClickItem send kSelect and
    // kDoubleClick as the mouse would. The list scrolls to keep the selection in view.
    int AddListItem(int id, const std::string& text, intptr_t data = 0);
    void ClearList(int id);
    int ListCount(int id) const;
    std::string ListText(int id, int index) const;
    intptr_t ListData(int id, int index) const;
    bool SelectListItem(int id, int index);
    int ListSelection(int id) const;
    bool DoubleClickListItem(int id, int index);
    int ListTop(int id) const; // the first row shown

    // Pictures: the port (24-bit, owned by the caller, it must outlive its use) and how it fills the item
    // (0 centred at its own size, 1 stretched, 2 stretched keeping its shape).
    void SetItemPicture(int id, const XDrawPort* picture, int stretchType = 0);

    // What a kDrawItem handler draws: the port, the rectangle (port coordinates), the list item (-1 for a
    // button) and whether it is selected or pushed.
    struct DrawItemInfo {
        XDrawPort* port = nullptr;
        XRect rect;
        int controlId = 0;
        int item = -1;
        bool selected = false;
        bool disabled = false;
    };
    const DrawItemInfo& DrawItem() const { return m_drawItem; }
    // A control's rectangle in the port the box is drawn in (during kPaint and kDrawItem).
    XRect ItemPortRect(int id) const;
    // The port the box is drawn in, null before it shows (and in headless runs without windows); while a picture
    // of the box is drawn (Picture), that picture's port.
    XDrawPort* Port() { return m_drawing ? m_drawing : m_port.get(); }
    // The whole box (title bar included) drawn afresh into a new 24-bit port.
    std::unique_ptr<XDrawPort> Picture();

    // kMessage: the message's parameters and the answer the procedure gives its sender.
    std::pair<uintptr_t, intptr_t> MessageParams() const { return m_messageParams; }
    void SetMessageResult(intptr_t result) { m_messageResult = result; }

    // Scroll bars: the thumb is kept inside the range.
    void SetScrollRange(int id, int low, int high);
    void SetScrollPos(int id, int pos);
    int ScrollPos(int id) const;
    // As a click on a part of a scroll bar (or a drag of its thumb): the procedure sees kScroll. False, doing
    // nothing, for a control that is not a visible scroll bar.
    bool Scroll(int id, XScrollCode code, int thumb = 0);
    const XScrollRequest& ScrollRequest() const { return m_scroll; }

    // Modeless boxes: shown on top without taking the keyboard (or taking it when `activate`), or minimised.
    void Show(bool minimised, bool activate = false);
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
    // `text` word-wrapped at `width` pixels in the dialog font, its lines ended by `lineEnd`.
    static std::string WrapLines(const std::string& text, int width, const char* lineEnd);
    // The width of one line of text in the dialog font.
    static int MeasureLine(const std::string& text, bool bold = false);
    // The dialog font, and one line of text in any font: its size, and drawn into a 24-bit port at (x, y)
    // (its top-left), clipped to `clip`.
    static platform::FontSpec Font(bool bold = false);
    static XPoint TextExtent(const platform::FontSpec& font, const std::string& text);
    static void DrawTextLine(XDrawPort& port, const XRect& clip, int x, int y, const std::string& text,
                             const platform::FontSpec& font, CXRGBColor colour);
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

    // A popup menu the box shows (at one of its buttons): the item chosen comes to the procedure as a command of
    // the item's id. ChooseMenuItem takes that choice; false, doing nothing, when the box shows no menu or the
    // menu has no enabled item of that id.
    void ShowingMenu(uint32_t menu) { m_menu = menu; }
    // While such a menu is up it takes the box's input first (its keys, and a press elsewhere that closes it):
    // the program's menus say so through this filter, true when they took the message.
    using MenuFilter = bool (*)(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    static void SetMenuFilter(MenuFilter filter);
    uint32_t ShownMenu() const { return m_menu; }
    bool ChooseMenuItem(int id);
    // A menu's choice sent to the window the running box is drawn in: the box takes it when it is its menu's.
    static bool TakeMenuCommand(int id);

    XDialog(const XDialog&) = delete;
    XDialog& operator=(const XDialog&) = delete;
    ~XDialog();

private:
    struct ListItem {
        std::string text;
        intptr_t data = 0;
    };
    struct Control {
        XControlTemplate item;
        bool visible = true;
        bool checked = false;
        bool pushed = false;
        int low = 0, high = 100, pos = 0; // scroll bars
        // Edits
        int limit = kEditMaxLimit;
        int selFirst = 0, selEnd = 0; // the caret is at selEnd
        int scroll = 0;
        XCharFilter filter{};
        std::string typing{}; // the bytes of a character typed so far (typed text comes a byte a message)
        // Lists (selection in `pos`, the first row shown in `scroll`)
        std::vector<ListItem> items{};
        const XDrawPort* picture = nullptr;
        int stretch = 0;
        bool Enabled() const { return !(item.style & kStyleDisabled); }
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
    bool ReplaceSelection(Control& c, const std::string& text, bool filtered);
    void EditKey(Control& c, uint32_t key, bool control);
    // Arrow and page keys move a scroll bar of the box; false when none takes the key.
    bool ScrollByKey(uint32_t key);
    // The button a typed letter presses, or 0.
    int ButtonForLetter(unsigned char letter) const;
    void KeepCaretInView(Control& c);
    void DrawEdit(XDrawPort& port, const Control& c, const XRect& r);
    void DrawList(XDrawPort& port, Control& c, const XRect& r);
    int ListRows(const Control& c) const;
    int ListColumns(const Control& c) const;
    int ListHit(const Control& c, XPoint local) const;
    friend bool RunBoxSteps(XDialog& dialog, XDialogScript& script, XDialogRecord& record);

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
    uint32_t m_menu = 0;
    XScrollRequest m_scroll;
    int m_draggedThumb = 0; // the scroll bar whose thumb the mouse drags
    bool m_ended = false;
    int m_result = kNoResult;
    int m_pressedId = 0; // the button held down by the mouse
    int m_focusId = 0;
    DrawItemInfo m_drawItem;
    std::pair<uintptr_t, intptr_t> m_messageParams{0, 0};
    intptr_t m_messageResult = 0;
    XDialog* m_outer = nullptr;
    std::unique_ptr<XDrawPort> m_port;
    XDrawPort* m_drawing = nullptr;
};

// Dialog units: a quarter of the dialog font's mean character width across, an eighth of its height down.
XRect DialogUnitsToPixels(const XRect& units);

// Where a picture of w x h goes in `item` (0 centred at its own size, 1 stretched, 2 stretched keeping its
// shape): the destination rectangle and, for the unstretched picture, the part of it shown.
struct XPicturePlacement {
    XRect destination;
    XRect source;
};
XPicturePlacement PlacePicture(const XRect& item, int w, int h, int stretchType);
// Copies a 24-bit picture into a 24-bit port as PlacePicture says, clipped to `clip` (nearest pixel).
void DrawPicture(XDrawPort& port, const XRect& clip, const XDrawPort& picture, const XPicturePlacement& where);

// Writes a box's picture as a PNG (for golden pictures and looks); false with the reason in `error`.
bool WriteDialogPng(XDrawPort& picture, const std::string& path, std::string* error = nullptr);

// Ends a modal dialog after the stage window has been asked to repaint what the dialog covered.
void CleanEndDialog(XDialog& dialog, int result);
