// The ball model of a character or ball-built toy: the balls of its body description posed by stored frames,
// turned, scaled and projected for a pose, then depth-sorted and drawn; and the pose state its scripts write.
#pragma once
#include "Engine/core/XMath.h"
#include "Engine/core/XRotation.h"
#include "Engine/core/XStruct.h"
#include "Engine/draw/XRenderBlocks.h"
#include "Engine/stage/XSprite.h"
#include "Model/balls/XGlomzData.h"
#include "Platform/XGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

class PaintBallInfo;
class XDrawPort;
class XTexture;
class Zavev;
struct PetSavedColorInfo;

// The species leg changes of one pose: the second and third values lengthen the legs.
struct BallMods {
    int32_t kind = 0;
    int32_t legA = 0;
    int32_t legB = 0;
};

struct HeadTrackParams {
    int32_t yaw = 0;
    int32_t pitch = 0;
    int32_t roll = 0;
};

// The part of a pose that decides what is shown; the pose cache compares exactly these 57 words.
struct BallPose {
    int32_t frame = 0;
    // Raised by the script engine as it steps; the whiskers twitch with it.
    int32_t stepCount = 0;
    // Each axis is scaled by its own scale plus the common one, over 256.
    int32_t scaleX = 0;
    int32_t scaleY = 0;
    int32_t scaleZ = 0;
    int32_t commonScale = 0;
    BallMods mods;
    int32_t reserved[6] = {};
    // Ball radius = (size + size change) x size scale >> 9.
    int32_t sizeScale = 0;
    // Angles in 256ths of a turn.
    int32_t rotationY = 0;
    int32_t rotationX = 0;
    int32_t rotationZ = 0;
    int32_t tilt = 0;
    // Keeps the tilt given instead of the automatic one.
    int32_t keepTilt = 0;
    int32_t headYaw = 0;
    int32_t headPitch = 0;
    int32_t headRoll = 0;
    // The first serves the second eye, the negated second the first eye.
    int32_t lidTilt[2] = {0, 0};
    // Added to the radius of the second and of the first eye.
    int32_t eyeSizeAdd[2] = {0, 0};
    // Of the first and the second eye, 0 to 100.
    int32_t lid[2] = {0, 0};
    int32_t eyeEnlargement = 0;
    // Raised to make the pose differ from every cached one.
    int32_t changeCount = 0;
    int32_t lookX = 0;
    int32_t lookY = 0;
    // 1 adds the look offset to the irises, 2 centres them.
    int32_t lookMode = 0;
    // The second frame, the first frame's share in percent (0: no blend), and an offset added to the second.
    int32_t blendFrame = 0;
    int32_t blendPercent = 0;
    int32_t blendOffsetX = 0;
    int32_t blendOffsetY = 0;
    int32_t blendOffsetZ = 0;
    // The ball the frame rectangle follows; negative for none.
    int32_t followBall = -2;
    // Turned before the main rotation: about y, x, z, then x once more.
    int32_t extraRotationY = 0;
    int32_t extraRotationX = 0;
    int32_t extraRotationZ = 0;
    int32_t extraRotationX2 = 0;
    // Difference frames: the change from each "from" frame to its "to" frame is added to the pose.
    int32_t diffFrom[5] = {};
    int32_t diffTo[5] = {};
    // Non-zero: the difference is not turned by the ball's orientation.
    uint8_t diffFlags[5] = {};
    uint8_t diffPadding[3] = {};

    bool SamePose(const BallPose& other) const { return std::memcmp(this, &other, sizeof(BallPose)) == 0; }
};
static_assert(sizeof(BallPose) == 57 * 4);

