/*
 * Fills in item records and moves them to and from a fixed byte layout. The constructor and
 * LoadInfo_V2 set the defaults, and ExtraToyDllItem and ConstructDNameFromBName then adjust a
 * record in place. StreamOut and StreamIn share the offset table and CarriesGuid, so a change to
 * the layout has to be made for both directions. Two installed callbacks supply session
 * identifiers and display names, and each has a fallback while it is null.
 */
#include "Engine/files/LoadInfo.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// Where each field sits in the file form.
constexpr size_t kAtName = 2, kAtBName = 258, kAtDName = 514, kAtZero = 774, kAtItemNumber = 776,
                 kAtReserved = 780, kAtLoadType = 784, kAtFlags = 788, kAtStamp = 792, kAtHeaderChecksum = 796,
                 kAtBodyChecksum = 798, kAtGuid = 800;

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before its shift, because a byte of 128 or more shifted by 24 would not
    // fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Decides the record length for both writing and reading: 816 bytes with the GUID, 800 without.
bool CarriesGuid(int32_t stamp) { return stamp == kLoadInfoStamp || stamp == kLoadInfoStampV2; }

// A stored text need not be terminated: the last byte of its field ends it.
template <size_t N>
void TextIn(char (&field)[N], const uint8_t* p)
{
    std::memcpy(field, p, N);
    field[N - 1] = 0;
}

} // namespace

LoadInfo::LoadInfo(int16_t givenID, const char* givenName)
{
    LoadInfo_V2(givenName);
    if (givenName) SafeStringCopy(displayName, givenName, sizeof displayName);
    // An id of -1 becomes 65535 in this cast, so both spellings mean no identifier and the session
    // source is not asked.
    if (uint16_t(givenID) == 65535)
        id = -1;
    else
        id = theirSessionIDs ? theirSessionIDs(givenID) : givenID;
}

LoadInfo& LoadInfo::LoadInfo_V2(const char* givenName)
{
    id = -1;
    std::memset(name, 0, sizeof name);
    std::memset(BName, 0, sizeof BName);
    std::memset(DName, 0, sizeof DName);
    zero = 0;
    itemNumber = -1;
    reserved = -1;
    loadType = kLoadTypeNone;
    flags = 0;
    stamp = kLoadInfoStamp;
    headerChecksum = 0;
    bodyChecksum = 0;
    if (givenName) {
        SafeStringCopy(name, givenName, sizeof name);
        SafeStringCopy(BName, givenName, sizeof BName);
    }
    return *this;
}

// The load type, DName, stamp and GUID carry over from the record as it stands. The item number
// goes up by one each call, from the default -1 to 0 and then 1. The id is stored directly,
// without the session source.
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

LoadInfo& LoadInfo::ConstructDNameFromBName()
{
    // The load type and BName must be set before this call, as both shape the path.
    const bool dog = loadType == kLoadTypeDog;
    // The precision limits the read to the BName field even if it has no terminator. Folder and
    // extension take 19 characters, so a base name of up to 240 fits whole with the terminator.
    std::snprintf(DName, sizeof DName, "%s%.*s%s", dog ? "\\Resource\\Ruvo\\" : "\\Resource\\Mauk\\",
                  int(strnlen(BName, sizeof BName)), BName, dog ? ".dog" : ".cat");
    return *this;
}

void LoadInfo::StreamOut(std::ostream& out) const
{
    // Starts all zero, so the unused tail of each text field is written as zeros.
    uint8_t bytes[kLoadInfoFileSize] = {};
    Put16(bytes, uint16_t(id));
    // Only the text: whatever a longer earlier text left after the terminator stays out of the file.
    std::memcpy(bytes + kAtName, name, strnlen(name, sizeof name));
    std::memcpy(bytes + kAtBName, BName, strnlen(BName, sizeof BName));
    std::memcpy(bytes + kAtDName, DName, strnlen(DName, sizeof DName));
    Put16(bytes + kAtZero, uint16_t(zero));
    Put32(bytes + kAtItemNumber, uint32_t(itemNumber));
    Put32(bytes + kAtReserved, uint32_t(reserved));
    Put32(bytes + kAtLoadType, uint32_t(loadType));
    Put32(bytes + kAtFlags, flags);
    Put32(bytes + kAtStamp, uint32_t(stamp));
    Put16(bytes + kAtHeaderChecksum, headerChecksum);
    Put16(bytes + kAtBodyChecksum, bodyChecksum);
    std::memcpy(bytes + kAtGuid, guid.bytes, sizeof guid.bytes);
    out.write(reinterpret_cast<const char*>(bytes),
              std::streamsize(CarriesGuid(stamp) ? kLoadInfoFileSize : kLoadInfoBaseSize));
}

void LoadInfo::StreamIn(std::istream& in)
{
    uint8_t bytes[kLoadInfoFileSize] = {};
    in.read(reinterpret_cast<char*>(bytes), std::streamsize(kLoadInfoBaseSize));
    if (in.gcount() != std::streamsize(kLoadInfoBaseSize)) KoviRaiseText(kErrDataCorruption, "");

    // Fields are read into a copy that replaces this record only in the last step, so an error
    // raised on the way changes nothing here.
    LoadInfo read(*this);
    // The cast restores the sign: stored bytes FF FF read as 65535 and become -1.
    read.id = int16_t(Get16(bytes));
    TextIn(read.name, bytes + kAtName);
    TextIn(read.BName, bytes + kAtBName);
    TextIn(read.DName, bytes + kAtDName);
    read.zero = int16_t(Get16(bytes + kAtZero));
    read.itemNumber = int32_t(Get32(bytes + kAtItemNumber));
    read.reserved = int32_t(Get32(bytes + kAtReserved));
    read.loadType = ELoadType(int32_t(Get32(bytes + kAtLoadType)));
    read.flags = Get32(bytes + kAtFlags);
    read.stamp = int32_t(Get32(bytes + kAtStamp));
    read.headerChecksum = Get16(bytes + kAtHeaderChecksum);
    read.bodyChecksum = Get16(bytes + kAtBodyChecksum);

    // The copy began with this record's own GUID, which must not pass to a record that brings
    // none.
    read.guid = XGUID::c_InvalidID;
    if (CarriesGuid(read.stamp)) {
        // The GUID needs a second read because the stamp in the first 800 bytes tells whether it
        // follows; reading 816 at once could swallow the start of whatever comes next.
        in.read(reinterpret_cast<char*>(bytes + kAtGuid), sizeof read.guid.bytes);
        if (in.gcount() != std::streamsize(sizeof read.guid.bytes)) KoviRaiseText(kErrDataCorruption, "");
        std::memcpy(read.guid.bytes, bytes + kAtGuid, sizeof read.guid.bytes);
    } else if (read.stamp == kLoadInfoStampOldest) {
        // The oldest records never had an identity of their own.
        read.guid.Generate();
    }

    // The lookup uses the base name and load type just read, so it has to come after both; a null
    // answer falls back to the base name.
    const char* shown = theirDisplayNames ? theirDisplayNames(read.BName, read.loadType) : nullptr;
    SafeStringCopy(read.displayName, shown ? shown : read.BName, sizeof read.displayName);
    *this = read;
}
