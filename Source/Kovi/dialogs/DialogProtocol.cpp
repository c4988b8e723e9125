/*
 * Brings the program's boxes, notices and pet menus to the screen. A box goes from its number to a
 * layout and runs in RunKoviDialog, which allows one box at a time by the shared mModalBoxCount;
 * the notices raise the same count. Helpers paint pictures and text into a box's items and turn
 * scroll requests into positions. The menus are refilled in place, and the stage menu leaves a
 * list of session ids by which a chosen item is traced to its pet. The intro screens form a chain
 * in which a button's number names the next screen.
 */
#include "Kovi/dialogs/DialogProtocol.h"

#include "Engine/core/XApex.h"
#include "Engine/core/KoviStrings.h"
#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/ResourcePack.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialogLayout.h"
#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>

namespace {

// Adoption candidates stand on the stage but are nobody's pets yet.
constexpr uint32_t kCandidateFlag = 0x200;

// Session ids of the pets in the stage menu, in item order: entry k belongs to the item with id
// firstId + k. The mouse item, which comes last, has no entry.
std::vector<int16_t> g_stagePets;

HINSTANCE EditionModule()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl && shl->mResourceModules.GetCount() > 0 ? shl->mResourceModules[0] : nullptr;
}

// The item's rectangle drawn in by 2 pixels on each side, so that a picture stays clear of the
// item's edge: an item of 100 by 80 leaves 96 by 76.
XRect ShrunkItem(XDialog& dialog, int itemId)
{
    XRect r = dialog.ItemPortRect(itemId);
    return XRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
}

// String 7001 ("%s the %s") with the pet's name and breed; the table's text is taken only when it asks for
// no more than those two texts.
std::string PetItemText(int adoptedIndex)
{
    const char* format = KoviStringTableLookup(7001);
    // The breed's text may be null; an empty text then takes its place in both formats below.
    const char* breed = KoviInfo::GetBreedText(adoptedIndex);
    const char* name = KoviInfo::s_AdoptedPetLoadInfo[adoptedIndex].name;
    char text[640];
    if (!format || !FormatTableText(format, {name, breed ? breed : ""}, text, sizeof text))
        FormatTableText("%s the %s", {name, breed ? breed : ""}, text, sizeof text);
    return text;
}

// Sets item `position` of the menu (appending when the menu is shorter); error 34 when the menu is gone.
void PutItem(XMenu& menu, int position, const XMenuItem& item)
{
    if (XMenuItem* old = menu.ItemAt(position))
        *old = item;
    else
        menu.InsertItem(position, item);
}

// The return dereferences the pointer, so it relies on KoviRaiseNumber not coming back for an
// unknown handle.
XMenu& MenuOrRaise(uint32_t handle)
{
    XMenu* menu = XMenu::Find(handle);
    if (!menu) KoviRaiseNumber(kErrBuildMenu, long(handle));
    return *menu;
}

// How many pet items a column of a pet menu holds: as many menu lines as the work area's height takes, room
// left for the frame and for the icon the chosen item shows under its line.
int PetItemsPerColumn()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    const int height = shl ? shl->mWorkArea.bottom - shl->mWorkArea.top : 0;
    // With 700 pixels left after frame and icon, and lines of 20, a column holds 35 items. The
    // least is 1, even with no settings and a height of 0, because the menus take an item's
    // position modulo this number.
    return std::max(1, (height - 2 * WinMenu::kFrame - WinMenu::kCheckHeight) / WinMenu::kMenuHeight);
}

// Removes from the end, so the positions of the items that stay do not shift.
void RemoveFrom(XMenu& menu, int count)
{
    while (menu.GetItemCount() > count) menu.RemoveItem(menu.GetItemCount() - 1);
}

// The sprites are copied into a list of their own for ScreenList to work on, and the cast then
// keeps only the pets.
std::vector<PetSprite*> PetsOnStage()
{
    std::vector<PetSprite*> pets;
    tlvector<VrelSprite*> all;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) all.Append(sprite);
    KoviMatch(eMatchAll).ScreenList(all, false);
    for (VrelSprite* sprite : all)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite)) pets.push_back(pet);
    return pets;
}

} // namespace

