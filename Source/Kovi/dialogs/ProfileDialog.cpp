/*
 * Runs the modal profile box of an adopted pet, builds its information text and pet menu, and
 * converts match numbers to and from printable codes. DoPetProfileDialog keeps one ProfileState on
 * its stack, and the box's handler passes it to the helpers. ShowPet fills the controls for a pet;
 * typed comments go through StorePending into the state and reach the pets' records and disk only
 * through Commit. Menus are tracked under a button and their choice returns as an ordinary
 * command, so the handler serves buttons and menu items alike. Commands can change the adopted
 * list, so the handler finds the pet again by its session identifier afterwards.
 */
#include "Kovi/dialogs/ProfileDialog.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/FamilyTree.h"
#include "Kovi/dialogs/ImportDialogs.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/PetFiles.h"
#include "Kovi/dialogs/PetManageDialogs.h"
#include "Kovi/dialogs/RenameDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/TextInfo.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <vector>

using namespace petbox;

namespace {

constexpr int kProfileTemplate = 183;
constexpr int kPortrait = 1182;
constexpr int kTitleLine = 1183;
constexpr int kComments = 1184;
constexpr int kInfo = 1185;
constexpr int kPickAPet = 1186;
constexpr int kFamilyTree = 1187;
constexpr int kRename = 1315, kReturn = 1268, kCopy = 1316, kSpay = 1317, kRestoreColours = 1318;
constexpr int kProfileHelp = 9;
// The information text's form.
constexpr int kInfoFormat = 7133;

// The pet menu's commands are the pets' session identifiers.
constexpr int kFirstPetCommand = 3000, kLastPetCommand = 3999;

constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
// Must equal the number of symbols in kAlphabet, since remainders by it index that array.
constexpr int kBase = 33;
// Where the drawn symbols go among the twelve.
constexpr int kDrawnAt[] = {1, 4, 7, 10};

// The longest text an edit holds.
constexpr size_t kMostText = 32767;

// Places count the twelve symbols from 0 and leave the dashes out.
bool IsDrawnPlace(int i) { return std::find(std::begin(kDrawnAt), std::end(kDrawnAt), i) != std::end(kDrawnAt); }

// Gives a local date such as "March 5, 2001", or an empty string when the conversion fails.
std::string LongDate(int32_t seconds)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    // Going through uint32_t reads a negative value as a time after January 2038 instead of one
    // before 1970.
    const std::time_t when = std::time_t(uint32_t(seconds));
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s %d, %d", kMonths[std::clamp(local.tm_mon, 0, 11)], local.tm_mday,
                  local.tm_year + 1900);
    return text;
}

// Counts words from 0: word 2 of "Newborn Infant Puppy Adult" is "Puppy". A list that is too short
// gives an empty string.
std::string Word(const std::string& list, int n)
{
    std::istringstream words(list);
    std::string w;
    for (int i = 0; i <= n && words >> w; ++i)
        if (i == n) return w;
    return {};
}

std::string YesNo(bool yes) { return yes ? Text(7142, "Yes") : Text(7143, "No"); }

// Comments typed for pets while the box is up, by adopted index: all kept on OK, all dropped otherwise.
struct ProfileState {
    // Position in the adopted list of the pet shown; it becomes -1 when a command leaves the list
    // empty, so the handler checks it before use.
    int index = 0;
    // Set by an edit of the comment and cleared once the text is stored, so pets whose comment was
    // not touched get no entry in pending.
    bool changed = false;
    std::map<int, std::string> pending;
    // The menu shown last at one of the buttons (the pets, or the family tree's generations).
    uint32_t menu = 0;
};

// Does nothing when no menu is kept, so it can be called freely before a new menu and after the
// box has ended.
void CloseMenu(ProfileState& s)
{
    if (!s.menu) return;
    // The menu is taken down first, while its handle still stands for an existing menu.
    if (g_WinMenu) g_WinMenu->KillMenuIfNeeded();
    XMenu::Destroy(s.menu);
    s.menu = 0;
}

