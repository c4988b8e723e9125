/*
 * Deletes the caller's fur object and leaves that pointer null.
 */
#include "Engine/XFurInfo.h"

void XFurInfo::DoParse(XFurInfo*& fur, Zavev&, ZavevCache&)
{
    delete fur;
    fur = nullptr;
}
