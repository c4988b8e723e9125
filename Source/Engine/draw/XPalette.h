// Readers of the two palette files and the logical-palette builder behind CreateKoviPalette.
#pragma once
#include "Engine/draw/XAbstractDraw.h"
#include "Platform/SystemColors.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The colour table stored at byte 54 of "palette.bmp"; raises error 9 when the data is too short.
void ReadPaletteBmp(const uint8_t* data, size_t size, XRGBQuad (&table)[256]);

// "pal.out": three header lines, then 256 lines whose text from the fourth character holds red, green
// and blue in hexadecimal. Raises error 9 on a missing or short line or a value above 255.
void ReadPalOut(const uint8_t* data, size_t size, XRGBQuad (&table)[256]);

// The palette the display gets for a palette use (0 error, 1 static entries, 2 none), the number of
// entries the display keeps and its own palette; null where no palette is made.
std::unique_ptr<XLogPalette> BuildLogicalPalette(int use, int reserved, const XRGBQuad (&table)[256],
                                                 const platform::Rgb (&systemPalette)[256]);
