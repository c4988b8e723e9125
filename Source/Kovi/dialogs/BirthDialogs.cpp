/*
 * Runs two boxes about a litter: one names the newborn young and their owner, the other tells that
 * the young have grown and, when the pet's name is also another pet's, asks for a new one. Both
 * copy the pet slots out of the dialog settings before the box opens. In the naming box the typed
 * texts stay in local strings until OK has passed the checks, and the pets' records change only
 * after the box has closed with 1. The second box ends by saving or renaming the pet, provided the
 * pet still holds its place in the list.
 */
#include "Kovi/dialogs/BirthDialogs.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/PetFiles.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/TextInfo.h"
#include "Platform/PathResolver.h"

#include <cstdio>
#include <sstream>

using namespace petbox;

namespace {

constexpr int kBirthTemplate = 188;
constexpr int kGrowingUpTemplate = 186;
constexpr int kGrowingUpRenameTemplate = 187;

constexpr int kParentsLine = 1200;
constexpr int kNameYourPet = 1201;
constexpr int kEnterYourName = 1202;
constexpr int kBackground = 1203;
constexpr int kBirthPortraits[kLitterSlots] = {1199, 1390, 1391, 1392};
constexpr int kBirthSexWords[kLitterSlots] = {1210, 1396, 1397, 1398};
constexpr int kBirthNames[kLitterSlots] = {1197, 1393, 1394, 1395};
constexpr int kBirthOwnerEdit = 1198;

constexpr int kGrownText = 1194;
constexpr int kClashText = 1195;
constexpr int kNewNameEdit = 1196;
// The two notices are separate templates that use the same numbers for different items: 1195 and
// 1196 are portraits here, but the clash text and the name edit in the renaming box. The portrait
// table therefore has to match the template that is open.
constexpr int kGrownPortraits[kLitterSlots] = {1193, 1195, 1196, 1197};
constexpr int kRenamePortraits[kLitterSlots] = {1193, 1197, 1198, 1199};

constexpr int kBirthSound = 18;
constexpr int kBackgroundBitmap = 510;
using dialogtext::kErrNameRefused, dialogtext::kNameWarningTitle, dialogtext::kSorryHead;

int Count() { return KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }

// Null for an unused slot (-1) or an index past the end of the list, so callers can pass slot
// values unchecked.
KoviInfo* RecordAt(int index)
{
    return index >= 0 && index < Count() ? KoviInfo::s_AdoptedPetKoviInfo[index].get() : nullptr;
}

// Puts back the text as the check left it and selects it whole, so that the next key typed
// replaces it.
void Retype(XDialog& d, int edit, const std::string& text)
{
    d.SetItemText(edit, text);
    d.SetFocus(edit);
    d.SelectAll(edit);
}

// A refused name's box says what is wrong with `name`.
void Warn(EPetName why, const std::string& name = {})
{
    if (why == EPetName::kRefused) {
        WarnErr::WarningMessageWithShutoff(kErrNameRefused, kNameWarningTitle, kSorryHead, nullptr,
                                           WarnErr::kDefaultStyle, RefusedNameFault(name).c_str());
        return;
    }
    WarnErr::WarningMessageWithShutoff(why == EPetName::kEmpty ? kErrEmptyName : kErrNameTaken, kNameWarningTitle,
                                       kSorryHead, nullptr);
}

void PaintPortrait(XDialog& d, int index, int item, EStretchType stretch)
{
    // A slot without a record or without a thumbnail is left unpainted.
    const KoviInfo* record = RecordAt(index);
    if (record && record->thumbnail)
        PaintBitmapToDlgItem(record->thumbnail->GetBitmap(), d, d.Port(), item, false, stretch);
}

// The slots of the dialog settings: the parent, then the young.
struct Slots {
    int parent = -1;
    int young[kLitterSlots] = {-1, -1, -1, -1};
};

// Without dialog settings each slot stays -1, which the callers read as unused. Entry 0 of
// mDialogPets is the parent, and entries 1 to 4 go to young[0] to young[3].
Slots ReadSlots()
{
    Slots slots;
    if (const CDlgGlobals* dlg = Get_DlgGlobals()) {
        slots.parent = dlg->mDialogPets[0];
        for (int i = 0; i < kLitterSlots; ++i) slots.young[i] = dlg->mDialogPets[i + 1];
    }
    return slots;
}

} // namespace

