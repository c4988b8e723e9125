// The program's own resource pack, linked into the program only.
#include "Engine/files/ProgramModule.h"

namespace {

alignas(8) const uint8_t kPack[] = {
#include "ProgramPack.inc"
};

} // namespace

extern "C" const uint8_t* KoviProgramPack(uint32_t* size)
{
    *size = sizeof kPack;
    return kPack;
}