// Has to be paired with EndModalUI, since RunKoviDialog refuses boxes for as long as the count is
// not 0. The mouse buttons are marked as up so that one held when the box opens does not still
// count as pressed.
void BeginModalUI()
{
    if (CShlGlobals* shl = Get_ShlGlobals()) ++shl->mModalBoxCount;
    KoviApp& app = GetKoviApp();
    app.mLeftButton = app.mRightButton = false;
}

void EndModalUI()
{
    if (CShlGlobals* shl = Get_ShlGlobals()) --shl->mModalBoxCount;
}

// Answers kNoResult without ever calling the procedure when the box is dropped, so a caller must
// tell that value from a button's number.
int RunKoviDialog(const XDialogTemplate& dialogTemplate, XDialogProc procedure, intptr_t param)
{
    CShlGlobals* shl = Get_ShlGlobals();
    // A second box asked for while one is up is dropped.
    if (!shl || shl->mModalBoxCount != 0 || shl->mPopupMenuUp) return XDialog::kNoResult;
    BeginModalUI();
    if (CDlgGlobals* dlg = Get_DlgGlobals()) ++dlg->m_SkipTimerMsg;
    // Lowers the count on every way out, an exception from the procedure included; a count left
    // raised would block each later box.
    struct Lower {
        ~Lower() { EndModalUI(); }
    } lower;
    return XDialog::RunModal(dialogTemplate, std::move(procedure), shl->mHwndCurrent, param);
}

// The edition's module is asked first, so its layout is taken before one of the same number in the
// program's own module.
bool FindDialogTemplate(int templateId, XDialogTemplate& out)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    if (LoadDialogLayout(EditionModule(), templateId, out)) return true;
    return shl && LoadDialogLayout(shl->mInstance, templateId, out);
}

int RunKoviDialog(int templateId, XDialogProc procedure, intptr_t param)
{
    XDialogTemplate layout;
    if (!FindDialogTemplate(templateId, layout)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: no dialog template %d", templateId);
        return XDialog::kNoResult;
    }
    return RunKoviDialog(layout, std::move(procedure), param);
}

const std::vector<std::string>& AdoptFonts::InstalledFaces()
{
    // DejaVu faces stand for these; every one of them is there.
    static const std::vector<std::string> faces = {"Arial", "Small Fonts", "MS Sans Serif"};
    return faces;
}

// Answers 0 for a match and 1 otherwise, so callers test for 0. The names must agree exactly,
// letter case included, and a null name matches nothing.
int AdoptFonts::CheckIfFontInSystem(const char* faceName, const char* searched)
{
    return faceName && searched && std::string(faceName) == searched ? 0 : 1;
}

// Builds only the fonts that are not there yet, so calling it again is cheap unless mRebuild is
// set. The title is the dialog font at 20 pixels in bold. The body is the dialog font as it is, or
// 11 pixels bold when the dialog font is taller than 12 pixels.
AdoptFonts& AdoptFonts::Init()
{
    const platform::FontSpec gui = XDialog::Font();
    mLargeSystemFont = gui.pixelHeight > 12;
    if (mRebuild) ClearFonts();
    if (!mTitleFont) {
        platform::FontSpec title = gui;
        title.pixelHeight = 20;
        title.bold = true;
        mTitleFont = title;
    }
    if (!mBodyFont) {
        platform::FontSpec body = gui;
        if (mLargeSystemFont) {
            auto installed = [](const char* name) {
                for (const std::string& face : InstalledFaces())
                    if (CheckIfFontInSystem(face.c_str(), name) == 0) return true;
                return false;
            };
            // The first face found wins. InstalledFaces lists Arial, so the choice falls on it and
            // the body gets the Sans face.
            mBodyFace = installed("Arial") ? "Arial" : installed("Small Fonts") ? "SmallFonts" : "MS Sans Serif";
            body.face = mBodyFace == "SmallFonts" ? platform::FontFace::Small : platform::FontFace::Sans;
            body.pixelHeight = 11;
            body.bold = true;
        }
        mBodyFont = body;
    }
    return *this;
}