// Checks each used slot by itself and then against the used slots before it, so of two equal names
// the later one is refused: "Rex" in slot 0 and "rex" in slot 2, each good alone, answer 2 with
// kTaken. CheckPetName strips trailing blanks in place, so the names are compared only after it,
// and the caller gets them stripped.
int FirstRefusedLitterName(std::string (&names)[kLitterSlots], const int (&petIndices)[kLitterSlots], EPetName& why)
{
    for (int i = 0; i < kLitterSlots; ++i) {
        if (petIndices[i] < 0) continue;
        // The young's own index is left out of the check, or keeping its present name would be
        // refused as taken.
        why = CheckPetName(names[i], petIndices[i]);
        if (why != EPetName::kOk) return i;
        // Their files would be one file.
        for (int j = 0; j < i; ++j)
            if (petIndices[j] >= 0 && platform::SameNameIgnoringCase(names[j], names[i])) {
                why = EPetName::kTaken;
                return i;
            }
    }
    why = EPetName::kOk;
    return -1;
}

bool PetNameClashes(int index)
{
    if (index < 0 || index >= Count()) return false;
    const std::string name = PetName(index);
    // The pet itself has to be skipped, since its name matches itself.
    for (int i = 0; i < Count(); ++i)
        if (i != index && platform::SameNameIgnoringCase(PetName(i), name)) return true;
    return false;
}

