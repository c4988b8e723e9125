/*
 * Lets the user retype the names of an adopted pet and its owner, then carries the change into the
 * pet's record, its file and its name tag. The dialog's handler checks the input and leaves
 * accepted names in the shared AdoptNames; the record is touched after the dialog has ended with
 * 1. The new owner is set before RenamePetAndFile runs and put back if that fails. Restoring a
 * pet's colours is a separate path that works on the pet's sprite instead of its record.
 */
#include "Kovi/dialogs/RenameDialog.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/PetFiles.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/TextInfo.h"

#include <cstdio>

using namespace petbox;

namespace {

constexpr int kRenameTemplate = 160;
constexpr int kTitle = 1108;
constexpr int kPetEdit = 1102;
constexpr int kOwnerEdit = 1103;
constexpr int kNamingSound = 20;
using dialogtext::kNameWarningTitle, dialogtext::kSorryHead;

// For a refused entry: the whole text is selected, so the next key typed replaces it.
void Retype(XDialog& d, int edit, const std::string& text)
{
    d.SetItemText(edit, text);
    d.SetFocus(edit);
    d.SelectAll(edit);
}

// The owner's name is held in the record and, if there is one, in its ancestry; both are written
// here so that they agree. The rollback uses it too, so a pet that had no owner text is left with
// an empty one.
void SetOwner(KoviInfo& record, const std::string& owner)
{
    if (!record.ownerName) record.ownerName = std::make_unique<TextInfo>();
    record.ownerName->AdoptText(owner.c_str(), int(owner.size()));
    if (record.ancestry) record.ancestry->SetAdopter(owner.c_str());
}

} // namespace

void DoRenamePetDialog(int index)
{
    if (index < 0 || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return;
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    CShlGlobals* shl = Get_ShlGlobals();
    if (!record || !shl) return;
    AdoptNames& names = GetAdoptNames();
    names.excludedPet = index;
    names.petName = PetName(index);
    names.breedName = BreedText(index);
    const char* comment = record->ownerName ? record->ownerName->GetText() : nullptr;
    // Copied now, because SetOwner later changes the text that `comment` came from and the
    // rollback needs the old one.
    const std::string oldOwner = comment ? comment : "";
    // A pet without an owner's name is offered the one last entered.
    names.ownerName = !oldOwner.empty() ? oldOwner : shl->mLastUserName;
    const int16_t id = KoviInfo::s_AdoptedPetLoadInfo[index].id;
    const bool female = record->isFemale != 0;

    const int result = RunNested(kRenameTemplate, [&](XDialog& d, XDialogEvent e, int cid) {
        switch (e) {
        case XDialogEvent::kInit: {
            if (VrelSprite* cursor = Get_g_CursorSprite()) cursor->PlayFoleySound(kNamingSound, -1);
            for (int edit : {kPetEdit, kOwnerEdit}) {
                d.SetEditFilter(edit, NameEditFilter);
                d.SetEditLimit(edit, int(kMostPetNameLength));
            }
            const std::string sex = female ? Text(7140, "Female") : Text(7141, "Male");
            d.SetItemText(kTitle, Format(d.ItemText(kTitle), {sex.c_str(), names.breedName.c_str()}));
            d.SetItemText(kPetEdit, names.petName);
            d.SetItemText(kOwnerEdit, names.ownerName);
            d.SetFocus(kPetEdit);
            d.SelectAll(kPetEdit);
            return true;
        }
        case XDialogEvent::kCommand:
            if (cid == 1) {
                std::string pet = d.ItemText(kPetEdit).substr(0, 256);
                std::string owner = d.ItemText(kOwnerEdit).substr(0, 256);
                // The checks run in order: pet name, its file name, then the owner. The first to
                // fail selects its field and returns without ending the dialog.
                if (!ValidatePetName(&d, index, pet)) {
                    Retype(d, kPetEdit, pet);
                    return true;
                }
                if (!PetFileNameFree(index, pet)) {
                    WarnErr::WarningMessageWithShutoff(kErrNameTaken, kNameWarningTitle, kSorryHead, nullptr);
                    Retype(d, kPetEdit, pet);
                    return true;
                }
                // The test for an empty name comes after this call, since the cleaned name is the
                // one that is kept.
                owner = MakeSafeFileName(owner, kMostPetNameLength);
                if (owner.empty()) {
                    WarnErr::WarningMessageWithShutoff(kErrEmptyName, kNameWarningTitle, kSorryHead, nullptr);
                    Retype(d, kOwnerEdit, owner);
                    return true;
                }
                names.petName = pet;
                names.ownerName = owner;
                CleanEndDialog(d, 1);
                return true;
            }
            return EndOnAnswer(d, e, cid);
        default: return EndOnAnswer(d, e, cid);
        }
    }, female ? 2 : 0);
    // `record` and `index` date from before the dialog ran. If the pet has since moved, say from 2
    // to 1, the index differs and nothing is renamed.
    if (result != 1 || KoviInfo::SessionIDtoIndex(id) != index) return;

    SetOwner(*record, names.ownerName);
    switch (RenamePetAndFile(index, names.petName)) {
    case ERename::kRenamed: break;
    case ERename::kTaken:
        // Not a pet's, but a file of that name is there: it is not ours to replace.
        SetOwner(*record, oldOwner);
        WarnErr::WarningMessageWithShutoff(kErrNameTaken, kNameWarningTitle, kSorryHead, nullptr);
        return;
    case ERename::kNotSaved:
        // The save said why, and the pet keeps its name and file.
        SetOwner(*record, oldOwner);
        return;
    }
    // Remembered after a successful rename only; a longer name is cut to fit the field.
    std::snprintf(shl->mLastUserName, sizeof shl->mLastUserName, "%s", names.ownerName.c_str());
    // The name tag of a pet that is out shows the new name at once.
    if (Sprite_Case* carryingCase = Get_g_Case()) carryingCase->UpdateKoviNames();
}

void DoRestorePetColor(int index)
{
    if (index < 0 || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return;
    const int16_t id = KoviInfo::s_AdoptedPetLoadInfo[index].id;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (!pet || pet->GetSessionID() != id) continue;
        // The model's colours come first, as the head shot made next has to show them.
        if (XGlomz* model = pet->GetGlomz()) model->RestoreGlomzColor();
        // The head shot's colour type.
        pet->CreateHeadShot(ColorTypes(243));
        return;
    }
}
