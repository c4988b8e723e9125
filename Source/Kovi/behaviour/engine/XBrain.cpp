#include "Kovi/behaviour/engine/XBrain.h"

#include "Engine/core/StreamReader.h"

#include <algorithm>

void XBrain::SetVal(int value) { mValue = std::clamp(value, 0, 100); }

void XBrain::StreamOut(std::ostream& out) const { StreamWriter(out).I32(mValue); }

// A stored value outside 0..100 is held to it, as every other way of setting it is.
void XBrain::StreamIn(std::istream& in) { SetVal(StreamReader(in).I32()); }