// Shows `menu` (which the profile now keeps) under one of its buttons; the choice comes back as a command.
void TrackMenuAt(XDialog& d, ProfileState& s, uint32_t menu, int button)
{
    // The previous menu must go before its handle is overwritten, or nothing would be left to
    // destroy it by.
    CloseMenu(s);
    s.menu = menu;
    if (!s.menu) return;
    d.ShowingMenu(s.menu);
    platform::WindowSystem* windows = platform::Windows();
    // The menu stays in the state even when it can't be shown, and the next CloseMenu destroys it.
    if (!g_WinMenu || !windows) return;
    const XRect at = d.ItemPortRect(button);
    const XRect box = d.WindowRect();
    // The button's rectangle is relative to the box, so the box's corner is added: a box at (100,
    // 50) with a button whose left is 10 and bottom is 40 gives (110, 90) in the host window. The
    // menu thus hangs from the button's lower left corner.
    const XPoint corner = windows->ClientToScreen(d.HostWindow(), {box.left + at.left, box.top + at.bottom});
    g_WinMenu->TLTrackPopupMenu(s.menu, corner, d.HostWindow());
}

// Files the typed text under s.index, so it must run before the index moves to another pet;
// otherwise the text would land on the wrong one.
void StorePending(XDialog& d, ProfileState& s)
{
    if (!s.changed) return;
    s.pending[s.index] = d.ItemText(kComments).substr(0, kMostText);
    s.changed = false;
}

// Switches the box to another pet, storing the previous pet's typing first. The index must already
// have been checked against the adopted list.
void ShowPet(XDialog& d, ProfileState& s, int index)
{
    StorePending(d, s);
    s.index = index;
    const std::string name = PetName(index), breed = BreedText(index);
    d.SetItemText(kTitleLine, Format(Text(7001, "%s the %s"), {name.c_str(), breed.c_str()}));
    // Text typed earlier in this session wins over the saved comment, so coming back to a pet
    // shows the unsaved edit.
    const auto typed = s.pending.find(index);
    const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    d.SetItemText(kComments, typed != s.pending.end() ? typed->second
                             : record && record->comment ? record->comment->GetText()
                                                         : "");
    // Cleared after the comment has been filled in, so that a change reported during the filling
    // does not count as typing.
    s.changed = false;
    d.SetItemText(kInfo, PetInfoText(index));
}

// After a command on the pet: its name, breed or state may have changed, the comment being typed stays.
void Refresh(XDialog& d, const ProfileState& s)
{
    const std::string name = PetName(s.index), breed = BreedText(s.index);
    d.SetItemText(kTitleLine, Format(Text(7001, "%s the %s"), {name.c_str(), breed.c_str()}));
    d.SetItemText(kInfo, PetInfoText(s.index));
}

// Writes the stored comments of all pets edited in this session, not just the one shown. Entries
// without a record in the list are skipped.
void Commit(XDialog& d, ProfileState& s)
{
    // The text still in the edit box is not in the map yet.
    StorePending(d, s);
    for (const auto& [index, text] : s.pending) {
        if (index < 0 || index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) continue;
        KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
        if (!record) continue;
        // A pet that never had a comment gets its object here.
        if (!record->comment) record->comment = std::make_unique<CommentInfo>();
        record->comment->AdoptText(text.c_str(), int(text.size()));
        // Kept on disk at once: a pet in the case may be returned or copied before anything else saves it.
        SavePetKeepingOthersFiles(index);
    }
    s.pending.clear();
}

} // namespace

// Writes the number as eight base-33 digits, highest first, and mixes in four random symbols at
// the drawn places. For 34 the digits are 11111122 and the code is 1?11-?11?-12?2, each ? being
// random. Two calls with one number can therefore give different codes that MatchNumberOf reads
// back alike.
std::string MatchCode(uint32_t matchNumber, platform::Random& random)
{
    std::string code;
    uint32_t rest = matchNumber;
    std::string digits;
    // Eight digits are more than any 32-bit number needs, so nothing is cut off; small numbers are
    // padded with the symbol for zero, "1".
    for (int i = 0; i < 8; ++i, rest /= kBase) digits.insert(digits.begin(), kAlphabet[rest % kBase]);
    int digit = 0;
    for (int i = 0; i < 12; ++i) {
        // Dashes come before symbols 4 and 8, which puts them at positions 4 and 9 of the
        // 14-character code.
        if (i > 0 && i % 4 == 0) code += '-';
        code += IsDrawnPlace(i) ? kAlphabet[random.Next() % kBase] : digits[size_t(digit++)];
    }
    return code;
}

