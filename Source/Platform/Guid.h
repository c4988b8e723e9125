// 16-byte identifiers of pets and items, drawn from the operating system's random source.
#pragma once
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

namespace platform {

struct Guid {
    std::array<uint8_t, 16> bytes{};

    bool IsNil() const;
    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

inline constexpr Guid kNilGuid{};

// A new random (version 4) identifier, never nil; false, leaving `out` unchanged, when the OS has no randomness.
bool CreateGuid(Guid& out);

// Fills `out` from the OS random source; false when it cannot.
bool OsRandomBytes(void* out, size_t size);

} // namespace platform
