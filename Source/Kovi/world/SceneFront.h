// A piece of a scene's own furniture painted into its picture (a table's top and legs): it is drawn again from the
// picture over whatever stands behind its base, so a pet whose feet are behind it goes behind it.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <vector>

class SceneFront : public VrelSprite {
public:
    // The rectangles of the picture the piece covers and the line its feet stand on.
    void InitFront(short id, int base, const std::vector<XRect>& parts);
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    int GetBase() const { return mBase; }
    const std::vector<XRect>& GetParts() const { return mParts; }

private:
    int mBase = 0;
    std::vector<XRect> mParts;
};
