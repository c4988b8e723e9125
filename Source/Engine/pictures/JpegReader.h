// Decodes JPEG pictures held in memory into 24-bit packed DIBs.
#pragma once
#include <cstddef>
#include <cstdint>

class XMemory;

// Fills `out` with a DIB of the picture: 40-byte header (planes 1, 24 bits, every other field 0), rows
// bottom-up of blue, green, red, each padded to 4 bytes. Greyscale pictures come out as grey RGB. False, with
// `out` empty and the decoder's reason traced, for data the decoder refuses, a truncated picture or one too
// large for a memory block.
bool XReadJPEG(const uint8_t* data, size_t size, XMemory& out);
