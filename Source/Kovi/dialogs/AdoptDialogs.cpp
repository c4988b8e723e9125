/*
 * Takes the user through adopting a pet: a care alert when more than two are already adopted, a
 * box for the pet's and owner's names, and a pledge shown as a certificate.
 * DoNameAndAdoptPetDialog runs these in order and stops at the first one refused. The boxes share
 * the names through the single record from GetAdoptNames, which must be filled before the naming
 * box opens. The world keeps running meanwhile, so the candidate is checked again after each box.
 * The remaining functions check names and fit text and controls to the space there is.
 */
#include "Kovi/dialogs/AdoptDialogs.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/TextInfo.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Utf8.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr int kCareAlertTemplate = 177;
constexpr int kNamingTemplate = 163;
constexpr int kPledgeTemplate = 164;

// Portraits and names are reached as first id plus position, so both runs must stay consecutive:
// 1140 to 1148 and 1150 to 1158 for the nine positions.
constexpr int kFirstPortrait = 1140;
constexpr int kFirstName = 1150;
constexpr int kCareText = 1160;
constexpr int kMoreOffscreen = 1163;
constexpr int kCarePositions = 9;
// The template's row pitch in dialog units.
constexpr int kRowPitch = 67;
// The controls below the portrait grid, which LayoutCareAlert moves up when rows are dropped. A
// new control under the grid has to be added here or it stays behind.
constexpr int kLowerControls[] = {1163, 1, 2, 1166, 1167, 1161, 1162, 1164, 1165};

constexpr int kNameTitle = 1108;
constexpr int kNameText = 1104;
constexpr int kPetEdit = 1102;
constexpr int kOwnerEdit = 1103;
// What the naming box reads of an edit.
constexpr int kNameEditLimit = 256;

// Ids from here up to, but not including, kPledgeNameLine are filled in one loop with the owner,
// pet and breed, so the five lines must keep consecutive ids.
constexpr int kFirstPledgeLine = 1118;
constexpr int kPledgeNameLine = 1123;
constexpr int kPledgeDateLine = 1124;
constexpr int kPledgePortrait = 1125;
constexpr int kPledgeTitleLine = 1117;
constexpr int kCertificateBitmap = 511;
// Below this a line's letters stop being readable: a longer line is cut instead.
constexpr int kSmallestPledgeFont = 9;

using dialogtext::kErrNameRefused, dialogtext::kNameWarningTitle, dialogtext::kSorryHead;

constexpr int kCareAlertSound = 19;
constexpr int kNamingSound = 20;
constexpr int kNamedSound = 16;
constexpr int kPledgeSound = 21;
// Told to every pet while the naming box is up.
constexpr int kNamingEvent = 51;
// The head shot's colour type.
constexpr ColorTypes kHeadShotColour = ColorTypes(243);

constexpr const char kAdoptedFolder[] = "\\Adopted Kovi\\";
constexpr const char kRefusedCharacters[] = "\\/:*?<>|\"&";

using petbox::Format, petbox::Text;

// The care alert's texts count with "%d"; the table's formatter fills "%s".
std::string WithCount(std::string format, int count)
{
    // The first "%d" is replaced, and a text without one comes back unchanged.
    const size_t at = format.find("%d");
    if (at != std::string::npos) format.replace(at, 2, std::to_string(count));
    return format;
}

void StripTrailingBlanks(std::string& s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// The cast keeps bytes of 0x80 and above from counting as negative, so the bytes of UTF-8 letters
// are let through. A zero byte is caught by the first test, before strchr could match it to the
// end of the list.
bool Refused(char c) { return (unsigned char)c < 0x20 || c == 0x7f || std::strchr(kRefusedCharacters, c); }

void PlayOnCursor(int sound)
{
    if (VrelSprite* cursor = Get_g_CursorSprite()) cursor->PlayFoleySound(sound, -1);
}

int AdoptedCount() { return KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }

int WorkAreaHeight()
{
    // Without a window system the height is taken as 768, which is above both limits in
    // CareAlertShown and so drops no rows.
    const platform::WindowSystem* windows = platform::Windows();
    return windows ? windows->WorkArea().Height() : 768;
}

// The chain's boxes run with the modal count already raised by the chain.
int RunChainBox(int templateId, XDialogProc procedure, intptr_t param = 0)
{
    XDialogTemplate layout;
    // A missing template gives kNoResult. The callers compare the result with 1, so a box that
    // cannot be shown counts as refused and ends the adoption.
    if (!FindDialogTemplate(templateId, layout)) return XDialog::kNoResult;
    const CShlGlobals* shl = Get_ShlGlobals();
    return XDialog::RunModal(layout, std::move(procedure), shl ? shl->mHwndCurrent : platform::kNoWindow, param);
}

// Finds the first pet sprite in the world with this session id, or null when the candidate is not
// there. The result is not kept, as sprites can go while a box is up.
PetSprite* CandidateOnStage(int16_t id)
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->GetSessionID() == id) return pet;
    return nullptr;
}