// Reverses MatchCode. Number is written only on success.
bool MatchNumberOf(const std::string& code, uint32_t& number)
{
    if (code.size() != 14 || code[4] != '-' || code[9] != '-') return false;
    uint64_t value = 0;
    int place = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i == 4 || i == 9) continue;
        const char* at = std::strchr(kAlphabet, code[i]);
        // strchr also matches the terminating zero, so a zero byte inside the code has to be
        // refused separately.
        if (!at || !code[i]) return false;
        // Place advances for each symbol, drawn or not. Drawn symbols must belong to the alphabet
        // but add nothing to the value.
        if (!IsDrawnPlace(place++)) value = value * kBase + uint64_t(at - kAlphabet);
    }
    // Eight base-33 digits reach about 1.4 million million, which fits the 64-bit value but can
    // exceed a 32-bit match number.
    if (value > UINT32_MAX) return false;
    number = uint32_t(value);
    return true;
}

// Fills the information form from the pet's record and load info, then appends the record's
// comment list. An index outside the list or an empty record gives an empty string.
std::string PetInfoText(int index)
{
    if (index < 0 || index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return {};
    const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record) return {};
    const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
    const AncestryInfo* tree = record->ancestry.get();
    const bool female = record->isFemale != 0;
    const std::string owner = record->ownerName ? record->ownerName->GetText() : "";
    // The name is read up to its array's size at most, so it needs no terminating zero. Without an
    // ancestry, or for a pet not pure-bred, the mixed text is used.
    const std::string breed = tree && tree->pureBreed
                                  ? std::string(info.displayName, strnlen(info.displayName, sizeof info.displayName))
                                  : Text(7139, "unknown/mixed");
    const std::string gender = female ? Text(7140, "Female") : Text(7141, "Male");
    const std::string since = record->IsAdopted() ? Text(7135, "Adopted:") : Text(7136, "Born:\t");
    // The first ancestry value is used unless it is zero, in which case the second takes its
    // place.
    const int32_t when = tree ? (tree->firstValue ? tree->firstValue : tree->secondValue) : 0;
    const std::string date = LongDate(when);
    const std::string ages = info.loadType == kLoadTypeDog ? Text(7157, "Newborn Infant Puppy Adult")
                                                           : Text(7158, "Newborn Infant Kitten Adult");
    // The tests run from youngest to oldest and the first that holds wins. The result picks the
    // word from ages: an infant gives 1, hence "Infant".
    const int stage = record->GetIsNewborn() ? 0 : record->GetIsInfant() ? 1 : record->GetIsReallyJuvenile() ? 2 : 3;
    const std::string age = Word(ages, stage);
    const std::string fixedLabel = female ? Text(7137, "Spayed") : Text(7138, "Neutered");
    const std::string fixed = YesNo(record->isNeutered);
    // The random symbols are drawn anew each time, so the code shown may change between refreshes
    // while the number behind it stays the same.
    const std::string match = MatchCode(uint32_t(record->matchmakerId), platform::GlobalRandom());
    // Only a female that can carry young shows the line; otherwise both of its parts are empty.
    const bool canCarry = female && !(info.flags & 0x8);
    const std::string pregnantLabel = canCarry ? Text(7144, "Pregnant:") : "";
    const std::string pregnant = canCarry ? YesNo(record->GetIsPregnant()) : "";
    const std::string certificate = YesNo(record->happyCertificate);
    std::string results[10];
    for (int i = 0; i < 10; ++i) results[i] = std::to_string(record->miniGameResults[i]);
    // The owner's text can be as long as the box holds.
    std::vector<char> filled(kMostText + 1);
    const std::string format = Text(kInfoFormat, "");
    // The entries go by position. The pregnancy parts stay in the list even when empty, so that
    // the certificate and the ten results keep their places. The pointers belong to the local
    // strings above, which outlive the call.
    FormatTableText(format.c_str(),
                    {owner.c_str(), breed.c_str(), gender.c_str(), since.c_str(), date.c_str(), age.c_str(),
                     fixedLabel.c_str(), fixed.c_str(), match.c_str(), pregnantLabel.c_str(), pregnant.c_str(),
                     certificate.c_str(), results[0].c_str(), results[1].c_str(), results[2].c_str(),
                     results[3].c_str(), results[4].c_str(), results[5].c_str(), results[6].c_str(),
                     results[7].c_str(), results[8].c_str(), results[9].c_str()},
                    filled.data(), filled.size());
    std::string all = filled.data();
    const std::string tooMuch = Text(7145, "**** Kovi contains too much text ****");
    for (const CommentInfo* line : record->commentList) {
        if (!line) continue;
        const std::string add = std::string(line->GetText()) + "\r\n";
        // The notice is counted along with the line, so each accepted line leaves room for it.
        // With a 37-character notice and 32,700 characters so far, a line of 29 with its line
        // break still fits; one of 30 reaches 32,767 and is replaced by the notice.
        if (all.size() + add.size() + tooMuch.size() >= kMostText) {
            all += tooMuch;
            break;
        }
        all += add;
    }
    return all;
}

