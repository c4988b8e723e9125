/*
 * Builds a dialog template from a style word and runs it modally. Separate groups of four bits in
 * the style pick the button set, the icon and the default button. Sizes then follow from the
 * measured text and title, with the button row centred at the bottom. Each button's control id is
 * also its result, so a chosen button's id goes straight to End.
 */
#include "Engine/ui/XMessageBox.h"

#include "Engine/ui/XDialog.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 380;

struct Button {
    int id;
    const char* caption;
};

// The order is both the left-to-right order on screen and the index the default button is counted
// by. The fallback keeps the list from being empty, which the size() - 1 in XMessageBox depends
// on.
std::vector<Button> ButtonsOf(uint32_t style)
{
    switch (style & kMbButtonMask) {
    case kMbOkCancel: return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case kMbYesNoCancel: return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
    case kMbYesNo: return {{kIdYes, "Yes"}, {kIdNo, "No"}};
    case kMbRetryCancel: return {{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}};
    default: return {{kIdOk, "OK"}};
    }
}

const char* IconOf(uint32_t style)
{
    switch (style & kMbIconMask) {
    case kMbIconStop: return "stop";
    case kMbIconQuestion: return "question";
    case kMbIconExclamation: return "exclamation";
    case kMbIconInformation: return "information";
    default: return nullptr;
    }
}

} // namespace

int XMessageBox(platform::WindowHandle owner, const std::string& text, const std::string& title, uint32_t style)
{
    const std::vector<Button> buttons = ButtonsOf(style);
    const char* icon = IconOf(style);
    // kMbDefaultButton2 gives 0x100 >> 8 = 1, the second button. An index past the row is held to
    // the last button: kMbDefaultButton3 with Yes and No gives min(2, 1) = 1, which is No.
    const size_t defaultIndex = std::min<size_t>((style & kMbDefaultMask) >> 8, buttons.size() - 1);

    const XPoint textSize = XDialog::MeasureTextBlock(text, kMaxTextWidth);
    const int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    // The last button has no gap after it: two buttons take 2 * 81 - 6 = 156.
    const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max({textLeft + textSize.x + kMargin, rowWidth + 2 * kMargin,
                                XDialog::MeasureLine(title, true) + 2 * kMargin, 200});
    const int bodyHeight = std::max(textSize.y, icon ? kIconSize : 0);
    const int height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;

    XDialogTemplate box;
    box.title = title;
    box.width = width;
    box.height = height;
    if (icon) box.controls.push_back({kMessageBoxIconId, XControlKind::kIcon, XRect(kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize), icon});
    // Text lower than the icon is centred beside it: a height of 16 starts at 12 + (32 - 16) / 2 =
    // 20.
    const int textTop = kMargin + (icon && textSize.y < kIconSize ? (kIconSize - textSize.y) / 2 : 0);
    box.controls.push_back({kMessageBoxTextId, XControlKind::kStatic,
                            XRect(textLeft, textTop, textLeft + std::max(textSize.x, 1), textTop + textSize.y), text});
    int x = (width - rowWidth) / 2;
    const int y = height - kMargin - kButtonHeight;
    for (size_t i = 0; i < buttons.size(); ++i) {
        box.controls.push_back({buttons[i].id, XControlKind::kButton, XRect(x, y, x + kButtonWidth, y + kButtonHeight),
                                buttons[i].caption, i == defaultIndex});
        x += kButtonWidth + kButtonGap;
    }

    int closeResult = kIdNo;
    for (const Button& b : buttons)
        if (b.id == kIdCancel) closeResult = kIdCancel;
    if (buttons.size() == 1) closeResult = buttons[0].id;

    // Closing the box brings no button id, so the answer worked out above is captured by value and
    // used instead.
    return XDialog::RunModal(box, [closeResult](XDialog& dialog, XDialogEvent event, int id) {
        switch (event) {
        case XDialogEvent::kCommand:
            dialog.End(id);
            return true;
        case XDialogEvent::kClose:
            dialog.End(closeResult);
            return true;
        default:
            return false;
        }
    }, owner);
}