// OK (1) ends a box with 1, Cancel (2) or closing it with 0; anything else is left to the box.
bool EndOnOkOrCancel(XDialog& d, XDialogEvent e, int id)
{
    if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
        CleanEndDialog(d, 0);
        return true;
    }
    if (e == XDialogEvent::kCommand && id == 1) {
        CleanEndDialog(d, 1);
        return true;
    }
    return false;
}

// A refused entry goes back into its edit, selected, for the user to type again.
void RetypeEdit(XDialog& d, int edit, const std::string& text)
{
    d.SetItemText(edit, text);
    d.SetFocus(edit);
    d.SelectAll(edit);
}

// The number of portraits is settled once before the box opens, and text, layout and painting all
// use it. If not every pet fits, the text gives the total and the detail lines are hidden;
// otherwise the note about further pets is hidden.
bool CareAlert(AdoptFonts& fonts)
{
    const int pets = AdoptedCount();
    const int shown = CareAlertShown(pets, WorkAreaHeight(), fonts.mLargeSystemFont);
    return RunChainBox(kCareAlertTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit: {
            PlayOnCursor(kCareAlertSound);
            if (shown < pets) {
                d.SetItemText(kCareText, WithCount(Text(7117, "You already have %d Kovi."), pets));
                for (int line : {1161, 1162, 1164, 1165, 1166, 1167}) d.ShowItem(line, false);
            } else {
                d.SetItemText(kCareText, WithCount(d.ItemText(kCareText), pets));
                d.ShowItem(kMoreOffscreen, false);
            }
            FitCareAlertNames(d, XDialog::Font(), shown);
            for (int i = shown; i < kCarePositions; ++i) {
                d.ShowItem(kFirstPortrait + i, false);
                d.ShowItem(kFirstName + i, false);
            }
            LayoutCareAlert(d, shown, kCarePositions);
            return true;
        }
        case XDialogEvent::kPaint:
            // Both the record and its thumbnail are tested on each paint, and a position lacking
            // either is left without a picture.
            for (int i = 0; i < shown; ++i)
                if (KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[i].get(); record && record->thumbnail)
                    PaintBitmapToDlgItem(record->thumbnail->GetBitmap(), d, d.Port(), kFirstPortrait + i, true,
                                         eStretchFill);
            return false;
        default: return EndOnOkOrCancel(d, e, id);
        }
    }) == 1;
}

// A character refused as it is typed is refused aloud, with the rule a name follows.
bool TellingNameFilter(char c)
{
    if (NameEditFilter(c)) return true;
    WarnErr::WarningMessageWithShutoff(kErrNameRefused, kNameWarningTitle, kSorryHead, nullptr);
    return false;
}

