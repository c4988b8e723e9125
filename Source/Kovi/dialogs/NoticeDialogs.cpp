/*
 * Runs the small boxes that tell or ask one thing, mostly through RunGuarded with a procedure that
 * captures the function's locals. Answers are gathered in those locals while the box runs and
 * reach the shared settings or the pet's record only after it has closed with a yes or OK. The
 * happiness and owner's name boxes first look at the count of open modal boxes and give up when it
 * is not zero.
 */
#include "Kovi/dialogs/NoticeDialogs.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/CursorSprite.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace petbox;

namespace {

constexpr int kAboutTemplate = 129;
constexpr int kAboutList = 1079;
constexpr int kAboutVersion = 165;
constexpr int kFirstAboutLine = 1400;
constexpr int kLastAboutLine = 1599;

constexpr int kWebTemplate = 175;
constexpr int kWebDontAsk = 1117;

constexpr int kHappyTemplate = 235;
constexpr int kHappyPicture = 1321;
constexpr int kHappyText = 1324;
constexpr int kHappyBitmap = 237;
constexpr int kHappySound = 18;

constexpr int kUserNameTemplate = 189;
constexpr int kUserNameEdit = 1211;

using dialogtext::kNameWarningTitle, dialogtext::kSorryHead;

} // namespace

std::vector<std::string> AboutLines()
{
    std::vector<std::string> lines;
    // A gap inside a group of ten is passed over, a missing group start ends the list. With 1400
    // to 1403 and 1410 present and 1420 missing, five lines come out, and the numbers 1404 to 1409
    // and 1411 to 1419 are just skipped.
    for (int id = kFirstAboutLine; id <= kLastAboutLine; ++id) {
        const char* line = KoviStringTableLookup(id);
        if (line) {
            lines.emplace_back(line);
        } else if (id % 10 == 0) {
            break;
        }
    }
    return lines;
}

void DoAboutDialog()
{
    RunGuarded(kAboutTemplate, [](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            for (const std::string& line : AboutLines()) d.AddListItem(kAboutList, line);
            char version[32];
            // The three numbers give "5.00.00", which is put into the format the template holds as
            // the item's text.
            std::snprintf(version, sizeof version, "%d.%02d.%02d", 5, 0, 0);
            d.SetItemText(kAboutVersion, Format(d.ItemText(kAboutVersion), {version}));
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && (id == 1 || id == 2))) {
            CleanEndDialog(d, 1);
            return true;
        }
        return false;
    });
}

// The setting is written here but not read: whether the question is to be asked at all is for the
// caller to test first.
bool GetWebConfirmationDialog()
{
    bool dontAsk = false;
    // Another box up: no page opens behind it.
    const int result = RunGuarded(kWebTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            d.CheckItem(kWebDontAsk, false);
            return true;
        }
        if (e == XDialogEvent::kCommand && id == kWebDontAsk) return false;
        // The tick is read before EndOnAnswer, which may end the box. It is read again at each
        // later event, so the value left at the end is the one that stood when the user answered.
        dontAsk = d.IsItemChecked(kWebDontAsk);
        return EndOnAnswer(d, e, id);
    });
    // Only a YES may stop the question: a NO with the tick says nothing about the next page.
    if (result == 1 && dontAsk)
        if (CDlgGlobals* dlg = Get_DlgGlobals()) dlg->mConfirmWebLaunch = false;
    return result == 1;
}

