// Small pieces the furniture and special toys share: their per-instance settings keys, the tests for a
// finished animation and for whether instance values may be touched, and the C library's random choice.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <string>

class Kovi5Filmstrip;

namespace furniture {

// "NAME ID's WHAT" of the sprite's item name and session number.
std::string InstanceKey(const VrelSprite& sprite, const char* what);
// Nothing is left queued on the filmstrip (none counts as played out).
bool PlayedOut(Kovi5Filmstrip* art);
// A sprite's instance value may be written or removed: start-up has finished, this is no screen-saver run and
// the sprite is one that is saved.
bool MayTouchInstanceData(const VrelSprite& sprite);
// A value in 0..range-1 drawn from the shared generator as every random choice of the furniture is.
int Pick(int range);
// Typed reads of a 4-byte or 1-byte instance value; false (out untouched) when it is missing or of another size.
bool ReadInt(const std::string& key, int32_t& out);
bool ReadByte(const std::string& key, uint8_t& out);
void WriteInt(const std::string& key, int32_t value);
void WriteByte(const std::string& key, uint8_t value);
void Delete(const std::string& key);
// The screen-saver scene is the current one.
bool ScreenSaverShown();

} // namespace furniture
