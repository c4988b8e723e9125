// The head of a user-made scene file, as the scene editor writes it into "\Resource\Area" beside the scene
// modules: a 32-bit little-endian version, then the editor's signature as a counted text (mystring's stored
// form: a 32-bit little-endian length, then the characters). What follows belongs to the editor. Shared by the
// program's reader, the editor and the tools; it needs nothing else of the engine.
#pragma once
#include <cstdint>
#include <ostream>

inline constexpr uint32_t kUserAreaVersion = 0x05000000;
// Compared exactly, length included.
inline constexpr char kUserAreaSignature[] = "Kovi 5 Scene Editor: a scene of your own";
inline constexpr uint32_t kUserAreaSignatureLength = sizeof kUserAreaSignature - 1;

inline void StreamOutUserAreaHead(std::ostream& out)
{
    auto put32 = [&out](uint32_t v) {
        const char bytes[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
        out.write(bytes, sizeof bytes);
    };
    put32(kUserAreaVersion);
    put32(kUserAreaSignatureLength);
    out.write(kUserAreaSignature, kUserAreaSignatureLength);
}
