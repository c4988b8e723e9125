// What a stage object that can show captions has: the modules its captions come from and its caption table.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"

#include <cstdint>

class XLibraryList;

// One caption of a caption table, copied whole.
struct Banner {
    char text[260] = {};   // the caption, or the name of a picture
    char source[260] = {}; // for a picture, the module that holds it
    int32_t kind = -1;     // 0 text, 1 picture, -1 nothing to show
    int32_t flagCondition = 0;
    int32_t speciesCondition = 0;
    int32_t placeCondition = 0;
    int32_t values[7] = {};
    int32_t chance = 1;
    int32_t duration = 0;
    int32_t value13 = 0;
};

class BannerAble {
public:
    virtual ~BannerAble();
    // The module list the captions are looked up in.
    virtual XLibraryList const* GetLibraryListForBanner() const = 0;
    // Appends the captions of a caption table found through GetLibraryListForBanner; false, appending nothing,
    // when the file cannot be loaded.
    virtual bool GetBannerDataFromFile(const char* file, tlvector<Banner>& out) const;

    // The owner's own event captions.
    const tlvector<Banner>& GetBanners() const { return mBanners; }

    // The pending event caption, shown once by the banner sprite.
    static Banner s_BEvent;

protected:
    tlvector<Banner> mBanners;
};
