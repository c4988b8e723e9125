// The WAVE reader on arbitrary bytes: parsing and conversion must stay inside the image.
#include "Engine/sound/Wave.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CWave wave;
    if (wave.Create("fuzz", data, uint32_t(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size))) {
        // Touch every converted byte so a short buffer shows under the sanitizers.
        unsigned sum = 0;
        for (uint32_t i = 0; i < wave.GetDataSize(); ++i) sum += wave.GetData()[i];
        CWave copy(wave);
        (void)copy;
        return int(sum & 0);
    }
    return 0;
}