// Does nothing while another modal box is up. The box's procedure writes `names` and `owner` only
// once OK has passed both checks, so the code after RunGuarded stores them without checking again,
// and a cancelled box leaves the records and mLastUserName as they were.
void DoBirthDialog(int)
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (!shl || shl->mModalBoxCount != 0) return;
    const Slots slots = ReadSlots();
    AdoptFonts fonts;
    fonts.Init();
    std::string names[kLitterSlots];
    std::string owner = shl->mLastUserName;
    std::string words[4] = {"puppy", "kitten", "boy", "girl"};
    {
        // One table text holds all four words, split at blanks. A word the text does not supply
        // keeps its default, and each is cut to 50 characters. Only the last two, for a male and a
        // female, are drawn below.
        std::istringstream split(Text(7156, "puppy kitten boy girl"));
        for (std::string& word : words)
            if (std::string w; split >> w) word = w.substr(0, 50);
    }
    DibBlock background;
    if (VrelSprite* cursor = Get_g_CursorSprite()) cursor->PlayFoleySound(kBirthSound, -1);

    const int result = RunGuarded(kBirthTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit:
            // Every name becomes a file's name: each edit refuses what a file name cannot hold.
            for (int edit : kBirthNames) {
                d.SetEditFilter(edit, NameEditFilter);
                d.SetEditLimit(edit, int(kMostPetNameLength));
            }
            d.SetEditFilter(kBirthOwnerEdit, NameEditFilter);
            // One less than the buffer, which leaves room for the terminating zero when the name
            // is copied into mLastUserName.
            d.SetEditLimit(kBirthOwnerEdit, int(sizeof shl->mLastUserName) - 1);
            for (int i = 0; i < kLitterSlots; ++i) {
                const bool used = slots.young[i] >= 0;
                d.ShowItem(kBirthNames[i], used);
                if (used) d.SetItemText(kBirthNames[i], PetName(slots.young[i]));
            }
            d.SetItemText(kBirthOwnerEdit, owner);
            background = LoadDIBResource(shl->mInstance, kBackgroundBitmap, false);
            d.SetFocus(kBirthNames[0]);
            d.SelectAll(kBirthNames[0]);
            return true;
        case XDialogEvent::kPaint: {
            // The parents' line comes from the ancestry of the last of the young, or of the parent
            // when there are none. The count serves as an index because the used slots are taken
            // to come first: with slots 7, 8, -1, -1 it is 2, and young[1], pet 8, is read.
            int used = 0;
            for (int index : slots.young) used += index >= 0;
            const KoviInfo* lineFrom = RecordAt(used > 0 ? slots.young[used - 1] : slots.parent);
            std::string parents;
            if (lineFrom && lineFrom->ancestry) {
                const AncestryInfo* a = lineFrom->ancestry.get();
                // Parent and name may each be null; either way an empty text takes the name's
                // place in the line.
                const char* mother = a->mother && a->mother->name ? a->mother->name : "";
                const char* father = a->father && a->father->name ? a->father->name : "";
                parents = Format(Text(8359, "%s and %s are proud new parents."), {mother, father});
            }
            PaintDIBToDlgItemHANDLE(background, d, d.Port(), kBackground, false, eStretchNone);
            const platform::FontSpec* title = fonts.mTitleFont ? &*fonts.mTitleFont : nullptr;
            const platform::FontSpec* body = fonts.mBodyFont ? &*fonts.mBodyFont : nullptr;
            DrawTextInDlgItem(title, parents, d, d.Port(), kParentsLine, 1, 1);
            DrawTextInDlgItem(body, Text(8360, "Name your new Kovi."), d, d.Port(), kNameYourPet, 1, 1);
            DrawTextInDlgItem(body, Text(7155, "Please enter your name:"), d, d.Port(), kEnterYourName, 2, 1);
            for (int i = 0; i < kLitterSlots; ++i) {
                const KoviInfo* young = RecordAt(slots.young[i]);
                if (!young) continue;
                PaintPortrait(d, slots.young[i], kBirthPortraits[i], eStretchFill);
                DrawTextInDlgItem(title, young->isFemale ? words[3] : words[2], d, d.Port(), kBirthSexWords[i], 1,
                                  1);
            }
            return false;
        }
        case XDialogEvent::kCommand:
            if (id == 1) {
                // The names are checked in a copy, so a refusal leaves `names` untouched and the
                // box stays open with the refused edit selected.
                std::string typed[kLitterSlots];
                for (int i = 0; i < kLitterSlots; ++i) typed[i] = d.ItemText(kBirthNames[i]).substr(0, 256);
                EPetName why = EPetName::kOk;
                const int refused = FirstRefusedLitterName(typed, slots.young, why);
                if (refused >= 0) {
                    Warn(why, typed[refused]);
                    Retype(d, kBirthNames[refused], typed[refused]);
                    return true;
                }
                // The owner's name is made fit for a file name rather than refused; only an empty
                // result brings the warning.
                std::string who =
                    MakeSafeFileName(d.ItemText(kBirthOwnerEdit).substr(0, 256), sizeof shl->mLastUserName - 1);
                if (who.empty()) {
                    Warn(EPetName::kEmpty);
                    Retype(d, kBirthOwnerEdit, who);
                    return true;
                }
                for (int i = 0; i < kLitterSlots; ++i) names[i] = typed[i];
                owner = who;
                CleanEndDialog(d, 1);
                return true;
            }
            // Any other command falls through to the default case, where 2 closes the box just as
            // its close event does.
            [[fallthrough]];
        default:
            if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
                CleanEndDialog(d, 0);
                return true;
            }
            return false;
        }
    });
    // Escape leaves the young their names.
    if (result != 1) return;
    std::snprintf(shl->mLastUserName, sizeof shl->mLastUserName, "%s", owner.c_str());
    for (int i = 0; i < kLitterSlots; ++i) {
        const int index = slots.young[i];
        // A slot without a record is passed over, though the owner's name stored above is kept all
        // the same.
        KoviInfo* young = RecordAt(index);
        if (!young) continue;
        // The young's name is held both in the load info and in the ancestry, and the owner's both
        // as the owner text and as the ancestry's adopter. Each pair has to be set together, or
        // the two places would disagree. Ancestry and owner text are made here when the young has
        // none.
        LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
        SafeStringCopy(info.name, names[i].c_str(), sizeof info.name);
        if (!young->ancestry) young->ancestry = std::make_unique<AncestryInfo>();
        young->ancestry->SetName(names[i].c_str());
        if (!young->ownerName) young->ownerName = std::make_unique<TextInfo>();
        young->ownerName->AdoptText(owner.c_str(), int(owner.size()));
        young->ancestry->SetAdopter(owner.c_str());
    }
}

