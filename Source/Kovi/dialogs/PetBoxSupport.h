// What the pet boxes share: texts from the string table with our own wording when it lacks them, a pet's name
// and breed, and the box runners.
#pragma once
#include "Engine/ui/XDialog.h"

#include <initializer_list>
#include <string>

namespace petbox {

std::string Text(int id, const char* fallback);
// A format of the string table filled with texts ("%s" only).
std::string Format(const std::string& format, std::initializer_list<const char*> args);
std::string PetName(int index);
std::string BreedText(int index);
bool IsFemale(int index);

// The opener's guard: nothing (kNoResult) while another box is up.
int RunGuarded(int templateId, XDialogProc procedure, intptr_t param = 0);
// A box run from inside another box (the guard would refuse it): raises and lowers the modal count itself.
int RunNested(int templateId, XDialogProc procedure, intptr_t param = 0);

// OK (1) or Yes ends a box with its id, Cancel (2), No and the close box with 2; true when it ended the box.
bool EndOnAnswer(XDialog& d, XDialogEvent e, int id);

// The session identifier's pet when it is out on the stage.
bool PetIsOnStage(int16_t sessionId);

} // namespace petbox
