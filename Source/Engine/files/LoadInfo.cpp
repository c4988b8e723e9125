#include "Engine/files/LoadInfo.h"

#include "Engine/core/XStrings.h"

LoadInfo::LoadInfo(int16_t givenID, const char* givenName)
{
    if (givenName) {
        SafeStringCopy(name, givenName, sizeof name);
        SafeStringCopy(BName, givenName, sizeof BName);
        SafeStringCopy(displayName, givenName, sizeof displayName);
    }
    if (uint16_t(givenID) == 65535)
        id = -1;
    else
        id = theirSessionIDs ? theirSessionIDs(givenID) : givenID;
}

LoadInfo& LoadInfo::ExtraToyDllItem(const char* itemName, int itemID, unsigned long itemFlags)
{
    id = int16_t(itemID);
    SafeStringCopy(name, itemName ? itemName : "", sizeof name);
    SafeStringCopy(BName, itemName ? itemName : "", sizeof BName);
    SafeStringCopy(displayName, itemName ? itemName : "", sizeof displayName);
    ++itemNumber;
    flags = uint32_t(itemFlags);
    return *this;
}
