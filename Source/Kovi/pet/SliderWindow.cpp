/*
 * Keeps the pet and counts updates; resource and title go unused.
 */
#include "Kovi/pet/SliderWindow.h"

void SliderWindow::InitSliderWindow(int, PetSprite* pet, const char*) { mPet = pet; }

void SliderWindow::UpdateSliders() { ++mUpdates; }
