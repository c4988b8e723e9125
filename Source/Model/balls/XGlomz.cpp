/*
 * Turns a pose of an animated ball model into placed balls, radii and a bounding box.
 * GetCartesianCoordinates is the centre: it looks the pose up in a small cache and on a miss has
 * PoseInto build it from raw frames, difference and blend frames, added balls, head turning, scale
 * and rotation. The rectangle and comparison methods work from its result. Sizes, added-ball
 * offsets and hidden balls are state outside the pose, so the methods that change them call
 * InvalidateCache. InitGlomz has to run before a pose is asked for.
 */
#include "Model/balls/XGlomz.h"

#include "Engine/core/XMath.h"
#include "Engine/core/XRotation.h"
#include "Engine/draw/XTexture.h"
#include "Model/clothes/Clothing.h"
#include "Model/description/Zavev.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

namespace {

using Vec = XTVector3<int32_t>;

// Any whole number of turns away gives the same entry, so out-of-range angles never read past the tables.
int Wrap(int angle) { return static_cast<int>((static_cast<unsigned>(angle) + 128u) & 255u) - 128; }
// Angles have 256 steps to a turn, so 64 is a quarter turn and 192 wraps to -64. Table values are
// fixed point with 256 standing for 1, which is why the rotations shift their sums right by 8.
int64_t Sin(int angle) { return theSinTablePtr[Wrap(angle)]; }
int64_t Cos(int angle) { return theCosTablePtr[Wrap(angle)]; }

int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The step count only twitches the whiskers as a pose is drawn: two poses that differ in it alone place every
// ball alike, and a pet standing still poses nothing new from step to step.
bool SamePlacing(const BallPose& a, const BallPose& b)
{
    // The byte comparison starts at scaleX and runs to the end of BallPose, so a field added there
    // takes part by itself. The assertion stops the build if the two leading fields move, since a
    // shifted layout would compare the wrong bytes.
    static_assert(offsetof(BallPose, frame) == 0 && offsetof(BallPose, stepCount) == 4 &&
                  offsetof(BallPose, scaleX) == 8);
    constexpr size_t kRest = sizeof(BallPose) - offsetof(BallPose, scaleX);
    return a.frame == b.frame && std::memcmp(&a.scaleX, &b.scaleX, kRest) == 0;
}

using glomzmath::Pos;
// Changes the position alone; the rotation kept in the same record stays as it was. Values beyond
// 16 bits stop at the limit instead of wrapping to the other side.
void SetPos(XPointRot3_16& b, const Vec& v)
{
    b.x = Clamp16(v.x);
    b.y = Clamp16(v.y);
    b.z = Clamp16(v.z);
}

// Positions in a frame add as the stored 16-bit values do.
int16_t Add16(int16_t a, int32_t b) { return int16_t(uint16_t(uint16_t(a) + uint16_t(b))); }

using glomzmath::SteppedAngle;

// Turns a vector about the vertical axis as blends and frame comparisons do.
Vec TurnAboutVertical(const Vec& v, int d)
{
    // Same sense as the first step of sRotatePoint: a quarter turn of 64 takes (0, 0, 100) to
    // (100, 0, 0).
    return {Clamp32((v.z * Sin(d) + v.x * Cos(d)) >> 8), v.y, Clamp32((v.z * Cos(d) - v.x * Sin(d)) >> 8)};
}

// Holds a raw frame for one scope.
class FrameHold {
public:
    // Pairs the fetch of a raw frame with its release, also when the scope is left early. Copying
    // is deleted because a second holder would release the frame twice.
    FrameHold(XGlomzData& data, int frame) : mData(data), mFrame(frame), mPtr(data.GetRawFramePtr(frame)) {}
    ~FrameHold() { mData.ReleaseRawFramePtr(mFrame); }
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
    BallFrame* operator->() const { return mPtr; }
    BallFrame* get() const { return mPtr; }

private:
    XGlomzData& mData;
    int mFrame;
    BallFrame* mPtr;
};

} // namespace

// Turns about the vertical axis first, then z, then x, then x again by the extra angle. Rotations
// don't commute, so another order gives another pose. Each step computes one coordinate into a
// local before overwriting it, as the second formula still needs the old value. A zero angle is
// skipped and so adds no rounding.
void XGlomz::sRotatePoint(Vec& p, int yAngle, int zAngle, int xAngle, int extraXAngle)
{
    if (yAngle) {
        const int64_t c = Cos(yAngle), s = Sin(yAngle);
        const int32_t x = Clamp32((p.x * c + p.z * s) >> 8);
        p.z = Clamp32((p.z * c - p.x * s) >> 8);
        p.x = x;
    }
    if (zAngle) {
        const int64_t c = Cos(zAngle), s = Sin(zAngle);
        const int32_t x = Clamp32((p.y * s + p.x * c) >> 8);
        p.y = Clamp32((p.y * c - p.x * s) >> 8);
        p.x = x;
    }
    for (int a : {xAngle, extraXAngle}) {
        if (!a) continue;
        const int64_t c = Cos(a), s = Sin(a);
        const int32_t y = Clamp32((p.y * c + p.z * s) >> 8);
        p.z = Clamp32((p.z * c - p.y * s) >> 8);
        p.y = y;
    }
}

