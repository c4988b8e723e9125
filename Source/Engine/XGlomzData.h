// The frame data of a ball model, shared by the descriptions and models bound to it. For now it carries only
// the number of base balls its frames animate.
#pragma once
#include "Engine/XDLink.h"

#include <cstdint>

class XGlomzDataBase : public XRefCountSmartObject {
public:
    XGlomzDataBase() = default;
    ~XGlomzDataBase() override = default;

    int GetNumBalls() const { return mNumBalls; }

    int32_t mNumBalls = 0;
};