// Edits the shared names and returns true on OK. The entries reach the shared record after both
// have passed, so Cancel or a refused entry leaves it as it was.
bool NamingBox(const LoadInfo& record)
{
    AdoptNames& names = GetAdoptNames();
    return RunChainBox(kNamingTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit: {
            PlayOnCursor(kNamingSound);
            for (int edit : {kPetEdit, kOwnerEdit}) {
                d.SetEditFilter(edit, TellingNameFilter);
                d.SetEditLimit(edit, int(kMostPetNameLength));
            }
            // A pet's name too long is read whole and refused on OK with the reason, not cut short unseen.
            d.SetEditLimit(kPetEdit, kNameEditLimit);
            const std::string sex = Text((record.flags & kFemaleNameFlag) ? 7140 : 7141, (record.flags & kFemaleNameFlag) ? "Female" : "Male");
            // The control's own text serves as the format and is overwritten with the result, so
            // this can be done just once, when the box opens.
            d.SetItemText(kNameTitle, Format(d.ItemText(kNameTitle), {sex.c_str(), names.breedName.c_str()}));
            d.SetItemText(kPetEdit, names.petName);
            PushEventToAllKovi(kNamingEvent, Get_g_CursorSprite(), Get_EmptySprite(), nullptr);
            d.SetItemText(kOwnerEdit, names.ownerName);
            d.SetItemText(kNameText, Format(d.ItemText(kNameText), {names.breedName.c_str()}));
            d.SetFocus(kPetEdit);
            d.SelectAll(kPetEdit);
            return true;
        }
        case XDialogEvent::kCommand:
            if (id == 1) {
                std::string pet = d.ItemText(kPetEdit).substr(0, kNameEditLimit);
                std::string owner = d.ItemText(kOwnerEdit).substr(0, kNameEditLimit);
                // Validation trims trailing blanks from pet in place, so a refused name goes back
                // into the edit already trimmed. Returning without CleanEndDialog keeps the box
                // open.
                if (!ValidatePetName(&d, names.excludedPet, pet)) {
                    RetypeEdit(d, kPetEdit, pet);
                    return true;
                }
                // The owner's name is treated more mildly than the pet's: it is turned into a
                // usable form instead of being refused, and an error is shown if nothing is left
                // of it.
                owner = MakeSafeFileName(owner, kMostPetNameLength);
                if (owner.empty()) {
                    WarnErr::WarningMessageWithShutoff(kErrEmptyName, kNameWarningTitle, kSorryHead, nullptr);
                    RetypeEdit(d, kOwnerEdit, owner);
                    return true;
                }
                names.petName = pet;
                names.ownerName = owner;
                CleanEndDialog(d, 1);
                return true;
            }
            return EndOnOkOrCancel(d, e, id);
        default: return EndOnOkOrCancel(d, e, id);
        }
    }) == 1;
}

// The certificate (bitmap 511) under the pledge's lines, from the title bar down to the buttons; the lines
// over it in the adoption fonts, the title and the pet's line large and centred.
void PaintPledge(XDialog& d, const XDrawPort* certificate, const AdoptFonts& fonts)
{
    XDrawPort* port = d.Port();
    // The paper's lower edge is taken from button 1, so nothing can be laid out without that
    // control.
    if (!port || !d.HasItem(kPledgeTitleLine) || !d.HasItem(1)) return;
    const XRect paper(2, XDialog::kTitleHeight, d.Width() - 2, d.ItemPortRect(1).top - 6);
    // The plain fill comes first, so the lines still have paper behind them when the certificate
    // bitmap could not be loaded.
    port->XFillRect(paper, CXRGBColor(251, 244, 226));
    if (certificate)
        DrawPicture(*port, paper, *certificate,
                    PlacePicture(paper, certificate->GetSize().x, certificate->GetSize().y, eStretchFill));
    const platform::FontSpec body = fonts.mBodyFont ? *fonts.mBodyFont : XDialog::Font();
    const platform::FontSpec title = fonts.mTitleFont ? *fonts.mTitleFont : XDialog::Font(true);
    const struct {
        int id;
        const platform::FontSpec& font;
        bool centred;
    } lines[] = {{kPledgeTitleLine, title, true}, {1118, body, false},         {1119, body, false},
                 {1120, body, false},             {1121, body, false},         {1122, body, false},
                 {kPledgeNameLine, title, true},  {kPledgeDateLine, body, true}};
    for (const auto& line : lines) {
        if (!d.IsItemVisible(line.id)) continue;
        const XRect r = d.ItemPortRect(line.id);
        std::string text = d.ItemText(line.id);
        // Fitting may shorten text, so this must come before the measuring and drawing. The text
        // is a copy, and the control keeps its full line for the next paint.
        const platform::FontSpec font = FitPledgeLine(line.font, text, r.Width());
        const XPoint size = XDialog::TextExtent(font, text);
        // A 150 pixel text in a 200 pixel line starts 25 pixels in. The lower limit of 0 keeps
        // text larger than its line from starting outside it.
        const int x = line.centred ? r.left + std::max(0, (r.Width() - size.x) / 2) : r.left;
        const int y = r.top + std::max(0, (r.Height() - size.y) / 2);
        XDialog::DrawTextLine(*port, r, x, y, text, font, CXRGBColor(40, 40, 40));
    }
}