// Turns in the reverse order of sRotatePoint: roll, then pitch, then yaw. With a centre the point
// orbits it and the centre itself stays put; with null the vector turns about the origin, which is
// what a direction needs, as in RotateBallPoint.
void XGlomz::DoHeadRotation(Vec& p, const HeadTrackParams& head, const Vec* centre)
{
    if (centre) p = p - *centre;
    if (head.roll) {
        const int64_t c = Cos(head.roll), s = Sin(head.roll);
        const int32_t y = Clamp32((p.y * c - p.x * s) >> 8);
        p.x = Clamp32((p.y * s + p.x * c) >> 8);
        p.y = y;
    }
    if (head.pitch) {
        const int64_t c = Cos(head.pitch), s = Sin(head.pitch);
        const int32_t z = Clamp32((p.z * c - p.y * s) >> 8);
        p.y = Clamp32((p.z * s + p.y * c) >> 8);
        p.z = z;
    }
    if (head.yaw) {
        const int64_t c = Cos(head.yaw), s = Sin(head.yaw);
        const int32_t z = Clamp32((p.z * c - p.x * s) >> 8);
        p.x = Clamp32((p.z * s + p.x * c) >> 8);
        p.z = z;
    }
    if (centre) p = p + *centre;
}

// Lives with the ball model, whose turning it copies.
XIntRotation::XIntRotation(const BallState& state)
{
    // Turns the three axis vectors, each 256 long, and stores the results as the matrix columns.
    // With no rotation this gives 256 on the diagonal and 0 elsewhere.
    for (int col = 0; col < 3; ++col) {
        XTVector3<int32_t> v(col == 0 ? 256 : 0, col == 1 ? 256 : 0, col == 2 ? 256 : 0);
        XGlomz::sRotatePoint(v, state.rotationY, state.rotationZ, state.rotationX, state.tilt);
        m[0][col] = v.x;
        m[1][col] = v.y;
        m[2][col] = v.z;
    }
}

XGlomz::XGlomz(const XLibraryList* libs) : XGlomzDataBase(libs)
{
    for (int i = 0; i < kMaxBalls; ++i) {
        mDrawOrder[i] = i;
        mShadeDepth[i] = 9999;
    }
    for (int g = 0; g < kNumColorGroups; ++g) mGroupColor[g] = -1;
    // Group 0 starts fully shown. The others start at -1, a value at which MorphAddedGlomz leaves
    // a group alone.
    mAddGroupPercent[0] = 100;
    for (int g = 1; g < kNumAddGroups; ++g) mAddGroupPercent[g] = -1;
}

XGlomz::~XGlomz()
{
    // The description may already be gone: nothing here reads it.
    mTextures.clear();
    // Ends the lock taken in SetupGlomzCache. The scratch block is null when the setup was never
    // reached.
    if (mScratch) mScratch->XUnlock();
}

void XGlomz::InitGlomz(const char* folder, Zavev* zavev, const char* baseName)
{
    // The order matters: InitAddedGlomz splits the ball arrays at mNumBalls and copies mBaseSizes,
    // so the model data has to be in place before it runs.
    InitGlomzData(folder, baseName, zavev);
    LoadGlomzHeader();
    FirstTimeBallMods();
    SetupGlomzCache();
    InitAddedGlomz();
    LoadTextures(false);
}

void XGlomz::SetupGlomzCache()
{
    for (auto& entry : mCache) {
        if (!entry) entry = std::make_unique<BallFrameEx>();
        entry->balls.SetSize(kMaxBalls);
        // Clearing this byte marks the entry as empty; GetCartesianCoordinates sets it to 1 once
        // posing has finished.
        entry->state.trailing[0] = 0;
    }
    if (!mScratch) {
        mScratch = std::make_unique<XMemory>();
        mScratch->XAllocate(kScratchFrameSize, kXMemZeroFill);
        // The lock is held until the destructor, so frames built in the scratch block can be
        // passed along between the generating steps.
        mScratch->XLock();
    }
}

void XGlomz::InvalidateCache()
{
    // Cache lookups compare only the pose. A change to sizes, offsets, shown groups or omitted
    // balls is invisible to them, so whoever makes one must come through here or old placements
    // will be returned.
    ++mLooksCount;
    for (auto& entry : mCache)
        if (entry) entry->state.trailing[0] = 0;
}

void XGlomz::InitAddedGlomz()
{
    mAddGroupPercent[0] = 100;
    for (int g = 1; g < kNumAddGroups; ++g) mAddGroupPercent[g] = -1;
    for (int ball = 0; ball < mNumBalls; ++ball) mBallBaseSize[ball] = mBaseSizes[ball];
    for (int ball = mNumBalls; ball < kMaxBalls; ++ball) {
        mBallBaseSize[ball] = 0;
        mAddOffset[ball] = Vec();
        mAddShown[ball] = 0;
    }
    if (mZavev) {
        for (int k = 0; k < mZavev->mNumAddBalls && mNumBalls + k < kMaxBalls; ++k) {
            const BallAdd& a = mZavev->mAddBalls[k];
            // Balls of the other groups keep the zero offset and zero size set above until their
            // group is morphed.
            if (a.addGroup != 0) continue;
            const int ball = mNumBalls + k;
            mAddOffset[ball] = Vec(a.x, a.y, a.z);
            // A ball that takes its size from another stores just its own difference, because
            // DoDynamicBallSizeMods adds the other ball's radius later. Otherwise the base ball's
            // size is included now: a base of 40 with a ballSize of -10 gives 30.
            mBallBaseSize[ball] = a.sizeFrom >= 0 ? a.ballSize : GetBaseBallSize(a.base) + a.ballSize;
        }
    }
    for (int i = 0; i < kMaxBalls; ++i) mDrawOrder[i] = i;
    // An empty mask makes the forced morph below see group 0 as newly shown, so the draw order is
    // rebuilt. Force is needed there because the group already stands at 100 percent.
    mShownMask[0] = mShownMask[1] = 0;
    MorphAddedGlomz(0, 100, true);
    SetFatness(50, true);
}

