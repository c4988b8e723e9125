// How every dialog of the program opens and what they share: one opener (refused while another box or menu
// is up, clears the click that opened it, skips the next frame's drawing), the program's fonts, pictures and
// text drawn into items, the notices, the scroll-bar routine and the pet popup menus.
// A dialog is an XDialog template plus a procedure:
//     int result = RunKoviDialog(templateId, [](XDialog& d, XDialogEvent e, int id) { ...; return false; }, pet);
// and its procedure ends it with CleanEndDialog(d, result).
#pragma once
#include "Engine/pictures/Xdib.h"
#include "Engine/ui/XDialog.h"
#include "Platform/FontRenderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class XDrawPort;

// Texts that several boxes show: the heading of a box that says sorry, the title of a warning about a name,
// and the error for a name that cannot be a file's name (our own number; its text is string 5599 + 90).
namespace dialogtext {
constexpr int kSorryHead = 5513;
constexpr int kNameWarningTitle = 5515;
constexpr ErrorType kErrNameRefused = ErrorType(90);
} // namespace dialogtext

// The opener: with no box up, raises the modal count, clears the program's button flags, skips a frame's
// drawing and runs the box; answers its result. With a box (or popup menu) up it shows nothing and answers
// XDialog::kNoResult. The template comes from the edition's resources by number (none: kNoResult).
int RunKoviDialog(const XDialogTemplate& dialogTemplate, XDialogProc procedure, intptr_t param = 0);
int RunKoviDialog(int templateId, XDialogProc procedure, intptr_t param = 0);
// The template of that number in the edition's resources (then the program's own); false when none has it.
bool FindDialogTemplate(int templateId, XDialogTemplate& out);

// Steps 2 and 3 of the opener for openers that show something else modally (message boxes, menus); pair
// each with EndModalUI.
void BeginModalUI();
void EndModalUI();

// How a picture fills a dialog item.
enum EStretchType : int { eStretchNone = 0, eStretchFill = 1, eStretchKeepShape = 2 };

// The two fonts of the adoption-style dialogs. Our faces stand for the named ones.
class AdoptFonts {
public:
    AdoptFonts& Init();
    void ClearFonts();
    // The face search's answer for one installed face: 0 (stop) when it is exactly the searched name.
    static int CheckIfFontInSystem(const char* faceName, const char* searched);
    // The faces the search finds installed.
    static const std::vector<std::string>& InstalledFaces();

    std::optional<platform::FontSpec> mTitleFont;
    std::optional<platform::FontSpec> mBodyFont;
    bool mRebuild = false;
    bool mLargeSystemFont = false;
    // The face chosen for the body font when the system font is large; empty otherwise.
    std::string mBodyFace;
};

// The bitmap resource `id` of the module as a packed DIB. Missing: empty, or error 4 (the id as detail) when it
// must exist; a damaged one: error 5 under the same rule.
DibBlock LoadDIBResource(HINSTANCE module, int id, bool mustExist);
// A picture of the program's boxes: from the first edition pack that has it, else the program's own resources;
// empty when none has it.
DibBlock LoadBoxBitmap(int id);

// Draws a picture into the rectangle of a dialog item shrunk by 2 pixels, white first when `erase`. Nothing
// for a null picture or item.
void PaintBitmapToDlgItem(const XDrawPort* bitmap, XDialog& dialog, XDrawPort* port, int itemId, bool erase,
                          EStretchType stretch);
void PaintDIBToDlgItemHANDLE(const DibBlock& dib, XDialog& dialog, XDrawPort* port, int itemId, bool erase,
                             EStretchType stretch);
// One line of text in a dialog item: alignment 0 left, 1 centred, 2 right (centred down for those three);
// background 1 transparent, 2 opaque (white behind the text). Nothing without a font.
void DrawTextInDlgItem(const platform::FontSpec* font, const std::string& text, XDialog& dialog, XDrawPort* port,
                       int itemId, int alignment, int backgroundMode);

// The horizontal scroll-bar routine: code 0 line left, 1 line right, 2 page left, 3 page right (a page and
// one more), 5 thumb track (the position in the high 16 bits, unclamped); other codes leave the position.
// Sets the bar's position and answers 1.
int HandleScrollBarCode(XDialog& dialog, uint32_t code, int scrollBarId, int minimum, int maximum, int page,
                        int* position);
// The code HandleScrollBarCode takes for a request the toolkit reports.
uint32_t ScrollBarCodeOf(const XScrollRequest& request);

// The notices whose string waits in the shell settings, as message boxes over the main window.
void ShowPendingNotice();
void ShowPendingNoticeWithTitle();

// The pet popup menus, for the program and add-on modules. PreparePopupMenu lists the adopted pets ("%s the
// %s"), greying dependants and pets out unless allEnabled; PreparePopupMenuOnStage the pets on the stage
// (adoption candidates left out) and their mice. Commands run from firstId up; items already there are
// rewritten, more appended, the rest removed. Each answers the number of items.
int PreparePopupMenu(uint32_t menu, int firstId, bool allEnabled);
int PreparePopupMenuOnStage(uint32_t menu, int firstId);
// The pets of the last stage menu, in item order (session identifiers).
const std::vector<int16_t>& StagePopupMenuPets();

// The intro or exit screens: templates of the intro module chained by one procedure.
void DoIntroExitDialogs(int mode, bool first, bool second);
