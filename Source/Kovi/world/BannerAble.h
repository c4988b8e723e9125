// What a stage object that can show captions has: the modules its captions come from and its caption table.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"

class XLibraryList;
struct Banner;

class BannerAble {
public:
    virtual ~BannerAble();
    // The module list the captions are looked up in.
    virtual XLibraryList const* GetLibraryListForBanner() const = 0;
    // Reads the captions of a caption file; false when there are none. Captions come with the banner sprite.
    virtual bool GetBannerDataFromFile(const char* file, tlvector<Banner>& out) const;
};
