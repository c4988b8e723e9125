// The pet menu's commands on one adopted pet (by its index in the adopted list): copy its file, spay or
// neuter it, return it to the adoption centre. Each asks first.
#pragma once

void DoCopyPetDialog(int petIndex);
void DoSpayPetDialog(int petIndex);
void DoReturnPetDialog(int petIndex);
