#include "Kovi/world/VrelSprite.h"

VrelSprite::~VrelSprite() = default;