// Pointers taken into the two fonts, as the birth box takes them while painting, must not be used
// after this.
void AdoptFonts::ClearFonts()
{
    mTitleFont.reset();
    mBodyFont.reset();
}

// Answers an empty block on failure unless `mustExist` is set, and then raises one error for a
// bitmap that is not there and another for one that cannot be read. PaintDIBToDlgItemHANDLE draws
// nothing for an empty block.
DibBlock LoadDIBResource(HINSTANCE module, int id, bool mustExist)
{
    const auto bytes = module ? module->FindResource(uint32_t(id), kResourceTypeBitmap) : std::nullopt;
    if (!bytes) {
        if (mustExist) KoviRaiseNumber(kErrResourceNotFound, id);
        return {};
    }
    DibBlock dib;
    if (ReadBmpBytes(bytes->data(), bytes->size(), dib) != kErrNone) {
        if (mustExist) KoviRaiseNumber(kErrResourceDidntLoad, id);
        return {};
    }
    return dib;
}

// The first resource module that has the number decides, even when its bitmap turns out
// unreadable; the program's own module is asked only when none of them has it.
DibBlock LoadProgramBitmap(int id)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!shl) return {};
    for (HINSTANCE module : shl->mResourceModules)
        if (module && module->FindResource(uint32_t(id), kResourceTypeBitmap)) return LoadDIBResource(module, id, false);
    return LoadDIBResource(shl->mInstance, id, false);
}

void PaintBitmapToDlgItem(const XDrawPort* bitmap, XDialog& dialog, XDrawPort* port, int itemId, bool erase,
                          EStretchType stretch)
{
    if (!bitmap || !port || !dialog.HasItem(itemId)) return;
    const XRect r = ShrunkItem(dialog, itemId);
    if (erase) port->XFillRect(r, CXRGBColor(255, 255, 255));
    DrawPicture(*port, r, *bitmap, PlacePicture(r, bitmap->GetSize().x, bitmap->GetSize().y, stretch));
}

void PaintDIBToDlgItemHANDLE(const DibBlock& dib, XDialog& dialog, XDrawPort* port, int itemId, bool erase,
                             EStretchType stretch)
{
    if (dib.empty()) return;
    // The bitmap is made anew for each painting and freed on return, so nothing may keep a pointer
    // to it.
    const std::unique_ptr<XDrawPort> bitmap = BitmapFromDib(dib);
    PaintBitmapToDlgItem(bitmap.get(), dialog, port, itemId, erase, stretch);
}

void DrawTextInDlgItem(const platform::FontSpec* font, const std::string& text, XDialog& dialog, XDrawPort* port,
                       int itemId, int alignment, int backgroundMode)
{
    if (!font || !port || !dialog.HasItem(itemId)) return;
    const XRect r = dialog.ItemPortRect(itemId);
    const XPoint size = XDialog::TextExtent(*font, text);
    int x = r.left, y = r.top;
    // Alignment 0 is left, 1 centred and 2 right, each centred in height; any other value draws at
    // the top left. For a text 80 wide in an item 200 wide, 1 starts 60 pixels in and 2 starts 120
    // in. A text wider than the item starts at the left edge, so its beginning stays visible.
    if (alignment == 1 && size.x < r.Width()) x += (r.Width() - size.x) / 2;
    if (alignment == 2 && size.x < r.Width()) x = r.right - size.x;
    if (alignment >= 0 && alignment <= 2 && size.y < r.Height()) y += (r.Height() - size.y) / 2;
    // Mode 2 whitens only the area behind the text, clipped to the item, and not the whole item.
    if (backgroundMode == 2) {
        XRect back(x, y, x + size.x, y + size.y);
        back.Intersect(back, r);
        port->XFillRect(back, CXRGBColor(255, 255, 255));
    }
    XDialog::DrawTextLine(*port, r, x, y, text, *font, CXRGBColor(0, 0, 0));
}

