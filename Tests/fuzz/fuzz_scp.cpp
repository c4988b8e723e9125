// Script files come with add-on modules: any bytes must load or be refused, and whatever loads must answer
// every lookup and transition search inside its tables.
#include "Engine/core/XApex.h"
#include "Model/script/ScriptFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptTables t;
    try {
        t.Load(data, size, "fuzz.scp", nullptr, 0, nullptr);
    } catch (ErrorType) {
        return 0;
    }
    for (int32_t a = -1; a <= t.GetActionCount(); ++a) {
        if (const ActionRecord* r = t.GetAction(a)) {
            for (int s = 0; s < r->scriptCount && s < 8; ++s) (void)t.PoolOf(*r)[t.ScriptOffset(*r, s)];
        }
    }
    int32_t chain[kMaxTransitionChain];
    const int32_t p = t.GetHeader().positions;
    for (int32_t a = 0; a < p && a < 6; ++a)
        for (int32_t b = 0; b < p && b < 6; ++b) t.BuildTransition(chain, a, b);
    try {
        t.LoadDownloaded(data, size, "fuzz.scp"); // the same file as an add-on
    } catch (ErrorType) {
    }
    t.UnloadDownloaded();
    return 0;
}
