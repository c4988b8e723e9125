// The ".spr" reader on arbitrary bytes: either error 9, or art whose every frame draws, clipped, and recolours.
#include "Engine/core/XApex.h"
#include "Engine/draw/FilmstripData.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"

#include <cstdint>
#include <cstdlib>

// One entry, cached under a fixed name, serves every run: each input is parsed into it, then a
// filmstrip finds it by that name and draws from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr const char* kName = "\\fuzz\\input.spr";
    FilmstripData* entry = FilmstripData::Find(kName);
    if (!entry) {
        entry = new FilmstripData;
        entry->name = kName;
        FilmstripData::theirCache.Append(entry);
    }
    try {
        entry->Parse(data, size, kName);
    } catch (ErrorType e) {
        // Only the corrupt-data error is an accepted refusal; it is cleared so that it does not
        // carry over into the next input.
        if (e != kErrDataCorruption) std::abort();
        XApex::ClearError();
        return 0;
    }
    static XDrawPort* port = [] {
        auto* p = new XDrawPort;
        const XRect r(0, 0, 64, 48);
        p->XInitPort(&r, 24, false, true, false);
        return p;
    }();
    // The entry is held here, so the filmstrip shares it instead of reading a file.
    entry->refCount = 1;
    {
        // The inner block destroys the strip before the entry's count and groups are reset below.
        Kovi5Filmstrip strip(nullptr);
        strip.LoadFilmstrip(kName);
        const int frames = strip.GetNumFrames();
        // The cap bounds the drawing per input: of 200 frames, only 0 to 63 are drawn.
        for (int f = 0; f < frames && f < 64; ++f) {
            const XRect b = strip.GetBounds(short(f));
            const XRect where(b.left, b.top, b.left + b.Width(), b.top + b.Height());
            const XRect clip(5, 3, 40, 30);
            strip.DrawFilmstripImage(short(f), port, &where, nullptr);
            strip.DrawFilmstripImage(short(f), port, &where, &clip);
        }
        strip.RemapColor(10, 100, 40);
        strip.PushGroup(short(0));
        XRect r(0, 0, 10, 10);
        // Nothing here limits the loop; it ends only once Update returns false.
        while (strip.Update(r)) {
        }
    }
    entry->refCount = 0;
    entry->groups = {};
    return 0;
}