void XGlomz::MorphAddedGlomz(int group, int percent, bool force)
{
    if (group < 0 || group >= kNumAddGroups || mAddGroupPercent[group] == -1) return;
    if (percent == mAddGroupPercent[group] && !force) return;
    mAddGroupPercent[group] = percent;
    const int added = mZavev ? std::min<int>(mZavev->mNumAddBalls, kMaxBalls - mNumBalls) : 0;
    int active = 0;
    for (int k = 0; k < added; ++k) {
        const BallAdd& a = mZavev->mAddBalls[k];
        const int ball = mNumBalls + k;
        if (a.addGroup == group) {
            // Scales from the description's values and not from the last offset, so repeated
            // morphs don't pile up rounding. At 50 percent an offset of (10, -4, 0) becomes (5,
            // -2, 0).
            mAddOffset[ball] = Vec(RoundToInt(a.x * percent / 100.0), RoundToInt(a.y * percent / 100.0),
                                   RoundToInt(a.z * percent / 100.0));
            if (a.sizeFrom < 0)
                mBallBaseSize[ball] = RoundToInt((GetBaseBallSize(a.base) + a.ballSize) * percent / 100.0);
        }
        mAddShown[ball] = a.addGroup >= 0 && a.addGroup < kNumAddGroups ? mAddGroupPercent[a.addGroup] : -1;
        // The active count reaches to the last added ball in use, not to the number of shown ones:
        // with just the first and fifth shown it is 5. Loops up to this count therefore still have
        // to test each ball. Head-area balls extend the range even while hidden.
        if (mAddShown[ball] > 0 || XSpeciesInfo::IsHeadArea(mZavev->GetBodyArea(ball))) active = k + 1;
    }
    mNumActiveAdded = active;
    uint32_t mask[2] = {0, 0};
    for (int g = 0; g < kNumAddGroups; ++g)
        if (mAddGroupPercent[g] > 0) mask[g / 32] |= 1u << (g % 32);
    // The draw order depends on which groups are above zero, not on how far they have grown. Going
    // from 30 to 60 percent leaves the mask alone and skips the rebuild.
    if (mask[0] != mShownMask[0] || mask[1] != mShownMask[1]) {
        mShownMask[0] = mask[0];
        mShownMask[1] = mask[1];
        const int count = mNumBalls + mNumActiveAdded;
        // Brings the balls below count into the first count places. Swapping, not overwriting,
        // keeps each ball in the order exactly once. With a count of 3, the order 0, 5, 1, 2
        // becomes 0, 1, 5, 2 and then 0, 1, 2, 5.
        for (int i = 0; i < count; ++i) {
            if (mDrawOrder[i] < count) continue;
            for (int j = i + 1; j < kMaxBalls; ++j)
                if (mDrawOrder[j] < count) {
                    std::swap(mDrawOrder[i], mDrawOrder[j]);
                    break;
                }
        }
        mResort = true;
    }
    InvalidateCache();
}

void XGlomz::SetFatness(int fatness, bool force)
{
    if (fatness == mFatness && !force) return;
    mFatness = fatness;
    const int inUse = mZavev ? std::min(mZavev->GetNumBallsInUse(), int(kMaxBalls)) : mNumBalls;
    for (int ball = 0; ball < kMaxBalls; ++ball) {
        int64_t change = 0;
        if (mZavev && ball < inUse) {
            // An added ball's own size difference is already in its base size.
            if (ball < mNumBalls) change = mZavev->mBallSize[ball];
            // Fatness 50 is the neutral middle. Below it the thin difference fades in, above it
            // the fat one: a difference of 20 counts in full at 0 or 100, as 10 at 25 or 75, and
            // not at all at 50.
            if (fatness < 50) {
                const int64_t d = mZavev->mThin[ball];
                change += d - d * fatness / 50;
            } else if (fatness > 50) {
                const int64_t d = mZavev->mFat[ball];
                change += d - d * (100 - fatness) / 50;
            }
        }
        mSizeChange[ball] = Clamp32(change);
    }
    InvalidateCache();
}

void XGlomz::ShowOrHideBall(int ball, bool show)
{
    if (!mZavev || ball < 0 || ball >= kMaxBalls) return;
    // The flag is kept in the description, not in this model. Hidden balls are left out of the
    // bounds in PoseInto, so cached bounds go stale with this change.
    mZavev->mOmitted[ball] = show ? 0 : 1;
    InvalidateCache();
}

// Base balls always pass. There is no range check here, so the caller must supply an index that
// fits the added-ball arrays.
bool XGlomz::IsAddedBallShown(int ball) const { return ball < mNumBalls || mAddShown[ball] > 0; }

bool XGlomz::IsBallHidden(int ball) const { return mZavev && ball >= 0 && ball < kMaxBalls && mZavev->mOmitted[ball]; }

bool XGlomz::IsHeadBallShown(int ball) const
{
    return mZavev && XSpeciesInfo::IsHeadArea(mZavev->GetBodyArea(ball)) && IsAddedBallShown(ball);
}

const XTexture* XGlomz::GetBallTexture(int ball) const
{
    return ball >= 0 && size_t(ball) < mTextures.size() ? mTextures[size_t(ball)].get() : nullptr;
}

void XGlomz::LoadTextures(bool recolored)
{
    mTextures.clear();
    if (!mZavev) return;
    const int total = std::min(mZavev->GetNumBallsInUse(), int(kMaxBalls));
    mTextures.resize(size_t(total));
    for (int ball = 0; ball < total; ++ball) {
        const int index = mZavev->mTextureInfo[ball].texture;
        if (index < 0 || index >= mZavev->GetNumTextures()) continue;
        // Each ball receives its own copy, so dropping one below touches neither the description's
        // texture nor another ball that uses the same one.
        if (const XTexture* texture = mZavev->GetTexture(index).texture) mTextures[size_t(ball)] = std::make_unique<XTexture>(*texture);
    }
    if (recolored) {
        const Clothing* clothing = mZavev->GetClothing();
        for (int ball = 0; ball < total; ++ball) {
            const int area = mZavev->GetBodyArea(ball);
            // A recoloured ball loses its texture, except in the two extra areas or where clothing
            // covers the ball.
            if (!mRecolored[ball] || area == kAreaExtra || area == kAreaExtraHead) continue;
            if (clothing && clothing->IsBallClothed(ball)) continue;
            mTextures[size_t(ball)].reset();
        }
    }
    InvalidateCache();
}