// The pose and animation state of one sprite's ball model.
struct BallState : BallPose {
    // The sprites carried on the balls (one slot per ball) and one more carried on the head.
    tlvector<XTSmartPtr<XSprite>> stackedSprites;
    XTSmartPtr<XSprite> stackedExtra;
    // The clip: balls nearer than the clip depth (plus the adjustment) are drawn over the clip rectangle only.
    uint8_t clip = 0;
    int32_t clipDepth = 0;
    XRect clipRect;
    int32_t depthAdjust = 0;
    // Written by posing: the frame rectangle and the nearest and farthest depth.
    XRect frameRect;
    int32_t nearDepth = 0;
    int32_t farDepth = 0;
    int32_t depthRange = 0;
    // Not compared: a cache entry keeps its valid mark in the first, the script engine its facing in the second.
    int32_t trailing[5] = {};
};

// One pose cache entry: the posed balls of one state.
struct BallFrameEx {
    // Left, top, nearest depth, right, bottom, farthest depth; the rectangle includes the margin of 5.
    int16_t bounds[6] = {};
    BallState state;
    int16_t radius[XGlomzDataBase::kMaxBalls] = {};
    // Projected positions with each ball's orientation and carried byte.
    tlvector<XPointRot3_16> balls;

    bool IsValid() const { return state.trailing[0] != 0; }
    int Left() const { return bounds[0]; }
    int Top() const { return bounds[1]; }
    int Right() const { return bounds[3]; }
    int Bottom() const { return bounds[4]; }
};

namespace glomzmath {
using Vec = XTVector3<int32_t>;
inline Vec Pos(const XPointRot3_16& b) { return {b.x, b.y, b.z}; }
// An angle of the 256-step circle from a slope; 0 for none.
inline int SteppedAngle(double y, double x)
{
    if (x == 0 && y == 0) return 0;
    return RoundToInt(std::atan2(y, x) * 256.0 / (2 * std::numbers::pi));
}
} // namespace glomzmath

class XGlomz : public XGlomzDataBase {
public:
    static constexpr int kMaxAddedBalls = 445;
    static constexpr int kNumColorGroups = 15;
    static constexpr int kNumAddGroups = 16;
    // A moving character poses up to three new states a step (the step's aim, the new pose, the old one turned)
    // and is drawn from the one before: fewer entries throw that one out before it is drawn.
    static constexpr int kCacheEntries = 8;
    static constexpr int kMaxRadius = 64;
    // Where balls that are not shown are put.
    static constexpr int kHiddenPosition = 20480;
    static constexpr int kScratchFrameSize = 954;

    explicit XGlomz(const XLibraryList* libs = nullptr);
    ~XGlomz() override;

    bool IsPlainGlomzData() const override { return false; }

    // Binds the body description and loads the frames' header from folder + base name.
    void InitGlomz(const char* folder, Zavev* zavev, const char* baseName);
    void SetupGlomzCache();
    void InitAddedGlomz();
    void MorphAddedGlomz(int group, int percent, bool force);
    void LoadTextures(bool recolored);
    void ReloadZavevFile(Zavev* zavev);
    void ClothesAddGlomzChanged();
    void InvalidateCache();
    // 0 the whole thin change, 100 the whole fat change, 50 none.
    void SetFatness(int fatness, bool force);
    void ShowOrHideBall(int ball, bool show);
    int GetBallSize(const BallState& state, int ball) const;

    // The posed frame of the state, from the cache or built; also writes the frame rectangle into the state.
    BallFrameEx& GetCartesianCoordinates(BallState& state);
    // The ball's projected point in the coordinates of the rectangle the model is drawn into.
    XPoint GetBallPoint(BallState& state, const XRect& rect, int ball);
    void GetBallOffset(XPoint& point, BallState& state, const XRect& rect, int ball);
    XRect CenterFrameOnBall(const XRect& rect, BallState& state, XPoint point);
    XPoint GetCenterOffset(BallState& a, BallState& b);
    void MoveFrameRect(XRect& rect, BallState& newState, BallState& oldState);
    void MoveFrameRectBall(XRect& rect, BallState& newState, BallState& oldState, int ball);
    XTVector3<int32_t> GetRawOffset(int frameA, int frameB, int ball);
    bool AreRawFramesEquivalent(int frameA, int frameB, int tolerance);
    static void SetStackedSprite(BallState& state, XSprite* sprite, int mode, int slot);
    static void EndStackedSprite(BallState& state);