bool Pledge(const XTSmartPtr<KoviInfo>& pet, const AdoptFonts& fonts)
{
    AdoptNames& names = GetAdoptNames();
    // The certificate is loaded before the box opens, so repainting does not load it again. It may
    // be null, which PaintPledge allows for.
    const DibBlock certificateDib = LoadProgramBitmap(kCertificateBitmap);
    const std::unique_ptr<XDrawPort> certificate = certificateDib.empty() ? nullptr : BitmapFromDib(certificateDib);
    return RunChainBox(
               kPledgeTemplate,
               [&](XDialog& d, XDialogEvent e, int id) {
                   switch (e) {
                   case XDialogEvent::kInit: {
                       PlayOnCursor(kPledgeSound);
                       const char* args[] = {names.ownerName.c_str(), names.petName.c_str(), names.breedName.c_str()};
                       for (int line = kFirstPledgeLine; line < kPledgeNameLine; ++line)
                           d.SetItemText(line, Format(d.ItemText(line), {args[0], args[1], args[2]}));
                       d.SetItemText(kPledgeNameLine, Format(d.ItemText(kPledgeNameLine), {args[1], args[2]}));
                       d.SetItemText(kPledgeDateLine, PledgeDateLine(platform::LocalTime().local));
                       return true;
                   }
                   case XDialogEvent::kPaint:
                       PaintPledge(d, certificate.get(), fonts);
                       // The smart pointer is tested at each paint because the candidate can
                       // disappear while the pledge is open.
                       if (pet && pet->thumbnail)
                           PaintBitmapToDlgItem(pet->thumbnail->GetBitmap(), d, d.Port(), kPledgePortrait, true,
                                                eStretchKeepShape);
                       return false;
                   default: return EndOnOkOrCancel(d, e, id);
                   }
               }) == 1;
}

} // namespace

// One record lives for the whole program and is handed out by reference. Values from an earlier
// adoption stay in it until DoNameAndAdoptPetDialog overwrites them.
AdoptNames& GetAdoptNames()
{
    static AdoptNames names;
    return names;
}

bool NameEditFilter(char c) { return !Refused(c); }

// Trims trailing blanks from name in place, then tests for empty, refused and taken in that order.
// A negative excludedPet means a new pet; otherwise it is the index of an adopted pet whose own
// name must not count as taken.
EPetName CheckPetName(std::string& name, int excludedPet)
{
    StripTrailingBlanks(name);
    if (name.find_first_not_of(" \t") == std::string::npos) return EPetName::kEmpty;
    if (!RefusedNameFault(name).empty()) return EPetName::kRefused;
    for (int i = 0; i < AdoptedCount(); ++i) {
        if (i == excludedPet) continue;
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[i];
        const std::string other(info.name, strnlen(info.name, sizeof info.name));
        // Letter case is ignored, so "Rex" is taken if there is a "REX".
        if (other.size() == name.size() && strcasecmp(other.c_str(), name.c_str()) == 0) return EPetName::kTaken;
    }
    // A new pet's file must not take the place of one that is there (the resolver ignores letter case).
    if (excludedPet < 0 && platform::ThePathResolver().ResolveForReading(kAdoptedFolder + name + ".pet").Ok())
        return EPetName::kTaken;
    return EPetName::kOk;
}

// Returns an empty string for a good name, otherwise the end of a sentence saying what is wrong.
// CheckPetName uses it as a yes or no, while ValidatePetName puts the words into its warning. The
// length is counted in bytes, so accented letters use up more of it.
std::string RefusedNameFault(std::string_view name)
{
    if (name.empty()) return "is empty";
    if (name.size() > kMostPetNameLength) return "is too long";
    for (char c : name) {
        // Control characters are tested first because Refused also matches them, and the message
        // below would then try to show one.
        if ((unsigned char)c < 0x20 || c == 0x7f) return "holds a control character";
        if (Refused(c)) return std::string("holds the character \"") + c + "\"";
    }
    if (!IsValidUtf8(name)) return "is not valid UTF-8 text";
    if (name.front() == '.') return "starts with a dot";
    if (name.front() == ' ') return "starts with a space";
    if (name.back() == '.') return "ends with a dot";
    return IsSafeFileName(name, kMostPetNameLength) ? "" : "cannot be a file's name";
}