// The added balls and textures are rebuilt from the new description before the clothing goes back
// on, because the clothing is applied to this model as it then stands.
void XGlomz::ReloadZavevFile(Zavev* zavev)
{
    DoReloadZavevFile(zavev);
    InitAddedGlomz();
    LoadTextures(false);
    InvalidateCache();
    if (mZavev)
        if (Clothing* clothing = mZavev->GetClothing()) clothing->PutOnAll(*this, false);
}

void XGlomz::ClothesAddGlomzChanged()
{
    InitAddedGlomz();
    LoadTextures(true);
    InvalidateCache();
}

int XGlomz::RadiusFor(int size, int sizeScale) const
{
    // The shift by 9 does two jobs: 8 bits take off the fixed-point scale and one more halves the
    // diameter. Size 100 at scale 256 gives radius 50. Size 1 would give 0, so it is raised to 1
    // when the description wants small balls drawn.
    int64_t r = (int64_t(size) * sizeScale) >> 9;
    if (r == 0 && size > 0 && mZavev && mZavev->mDrawSmallBalls) r = 1;
    return Clamp32(r);
}

int XGlomz::GetBallSize(const BallState& state, int ball) const
{
    if (ball < 0 || ball >= kMaxBalls) return 0;
    // This is a diameter, shifted by 8 and not 9. It covers the base size and fatness but not the
    // size changes stored in a frame.
    return Clamp32((int64_t(mBallBaseSize[ball]) + mSizeChange[ball]) * state.sizeScale >> 8);
}

int XGlomz::CalcAfterTilt(int yAngle, const BallFrame& frame) const
{
    if (mTiltBase == 0) return 0;
    int a = yAngle;
    const int key = mZavev ? mZavev->mKeyBalls[1] : -1;
    if (key >= 0 && key < mNumBalls) {
        const XPointRot3_16& r = frame.Balls()[key];
        // A vector pointing along z is turned as the key ball is, and its heading in the x-z plane
        // is added to the pose's own angle. The tilt thus follows where that ball faces, not just
        // where the pet was turned.
        Vec v(0, 0, 100);
        sRotatePoint(v, r.rotY, r.rotZ, r.rotX, 0);
        a += SteppedAngle(v.x, v.z);
    }
    a = Wrap(a);
    // The tilt peaks a quarter turn to either side and falls off towards 0 and 128. With a base of
    // 10 it is 10 at 64 and 4 at 0, as 64 / 10 rounds down to 6. An angle of exactly 0 takes the
    // second branch.
    return a > 0 ? mTiltBase - std::abs(a - 64) / 10 : mTiltBase - std::abs(a + 64) / 10;
}

void XGlomz::ApplyPoseTurns(Vec& p, const BallState& state) const
{
    // The extra rotation comes before the pose's main one. Balls and points on balls share this
    // method so that both turn in the same order.
    if (state.extraRotationY || state.extraRotationX || state.extraRotationZ || state.extraRotationX2)
        sRotatePoint(p, state.extraRotationY, state.extraRotationZ, state.extraRotationX, state.extraRotationX2);
    sRotatePoint(p, state.rotationY, state.rotationZ, state.rotationX, state.tilt);
}

// Takes a direction on a ball through the turns PoseInto gives the ball: its own rotation, the
// head's, then the pose's. Scale and position are left out. A change to the order of turns in
// PoseInto has to be made here as well.
void XGlomz::RotateBallPoint(Vec& p, const BallFrameEx& frame, int ball, const BallState& state) const
{
    const XPointRot3_16& r = frame.balls[ball];
    sRotatePoint(p, r.rotY, r.rotZ, r.rotX, 0);
    if (IsHeadBallShown(ball)) DoHeadRotation(p, {state.headYaw, state.headPitch, state.headRoll}, nullptr);
    ApplyPoseTurns(p, state);
}

// Positions are mixed from the two raw frames named in the state, while the rotations come from
// the frame passed in. The result lies in the scratch block, so the next generated frame
// overwrites it.
BallFrame* XGlomz::GenerateBlendFrame(BallFrame* frame, const BallState& state)
{
    const int n = mNumBalls;
    BallFrame* out = Scratch();
    if (frame != out) std::memcpy(out, frame, glomzfile::FrameBytes(n, 0) - 2);
    FrameHold first(*this, state.frame);
    FrameHold second(*this, state.blendFrame);
    out->SizeChangeCount(n) = 0;
    // The second frame is turned so that it faces as the first does.
    const int d = Wrap(CheckAlignment(state.blendFrame, state.frame));
    const int64_t p = state.blendPercent;
    const Vec offset(state.blendOffsetX, state.blendOffsetY, state.blendOffsetZ);
    const XPointRot3_16* a = first->Balls();
    const XPointRot3_16* b = second->Balls();
    XPointRot3_16* r = out->Balls();
    for (int i = 0; i < n; ++i) {
        const Vec s = TurnAboutVertical(Pos(b[i]), d) + offset;
        // blendPercent is the share of state.frame, and the rest goes to the turned and shifted
        // blend frame. At 25, a first x of 200 and a second of 100 give (100 * 75 + 200 * 25) /
        // 100 = 125.
        r[i].x = Clamp16((s.x * (100 - p) + a[i].x * p) / 100);
        r[i].y = Clamp16((s.y * (100 - p) + a[i].y * p) / 100);
        r[i].z = Clamp16((s.z * (100 - p) + a[i].z * p) / 100);
    }
    return out;
}

