#include "Kovi/dialogs/Wintrfce.h"

#include "Engine/core/XStrings.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/ProgramName.h"
#include "Platform/Trace.h"

#include <string>

namespace {

void NotYet(const char* what, int number = -1)
{
    platform::Trace(platform::kTraceShell, "### %s (%d) is not available yet", what, number);
}

} // namespace

int DoStringMessageBox(uint32_t owner, int stringId, const char* title, unsigned style)
{
    char message[1024];
    GetKoviString(stringId, message, sizeof message);
    return XMessageBox(owner, message, title ? title : "", style);
}

bool GetWebConfirmationDialog()
{
    return XMessageBox(platform::kNoWindow,
                       "This opens a page of the Internet in your web browser. Do you want to go on?",
                       kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes;
}

void DoHelpThing(int topic) { NotYet("Help", topic); }
void DoBirthDialog(int petIndex) { NotYet("The birth dialog", petIndex); }
void DoGrowingUpDialog(int petIndex) { NotYet("The growing-up dialog", petIndex); }
void DoPerfectHappinessDialog(int petIndex) { NotYet("The happiness dialog", petIndex); }
void DoLoadPictureDialog(VrelSprite*) { NotYet("The picture dialog"); }
void DoPetProfileDialog(int petIndex) { NotYet("The pet profile", petIndex); }
void DoReAdoptPet(KoviInfo*) { NotYet("Re-adoption"); }
void DoPhotoDialog(int photoType) { NotYet("The photo dialog", photoType); }
void DoGeneralDialog() { NotYet("The options dialog"); }
void DoAboutDialog() { NotYet("The about box"); }
void DoAboutCurrentAreaDialog() { NotYet("The area's about box"); }
void DoLoadSkinDialog() { NotYet("The skin dialog"); }
void CreateSplashScreen() {}
void DestroySplashScreen() {}
platform::WindowHandle DoImportKoviIIWaitDialog(int count)
{
    NotYet("The import wait box", count);
    return platform::kNoWindow;
}
void DoSceneListDialog(int groupItemId) { NotYet("The scene list", groupItemId); }

bool ThisPetIsStillHere(int16_t petId)
{
    const int index = KoviInfo::SessionIDtoIndex(petId);
    if (index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return true;
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record || !record->GetIsRunaway()) return true;
    // The runaway notice and the move into the runaway folder come with the pet dialogs.
    NotYet("The runaway notice", petId);
    return false;
}