// Builds a menu with one item per adopted pet and hands its handle to the caller, who must destroy
// it; 0 means no menu was made.
uint32_t MakePetMenu()
{
    const uint32_t handle = XMenu::Create();
    XMenu* menu = XMenu::Find(handle);
    if (!menu) return 0;
    for (int i = 0; i < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); ++i) {
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[i];
        // The two lists are not assumed to be equally long: a pet without a record still gets its
        // item, but no portrait, stamp or pink box.
        const KoviInfo* record = i < KoviInfo::s_AdoptedPetKoviInfo.GetCount() ? KoviInfo::s_AdoptedPetKoviInfo[i].get() : nullptr;
        const std::string name = PetName(i), breed = BreedText(i);
        XMenuItem item;
        // Identifiers rather than list positions serve as commands, so a choice still finds its
        // pet if the list has shifted.
        item.id = info.id;
        item.caption = Format(Text(7001, "%s the %s"), {name.c_str(), breed.c_str()});
        item.ownerDrawn = true;
        item.checkedBitmap = record && record->thumbnail ? record->thumbnail->GetBitmap() : nullptr;
        item.uncheckedBitmap = KoviIcons::s_Self.GetIcon(info);
        // One nonzero byte in the runaway time is enough to mark the pet with the stamp.
        const bool ranAway = record && std::any_of(std::begin(record->runawayTime), std::end(record->runawayTime),
                                                   [](uint8_t b) { return b != 0; });
        item.itemData = WinMenu::kItemBoxShown | (ranAway ? WinMenu::kItemStamp : 0) |
                        (record && record->isFemale ? WinMenu::kItemPinkBox : 0);
        menu->InsertItem(menu->GetItemCount(), item);
    }
    return handle;
}

