/*
 * Runs the boxes that copy, spay or neuter, and return an adopted pet, and removes a runaway pet
 * from the list. Each command remembers the pet's session id, asks its questions, then checks that
 * the id still maps to the same index before acting, because the list can change while a box is
 * up. File work goes to PetFiles. A pet leaves the list only after its file has been moved away,
 * and CountAdoptedPets then brings the dependent counts and indices up to date.
 */
#include "Kovi/dialogs/PetManageDialogs.h"

#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XFileChooser.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/PetFiles.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Platform/PathResolver.h"

#include <string>

using namespace petbox;

namespace {

constexpr int kRunawayTemplate = 180;
constexpr int kRunawayText = 1170;
constexpr int kReturnTemplate = 161;
constexpr int kReturnConfirmTemplate = 162;
constexpr int kReturnText = 1107;
constexpr int kSpayTemplate = 184;
constexpr int kSpayConfirmTemplate = 185;
constexpr int kSpayPortrait = 1189;
constexpr int kSpayText = 1190;
constexpr int kSpayQuestion = 1191;
constexpr int kSpayConfirmText = 1192;

constexpr int kRunawayTitle = 5524, kRunawayHead = 5525;
constexpr int kCopyTitle = 5538;
using dialogtext::kSorryHead;
constexpr int kMakingPetTitle = 5539, kMakingPetHead = 5540;
constexpr int kCopiedTitle = 5541, kCopiedHead = 5542;
constexpr int kSpayTitle = 5547, kSpayHead = 5548;
constexpr int kReturnTitle = 5557;

constexpr char kRunawayFormat[] =
    "We are sorry to inform you that %s, the %s, has run away. You will not be able to play with %s again. This "
    "happened because %s was neglected or abused. Sometimes Runaway Kovi come back to their owners. Check the Lost "
    "and Found board in the Adoption Center!";

// "%d = " and the system's words for it.
std::string SystemError(const std::error_code& error)
{
    return std::to_string(error.value()) + " = " + error.message();
}

bool ValidIndex(int index) { return index >= 0 && index < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }

// After a pet left the list: the screen saver's count and the carrying case's indices follow.
void CountAdoptedPets()
{
    // Both objects are optional, and each is updated only when it exists. Call this after
    // RemoveAdoptedPet, when the list already has its new length and indices.
    if (CSSvGlobals* ssv = Get_SSvGlobals()) ssv->SetNumAdoptedKovi();
    if (Sprite_Case* carryingCase = Get_g_Case()) carryingCase->FixGlobalKoviIndex();
}

// Tells the user that the pet has run away. It only informs: the result of the box is ignored, and
// the caller goes on whatever happened.
void RunawayNotice(int index)
{
    RunGuarded(kRunawayTemplate, [index](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            const std::string name = PetName(index), breed = BreedText(index);
            // The format is cut to 512 characters. An empty item text falls back to our own
            // wording, and both are filled in the order name, breed, name, name.
            std::string format = d.ItemText(kRunawayText).substr(0, 512);
            if (format.empty()) format = kRunawayFormat;
            d.SetItemText(kRunawayText, Format(format, {name.c_str(), breed.c_str(), name.c_str(), name.c_str()}));
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 1)) {
            CleanEndDialog(d, 0);
            return true;
        }
        return false;
    }, index);
}

// Asks one question about the pet and is true only for the answer 1. Cancel, closing the box and a
// refusal by the guard all count as no. Both return templates keep their text in the item
// kReturnText, so one procedure serves them.
bool AskYesNo(int templateId, int index)
{
    return RunGuarded(templateId, [index](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            const std::string name = PetName(index), breed = BreedText(index);
            d.SetItemText(kReturnText, Format(d.ItemText(kReturnText), {name.c_str(), breed.c_str()}));
            return true;
        }
        return EndOnAnswer(d, e, id);
    }, index) == 1;
}

} // namespace

// Answers true for a pet that has not run away. For a runaway it shows the notice, moves the file
// away, takes the pet off the list and answers false. Callers must not use the old index after a
// false answer, since later entries may have moved.
bool ThisPetIsStillHere(int16_t petId)
{
    const int index = KoviInfo::SessionIDtoIndex(petId);
    if (index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return true;
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record || !record->GetIsRunaway()) return true;
    // The guard keeps the notice away while another box is up; the file goes all the same.
    RunawayNotice(index);
    // Read before the removal, as the list entry is gone afterwards.
    const std::string name = PetName(index);
    const PetMove moved = MovePetFileAway(index, "RunAway Kovi");
    if (!moved) {
        const std::string why = SystemError(moved.error);
        WarnErr::WarningMessageWithShutoff(kErrMoveToRunaway, kRunawayTitle, kRunawayHead, nullptr,
                                           WarnErr::kDefaultStyle, why.c_str(), name.c_str());
        // The pet stays listed with its file in place, but the answer is still false. The runaway
        // mark is untouched, so the next call tries the move again.
        return false;
    }
    // Only after the move. Removed earlier, a failed move would leave a file in the adopted folder
    // with no pet listed for it.
    KoviInfo::RemoveAdoptedPet(index);
    CountAdoptedPets();
    return false;
}