// Adds the movement from one raw frame to another onto the working frame, along with the change in
// ball sizes. Called again on its own scratch result, it stacks several movements, which is how
// PoseInto uses it.
BallFrame* XGlomz::GenerateDiffFrame(BallFrame* frame, int fromFrame, int toFrame, bool unturned)
{
    const int n = mNumBalls;
    BallFrame* out = Scratch();
    FrameHold from(*this, fromFrame);
    FrameHold to(*this, toFrame);
    int32_t merged[kMaxBalls] = {}, own[kMaxBalls] = {}, diff[kMaxBalls] = {};
    // What step 6 reads: the working frame as passed in, before the scratch copy is changed.
    XPointRot3_16 working[glomzfile::kMaxBaseBalls];
    std::memcpy(working, frame->Balls(), size_t(n) * sizeof(XPointRot3_16));
    if (frame != out) {
        std::memcpy(out, frame, glomzfile::FrameBytes(n, 0) - 2);
        out->SizeChangeCount(n) = 0;
    }
    auto changes = [n](const BallFrame* f, auto&& each) {
        const int count = f->SizeChangeCount(n);
        const BallSizeChange* c = f->SizeChanges(n);
        for (int k = 0; k < count; ++k) each(c[k].ball, c[k].delta);
    };
    // Subtracting the start and adding the end leaves the size change between the frames: a delta
    // of 3 in the first and 8 in the second gives 5.
    changes(from.get(), [&](int ball, int delta) { merged[ball] -= delta; });
    changes(to.get(), [&](int ball, int delta) { merged[ball] += delta; });

    const int* key = mZavev ? mZavev->mKeyBalls : nullptr;
    const bool flag3 = mZavev && mZavev->mKeyFlag3;
    auto valid = [](int ball) { return ball >= 0 && ball < kMaxBalls; };
    if (flag3)
        for (int k : {key[4], key[5]})
            if (valid(k)) {
                merged[k] = std::max(merged[k], 0);
                diff[k] = merged[k];
                own[k] = 0;
            }
    // A working frame read after the copy above would see size changes that step 7 rewrites; read them first.
    BallSizeChange workingChanges[glomzfile::kMaxBaseBalls];
    int workingCount = 0;
    changes(frame, [&](int ball, int delta) { workingChanges[workingCount++] = {int16_t(ball), int16_t(delta)}; });
    for (int k = 0; k < workingCount; ++k) {
        const int ball = workingChanges[k].ball, delta = workingChanges[k].delta;
        // For tongue balls the larger change wins instead of the sum. With a difference of 5 and a
        // working change of 3 a tongue ball gets 5, another ball 8.
        if (mZavev && mZavev->GetBodyArea(ball) == kAreaTongue) {
            own[ball] = std::max(delta, 0);
            merged[ball] = std::max(merged[ball], own[ball]);
        } else {
            merged[ball] += delta;
        }
    }

    XPointRot3_16* r = out->Balls();
    const XPointRot3_16* f = from->Balls();
    const XPointRot3_16* t = to->Balls();
    for (int i = 0; i < n; ++i) {
        Vec d = Pos(t[i]) - Pos(f[i]);
        if (d == Vec()) continue;
        // The movement is turned by the ball's rotation in the working frame, so it follows the
        // way the ball now faces. The unturned flag adds it as stored.
        if (!unturned) sRotatePoint(d, r[i].rotY, r[i].rotZ, r[i].rotX, 0);
        r[i].x = Add16(r[i].x, d.x);
        r[i].y = Add16(r[i].y, d.y);
        r[i].z = Add16(r[i].z, d.z);
    }
    if (frame == out) std::memcpy(working, out->Balls(), size_t(n) * sizeof(XPointRot3_16));

    auto base = [n](int ball) { return ball >= 0 && ball < n; };
    // Key balls 4 and 5 are placed afresh relative to key ball 3 when either has grown. The block
    // reads three base-ball indexes, so it is skipped if one of them is not a base ball.
    if (flag3 && base(key[3]) && base(key[4]) && base(key[5]) && (merged[key[4]] > 0 || merged[key[5]] > 0)) {
        const int anchor = key[3];
        for (int m : {key[4], key[5]}) {
            if (m == key[5] && key[5] == key[4]) break;
            const Vec own3 = Pos(working[m]) - Pos(working[anchor]);
            Vec q = Pos(t[m]) - Pos(f[anchor]);
            if (!unturned) sRotatePoint(q, r[anchor].rotY, r[anchor].rotZ, r[anchor].rotX, 0);
            const int64_t s = int64_t(own[m]) + diff[m];
            Vec offset = q;
            if (s > 0) {
                // Mixes the working offset with the difference frame's by their shares of the size
                // change. With diff 30 and own 10 the ratio is 75, so the ball lies three quarters
                // of the way towards the difference frame's offset. If neither has a share, that
                // offset is used whole.
                const int64_t ratio = int64_t(diff[m]) * 100 / s;
                offset = Vec(Clamp32(own3.x + (int64_t(q.x) - own3.x) * ratio / 100),
                             Clamp32(own3.y + (int64_t(q.y) - own3.y) * ratio / 100),
                             Clamp32(own3.z + (int64_t(q.z) - own3.z) * ratio / 100));
            }
            // Copying the whole record gives the ball the anchor's rotation too, not just its
            // position.
            r[m] = working[anchor];
            r[m].x = Add16(r[m].x, offset.x);
            r[m].y = Add16(r[m].y, offset.y);
            r[m].z = Add16(r[m].z, offset.z);
        }
    }

    int count = 0;
    BallSizeChange* list = out->SizeChanges(n);
    // Unchanged balls are left out, and each ball appears at most once, so the list never exceeds
    // the n entries DoDynamicBallSizeMods accepts.
    for (int ball = 0; ball < n; ++ball)
        if (merged[ball] != 0) list[count++] = {int16_t(ball), int16_t(merged[ball])};
    out->SizeChangeCount(n) = int16_t(count);
    return out;
}

void XGlomz::DoDynamicBallSizeMods(BallFrameEx& e, const BallFrame& frame, const BallState& state)
{
    const int n = mNumBalls;
    const int total = n + mNumActiveAdded;
    const int count = frame.SizeChangeCount(n);
    if (count >= 0 && count <= n) {
        const BallSizeChange* c = frame.SizeChanges(n);
        for (int k = 0; k < count; ++k) {
            const int ball = c[k].ball;
            if (ball < 0 || ball >= n) continue;
            // The radius is worked out again from the full size, not added to the one already
            // stored, so halving and rounding happen once.
            e.radius[ball] = Clamp16(RadiusFor(mBallBaseSize[ball] + mSizeChange[ball] + c[k].delta, state.sizeScale));
        }
        if (mZavev) {
            // Eye additions are applied to finished radii and are not scaled. They must follow the
            // loop above, which would overwrite them.
            const int firstEye = mZavev->mEyes[0], secondEye = mZavev->mEyes[1];
            if (firstEye >= 0 && firstEye < kMaxBalls) e.radius[firstEye] = Clamp16(int64_t(e.radius[firstEye]) + state.eyeSizeAdd[1]);
            if (secondEye >= 0 && secondEye < kMaxBalls)
                e.radius[secondEye] = Clamp16(int64_t(e.radius[secondEye]) + state.eyeSizeAdd[0]);
            if (mZavev->mSizeFrom)
                for (int k = 0; k < mNumActiveAdded; ++k) {
                    const int from = mZavev->mAddBalls[k].sizeFrom, ball = n + k;
                    if (from < 0 || from >= total) continue;
                    // The ball's own size counts as a radius difference here and is not halved: -4
                    // at scale 256 with a source radius of 20 gives 16. Going upwards, a source
                    // among earlier added balls has already been worked out.
                    e.radius[ball] = Clamp16(((int64_t(mBallBaseSize[ball]) * state.sizeScale) >> 8) + e.radius[from]);
                }
        }
    }
    // Always within the rasteriser's tables, whatever the frame said.
    for (int ball = 0; ball < total; ++ball) e.radius[ball] = int16_t(std::clamp<int>(e.radius[ball], 0, kMaxRadius));
}

void XGlomz::PoseInto(BallFrameEx& e, BallState& state)
{
    const int n = mNumBalls;
    // Held to the end of the method because work may still point at this raw frame when the tilt
    // and the size changes are read.
    FrameHold raw(*this, state.frame);
    BallFrame* work = raw.get();
    for (int k = 0; k < 5; ++k) {
        const int from = state.diffFrom[k], to = state.diffTo[k];
        // A negative frame number marks an unused slot. Equal frames would add no movement, and
        // frames whose data can't be had are passed over.
        if (from < 0 || to < 0 || from == to || !_GetRealData(from, false) || !_GetRealData(to, false)) continue;
        work = GenerateDiffFrame(work, from, to, state.diffFlags[k] != 0);
    }
    if (state.blendPercent != 0) work = GenerateBlendFrame(work, state);

    XPointRot3_16* out = e.balls.GetData();
    // The later steps change positions in the cache entry's copy, so the raw frame itself stays as
    // loaded.
    std::memcpy(out, work->Balls(), size_t(n) * sizeof(XPointRot3_16));
    if (state.mods.legA != 0 || state.mods.legB != 0) DoSpeciesSpecificMods(out, state.mods);

    const int total = n + mNumActiveAdded;
    XPointRot3_16 hidden;
    hidden.x = hidden.y = hidden.z = kHiddenPosition;
    for (int k = 0; k < mNumActiveAdded; ++k) {
        const int ball = n + k;
        const int base = mZavev->mAddBalls[k].base;
        if (mAddShown[ball] <= 0 || base < 0 || base >= n) {
            out[ball] = hidden;
            continue;
        }
        // An added ball takes its base's rotation, and its offset is turned by it. This comes
        // after the species changes, so added balls follow a base that those have moved.
        XPointRot3_16 r = out[base];
        Vec offset = mAddOffset[ball];
        sRotatePoint(offset, r.rotY, r.rotZ, r.rotX, 0);
        SetPos(r, Pos(r) + offset);
        out[ball] = r;
    }
    if (mZavev && mZavev->mProjectsAddedBalls)
        for (int i = 0; i < mZavev->mNumProjections; ++i) {
            const BallProject& p = mZavev->mProjections[i];
            // Pairs made up of two base balls are skipped; at least one must be an added ball.
            if ((p.first < n && p.second < n) || p.first < 0 || p.second < 0 || p.first >= total || p.second >= total)
                continue;
            const Vec a = Pos(out[p.first]), b = Pos(out[p.second]);
            // Moves the second ball along the line from the first: with 0 and 100 on an axis, 50
            // percent puts it at 50 and 150 percent at 150.
            SetPos(out[p.second], Vec(Clamp32(a.x + int64_t(b.x - a.x) * p.percent / 100),
                                      Clamp32(a.y + int64_t(b.y - a.y) * p.percent / 100),
                                      Clamp32(a.z + int64_t(b.z - a.z) * p.percent / 100)));
        }
    const HeadTrackParams head{state.headYaw, state.headPitch, state.headRoll};
    const int centreBall = mZavev ? mZavev->mKeyBalls[2] : -1;
    // Without a head centre there is nothing to turn the head about.
    if ((head.yaw || head.pitch || head.roll) && centreBall >= 0 && centreBall < total) {
        // The centre is copied once before the loop, so every head ball turns about the same
        // point.
        const Vec centre = Pos(out[centreBall]);
        for (int ball = 0; ball < total; ++ball) {
            if (!IsHeadBallShown(ball)) continue;
            Vec p = Pos(out[ball]);
            DoHeadRotation(p, head, &centre);
            SetPos(out[ball], p);
        }
    }
    // Has to be settled before ApplyPoseTurns uses it below. It goes into both the caller's state
    // and the cached one, which keeps the two alike for a later lookup.
    if (!state.keepTilt) state.tilt = CalcAfterTilt(state.rotationY, *work);
    e.state.tilt = state.tilt;

    // The axis scale and the common scale are added, and 256 in total means full size: 256 + 128 =
    // 384 takes 100 to 150. Scaling comes before the pose turns, so it stretches along the model's
    // own axes.
    const int64_t sx = int64_t(state.scaleX) + state.commonScale, sy = int64_t(state.scaleY) + state.commonScale,
                  sz = int64_t(state.scaleZ) + state.commonScale;
    for (int ball = 0; ball < total; ++ball) {
        if (!IsAddedBallShown(ball)) {
            out[ball] = hidden;
            e.radius[ball] = 0;
            continue;
        }
        Vec p(Clamp32(out[ball].x * sx >> 8), Clamp32(out[ball].y * sy >> 8), Clamp32(out[ball].z * sz >> 8));
        ApplyPoseTurns(p, state);
        SetPos(out[ball], p);
        e.radius[ball] = Clamp16(RadiusFor(mBallBaseSize[ball] + mSizeChange[ball], state.sizeScale));
    }
    DoDynamicBallSizeMods(e, *work, state);

    int minX = INT32_MAX, minY = INT32_MAX, minZ = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN, maxZ = INT32_MIN;
    for (int ball = 0; ball < total; ++ball) {
        if (!IsAddedBallShown(ball) || IsBallHidden(ball)) continue;
        const int r = e.radius[ball];
        minX = std::min(minX, out[ball].x - r), maxX = std::max(maxX, out[ball].x + r);
        minY = std::min(minY, out[ball].y - r), maxY = std::max(maxY, out[ball].y + r);
        minZ = std::min(minZ, out[ball].z - r), maxZ = std::max(maxZ, out[ball].z + r);
    }
    // With no visible ball the limits are still crossed, so they become an empty box at the
    // origin. The margin of 5 is then added in x and y, but not in depth.
    if (minX > maxX) minX = maxX = minY = maxY = minZ = maxZ = 0;
    const int16_t bounds[6] = {Clamp16(minX - 5), Clamp16(minY - 5), Clamp16(minZ), Clamp16(maxX + 5), Clamp16(maxY + 5),
                               Clamp16(maxZ)};
    std::copy(std::begin(bounds), std::end(bounds), e.bounds);
    state.frameRect = XRect(bounds[0], bounds[1], bounds[3], bounds[4]);
    state.nearDepth = bounds[2];
    state.farDepth = bounds[5];
    state.depthRange = bounds[5] - bounds[2];
    // Kept with the entry so that a cache hit can hand the same bounds and depths back without
    // posing.
    e.state.frameRect = state.frameRect;
    e.state.nearDepth = state.nearDepth;
    e.state.farDepth = state.farDepth;
    e.state.depthRange = state.depthRange;
}

