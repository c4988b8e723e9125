#include "Engine/files/ProgramModule.h"

namespace {

// A pack with no entries: the header alone.
alignas(8) const uint8_t kEmptyPack[ResourcePackLayout::kHeaderSize] = {
    'K', 'O', 'V', 'I', 'P', 'A', 'C', 'K', ResourcePackLayout::kVersion, 0, 0, 0,
    ResourcePackLayout::kHeaderSize, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

} // namespace

// The program's build links a pack of its own over this one; tests and tools keep the empty default.
extern "C" __attribute__((weak)) const uint8_t* KoviProgramPack(uint32_t* size)
{
    *size = sizeof kEmptyPack;
    return kEmptyPack;
}

HINSTANCE GetProgramModule()
{
    static HINSTANCE module = [] {
        uint32_t size = 0;
        const uint8_t* bytes = KoviProgramPack(&size);
        HINSTANCE own = bytes ? LoadedModule::OpenEmbedded({bytes, size}, "program resources") : nullptr;
        // A damaged pack must not stop the program: it runs on without resources of its own.
        return own ? own : LoadedModule::OpenEmbedded({kEmptyPack, sizeof kEmptyPack}, "program resources");
    }();
    return module;
}