// `clash` is worked out once, before the box, and decides the template, the portrait table and
// whether OK must bring a name that passes. Without a clash the pet is saved however the box
// closes; with one, OK renames it and cancelling leads to the plain save.
void DoGrowingUpDialog(int index)
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (index < 0 || index >= Count() || !shl || shl->mModalBoxCount != 0) return;
    const bool clash = PetNameClashes(index);
    const Slots slots = ReadSlots();
    // The session id is noted before the box opens so that the index can be checked afterwards:
    // had the list changed meanwhile, `index` could mean another pet.
    const int16_t id = KoviInfo::s_AdoptedPetLoadInfo[index].id;
    std::string newName = PetName(index);
    const int* portraits = clash ? kRenamePortraits : kGrownPortraits;

    // The parameter carries the clash above the low 16 bits and the index within them: pet 3 with
    // a clash gives 65539.
    const int result = RunGuarded(clash ? kGrowingUpRenameTemplate : kGrowingUpTemplate,
                                  [&](XDialog& d, XDialogEvent e, int cid) {
        switch (e) {
        case XDialogEvent::kInit: {
            const std::string name = PetName(index);
            // The item's own text serves as the format, so it can be filled only once for each
            // box: afterwards no place for the name is left in it.
            d.SetItemText(kGrownText, Format(d.ItemText(kGrownText), {name.c_str()}));
            if (clash) {
                d.SetEditFilter(kNewNameEdit, NameEditFilter);
                d.SetEditLimit(kNewNameEdit, int(kMostPetNameLength));
                d.SetItemText(kClashText, Format(d.ItemText(kClashText), {name.c_str(), name.c_str()}));
                d.SetItemText(kNewNameEdit, name);
                d.SetFocus(kNewNameEdit);
                d.SelectAll(kNewNameEdit);
            }
            return true;
        }
        case XDialogEvent::kPaint:
            for (int i = 0; i < kLitterSlots; ++i)
                if (slots.young[i] >= 0) PaintPortrait(d, slots.young[i], portraits[i], eStretchNone);
            return false;
        case XDialogEvent::kCommand:
            if (cid == 1) {
                if (clash) {
                    std::string typed = d.ItemText(kNewNameEdit).substr(0, 256);
                    // ValidatePetName shows its own warning, so only the text is put back here. A
                    // file name that is not free is reported by Warn instead, as a taken name.
                    if (!ValidatePetName(&d, index, typed)) {
                        Retype(d, kNewNameEdit, typed);
                        return true;
                    }
                    if (!PetFileNameFree(index, typed)) {
                        Warn(EPetName::kTaken);
                        Retype(d, kNewNameEdit, typed);
                        return true;
                    }
                    newName = typed;
                }
                CleanEndDialog(d, 1);
                return true;
            }
            [[fallthrough]];
        default:
            if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && cid == 2)) {
                CleanEndDialog(d, 2);
                return true;
            }
            return false;
        }
    }, clash * 65536 + index);
    if (KoviInfo::SessionIDtoIndex(id) != index) return;
    // A pet whose name is another's is saved only under a name of its own: its old name's file is the other
    // pet's.
    if (clash && result == 1)
        RenamePetAndFile(index, newName);
    else
        SavePetKeepingOthersFiles(index);
}