BallFrameEx& XGlomz::GetCartesianCoordinates(BallState& state)
{
    if (!mCache[0]) SetupGlomzCache();
    for (int i = 0; i < kCacheEntries; ++i) {
        BallFrameEx& e = *mCache[i];
        if (e.IsValid() && SamePlacing(e.state, state)) {
            mLastUsed = i;
            // What posing would have written into the state.
            state.frameRect = e.state.frameRect;
            state.nearDepth = e.state.nearDepth;
            state.farDepth = e.state.farDepth;
            state.depthRange = e.state.depthRange;
            return e;
        }
    }
    // Entries are replaced in turn, so a returned reference holds its pose only until later misses
    // come round to it. Callers needing two poses at once must copy or read out the first.
    mNextReplace = (mNextReplace + 1) % kCacheEntries;
    BallFrameEx& e = *mCache[mNextReplace];
    e.state = state;
    // The entry stays marked empty while it is being filled; if posing is cut short, a half-built
    // pose can't be found by a lookup.
    e.state.trailing[0] = 0;
    PoseInto(e, state);
    e.state.trailing[0] = 1;
    mLastUsed = mNextReplace;
    return e;
}

XPoint XGlomz::GetBallPoint(BallState& state, const XRect& rect, int ball)
{
    const BallFrameEx& e = GetCartesianCoordinates(state);
    if (ball < 0 || ball >= kMaxBalls) return {rect.left, rect.top};
    // Model coordinates become rectangle coordinates by measuring from the frame's top left: a
    // ball at x 30 in a frame starting at -20, drawn at 100, lands on 150. An index out of range
    // yields the rectangle's corner.
    return {e.balls[ball].x - e.Left() + rect.left, e.balls[ball].y - e.Top() + rect.top};
}

void XGlomz::GetBallOffset(XPoint& point, BallState& state, const XRect& rect, int ball)
{
    point = GetBallPoint(state, rect, ball);
}

XRect XGlomz::CenterFrameOnBall(const XRect&, BallState& state, XPoint point)
{
    const BallFrameEx& e = GetCartesianCoordinates(state);
    int key = mZavev ? mZavev->mKeyBalls[1] : -1;
    if (key < 0 || key >= kMaxBalls) key = 0;
    // The reverse of GetBallPoint: finds the corner at which the key ball falls on the given
    // point. Ball 0 stands in when there is no usable key ball.
    const int left = point.x - (e.balls[key].x - e.Left()), top = point.y - (e.balls[key].y - e.Top());
    return {left, top, left + (e.Right() - e.Left()), top + (e.Bottom() - e.Top())};
}

XPoint XGlomz::GetCenterOffset(BallState& a, BallState& b)
{
    GetCartesianCoordinates(a);
    GetCartesianCoordinates(b);
    const XRect& ra = a.frameRect;
    const XRect& rb = b.frameRect;
    return {((ra.left + ra.right) - (rb.left + rb.right)) / 2, ((ra.top + ra.bottom) - (rb.top + rb.bottom)) / 2};
}

