/*
 * Asks the user, box by box, how pets of earlier editions are looked for, which of those found
 * come in, and under what name and gender. Each asking function fills the texts when its box
 * starts, ends the box with a small number, and folds other results, such as that of a box that
 * could not show, into its answer for "leave it". The wait box is different: it is modeless, so
 * the search has to call Pump regularly and look at Cancelled itself. AskGenderOfImportedPet ties
 * the gender box to the records of the adopted pets.
 */
#include "Kovi/dialogs/ImportDialogs.h"

#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Platform/Random.h"
#include "Platform/WindowSystem.h"

using namespace petbox;

namespace {

constexpr int kGenderTemplate = 167, kChoiceTemplate = 168, kWaitTemplate = 169, kRenameTemplate = 170,
              kConfirmGenderTemplate = 171, kConfirmTemplate = 192;
constexpr int kGenderText = 1131, kLooksText = 1132, kImportCareText = 1133, kMale = 1206, kFemale = 1207,
              kDontKnow = 1208;
constexpr int kChoiceText = 1120, kSearchAndAsk = 1121, kSearchAll = 1122, kPick = 1123;
constexpr int kWaitText = 1137, kWaitFolder = 1138;
constexpr int kRenamePrompt = 1127, kRenameEdit = 1128;
constexpr int kConfirmGenderText = 1129, kConfirmText = 1134;
// The gender answers share the ids of Yes and No, so the id of a pressed button can itself be the
// box's result.
constexpr int kBoy = kIdYes, kGirl = kIdNo;
// The marks of a pet brought in whose gender was chosen (or is to be asked).
constexpr uint32_t kImportedGenderFlags = 0xC00u;

// The item's own text serves as the format, so an item can be filled once per box: a second call
// would find the finished text, its placeholders gone.
void FillFormat(XDialog& d, int item, std::initializer_list<const char*> args)
{
    d.SetItemText(item, Format(d.ItemText(item), args));
}

} // namespace

const char* ImportEditionName(int type)
{
    static const char* const kNames[] = {"Ruvo 1.0", "Mauk 1.0", "Kovi II", "Kovi 3"};
    return type >= 0 && type < 4 ? kNames[type] : "";
}

int DoImportChoiceDialog(int type)
{
    const int answer = RunGuarded(kChoiceTemplate, [type](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            FillFormat(d, kChoiceText, {ImportEditionName(type)});
            d.CheckRadioButton(kSearchAndAsk, kPick, kSearchAndAsk);
            return true;
        }
        if (e == XDialogEvent::kCommand && id == 1) {
            // The marks are read while the box still stands. With neither of the other two marked
            // the answer is search and ask, the choice preset at the start.
            const int way = d.IsItemChecked(kPick)        ? eImportPick
                            : d.IsItemChecked(kSearchAll) ? eImportSearchAll
                                                          : eImportSearchAndAsk;
            CleanEndDialog(d, way);
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
            CleanEndDialog(d, eImportCancelled);
            return true;
        }
        return false;
    });
    // The three ways are 0 to 2; a result outside them, as from a box that never opened, counts as
    // cancelled, so no search starts by mistake.
    return answer >= eImportSearchAndAsk && answer <= eImportPick ? answer : eImportCancelled;
}

int DoImportConfirmGenderDialog(const std::string& name, int age, int type)
{
    const std::string days = std::to_string(age);
    const int answer = RunGuarded(kConfirmGenderTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            FillFormat(d, kConfirmGenderText, {name.c_str(), days.c_str(), ImportEditionName(type)});
            return true;
        }
        if (e == XDialogEvent::kCommand && (id == kBoy || id == kGirl)) {
            CleanEndDialog(d, id);
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
            CleanEndDialog(d, 2);
            return true;
        }
        return false;
    });
    return answer == kBoy || answer == kGirl ? answer : 2;
}

// EndOnAnswer ends with 1 for OK or Yes and with 2 for No, Cancel or closing, so comparing with 1
// also turns a box that gave no result into "do not import".
bool DoImportConfirmDialog(const std::string& name, const std::string& breed)
{
    return RunGuarded(kConfirmTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            FillFormat(d, kConfirmText, {name.c_str(), breed.c_str()});
            return true;
        }
        return EndOnAnswer(d, e, id);
    }) == 1;
}