    // Turns a point about y, then z, then x, then x again by the extra angle; a zero angle is skipped.
    // Integer arithmetic on the 256-step sine table, each product shifted right by 8.
    static void sRotatePoint(XTVector3<int32_t>& point, int yAngle, int zAngle, int xAngle, int extraXAngle);
    // Turns a point by roll, pitch and yaw about the centre (the origin without one).
    static void DoHeadRotation(XTVector3<int32_t>& point, const HeadTrackParams& head, const XTVector3<int32_t>* centre);
    // A ball-relative vector turned as the posed ball is: its orientation, head tracking, the pose's turns.
    void RotateBallPoint(XTVector3<int32_t>& point, const BallFrameEx& frame, int ball, const BallState& state) const;
    int CalcAfterTilt(int yAngle, const BallFrame& frame) const;

    // Drawing.
    void DisplayGlomzFrame(XDrawPort& port, const XRect& rect, BallState& state);
    void ZOrder(const BallFrameEx& frame, int tolerance);
    int GetZDepthBall(BallState& state, int depth);
    void GetHeadRectBounds(const XRect& rect, XRect& out, BallState& state);
    void Clip(const BallState& state, const XRect& rect, XDrawPort& saved, XDrawPort& port);
    // A colour moved within its ten-shade ramp; colours outside the ramps are not shaded.
    static int ShadeColor(int colour, int shade);

    // Colours.
    void SetIndivBallIndex(int ball, int index);
    void SetIndivBallColor(int ball, int colorNumber);
    void SetGroupIndex(int group, int index);
    void SetGroupColor(int group, int colorNumber);
    void SetGroupBallIndex(int ball, int index);
    void SetGroupBallColor(int ball, int colorNumber);
    void RestoreGlomzColor();
    void SaveChangedColors(PetSavedColorInfo& record);
    void LoadChangedColors(const PetSavedColorInfo& record);

    // Hit tests: the nearest ball under the point (-1 when none).
    int HitTest(const XRect& rect, BallState& state, XPoint point);
    int HitTestForClothes(const XRect& rect, BallState& state, XPoint point, int margin);
    int HitTestDistance(int ball, const XRect& rect, BallState& state, XPoint point);
    int HitColorGroupTest(const XRect& rect, BallState& state, XPoint point);

    int GetNumActiveAddedBalls() const { return mNumActiveAdded; }
    int GetNumBallsShown() const { return mNumBalls + mNumActiveAdded; }
    int GetFatness() const { return mFatness; }
    int GetBaseSize(int ball) const { return mBallBaseSize[ball]; }
    int GetSizeChange(int ball) const { return mSizeChange[ball]; }
    int GetDrawOrder(int place) const { return mDrawOrder[place]; }
    int GetDepthShade(int ball) const { return mDepthShade[ball]; }
    int GetGroupColor(int group) const { return group >= 0 && group < kNumColorGroups ? mGroupColor[group] : -1; }
    int GetAddGroupPercent(int group) const { return mAddGroupPercent[group]; }
    bool IsRecolored(int ball) const { return mRecolored[ball] != 0; }
    bool IsAddedBallShown(int ball) const;
    bool IsBallHidden(int ball) const;
    const XTexture* GetBallTexture(int ball) const;
    int GetTiltBase() const { return mTiltBase; }
    // 1 / sin of 7 steps, for the script sprite's swing.
    int GetTiltConstant() const { return mTiltConstant; }
    void SetTiltBase(int base)
    {
        mTiltBase = base;
        ++mLooksCount;
    }
    // Raised by every change that shows in a pose drawn again (colours, textures, balls shown, clothes, shape).
    uint32_t GetLooksCount() const { return mLooksCount; }
    // Whether the pose draws a twitch of the whiskers: a new random one each time it is drawn.
    bool TwitchesWhiskers(const BallPose& pose) const;

private:
    // Every ball, group and eyelid back to the description's saved colours, textures reloaded.
    void ResetToSavedColors();
    BallFrame* Scratch() const { return static_cast<BallFrame*>(mScratch->GetAddress()); }
    BallFrame* GenerateBlendFrame(BallFrame* frame, const BallState& state);
    BallFrame* GenerateDiffFrame(BallFrame* frame, int from, int to, bool unturned);
    void PoseInto(BallFrameEx& entry, BallState& state);
    void DoDynamicBallSizeMods(BallFrameEx& entry, const BallFrame& frame, const BallState& state);
    int RadiusFor(int size, int sizeScale) const;
    void ApplyPoseTurns(XTVector3<int32_t>& p, const BallState& state) const;
    bool IsHeadBallShown(int ball) const;
    int CurrentColor(int ball) const;

