/*
 * Generates identifiers through a local value, so a failed call leaves the old bytes, and compares
 * all 16 bytes.
 */
#include "Engine/core/XGUID.h"

#include "Platform/Guid.h"

#include <cstring>

const XGUID XGUID::c_InvalidID{};

bool XGUID::Generate()
{
    platform::Guid made;
    if (!platform::CreateGuid(made)) return false;
    std::memcpy(bytes, made.bytes.data(), sizeof bytes);
    return true;
}

bool operator==(const XGUID& a, const XGUID& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }
