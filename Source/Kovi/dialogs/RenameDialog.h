// Renaming an adopted pet, and its owner's name with it, from the pet's profile.
#pragma once

// The pet's file takes the new name when the user presses OK; Cancel changes nothing.
void DoRenamePetDialog(int petIndex);