    // Drawing steps.
    void SetBallTextureInfo(CircleRenderBlock& block, const BallState& state, const BallFrameEx& frame, int ball);
    void DrawPaintGlomz(XDrawPort& port, int ball, CircleRenderBlock& block, const BallState& state,
                        const BallFrameEx& frame);
    void DrawEyeball(XDrawPort& port, const BallFrameEx& frame, const BallState& state, int ball,
                     CircleRenderBlock& block);
    void DrawAllLines(XDrawPort& port, const BallState& state, const BallFrameEx& frame, int ball, XPoint offset);
    void DoDrawLine(XDrawPort& port, const BallState& state, const BallFrameEx& frame, int line, XPoint offset);
    void DrawAllWhiskers(XDrawPort& port, const BallState& state, const BallFrameEx& frame, int ball, XPoint offset);
    // Where a paint ball of the ball lies for this pose, before it is placed on the ball's square.
    XTVector3<int32_t> PlacePaintBall(PaintBallInfo& paint, int diameter, const BallFrameEx& frame, int ball,
                                      const BallState& state) const;
    XRect BallSquare(const BallFrameEx& frame, int ball, XPoint offset) const;
    int HitTestBalls(const BallFrameEx& frame, XPoint point, XPoint offset, int margin, bool clothedOnly) const;

    std::vector<std::unique_ptr<XTexture>> mTextures;
    int32_t mNumActiveAdded = 0;
    uint32_t mShownMask[2] = {0, 0};
    std::unique_ptr<BallFrameEx> mCache[kCacheEntries];
    int32_t mLastUsed = 0;
    int32_t mNextReplace = 0;
    tlarray<int32_t, kMaxBalls> mBallBaseSize;
    tlarray<int32_t, kMaxBalls> mSizeChange;
    tlarray<int32_t, kMaxBalls> mDrawOrder;
    tlarray<int32_t, kMaxBalls> mDepthShade;
    tlarray<int32_t, kMaxBalls> mShadeDepth;
    tlarray<XIntRotation, kMaxBalls> mBallMatrix;
    tlarray<uint8_t, kMaxBalls> mRecolored;
    bool mResort = true;
    int32_t mAddGroupPercent[kNumAddGroups] = {};
    tlarray<XTVector3<int32_t>, kMaxBalls> mAddOffset;
    tlarray<int32_t, kMaxBalls> mAddShown;
    int32_t mFatness = -1;
    int32_t mTiltBase = -7;
    int32_t mTiltConstant = 6;
    std::unique_ptr<XMemory> mScratch;
    int32_t mGroupColor[kNumColorGroups] = {};
    // Per frame drawn: which balls and lines are done.
    tlarray<uint8_t, kMaxBalls> mBallDrawn;
    tlarray<uint8_t, kMaxBalls> mLineDrawn;
    // Texture scroll of the balls whose textures turn with them.
    int32_t mTextureScroll[kMaxBalls][2] = {};
    uint32_t mLooksCount = 0;
};