// Refuses an index outside the list, and does nothing while another modal box or a popup menu is
// up.
void DoPetProfileDialog(int petIndex)
{
    if (petIndex < 0 || petIndex >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) {
        platform::Trace(platform::kTraceShell, "The pet profile (%d): no such pet", petIndex);
        return;
    }
    // The gender question runs only where the profile could open.
    if (const CShlGlobals* shl = Get_ShlGlobals(); shl && (shl->mModalBoxCount != 0 || shl->mPopupMenuUp)) return;
    AskGenderOfImportedPet(petIndex, false);
    ProfileState s;
    // Set before the box runs, because its first event shows the pet at this index.
    s.index = petIndex;
    RunGuarded(kProfileTemplate, [&s](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit:
            ShowPet(d, s, s.index);
            return true;
        case XDialogEvent::kPaint:
            // Painting can come after a command has emptied the list.
            if (s.index < 0 || s.index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return false;
            if (const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[s.index].get(); record && record->thumbnail)
                PaintBitmapToDlgItem(record->thumbnail->GetBitmap(), d, d.Port(), kPortrait, false, eStretchKeepShape);
            return false;
        case XDialogEvent::kChange:
            if (id == kComments) s.changed = true;
            return false;
        case XDialogEvent::kClose: CleanEndDialog(d, 1); return true;
        case XDialogEvent::kCommand: {
            // With no pet left to act on, the box ends whichever command came in.
            if (s.index < 0 || s.index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) {
                CleanEndDialog(d, 2);
                return true;
            }
            // Taken before the command runs, since the command may remove the pet or move it
            // within the list.
            const int16_t petId = KoviInfo::s_AdoptedPetLoadInfo[s.index].id;
            switch (id) {
            case 1:
                // Comments reach disk only on this path; ending the box by any other command drops
                // them.
                Commit(d, s);
                CleanEndDialog(d, 1);
                return true;
            case 2: CleanEndDialog(d, 2); return true;
            case kProfileHelp: DoHelpThing(0); return true;
            case kPickAPet: TrackMenuAt(d, s, MakePetMenu(), kPickAPet); return true;
            case kFamilyTree: {
                // An open tree comes forward; else the user picks how many generations it shows.
                const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[s.index].get();
                if (FamilyTreeIsOpen())
                    ShowFamilyTree(s.index, 0);
                else
                    TrackMenuAt(d, s, MakeGenerationsMenu(TreeGenerations(record ? record->ancestry.get() : nullptr)),
                                kFamilyTree);
                return true;
            }
            case kReturn: {
                StorePending(d, s);
                // The return asks its own questions; it runs inside this box.
                CShlGlobals* shl = Get_ShlGlobals();
                // This box is itself in the count, and a box that, like this one, refuses to open
                // while the count is not zero could not run inside it. The count is put back right
                // after the call and must stay paired.
                if (shl) --shl->mModalBoxCount;
                DoReturnPetDialog(s.index);
                if (shl) ++shl->mModalBoxCount;
                // A pet still in the list was not returned, so the profile stays open with its
                // typing intact.
                if (KoviInfo::SessionIDtoIndex(petId) < KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return true;
                if (Sprite_Case* carryingCase = Get_g_Case()) carryingCase->FixGlobalKoviIndex();
                // The pet has gone, so positions used as keys may no longer match their pets.
                s.pending.clear();
                CleanEndDialog(d, 2);
                return true;
            }
            case kRename:
            case kCopy:
            case kSpay:
            case kRestoreColours: {
                // Stored while s.index still points at the pet the text was typed for.
                StorePending(d, s);
                CShlGlobals* shl = Get_ShlGlobals();
                // Renaming runs with the count unchanged; the other three run with this box taken
                // out of it.
                if (id != kRename && shl) --shl->mModalBoxCount;
                if (id == kRename) DoRenamePetDialog(s.index);
                if (id == kCopy) DoCopyPetDialog(s.index);
                if (id == kSpay) DoSpayPetDialog(s.index);
                if (id == kRestoreColours) DoRestorePetColor(s.index);
                if (id != kRename && shl) ++shl->mModalBoxCount;
                // A pet no longer found falls back to the last one: with 3 pets left, an index of
                // 3 or more becomes 2. An empty list gives -1.
                s.index = std::min(KoviInfo::SessionIDtoIndex(petId), KoviInfo::s_AdoptedPetLoadInfo.GetCount() - 1);
                // Refresh leaves the comment edit alone, which ShowPet would refill.
                if (s.index >= 0) Refresh(d, s);
                return true;
            }
            default:
                // A choice from the pet menu: the command is the pet's session identifier, which
                // is looked up again because the pet may have gone since the menu was built.
                if (id >= kFirstPetCommand && id <= kLastPetCommand) {
                    CloseMenu(s);
                    const int chosen = KoviInfo::SessionIDtoIndex(int16_t(id));
                    if (chosen >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return true;
                    AskGenderOfImportedPet(chosen, true);
                    // ShowPet stores the comment typed for the previous pet before it switches.
                    ShowPet(d, s, chosen);
                    return true;
                }
                // Items count from one generation: the first item asks for 1, the third for 3.
                if (id >= kFirstGenerationsItem && id < kFirstGenerationsItem + 1000) {
                    CloseMenu(s);
                    ShowFamilyTree(s.index, id - kFirstGenerationsItem + 1);
                    return true;
                }
                return false;
            }
        }
        default: return false;
        }
    }, petIndex);
    // The menu and the tree go with the profile, whichever way it ended.
    CloseMenu(s);
    ShowFamilyTree(-1, 0);
}