// The low 16 bits of `code` are the action and, for action 5, the high 16 bits are the thumb's
// position. A page moves by `page` + 1: from 25 with a page of 9, action 2 goes to 15. Steps stop
// at `minimum` and `maximum`, while a thumb position is taken as given. With a null `position` the
// bar's own position is the starting point.
int HandleScrollBarCode(XDialog& dialog, uint32_t code, int scrollBarId, int minimum, int maximum, int page,
                        int* position)
{
    int pos = position ? *position : dialog.ScrollPos(scrollBarId);
    switch (code & 0xFFFF) {
    case 0: pos = std::max(pos - 1, minimum); break;
    case 1: pos = std::min(pos + 1, maximum); break;
    case 2: pos = std::max(pos - page - 1, minimum); break;
    case 3: pos = std::min(pos + page + 1, maximum); break;
    case 5: pos = static_cast<int16_t>(code >> 16); break;
    default: break;
    }
    if (position) *position = pos;
    dialog.SetScrollPos(scrollBarId, pos);
    return 1;
}

// Packs a request into the form HandleScrollBarCode takes apart. A thumb at -3 becomes 0xFFFD0005,
// and the cast to int16_t there brings back -3. A request outside the list gives 8, which leaves
// the position unchanged.
uint32_t ScrollBarCodeOf(const XScrollRequest& request)
{
    switch (request.code) {
    case XScrollCode::kLineLeft: return 0;
    case XScrollCode::kLineRight: return 1;
    case XScrollCode::kPageLeft: return 2;
    case XScrollCode::kPageRight: return 3;
    case XScrollCode::kThumbTrack: return 5 | (uint32_t(uint16_t(request.thumb)) << 16);
    }
    return 8;
}

namespace {

// The text is whatever mPendingMessage holds, so it must be set beforehand. Unlike RunKoviDialog,
// a notice is not refused while a box is up: the count simply goes one higher and comes back down.
void ShowNotice(const char* title, uint32_t style)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!shl) return;
    BeginModalUI();
    struct Lower {
        ~Lower() { EndModalUI(); }
    } lower;
    DoStringMessageBox(shl->mMainWindow, shl->mPendingMessage, title, style);
}

} // namespace

void ShowPendingNotice() { ShowNotice(nullptr, kMbIconExclamation); }

void ShowPendingNoticeWithTitle() { ShowNotice(" ", kMbOk); }

// Item i stands for adopted pet i and has the id firstId + i, so a choice leads straight back to
// the index. Items already in the menu are overwritten and surplus ones removed, which lets the
// same menu be prepared again and again.
int PreparePopupMenu(uint32_t menuHandle, int firstId, bool allEnabled)
{
    XMenu& menu = MenuOrRaise(menuHandle);
    const std::vector<PetSprite*> out = PetsOnStage();
    const int count = KoviInfo::s_AdoptedPetLoadInfo.GetCount();
    const int perColumn = PetItemsPerColumn();
    for (int i = 0; i < count; ++i) {
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[i];
        const KoviInfo* record = i < KoviInfo::s_AdoptedPetKoviInfo.GetCount() ? KoviInfo::s_AdoptedPetKoviInfo[i].get() : nullptr;
        bool enabled = true;
        if (!allEnabled) {
            // Unless all are to be enabled, a pet is greyed when it is already on stage or its
            // record says it is dependent.
            const bool isOut = std::any_of(out.begin(), out.end(), [&](PetSprite* pet) { return pet->GetSessionID() == info.id; });
            enabled = !isOut && !(record && record->GetIsDependent());
        }
        XMenuItem item;
        item.id = firstId + i;
        item.caption = PetItemText(i);
        item.enabled = enabled;
        // With 20 items to a column, items 20 and 40 start new ones; item 0 is left out because
        // the first column is there already.
        item.newColumn = i > 0 && i % perColumn == 0;
        item.checkedBitmap = item.uncheckedBitmap = KoviIcons::s_Self.GetIcon(info);
        PutItem(menu, i, item);
    }
    RemoveFrom(menu, count);
    return menu.GetItemCount();
}