void XGlomz::MoveFrameRect(XRect& rect, BallState& newState, BallState& oldState)
{
    if (newState.SamePose(oldState)) return;
    if (newState.followBall >= 0) return MoveFrameRectBall(rect, newState, oldState, newState.followBall);
    GetCartesianCoordinates(newState);
    const XRect next = newState.frameRect;
    const int savedY = oldState.rotationY, savedX = oldState.rotationX, savedZ = oldState.rotationZ,
              savedTilt = oldState.tilt;
    // The old pose turned as the new one is, its tilt kept. Not turned at all (the usual case for a walk), that is
    // the old pose itself, which is still cached, as long as its own tilt is the one posing would give it.
    bool turnedKnown = false;
    if (savedY == newState.rotationY && savedX == newState.rotationX && savedZ == newState.rotationZ &&
        savedTilt == newState.tilt) {
        GetCartesianCoordinates(oldState);
        turnedKnown = oldState.keepTilt || oldState.tilt == savedTilt;
        // Posing may have put its own tilt into the old state, so the saved one is restored after
        // the comparison.
        oldState.tilt = savedTilt;
    }
    if (!turnedKnown) {
        oldState.rotationY = newState.rotationY;
        oldState.rotationX = newState.rotationX;
        oldState.rotationZ = newState.rotationZ;
        oldState.tilt = newState.tilt;
        // Stops PoseInto from replacing the borrowed tilt with one it works out for the old frame.
        oldState.keepTilt = 1;
        GetCartesianCoordinates(oldState);
        oldState.rotationY = savedY;
        oldState.rotationX = savedX;
        oldState.rotationZ = savedZ;
        oldState.tilt = savedTilt;
    }
    const XRect turned = oldState.frameRect;
    oldState.keepTilt = 0;
    // Shifts the rectangle by the difference between the frames' corners: from -40 to -30 moves it
    // 10 to the right. The size comes from the new frame.
    const int left = rect.left + next.left - turned.left, top = rect.top + next.top - turned.top;
    rect = XRect(left, top, left + next.Width(), top + next.Height());
}

void XGlomz::MoveFrameRectBall(XRect& rect, BallState& newState, BallState& oldState, int ball)
{
    if (newState.SamePose(oldState) || ball < 0 || ball >= kMaxBalls) return;
    const XPoint was = GetBallPoint(oldState, rect, ball);
    // Read out as a plain number at once, since posing the new state may reuse the cache entry.
    const int oldDepth = GetCartesianCoordinates(oldState).balls[ball].z;
    const BallFrameEx& e = GetCartesianCoordinates(newState);
    const int left = was.x - (e.balls[ball].x - e.Left()), top = was.y - (e.balls[ball].y - e.Top());
    const int newDepth = e.balls[ball].z;
    rect = XRect(left, top, left + (e.Right() - e.Left()), top + (e.Bottom() - e.Top()));
    // Makes up for the ball's change in depth: going from 20 to 12 adds 8. It applies when either
    // state is clipped.
    if (newState.clip || oldState.clip) newState.depthAdjust += oldDepth - newDepth;
}

XTVector3<int32_t> XGlomz::GetRawOffset(int frameA, int frameB, int ball)
{
    if (ball < 0 || ball >= mNumBalls) return {};
    FrameHold a(*this, frameA);
    FrameHold b(*this, frameB);
    // The second frame's ball is turned to face as the first frame does, so the result is the
    // shift that remains and not the effect of a different heading.
    const int d = Wrap(CheckAlignment(frameB, frameA));
    return Pos(a->Balls()[ball]) - TurnAboutVertical(Pos(b->Balls()[ball]), d);
}

bool XGlomz::AreRawFramesEquivalent(int frameA, int frameB, int tolerance)
{
    if (frameA == frameB) return true;
    BallState a, b;
    a.frame = frameA;
    b.frame = frameB;
    a.commonScale = b.commonScale = a.sizeScale = b.sizeScale = 256;
    a.rotationY = Wrap(CheckAlignment(frameA, frameB));
    const BallFrameEx& ea = GetCartesianCoordinates(a);
    // Copied out because posing the second frame may replace the cache entry that ea refers to.
    std::vector<XPointRot3_16> first(ea.balls.begin(), ea.balls.begin() + mNumBalls);
    const BallFrameEx& eb = GetCartesianCoordinates(b);
    const int key = mZavev ? mZavev->mKeyBalls[1] : -1;
    // The shift of the key ball is taken off each difference, so the same pose at another place
    // still matches. Without a usable key ball positions are compared as they are. A difference
    // equal to the tolerance passes.
    const Vec offset = key >= 0 && key < mNumBalls ? Pos(first[size_t(key)]) - Pos(eb.balls[key]) : Vec();
    for (int ball = 0; ball < mNumBalls; ++ball) {
        if (IsBallHidden(ball)) continue;
        const Vec d = Pos(first[size_t(ball)]) - Pos(eb.balls[ball]) - offset;
        if (std::abs(d.x) > tolerance || std::abs(d.y) > tolerance || std::abs(d.z) > tolerance) return false;
    }
    return true;
}

void XGlomz::SetStackedSprite(BallState& state, XSprite* sprite, int mode, int slot)
{
    if (mode == 1) {
        state.stackedExtra = sprite;
        return;
    }
    if (mode != 0 || slot < 0 || slot >= kMaxBalls) return;
    // Grows the list just far enough: slot 4 on an empty list makes five places.
    if (state.stackedSprites.GetCount() <= slot) state.stackedSprites.SetSize(slot + 1);
    state.stackedSprites[slot] = sprite;
}

void XGlomz::EndStackedSprite(BallState& state)
{
    state.stackedSprites.Free();
    state.stackedExtra = nullptr;
}
