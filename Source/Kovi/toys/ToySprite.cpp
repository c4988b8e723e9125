#include "Kovi/toys/ToySprite.h"

void ToySprite::InitToy(bool, Host*) {}
