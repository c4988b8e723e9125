// The 16-byte identifier of pets and items.
#pragma once
#include <cstdint>

struct XGUID {
    uint8_t bytes[16] = {};

    // A new identifier from the system's random source, never the nil one. False, leaving the identifier as it
    // was, when the system has no randomness to give.
    bool Generate();
    bool IsValid() const { return !(*this == c_InvalidID); }

    friend bool operator==(const XGUID& a, const XGUID& b);
    friend bool operator!=(const XGUID& a, const XGUID& b) { return !(a == b); }

    // The nil identifier: not set.
    static const XGUID c_InvalidID;
};
static_assert(sizeof(XGUID) == 16, "stored as 16 bytes");
