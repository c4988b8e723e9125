// The program's dialog boxes and message boxes, as the shell calls them. Those not built yet say so in the
// trace and change nothing.
#pragma once
#include "Platform/WindowMessages.h"

#include <cstdint>

class KoviInfo;
class VrelSprite;

// A message box over `owner` showing string `stringId` of the string table, titled `title` (null: no title);
// answers the button chosen.
int DoStringMessageBox(uint32_t owner, int stringId, const char* title, unsigned style);

// Asks before a web page is opened; true to go on.
bool GetWebConfirmationDialog();

// Opens the help viewer, or closes it when `close` is set.
void DoHelpThing(int close);
void DoBirthDialog(int petIndex);
void DoGrowingUpDialog(int petIndex);
void DoPerfectHappinessDialog(int petIndex);
// The notice whose string waits in the shell settings.
void ShowPendingNotice();
void ShowPendingNoticeWithTitle();
void DoLoadPictureDialog(VrelSprite* pictureFrame);
void DoPetProfileDialog(int petIndex);
void DoReAdoptPet(KoviInfo* record);
// Opens the modeless photo dialog.
void DoPhotoDialog(int photoType);
void DoGeneralDialog();
void DoAboutDialog();
void DoAboutCurrentAreaDialog();
void DoLoadSkinDialog();
// The intro chain: mode 1 at start-up, 2 from the menu.
void DoIntroExitDialogs(int mode, bool first, bool second);
void CreateSplashScreen();
void DestroySplashScreen();
// The wait box shown while imported pets are refreshed; answers its window (kNoWindow when none is shown).
platform::WindowHandle DoImportKoviIIWaitDialog(int count);
void DoSceneListDialog(int groupItemId);
// Whether the adopted pet with this load-record id may come out: false once it has run away. A pet not in the
// adopted list counts as here.
bool ThisPetIsStillHere(int16_t petId);
