// A short list of rectangles to redraw: appending drops covered rectangles and merges neighbours whose merge
// wastes few pixels, trading a few redundant pixels against the number of copies per frame.
#pragma once
#include "Engine/core/XStruct.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class XRegion {
public:
    XRegion();

    // Adds r by the merge rule; an empty r changes nothing.
    void RealAppend(const XTRect<int, long>& r);
    // Adds r as it is and extends the bounds.
    void JustAppend(const XTRect<int, long>& r);
    // Counts 0 and zero bounds; the storage stays.
    void Clear();

    int GetCount() const { return mRects.GetCount(); }
    const XTRect<int, long>& GetRect(int i) const { return mRects[i]; }
    // Union of everything appended since the last clear; the zero rectangle when nothing was.
    const XTRect<int, long>& GetBounds() const { return mBounds; }

private:
    void ExtendBounds(const XTRect<int, long>& r);

    tlvector<XTRect<int, long>> mRects;
    tlvector<int> mAreas;
    int32_t mThreshold;
    XTRect<int, long> mBounds;
};
