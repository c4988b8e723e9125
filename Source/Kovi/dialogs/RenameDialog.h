// Renaming an adopted pet, and its owner's name with it, from the pet's profile.
#pragma once

// The pet's file takes the new name when the user presses OK; Cancel changes nothing.
void DoRenamePetDialog(int petIndex);

// Undoes a colour change of the pet while it is out: its saved colours come back and its portrait is made anew.
// Nothing for a pet that is not out.
void DoRestorePetColor(int petIndex);