void DoPerfectHappinessDialog(int index)
{
    CShlGlobals* shl = Get_ShlGlobals();
    // The count is tested before the sound is played, so no sound is heard for a box that would
    // not come up.
    if (!shl || shl->mModalBoxCount != 0 || index < 0 || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return;
    AdoptFonts fonts;
    fonts.Init();
    if (VrelSprite* cursor = Get_g_CursorSprite()) cursor->PlayFoleySound(kHappySound, -1);
    const std::string name = PetName(index);
    const std::string text = Format(Text(8369, "%s has achieved a perfect state of happiness."), {name.c_str()});
    // The picture is the frame's own, so every drawing of the box shows it, a first one as much as a later one.
    std::unique_ptr<XDrawPort> picture;
    RunGuarded(kHappyTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit:
            if (const DibBlock dib = LoadProgramBitmap(kHappyBitmap); !dib.empty()) picture = BitmapFromDib(dib);
            // The item gets a bare pointer, so `picture` is declared outside the procedure and
            // outlives the box. When the bitmap cannot be loaded the pointer is null and the text
            // is still set.
            d.SetItemPicture(kHappyPicture, picture.get(), eStretchFill);
            d.SetItemText(kHappyText, text);
            return true;
        default:
            if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && (id == 1 || id == 2))) {
                CleanEndDialog(d, id == 1 && e == XDialogEvent::kCommand ? 1 : 0);
                return true;
            }
            return false;
        }
    }, index);
}

void DoReAdoptPet(KoviInfo* record)
{
    if (!record) return;
    const std::string text = Text(8357, "Do you want to re-adopt me? This will be your last chance!");
    const std::string title = Text(8358, "Warning!");
    // This box does not go through RunGuarded, so the modal state is entered and left by hand; the
    // two calls must stay paired around it.
    BeginModalUI();
    const int answer = XMessageBox(platform::kNoWindow, text, title, kMbYesNo | kMbIconQuestion);
    EndModalUI();
    // The record is looked up again after the answer, since the list of adopted pets may have
    // changed while the box was up; one no longer listed is left alone.
    if (answer == kIdYes && KoviInfo::RecordIndex(record) >= 0) record->ReAdoptRunaway();
}

bool DoGetUserNameIfNeededDialog()
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (!shl || shl->mModalBoxCount != 0) return false;
    // The name field has a fixed size, and strnlen stops at its end even if no zero byte closes
    // it.
    const std::string stored(shl->mLastUserName, strnlen(shl->mLastUserName, sizeof shl->mLastUserName));
    if (!stored.empty() && stored != Text(7170, "unknown")) return false;
    std::string name;
    const int result = RunGuarded(kUserNameTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit:
            d.SetEditFilter(kUserNameEdit, NameEditFilter);
            d.SetEditLimit(kUserNameEdit, int(sizeof shl->mLastUserName) - 1);
            d.SetItemText(kUserNameEdit, stored);
            d.SetFocus(kUserNameEdit);
            d.SelectAll(kUserNameEdit);
            return true;
        case XDialogEvent::kCommand:
            if (id == 1) {
                // The typed text is cut to 256 characters and then made safe as a file name that
                // fits the field with its closing zero. A text of which nothing remains counts as
                // empty, and the box stays open after the warning.
                name = MakeSafeFileName(d.ItemText(kUserNameEdit).substr(0, 256), sizeof shl->mLastUserName - 1);
                if (name.empty()) {
                    WarnErr::WarningMessageWithShutoff(kErrEmptyName, kNameWarningTitle, kSorryHead, nullptr,
                                                       kMbOk | kMbIconInformation);
                    d.SetItemText(kUserNameEdit, name);
                    d.SetFocus(kUserNameEdit);
                    d.SelectAll(kUserNameEdit);
                    return true;
                }
                CleanEndDialog(d, 1);
                return true;
            }
            // A command other than OK goes on to the shared test below, where id 2 ends the box
            // like closing it does.
            [[fallthrough]];
        default:
            if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
                CleanEndDialog(d, 0);
                return true;
            }
            return false;
        }
    });
    if (result != 1) return false;
    // The stored name changes here alone, after an OK, so a cancelled box leaves it as it was and
    // the question can come again.
    std::snprintf(shl->mLastUserName, sizeof shl->mLastUserName, "%s", name.c_str());
    return true;
}