bool ValidatePetName(XDialog*, int excludedPet, std::string& name)
{
    switch (CheckPetName(name, excludedPet)) {
    case EPetName::kOk: return true;
    case EPetName::kEmpty:
        WarnErr::WarningMessageWithShutoff(kErrEmptyName, kNameWarningTitle, kSorryHead, nullptr);
        return false;
    case EPetName::kTaken:
        WarnErr::WarningMessageWithShutoff(kErrNameTaken, kNameWarningTitle, kSorryHead, nullptr);
        return false;
    case EPetName::kRefused:
        // CheckPetName reports just the kind of failure, so the reason is worked out again here
        // from the same name.
        WarnErr::WarningMessageWithShutoff(kErrNameRefused, kNameWarningTitle, kSorryHead, nullptr,
                                           WarnErr::kDefaultStyle, RefusedNameFault(name).c_str());
        return false;
    }
    return false;
}

const char* OrdinalSuffix(int day)
{
    if (day == 1 || day == 21 || day == 31) return "st";
    if (day == 2 || day == 22) return "nd";
    if (day == 3 || day == 23) return "rd";
    // 11, 12 and 13 end up here, as the tests above name whole days and not last digits.
    return "th";
}

std::string PledgeDateLine(const std::tm& local)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    char line[128];
    std::snprintf(line, sizeof line, "Adopted this %d%s day of %s, %d.", local.tm_mday, OrdinalSuffix(local.tm_mday),
                  kMonths[std::clamp(local.tm_mon, 0, 11)], local.tm_year + 1900);
    return line;
}

// Shrinks the font a pixel at a time down to kSmallestPledgeFont and, if the line is still too
// wide, cuts text and adds dots. The caller must draw the changed text with the returned font,
// since the two were measured together.
platform::FontSpec FitPledgeLine(const platform::FontSpec& font, std::string& text, int width)
{
    platform::FontSpec fitted = font;
    while (fitted.pixelHeight > kSmallestPledgeFont && XDialog::TextExtent(fitted, text).x > width) --fitted.pixelHeight;
    if (XDialog::TextExtent(fitted, text).x <= width) return fitted;
    size_t length = text.size();
    // Drops one letter per round until the rest fits with its dots. For the bytes 61 C3 A9, length
    // goes from 3 to 2, lands on the continuation byte A9 and steps back to 1, leaving the "a". At
    // length 0 the dots alone remain.
    while (length > 0) {
        --length;
        // Never inside a letter of more than one byte.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
        if (XDialog::TextExtent(fitted, text.substr(0, length) + "...").x <= width) break;
    }
    text = text.substr(0, length) + "...";
    return fitted;
}

// Starts from nine places, goes down to six on a low screen with the large font, and gives up
// three more below a height of 580. At height 540 with the large font and eight pets the steps are
// 9, 6, 3. The result does not exceed the number of pets.
int CareAlertShown(int pets, int workAreaHeight, bool largeSystemFont)
{
    int shown = kCarePositions;
    if (workAreaHeight < 750 && largeSystemFont) shown = 6;
    if (workAreaHeight < 580) shown -= 3;
    return std::max(0, std::min(shown, pets));
}