bool DoImportRenameDialog(std::string& name, const std::string& offered)
{
    // The new name is kept apart until the box has ended with 1, so a cancelled box leaves the
    // caller's `name` as it was.
    std::string chosen;
    const int answer = RunGuarded(kRenameTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            FillFormat(d, kRenamePrompt, {name.c_str()});
            d.SetEditFilter(kRenameEdit, NameEditFilter);
            d.SetEditLimit(kRenameEdit, int(kMostPetNameLength));
            d.SetItemText(kRenameEdit, offered);
            d.SetFocus(kRenameEdit);
            d.SelectAll(kRenameEdit);
            return true;
        }
        if (e == XDialogEvent::kCommand && id == 1) {
            std::string typed = d.ItemText(kRenameEdit);
            // The box stays open until the name passes; the check has said why it did not.
            if (!ValidatePetName(&d, -1, typed)) {
                d.SetFocus(kRenameEdit);
                d.SelectAll(kRenameEdit);
                return true;
            }
            chosen = typed;
            CleanEndDialog(d, 1);
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
            CleanEndDialog(d, 2);
            return true;
        }
        return false;
    });
    if (answer != 1) return false;
    name = chosen;
    return true;
}

int DoImportGenderDialog(const std::string& name, bool dog, bool nested)
{
    const char* species = dog ? "dog" : "cat";
    const XDialogProc procedure = [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            FillFormat(d, kGenderText, {species, name.c_str(), name.c_str(), species});
            FillFormat(d, kLooksText, {name.c_str()});
            FillFormat(d, kImportCareText, {name.c_str(), name.c_str()});
            d.CheckRadioButton(kMale, kDontKnow, kDontKnow);
            return true;
        }
        // The box has no other way out: closing it is OK.
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 1)) {
            // "Don't Know" leaves 0 here and the draw decides: an even number gives a male, an odd
            // one a female, so a draw of 7 ends the box with kGirl. An answered box therefore
            // never ends with 0.
            int gender = d.IsItemChecked(kMale) ? kBoy : d.IsItemChecked(kFemale) ? kGirl : 0;
            if (!gender) gender = platform::GameDraw() % 2 ? kGirl : kBoy;
            CleanEndDialog(d, gender);
            return true;
        }
        return false;
    };
    // Inside another box RunNested is needed: it opens the box without asking whether one is
    // already up.
    const int answer = nested ? RunNested(kGenderTemplate, procedure) : RunGuarded(kGenderTemplate, procedure);
    return answer == kBoy || answer == kGirl ? answer : 0;
}

void AskGenderOfImportedPet(int index, bool nested)
{
    // The load info and the record of a pet sit at the same index of two arrays, so the index must
    // fit both before either is touched.
    if (index < 0 || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount() ||
        index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount())
        return;
    LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    // Either bit of the mask, 0x400 or 0x800, is enough to ask. Both are cleared together once an
    // answer is in, which is what keeps the question from coming back.
    if (!record || !(info.flags & kImportedGenderFlags)) return;
    const int answer = DoImportGenderDialog(PetName(index), info.loadType == kLoadTypeDog, nested);
    if (!answer) return; // asked again next time
    record->isFemale = answer == kGirl;
    info.flags &= ~kImportedGenderFlags;
    // The ancestry node holds its own copy of the gender and must change with the record, or the
    // two would disagree. A record without a node is fine.
    if (record->ancestry) record->ancestry->female = record->isFemale;
}

ImportWaitBox::ImportWaitBox(int type)
{
    XDialogTemplate layout;
    if (!FindDialogTemplate(kWaitTemplate, layout)) return;
    // The procedure keeps `this`, so the object must stay at its address while the box lives; that
    // is why it cannot be copied. The start event works through `d`, as mBox is not yet assigned
    // while the box is being made.
    mBox = XDialog::CreateModeless(layout, [this, type](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            FillFormat(d, kWaitText, {ImportEditionName(type)});
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 2)) {
            // Cancel only raises the flag; the box stays until this object is destroyed. The
            // search has to notice the flag and stop, and the disabled button shows that the press
            // was taken.
            mCancelled = true;
            d.EnableItem(2, false);
            return true;
        }
        return false;
    });
    mBox->Show(false);
}

ImportWaitBox::~ImportWaitBox() = default;

void ImportWaitBox::ShowFolder(const std::string& folder)
{
    // A folder named again changes nothing, so a search may report its folder for each file
    // without the text being set anew.
    if (!mBox || folder == mShown) return;
    mShown = folder;
    mBox->SetItemText(kWaitFolder, folder);
}

void ImportWaitBox::Pump()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!mBox || !windows || mBox->HostWindow() == platform::kNoWindow) return;
    // Only the box's own messages: the world waits until the search ends.
    platform::MessageFilter filter;
    filter.window = mBox->HostWindow();
    platform::Message m;
    // At most 16 messages are handled per call, so a busy box cannot hold up the search; what is
    // left waits for the next Pump.
    for (int i = 0; i < 16 && windows->PeekMessage(m, filter); ++i) windows->DispatchMessage(m);
}