// Ids follow the order of the items, not the adopted list, so a chosen id minus firstId has to be
// looked up in StagePopupMenuPets.
int PreparePopupMenuOnStage(uint32_t menuHandle, int firstId)
{
    XMenu& menu = MenuOrRaise(menuHandle);
    g_stagePets.clear();
    int n = 0;
    const int perColumn = PetItemsPerColumn();
    for (PetSprite* pet : PetsOnStage()) {
        if (pet->GetLoadInfo().flags & kCandidateFlag) continue;
        const int index = KoviInfo::SessionIDtoIndex(pet->GetSessionID());
        // Only a pet in the adopted list has the name and breed for a caption. A skipped pet does
        // not raise `n`, so the ids stay without gaps.
        if (index < 0 || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) continue;
        XMenuItem item;
        item.id = firstId + n;
        item.caption = PetItemText(index);
        item.newColumn = n > 0 && n % perColumn == 0;
        item.checkedBitmap = item.uncheckedBitmap = KoviIcons::s_Self.GetIcon(KoviInfo::s_AdoptedPetLoadInfo[index]);
        PutItem(menu, n++, item);
        g_stagePets.push_back(pet->GetSessionID());
    }
    tlvector<VrelSprite*> mice;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) mice.Append(sprite);
    const int miceOut = MiceMatch(eMatchAll).ScreenList(mice, false);
    if (miceOut > 0) {
        // One item stands for all the mice that are out. It comes after the pets, so its id minus
        // firstId equals the size of g_stagePets.
        XMenuItem item;
        item.id = firstId + n;
        item.caption = miceOut == 1 ? "Mouse" : "Both Mice";
        item.checkedBitmap = item.uncheckedBitmap = KoviIcons::s_Self.GetMouseIcon();
        item.newColumn = n > 0 && n % perColumn == 0;
        PutItem(menu, n++, item);
    }
    RemoveFrom(menu, n);
    return menu.GetItemCount();
}

// Holds good until the stage menu is next prepared, which clears and refills the list behind the
// reference.
const std::vector<int16_t>& StagePopupMenuPets() { return g_stagePets; }

namespace {

constexpr int kIntroHelpButton = 9;

// The buttons that finish the whole chain. Apart from the help button, any other number is taken
// as the next screen's.
bool EndsIntroScreen(int button) { return button == 1 || button == 2 || (button >= 10000 && button <= 10002); }

// The screen's template: the template of that number, else the one whose number the module's string of that
// number holds.
bool IntroTemplate(HINSTANCE module, int number, XDialogTemplate& out)
{
    if (LoadDialogLayout(module, number, out)) return true;
    char text[64];
    if (!module || !module->LoadString(uint32_t(number), text, sizeof text)) return false;
    const int other = std::atoi(text);
    // Text that does not start with a number gives 0 and is refused. Only one step is followed: if
    // string 300 holds "310", template 310 must exist itself.
    return other > 0 && LoadDialogLayout(module, other, out);
}

} // namespace

// Shows one screen after another until a button ends the chain, a box is dropped, or the next
// number has no screen. A missing first screen is only traced.
void DoIntroExitDialogs(int mode, bool, bool)
{
    const CDlgGlobals* dlg = Get_DlgGlobals();
    HINSTANCE module = dlg ? dlg->mIntroModule : nullptr;
    XDialogTemplate screen;
    // The chain starts at the screen of the mode's number.
    if (!IntroTemplate(module, mode, screen)) {
        platform::Trace(platform::kTraceShell, "### The intro screens (%d): the intro module has no such screen", mode);
        return;
    }
    for (;;) {
        // Set back to 0 for each screen, so a box that closes without a command ends the chain
        // instead of following the previous button again.
        int next = 0;
        const int result = RunKoviDialog(screen, [&next](XDialog& d, XDialogEvent event, int id) {
            if (event != XDialogEvent::kCommand) return false;
            // Help is the one command that leaves the screen open.
            if (id == kIntroHelpButton) {
                DoHelpThing(0);
            } else if (EndsIntroScreen(id)) {
                CleanEndDialog(d, id);
            } else {
                next = id;
                CleanEndDialog(d, id);
            }
            return true;
        });
        if (result == XDialog::kNoResult || EndsIntroScreen(result) || next == 0) return;
        if (!IntroTemplate(module, next, screen)) return;
    }
}
