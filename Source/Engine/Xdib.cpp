#include "Engine/Xdib.h"

#include "Engine/XMemory.h"

// The picture readers are not here yet: every picture reads as missing.
std::unique_ptr<XMemory> XOpenDIB(const char* name, const XLibraryList*, bool mustExist)
{
    if (mustExist) KoviRaiseText(kErrAssetNotFound, name);
    return nullptr;
}

std::unique_ptr<XMemory> XReadBMP(XMemory*, ErrorType* why)
{
    if (why) *why = kErrInvalidBmp;
    return nullptr;
}