// Returns a pet after two questions, each followed by a check that the index still means the same
// pet. A refusal or an error before the removal leaves the list and the file unchanged.
void DoReturnPetDialog(int index)
{
    if (!ValidIndex(index)) return;
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    // A dependent pet lives in its mother's file, so it has no file of its own that could be moved
    // out.
    if (!record || record->GetIsDependent()) return;
    const int16_t id = KoviInfo::s_AdoptedPetLoadInfo[index].id;
    if (!AskYesNo(kReturnTemplate, index)) return;
    // The world runs while a box is up: the list may have changed under the question.
    if (KoviInfo::SessionIDtoIndex(id) != index) return;
    if (!AskYesNo(kReturnConfirmTemplate, index)) return;
    if (KoviInfo::SessionIDtoIndex(id) != index) return;
    const std::string name = PetName(index);
    // Tested after the questions, because the pet may have come out while they were open.
    if (PetIsOnStage(id)) {
        WarnErr::WarningMessageWithShutoff(kErrReturnWhileOut, kReturnTitle, kSorryHead, nullptr,
                                           WarnErr::kDefaultStyle, name.c_str());
        return;
    }
    const PetMove moved = MovePetFileAway(index, "Returned Kovi");
    if (!moved) {
        const std::string why = SystemError(moved.error);
        WarnErr::ErrorMessageStr2(kErrMoveToReturned, why.c_str(), name.c_str(), kReturnTitle, kSorryHead);
        return;
    }
    KoviInfo::RemoveAdoptedPet(index);
    CountAdoptedPets();
}

// Asks twice and then marks the pet as neutered. Pregnant pets and pets already neutered are
// turned away first with a message. The words used depend on the sex: spay and she, or neuter and
// he.
void DoSpayPetDialog(int index)
{
    if (!ValidIndex(index)) return;
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record) return;
    const bool female = record->isFemale != 0;
    const std::string verb = female ? Text(7148, "spay") : Text(7149, "neuter");
    if (record->GetIsPregnant()) {
        WarnErr::WarningMessageWithShutoff(kErrSpayPregnant, kSpayTitle, kSpayHead, nullptr,
                                           kMbOk | kMbIconInformation);
        return;
    }
    if (record->isNeutered) {
        WarnErr::WarningMessageWithShutoff(kErrRepeatOperation, kSpayTitle, kSpayHead, nullptr, WarnErr::kDefaultStyle,
                                           verb.c_str(), verb.c_str());
        return;
    }
    const int16_t id = KoviInfo::s_AdoptedPetLoadInfo[index].id;
    const std::string name = PetName(index);
    const std::string pronoun = female ? Text(7146, "she") : Text(7147, "he");
    // The procedure captures locals by reference. That works because RunGuarded returns only when
    // the box has ended, so the locals outlive it.
    const int first = RunGuarded(kSpayTemplate, [&](XDialog& d, XDialogEvent e, int cid) {
        switch (e) {
        case XDialogEvent::kInit:
            d.SetItemText(kSpayText, Format(d.ItemText(kSpayText), {verb.c_str(), name.c_str(), pronoun.c_str()}));
            d.SetItemText(kSpayQuestion, Format(d.ItemText(kSpayQuestion), {verb.c_str(), name.c_str()}));
            return true;
        case XDialogEvent::kPaint:
            // The id is checked before the record is used, since the list can change while the box
            // is up and the thumbnail may then belong to nobody.
            if (KoviInfo::SessionIDtoIndex(id) == index && record->thumbnail)
                PaintBitmapToDlgItem(record->thumbnail->GetBitmap(), d, d.Port(), kSpayPortrait, false,
                                     eStretchNone);
            return false;
        default: return EndOnAnswer(d, e, cid);
        }
    }, index);
    if (first != 1 || KoviInfo::SessionIDtoIndex(id) != index) return;
    const int second = RunGuarded(kSpayConfirmTemplate, [&](XDialog& d, XDialogEvent e, int cid) {
        if (e == XDialogEvent::kInit) {
            d.SetItemText(kSpayConfirmText, Format(d.ItemText(kSpayConfirmText), {verb.c_str(), name.c_str()}));
            // The answer buttons get the action as their label but keep their ids 1 and 2, so
            // EndOnAnswer still reads them as yes and no.
            d.SetItemText(1, female ? Text(7150, "Spay") : Text(7151, "Neuter"));
            d.SetItemText(2, female ? Text(7150 + 1000, "Don't Spay") : Text(7151 + 1000, "Don't Neuter"));
            return true;
        }
        return EndOnAnswer(d, e, cid);
    }, index);
    if (second != 1 || KoviInfo::SessionIDtoIndex(id) != index) return;
    // Only the record in memory changes here. This function writes no file.
    record->isNeutered = 1;
}