void FitCareAlertNames(XDialog& dialog, const platform::FontSpec& font, int count)
{
    const int width = dialog.ItemRect(kFirstName).Width();
    // The width of the dots is measured as the difference they make after other letters, not by
    // themselves.
    const int ellipsis = XDialog::TextExtent(font, "MM...").x - XDialog::TextExtent(font, "MM").x;
    for (int i = 0; i < count && i < AdoptedCount() && i < kCarePositions; ++i) {
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[i];
        std::string name(info.name, strnlen(info.name, sizeof info.name));
        if (XDialog::TextExtent(font, name).x > width) {
            // Takes the longest run of whole letters that leaves room for the dots: with a width
            // of 100 and dots of 12, the run may take 88. If not even one letter fits, the name is
            // left uncut.
            for (size_t length = Utf8PreviousBoundary(name, name.size()); length >= 1;
                 length = Utf8PreviousBoundary(name, length))
                if (XDialog::TextExtent(font, name.substr(0, length)).x <= width - ellipsis) {
                    name = name.substr(0, length) + "...";
                    break;
                }
        }
        dialog.SetItemText(kFirstName + i, name);
    }
}

void LayoutCareAlert(XDialog& dialog, int shown, int positions)
{
    // Rows hold three positions, and just the wholly empty ones are removed. With nine positions,
    // five shown gives one row less, while seven shown gives none.
    const int rows = (positions - shown) / 3;
    const int shift = DialogUnitsToPixels(XRect(0, 0, 0, rows * kRowPitch)).bottom;
    // With no row to remove this returns before the hiding loop below. CareAlert hides the unused
    // positions itself before calling.
    if (shift == 0) return;
    for (int id : kLowerControls) {
        if (!dialog.HasItem(id)) continue;
        XRect r = dialog.ItemRect(id);
        r.Offset(0, -shift);
        dialog.MoveItem(id, r);
    }
    for (int i = shown; i < positions; ++i) {
        dialog.ShowItem(kFirstPortrait + i, false);
        dialog.ShowItem(kFirstName + i, false);
    }
    dialog.Resize(dialog.Width(), dialog.Height() - shift);
}

bool DoNameAndAdoptPetDialog(LoadInfo& record, KoviInfo* info, bool cancel)
{
    CShlGlobals* shl = Get_ShlGlobals();
    // Another modal box already open refuses the adoption, so the chain does not start on top of
    // it.
    if (!info || !shl || shl->mModalBoxCount != 0) return false;
    BeginModalUI();
    // Lowers the modal count on every way out, including the early returns after a refused box.
    struct Lower {
        ~Lower() { EndModalUI(); }
    } lower;
    AdoptFonts fonts;
    fonts.Init();

    // The world runs on while a box is up: the candidate may be gone when it closes.
    const XTSmartPtr<KoviInfo> alive(info);
    if (AdoptedCount() > 2 && !CareAlert(fonts)) return false;
    if (!alive) return false;

    AdoptNames& names = GetAdoptNames();
    // Marks the pet as new, so its name is compared with every adopted pet and with the files
    // already there.
    names.excludedPet = -1;
    // The lengths are bounded by the arrays, so a name that fills its array without a terminator
    // is not read past its end.
    names.petName.assign(record.name, strnlen(record.name, sizeof record.name));
    names.breedName.assign(record.displayName, strnlen(record.displayName, sizeof record.displayName));
    const char* comment = info->ownerName ? info->ownerName->GetText() : nullptr;
    names.ownerName = comment && *comment ? comment : shl->mLastUserName;

    if (!NamingBox(record) || !alive) return false;

    // From here the names are written to the candidate's records, which happens before the pledge.
    // A pledge that is then cancelled returns false with these changes in place.
    SafeStringCopy(record.name, names.petName.c_str(), sizeof record.name);
    if (!info->ownerName) info->ownerName = std::make_unique<TextInfo>();
    info->ownerName->AdoptText(names.ownerName.c_str(), int(names.ownerName.size()));
    if (info->ancestry) {
        info->ancestry->SetName(names.petName.c_str());
        info->ancestry->SetAdopter(names.ownerName.c_str());
    }
    std::snprintf(shl->mLastUserName, sizeof shl->mLastUserName, "%s", names.ownerName.c_str());

    // The sprite is looked up by id only now, after the boxes that let the world run. The head
    // shot comes before the pledge, which paints the candidate's thumbnail.
    if (PetSprite* pet = CandidateOnStage(record.id)) pet->CreateHeadShot(kHeadShotColour);
    if (!cancel) PlayOnCursor(kNamedSound);
    // Accepting the pledge is not enough: the candidate must also still exist when the last box
    // closes.
    return Pledge(alive, fonts) && alive;
}
