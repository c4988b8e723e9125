// Still pictures as packed device-independent bitmaps (a 40-byte header, the colour table, then the rows
// bottom-up, each padded to 4 bytes).
#pragma once
#include "Engine/XApex.h"

#include <memory>

class XLibraryList;
class XMemory;

// The picture at `name` (loose file or named resource, through the library list): a BMP, or a JPEG decoded
// to 24 bits. A missing file raises 14 with mustExist, else gives null.
std::unique_ptr<XMemory> XOpenDIB(const char* name, const XLibraryList* libs, bool mustExist);
// The BMP at the block's read position as a new block; null on failure (the error goes to `why`).
std::unique_ptr<XMemory> XReadBMP(XMemory* source, ErrorType* why = nullptr);