// Copies the pet's file to a place the user picks. A target in the adopted folder makes a further
// pet and asks about that. Elsewhere only an existing file needs a question.
void DoCopyPetDialog(int index)
{
    if (!ValidIndex(index)) return;
    const std::string name = PetName(index);
    const int16_t id = KoviInfo::s_AdoptedPetLoadInfo[index].id;
    const bool dog = KoviInfo::s_AdoptedPetLoadInfo[index].loadType == kLoadTypeDog;
    XFileChooserOptions options;
    options.title = "Select Kovi Destination";
    options.root = platform::ThePathResolver().UserRoot();
    options.folder = options.root;
    options.extensions = {".pet"};
    options.save = true;
    options.name = name + ".pet";
    BeginModalUI();
    const std::optional<std::filesystem::path> chosen = XChooseFile(options);
    EndModalUI();
    if (!chosen || KoviInfo::SessionIDtoIndex(id) != index) return;
    std::filesystem::path destination = *chosen;
    // A name typed without an extension gets one, so Rex becomes Rex.pet. This must precede the
    // tests below, which look at the final path.
    if (destination.extension().empty()) destination += ".pet";

    // Caught before any question is asked. CopyPetFile repeats the test, since the disk can change
    // in between.
    if (IsPetsOwnFile(index, destination)) {
        WarnErr::ErrorMessageStr(kErrCopyOntoItself, name.c_str(), kCopyTitle, kSorryHead);
        return;
    }
    const bool intoAdopted = IsAdoptedFolder(destination.parent_path());
    if (intoAdopted) {
        CDlgGlobals* dlg = Get_DlgGlobals();
        const std::string newName = destination.stem().string();
        const int answer = WarnErr::WarningMessageWithShutoff(
            kErrConfirmCopy, kMakingPetTitle, kMakingPetHead, dlg ? &dlg->mWarnAboutMakingPet : nullptr,
            kMbYesNo | kMbIconQuestion, newName.c_str(), name.c_str());
        // A message that was not shown counts as a no, so no new pet is made without the user's
        // agreement.
        if (answer == kIdNo || answer == WarnErr::kNotShown) return;
    }
    bool replace = false;
    std::error_code ec;
    // In the adopted folder a taken name gets a number, so there is nothing to replace and no
    // question to ask.
    if (!intoAdopted && std::filesystem::exists(destination, ec)) {
        const std::string ask = destination.filename().string() + " is there already. Do you want to replace it?";
        if (XMessageBox(platform::kNoWindow, ask, options.title, kMbYesNo | kMbIconQuestion) != kIdYes) return;
        replace = true;
    }
    // The questions above let time pass, so the index is checked once more right before it is
    // used.
    if (KoviInfo::SessionIDtoIndex(id) != index) return;
    const PetCopy copy = CopyPetFile(index, destination, replace);
    if (copy.result == ECopy::kOntoItself) {
        WarnErr::ErrorMessageStr(kErrCopyOntoItself, name.c_str(), kCopyTitle, kSorryHead);
        return;
    }
    if (copy.result != ECopy::kCopied) {
        // A failure without an error code, such as a bad index, would print as success, so
        // file_exists stands in for it.
        const std::string why = SystemError(copy.error ? copy.error : std::make_error_code(std::errc::file_exists));
        WarnErr::ErrorMessageStr2(kErrCopyPet, why.c_str(), name.c_str(), kCopyTitle, kSorryHead);
        return;
    }
    if (!intoAdopted)
        WarnErr::ErrorMessageStr(kErrCopySucceeded, dog ? "Ruvo 5" : "Mauk 5", kCopiedTitle, kCopiedHead,
                                 kMbOk | kMbIconInformation);
}
