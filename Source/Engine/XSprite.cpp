/*
 * Gives sprites a DrawStacked that draws nothing unless a subclass overrides it.
 */
#include "Engine/XSprite.h"

XSprite::~XSprite() = default;

void XSprite::DrawStacked(XDrawPort&, int) {}
