// The fur of a body description: up to five colour areas, the added balls that carry the fur pattern, and
// the markings (groups of balls and paint balls coloured apart from the fur around them).
#pragma once
#include "Engine/core/XStruct.h"

#include <cstdint>
#include <iosfwd>

class Zavev;
class ZavevCache;

class XFurInfo {
public:
    static constexpr int kNumAreas = 5;
    static constexpr int kNumGroups = 15;
    // Per-ball area values: 14 + area, 13 for none.
    static constexpr int kNoArea = 13;

    struct BallFurInfo {
        int32_t area = 0;
        int32_t ball = 0;
    };
    struct PaintBallSpec {
        int32_t ball = 0;
        int32_t index = 0;
        bool differs = false;
    };
    struct FurGroup {
        // 1: the paint balls count only while some of the balls count.
        int32_t kind = 0;
        tlvector<int32_t> balls;
        tlvector<int32_t> markingBalls;
        tlvector<PaintBallSpec> paintBalls;
        tlvector<PaintBallSpec> markingPaintBalls;
        int32_t markingColor = -1;
    };
    struct Area {
        int32_t colorBall = -1;
        int32_t rampBase = -1;
    };

    explicit XFurInfo(Zavev* owner) : mOwner(owner) {}

    // Replaces the description's fur information by what its sections hold; none when they hold no area or
    // pattern line.
    static void DoParse(XFurInfo*& fur, Zavev& owner, ZavevCache& cache);
    bool Parse(ZavevCache& cache);
    void Init();
    void FixupBalls(int marking);
    void FixupPaintBalls(int marking);
    void StreamOut(std::ostream& out) const;

    BallFurInfo* GetBallFurInfo(int ball);
    bool IsMarkingPaintBall(const PaintBallSpec& spec) const;
    void SetFurColor(int area, int ball);
    void SetRampBaseIndex(int area, int rampBase);
    void SetFurPatternAddball(int ball);
    void ChangeFurColorArea(int ball, int unused);
    // Whether an added ball carries the fur pattern.
    bool IsFurPatternBall(int ball) const;
    // The area (0 to 4) of a ball, -1 for none.
    int GetAreaOfBall(int ball) const;

    // The ramp base of a colour, or the colour itself when it has no ramp.
    static int32_t RampBase(int32_t color);

    Zavev* mOwner;
    Area mAreas[kNumAreas];
    int32_t mGroupArea[kNumGroups] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    tlvector<BallFurInfo> mBalls;
    tlvector<bool> mPattern;
    tlvector<FurGroup> mMarkings;
    int32_t mMarkingFactor = 100;
    int32_t mSpotFactor = 100;
    tlvector<int32_t> mBallArea;
    tlvector<int32_t> mBallMarking;
    bool mValid = false;

private:
    // The saved colour of the colour ball of a ball's area, as a ramp base; false when the ball has no area
    // colour.
    bool AreaColorOf(int ball, int32_t& color) const;
};
