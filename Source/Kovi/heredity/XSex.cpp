/*
 * Builds one body description out of several ancestors' descriptions, part by part, as a phenotype
 * directs. MixTraits starts from a copy of the primary, strips it to the base balls, and then
 * walks the traits: part traits copy balls, moves, projections and lines, and colour traits
 * recolour what is there. Ancestor ball and texture numbers differ from the child's, so copied
 * references pass through GetMyBallIndex and the texture lookups, backed by mBallMap and the
 * child's texture list. A ball must be copied before anything that refers to it, and the parts'
 * geometry must stand before the fur is mixed. DoLnzMate runs this for the adult and again for the
 * young form.
 */
#include "Kovi/heredity/XSex.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Model/clothes/XFurInfo.h"
#include "Model/description/XSkeleton.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Ramp colours are 10 to 149, ten shades to a ramp. Colour 57 is shade 7 of ramp 4, and much of
// the recolouring below swaps the ramp and keeps the shade.
bool OnRamps(int color) { return color >= 10 && color <= 149; }

// Values from a description can be anything: sums and products are kept inside 32 bits.
int32_t Round32(double v) { return int32_t(std::llround(std::clamp(v, double(INT32_MIN), double(INT32_MAX)))); }
int32_t Sum(int32_t a, int32_t b) { return Clamp32(int64_t(a) + b); }
int RampOf(int color) { return (color - 10) / 10; }

// The ancestor's value moved by the offset trait: the more room the value leaves, the more it moves.
int32_t Extend(int32_t value, double room, int offset, int lo, int hi)
{
    // A leg value of 10 with limits -20 and 20 leaves room 0.5, so an offset of 20 moves it by 20
    // * 0.5 * 0.4 = 4, to 14. A value already at its limit has room 0 and does not move.
    const int64_t delta = Round32(offset * room * 0.4);
    return int32_t(std::clamp<int64_t>(value + delta, lo, hi));
}

// Values below 1 are measured against the low limit and others against the high one: -25 with
// limits -50 and 30 leaves 1 - 25 / 50 = 0.5, and 0 leaves the full 1.
double Room(int32_t value, int lo, int hi) { return 1.0 - double(value) / double(value < 1 ? lo : hi); }

constexpr int kEarAreas[2] = {kAreaRightEar, kAreaLeftEar};

} // namespace

XSex::XSex(const XGlomz* model)
{
    mBallMap.SetCapacity(30);
    // Without a model, or with one that has no balls, mFrames stays empty and the ear correction
    // at the end of MixTraits is skipped.
    if (!model || model->GetNumBalls() <= 0) return;
    mFrames = std::make_unique<XGlomzQuick>(*model);
    mFrames->InitBallSize(mBaseSizes);
}

XSex::~XSex() = default;

// Gives the description a trait names, or the primary when the index is outside the list. There
// must be a primary, which MixTraits checks before it calls this.
const Zavev& XSex::Ancestor(int trait) const
{
    const XPhenotype::AncestorList& list = mPhenotype.GetAncestorList();
    const int index = mPhenotype.traits[trait];
    if (index >= 0 && index < list.GetCount()) return list[index];
    return *mPhenotype.GetPrimary();
}

int XSex::BaseSize(int ball) const { return ball >= 0 && ball < kMaxBalls ? mBaseSizes[ball] : 0; }

// Gives the percentage by which an ancestor enlarges the balls of an area: the sum of its two head
// or feet values, and 100 for other areas. Values of 120 and 10 make 130 percent.
int XSex::AreaFactor(const Zavev& z, int area) const
{
    if (IsHeadArea(area)) return Sum(z.mHeadEnlargement[0], z.mHeadEnlargement[1]);
    if (area >= kAreaRightHand && area <= kAreaLeftFoot) return Sum(z.mFeetEnlargement[0], z.mFeetEnlargement[1]);
    return 100;
}

bool XSex::IsEyeBall(const Zavev& z, int ball) const
{
    // An eye slot can be negative when the body lacks that eye, so a negative ball number is
    // refused before it could match one.
    return ball >= 0 && (ball == z.mEyes[0] || ball == z.mEyes[1] || ball == z.mEyes[2] || ball == z.mEyes[3]);
}

int XSex::OnRamp(int color, int ramp)
{
    // A colour outside the ramps has no shade to keep and takes shade 2. Colour 57 moved to ramp 8
    // becomes 97.
    const int shade = OnRamps(color) ? (color - 10) % 10 : 2;
    return 10 + 10 * std::clamp(ramp, 0, 13) + shade;
}

void XSex::SetBallColor(int ball, int color)
{
    if (ball < 0 || ball >= kMaxBalls) return;
    // A ball's colour is held in mColor, in mSavedColor and, for an added ball, in its mAddBalls
    // record. Changing it through this method keeps them equal; the record is reached only if
    // mNumAddBalls already counts the ball.
    mColor[ball] = mSavedColor[ball] = color;
    const int k = ball - GetBaseBallCount();
    if (k >= 0 && k < mNumAddBalls) mAddBalls[k].color = color;
}

XSex& XSex::MixTraits(const XPhenotype& phenotype)
{
    // The copied phenotype shares the ancestor list and so keeps it alive. mBallMap and
    // mMarkingsDone recognise ancestors by address, so none may be reloaded during the mix.
    mPhenotype = phenotype;
    const Zavev* primary = mPhenotype.GetPrimary();
    if (!primary) KoviRaiseText(kErrDataCorruption, "no ancestor to mix");
    Copy(*primary, true);
    ResetBeforeMixTraits();
    // The fur ancestor's textures are entered before any ball is copied, since the texture list is
    // numbered in the order of arrival.
    SetBaseTexture(Ancestor(kTraitFur));
    for (int trait = kTraitPrimary; trait < kTraitCount; ++trait) {
        const int value = mPhenotype.GetIntVal(trait);
        // Number traits not handled here are read where they apply: the fur colours in
        // MixFurColors, the leg and body offsets in those parts' cases, and the marking and spot
        // factors in DoMixSpot.
        if (!XPhenotype::IsAncestorTrait(trait)) {
            // Both scales get the same value, which makes SizeScale 1 for the child. An ancestor's
            // differing second scale has to go into the ball sizes instead, as DrawnSizeDiff does.
            if (trait == kTraitSize) mDefaultScales[0] = mDefaultScales[1] = value;
            else if (trait == kTraitEyeColor) MixEyeColor(value);
            else if (trait == kTraitEyelidColor) MixEyeLidColor(value);
            continue;
        }
        const Zavev& a = Ancestor(trait);
        switch (trait) {
        case kTraitPrimary: InitFromBaseLNZ(a); break;
        case kTraitEars:
            mEarExtension = a.mEarExtension;
            MixGeometry(a, kTraitEars);
            break;
        case kTraitHead: {
            mHeadShot = a.mHeadShot;
            // A head shot is posed at the body's own size.
            if (mHeadShot.commonScale > 0) mHeadShot.commonScale = mDefaultScales[0];
            // Keeps the difference of the two values and makes their sum 100: 120 and 10 become
            // 105 and -5. The child's own head factor is then 100 percent, and the ancestor's 130
            // percent is carried by the ball sizes.
            const int32_t h = Clamp32((int64_t(a.mHeadEnlargement[0]) - a.mHeadEnlargement[1] + 100) / 2);
            mHeadEnlargement[0] = h, mHeadEnlargement[1] = Clamp32(100 - int64_t(h));
            mFaceExtension = a.mFaceExtension;
            std::copy(std::begin(a.mHeadRotationLimits), std::end(a.mHeadRotationLimits), mHeadRotationLimits);
            std::copy(std::begin(a.mHeadTiltLimits), std::end(a.mHeadTiltLimits), mHeadTiltLimits);
            MixGeometry(a, kTraitHead);
            break;
        }
        case kTraitWhiskers: MixWhiskers(a); break;
        case kTraitFeet: {
            const int64_t x = int64_t(a.mFeetEnlargement[0]) - a.mFeetEnlargement[1] + 100;
            mFeetEnlargement[0] = Clamp32(x / 2), mFeetEnlargement[1] = Clamp32(100 - x / 2);
            MixGeometry(a, kTraitFeet);
            break;
        }
        case kTraitLegs: {
            const int v = mPhenotype.traits[kTraitLegOffset];
            // The larger of the two rooms serves both values, so they move by the same amount.
            // Values 10 and 0 have rooms 0.5 and 1, and an offset of 20 moves both by 8, to 18 and
            // 8.
            const double room = std::max(Room(a.mLegExtension[0], -20, 20), Room(a.mLegExtension[1], -20, 20));
            for (int i = 0; i < 2; ++i) mLegExtension[i] = Extend(a.mLegExtension[i], room, v, -20, 20);
            MixGeometry(a, kTraitLegs);
            break;
        }
        case kTraitTail: MixGeometry(a, kTraitTail); break;
        case kTraitBody:
            mBodyExtension =
                Extend(a.mBodyExtension, Room(a.mBodyExtension, -50, 30), mPhenotype.traits[kTraitBodyOffset], -50, 30);
            MixGeometry(a, kTraitBody);
            break;
        case kTraitFur:
            MixGeometry(a, kTraitFur);
            // Added ball groups and body areas are settled between the last geometry and the fur,
            // because the fur step sorts the balls by area and reads their groups.
            CleanAfterGeometryTraits();
            MixFur(a);
            break;
        case kTraitTongue: MixTongueColor(a); break;
        case kTraitSpot1:
        case kTraitSpot2: MixSpot(ETrait(trait)); break;
        default: break;
        }
    }
    // The ears are corrected after the trait loop, when the child's balls, body areas and key
    // balls are in place. The base offset is worked out only if the first check says the ears do
    // not fit already.
    if (!CheckForExtraOffset(Ancestor(kTraitEars), kTraitEars)) CheckForBaseOffset(Ancestor(kTraitEars), kTraitEars);
    SetValid();
    return *this;
}

// Removes from the primary's copy what the part steps bring in themselves: added balls, lines,
// moves, projections, whiskers, textures, fur and clothing adjustments. Without this the primary's
// would stay beside those of the chosen ancestors.
void XSex::ResetBeforeMixTraits()
{
    GetCache().SetupCache("Kid", GetRandSeed(), nullptr, "");
    DropClothingAndAdjustments();
    SetFurInfo(new XFurInfo(this));
    ClearTextures();
    ClearTextureInfo();
    mNumMoves = 0;
    for (BallMove& m : mMoves) m = BallMove();
    mNumLines = mNumLines2 = 0;
    for (ZavevInfo& line : mLines) line = ZavevInfo();
    for (BallLineList& list : mBallLines) list = BallLineList();
    for (WhiskerInfo& w : mWhiskers) w = WhiskerInfo();
    for (BallWhiskerList& list : mBallWhiskers) list = BallWhiskerList();
    mNumProjections = 0;
    mProjectsAddedBalls = false;
    for (BallProject& p : mProjections) p = BallProject();
    // The base balls keep the primary's records until a part overwrites them; the added slots are emptied.
    const int base = GetBaseBallCount();
    for (int ball = base; ball < kMaxBalls; ++ball) {
        mColor[ball] = mSavedColor[ball] = 248;
        mOutlineColor[ball] = 244;
        mOutline[ball] = 2;
        mColorGroup[ball] = -1;
        mFuzz[ball] = 1;
        mBallSize[ball] = mThin[ball] = mFat[ball] = mExtraFuzz[ball] = 0;
        mOmitted[ball] = 0;
        mBodyArea[ball] = 0;
    }
    mNumAddBalls = mNumAddBalls2 = mNumAddGroups = 0;
    mSizeFrom = false;
    for (BallAdd& a : mAddBalls) a = BallAdd();
    // These are neutral values, used until a part step replaces them: no extension, and
    // enlargements that add up to 100 percent.
    mBodyExtension = mFaceExtension = 0;
    mEarExtension = 100;
    mLegExtension[0] = mLegExtension[1] = 0;
    mHeadEnlargement[0] = 100, mHeadEnlargement[1] = 0;
    mFeetEnlargement[0] = 100, mFeetEnlargement[1] = 0;
    mDefaultScales[0] = 100, mDefaultScales[1] = 130;
    // Entry i of mBallMap describes added ball i, so the map has to start empty together with
    // mNumAddBalls.
    mBallMap.Clear();
    mMarkingsDone.Clear();
}

// The eye numbers taken here tell MixEyeColor, FixupEyeSizes and the fur steps which balls are
// eyes, and the key balls give the ear correction its head centre.
void XSex::InitFromBaseLNZ(const Zavev& a)
{
    std::copy(std::begin(a.mKeyBalls), std::end(a.mKeyBalls), mKeyBalls);
    std::copy(std::begin(a.mEyes), std::end(a.mEyes), mEyes);
    DeriveKeyFlags();
}

void XSex::CleanAfterGeometryTraits()
{
    FixupEyeSizes();
    mNumAddBalls2 = mNumAddBalls;
    // The group count is the highest group number plus one: groups 0 and 3 make 4, and no added
    // balls, or none with a group, make 0.
    int largest = -1;
    for (int k = 0; k < mNumAddBalls; ++k) largest = std::max(largest, mAddBalls[k].addGroup);
    mNumAddGroups = largest + 1;
    XSpeciesInfo::FixupBodyAreas();
}

int XSex::GetEffectiveBaseTongueSize(int ball, const Zavev& a)
{
    return Clamp32(int64_t(BaseSize(ball)) * AreaFactor(a, a.GetBodyArea(ball)) / 100);
}

double XSex::SizeScale(const Zavev& a)
{
    return a.mDefaultScales[0] > 0 ? double(a.mDefaultScales[1]) / a.mDefaultScales[0] : 1.0;
}

int XSex::DrawnSizeDiff(int ball, int baseSize, int theirDiff, const Zavev& a)
{
    // The child is drawn with one scale for place and size; the ancestor's second scale is folded in here.
    const int64_t drawn = int64_t(GetEffectiveBaseTongueSize(ball, a)) + theirDiff;
    const int64_t mine = int64_t(baseSize) * AreaFactor(*this, a.GetBodyArea(ball)) / 100;
    return int32_t(std::clamp<int64_t>(int64_t(Round32(double(drawn) * SizeScale(a))) - mine, -32768, 32767));
}

int XSex::CalcBallSizeDiff(int ball, int baseSize, const Zavev& a)
{
    return DrawnSizeDiff(ball, baseSize, a.mBallSize[ball], a);
}

// Reduces an outline to two results: -1 for none, or 244. Modes -1, -3 and -4 hide it whatever the
// colours are. With sameRampHides, which the lines use, an outline of 52 around 57 is hidden too,
// as both lie on ramp 4; a ball would get 244.
int XSex::CalcOutlineColor(int color, int otherColor, int drawMode, bool sameRampHides)
{
    if (color < 0) return -1;
    const bool hidingMode = drawMode == -1 || drawMode == -3 || drawMode == -4;
    if (OnRamps(color) && OnRamps(otherColor) && RampOf(color) == RampOf(otherColor) && (sameRampHides || hidingMode))
        return -1;
    if (hidingMode) return -1;
    if (!OnRamps(color) && color != 244)
        platform::Trace(platform::kTraceWarning, "#### WARNING: non-ramp/non-black outlinecolor = %d, incolor = %d",
                        color, otherColor);
    return 244;
}

// Gives the fur area whose colour trait governs a ball, or -1 for eyes, the tongue and bodies
// without fur data, which must not take a coat colour.
int XSex::GetFurColorTraitArea(const Zavev& a, int ball)
{
    const XFurInfo* fur = a.GetFurInfo();
    if (!fur || IsEyeBall(a, ball) || a.GetBodyArea(ball) == kAreaTongue) return -1;
    const int area = fur->GetAreaOfBall(ball);
    return area >= 0 && area < XFurInfo::kNumAreas ? area : -1;
}

bool XSex::IsSpotBall(const Zavev& a, int ball) const
{
    const XFurInfo* fur = a.GetFurInfo();
    if (!fur || IsEyeBall(a, ball) || a.GetBodyArea(ball) == kAreaTongue) return false;
    const int area = fur->GetAreaOfBall(ball);
    if (area < 0 || area >= XFurInfo::kNumAreas) return false;
    const int colorBall = fur->mAreas[area].colorBall;
    if (colorBall < 0 || colorBall >= kMaxBalls) return false;
    const int c = a.mSavedColor[ball], r = a.mSavedColor[colorBall];
    // A spot is a ball whose ramp differs from that of its area's colour ball. Beside a colour
    // ball of 57, a ball of 93 is a spot and one of 51 is not; if the colour ball is off the
    // ramps, any ball on a ramp counts.
    if (!OnRamps(c) || (OnRamps(r) && RampOf(c) == RampOf(r))) return false;
    // Balls that belong to a marking are left to the marking steps. The list may be shorter than
    // the ball count, and a ball past its end has no marking.
    return ball >= fur->mBallMarking.GetCount() || fur->mBallMarking[ball] < 0;
}

// Base balls keep their number, while an added ball is found by its place in mBallMap: with 64
// base balls, the third entry is ball 66. The result is -1 until the ball has been copied, and
// callers drop whatever refers to it.
int XSex::FindMyBallIndex(int ball, const Zavev& a, ETrait)
{
    const int base = a.GetBaseBallCount();
    if (ball < 0) return -1;
    if (ball < base) return ball < GetBaseBallCount() ? ball : -1;
    for (int i = 0; i < mBallMap.GetCount(); ++i)
        if (mBallMap[i].source == &a && mBallMap[i].ball == ball) return GetBaseBallCount() + i;
    return -1;
}

int XSex::GetMyBallIndex(int ball, const Zavev& a, ETrait trait) { return FindMyBallIndex(ball, a, trait); }

// Textures are the same when name, recolor and ramp agree; otherwise the ancestor's entry is
// appended. Entries are not moved or removed here, so numbers given out earlier stay valid.
int XSex::GetMyTextureIndexByTextureIndex(int texture, const Zavev& a)
{
    if (texture < 0 || texture >= a.GetNumTextures()) return -1;
    const TextureLookup& theirs = a.GetTexture(texture);
    tlvector<TextureLookup>& mine = GetTextureList();
    for (int i = 0; i < mine.GetCount(); ++i)
        if (std::strcmp(mine[i].name, theirs.name) == 0 && mine[i].recolor == theirs.recolor &&
            mine[i].ramp == theirs.ramp)
            return i;
    mine.Append(theirs);
    return mine.GetCount() - 1;
}

int XSex::GetMyTextureIndex(int ball, const Zavev& a)
{
    if (ball < 0 || ball >= kMaxBalls) return -1;
    return GetMyTextureIndexByTextureIndex(a.mTextureInfo[ball].texture, a);
}

void XSex::SetMyTextureInfo(TextureInfo& info, int ball, const Zavev& a)
{
    const TextureInfo& theirs = a.mTextureInfo[ball];
    info.texture = GetMyTextureIndexByTextureIndex(theirs.texture, a);
    info.rotate = theirs.rotate;
    // A base ball still carries the primary's paint at this point, which must go before the new
    // ancestor's is added.
    info.paintBalls.Free();
    const XFurInfo* fur = a.GetFurInfo();
    // Markings and spots are the spot steps' share; the rest of the paint goes with the ball.
    if (IsSpotBall(a, ball)) return;
    for (int i = 0; i < theirs.paintBalls.GetCount(); ++i) {
        if (fur && fur->IsMarkingPaintBall(XFurInfo::PaintBallSpec{ball, i, false})) continue;
        PaintBallInfo paint = theirs.paintBalls[i];
        paint.mTexture = GetMyTextureIndexByTextureIndex(paint.mTexture, a);
        info.paintBalls.Append(paint);
    }
}

void XSex::SetBaseTexture(const Zavev& a)
{
    // The fur ancestor's textures come first, so its balls keep their numbers.
    for (int i = 0; i < a.GetNumTextures(); ++i) GetMyTextureIndexByTextureIndex(i, a);
}

void XSex::SetBallTextureAndColor(int ball, const Zavev& a)
{
    if (ball < 0 || ball >= a.GetBaseBallCount() || ball >= GetBaseBallCount()) return;
    // Eyes, the tongue and balls without a fur area keep the colours their own parts gave them.
    if (GetFurColorTraitArea(a, ball) < 0) return;
    SetBallColor(ball, a.mSavedColor[ball]);
    mColorGroup[ball] = a.mColorGroup[ball];
    mTextureInfo[ball].texture = GetMyTextureIndexByTextureIndex(a.mTextureInfo[ball].texture, a);
}

void XSex::CopyBallInfo(int ball, const Zavev& a, ETrait trait)
{
    if (ball < 0 || ball >= a.GetNumBallsInUse() || ball >= kMaxBalls) return;
    const bool eye = IsEyeBall(a, ball);
    int mine;
    if (ball < a.GetBaseBallCount()) {
        // A base ball overwrites the primary's record in place; an added ball takes the next free
        // slot in the other branch.
        mine = GetMyBallIndex(ball, a, trait);
        if (mine < 0) return;
        mBallSize[mine] = CalcBallSizeDiff(ball, BaseSize(ball), a);
        SetBallColor(mine, a.mSavedColor[ball]);
        mOutlineColor[mine] = eye ? a.mOutlineColor[ball]
                                  : CalcOutlineColor(a.mOutlineColor[ball], a.mSavedColor[ball], a.mOutline[ball], false);
        mColorGroup[mine] = a.mColorGroup[ball];
        mBodyArea[mine] = a.GetBodyArea(ball);
    } else {
        mine = GetBaseBallCount() + mBallMap.GetCount();
        const BallAdd& theirs = a.mAddBalls[ball - a.GetBaseBallCount()];
        // The ball this one hangs on must already be in the mix. That holds for a base ball the
        // child has too, and for an added ball copied earlier.
        const int hung = GetMyBallIndex(theirs.base, a, trait);
        if (mine >= kMaxBalls || mNumAddBalls >= XGlomz::kMaxAddedBalls || hung < 0) {
            platform::Trace(platform::kTraceWarning, "# WARNING: added ball %d of %s left out of the mix", ball,
                            a.GetFileName());
            return;
        }
        // The map entry and the mAddBalls record are both made after the checks, so a refused ball
        // leaves neither and the two lists stay in step. MixFur relies on this when it reads
        // mBallMap[k] for added ball k.
        mBallMap.Append(MapEntry{&a, ball, trait});
        BallAdd add = theirs;
        add.base = hung;
        const double scale = SizeScale(a);
        // With a sizeFrom ball the stored size is just scaled. Without one it is a difference from
        // the ball it hangs on, and is worked out anew against that ball's base size.
        if (add.sizeFrom >= 0) {
            add.sizeFrom = GetMyBallIndex(add.sizeFrom, a, trait);
            add.ballSize = Round32(add.ballSize * scale);
        } else {
            add.ballSize = DrawnSizeDiff(theirs.base, BaseSize(theirs.base), theirs.ballSize, a);
        }
        if (add.sizeFrom >= 0) mSizeFrom = true;
        if (!eye) add.outlineColor = CalcOutlineColor(theirs.outlineColor, theirs.color, theirs.outline, false);
        add.texture = GetMyTextureIndex(ball, a);
        // The ball is counted before SetBallColor runs, which otherwise would not write the colour
        // into this record.
        mAddBalls[mNumAddBalls++] = add;
        mBallSize[mine] = 0;
        SetBallColor(mine, a.mSavedColor[ball]);
        mOutlineColor[mine] = add.outlineColor;
        mColorGroup[mine] = add.colorGroup;
        mBodyArea[mine] = add.bodyArea = a.GetBodyArea(ball);
        if (trait == kTraitFur) EditFurInfo()->SetFurPatternAddball(mine);
    }
    const double scale = SizeScale(a);
    SetMyTextureInfo(mTextureInfo[mine], ball, a);
    mFuzz[mine] = a.mFuzz[ball];
    mOutline[mine] = a.mOutline[ball];
    mOmitted[mine] = a.mOmitted[ball];
    mThin[mine] = Round32(a.mThin[ball] * scale);
    mFat[mine] = Round32(a.mFat[ball] * scale);
}

void XSex::CopyZavevInfo(const Zavev& a, ETrait trait)
{
    for (int i = 0; i < a.mNumLines; ++i) {
        const ZavevInfo& line = a.mLines[i];
        // A line with both ends in the part is copied with it. A line with one end in it joins two
        // parts and is taken once, from the ancestor of the lower-numbered part: that step finds
        // the outer ball in a later part and copies it, and the later part's step skips its own.
        const bool startIn = a.IsBallPartOf(line.startBall, trait), endIn = a.IsBallPartOf(line.endBall, trait);
        if (!startIn && !endIn) continue;
        if (startIn != endIn) {
            const int outside = startIn ? line.endBall : line.startBall;
            if (outside >= a.GetBaseBallCount()) {
                platform::Trace(platform::kTraceWarning, "#### ERROR: can't handle this case (linez crossing body areas)");
                continue;
            }
            // That part's own step copied it.
            if (a.GetTraitFromBall(outside) < trait) continue;
        }
        const int start = GetMyBallIndex(line.startBall, a, trait), end = GetMyBallIndex(line.endBall, a, trait);
        if (start < 0 || end < 0) continue;
        if (mNumLines >= kMaxLineNumber) {
            platform::Trace(platform::kTraceWarning, "# WARNING: no room for line %d of %s", i, a.GetFileName());
            return;
        }
        ZavevInfo copy = line;
        copy.startBall = start;
        copy.endBall = end;
        mLines[mNumLines++] = copy;
    }
    mNumLines2 = mNumLines;
}

// Tells whether the ears can stay where they are. That is so when head and ears share an ancestor,
// when there are no frames to measure, or when both ancestors enlarge the head by the same
// percentage.
bool XSex::CheckForExtraOffset(const Zavev& a, ETrait)
{
    // Ears that come with their own head sit where they were drawn.
    const Zavev& head = Ancestor(kTraitHead);
    return &head == &a || !mFrames || AreaFactor(head, kAreaHead) == AreaFactor(a, kAreaHead);
}

bool XSex::GetAverageEarOffset(const Zavev& a, EBodyArea area, XTVector3<int32_t>& offset)
{
    const int centre = a.mKeyBalls[2];
    const int balls = mFrames ? mFrames->GetNumBalls() : 0;
    if (centre < 0 || centre >= balls) return false;
    BallFrame* stand = mFrames->GetRawStandFrame();
    if (!stand) return false;
    const XPointRot3_16* b = stand->Balls();
    // Sums the places of the area's balls relative to the head's centre ball on the stand frame;
    // their mean is the offset returned.
    int64_t sum[3] = {}, count = 0;
    for (int ball = 0; ball < std::min(balls, a.GetBaseBallCount()); ++ball) {
        if (a.GetBodyArea(ball) != area) continue;
        sum[0] += b[ball].x - b[centre].x, sum[1] += b[ball].y - b[centre].y, sum[2] += b[ball].z - b[centre].z;
        ++count;
    }
    // The head's record is copied because the frame is released on the next line. Releasing before
    // the count is tested covers the path without ear balls as well.
    const XPointRot3_16 head = b[centre];
    mFrames->ReleaseRawFramePtr(mFrames->GetFirstFrame() + mFrames->GetStandFrameIndex());
    if (count == 0) return false;
    offset = XTVector3<int32_t>(int32_t(sum[0] / count), int32_t(sum[1] / count), int32_t(sum[2] / count));
    // Moves turn with their reference ball: undo the head's turn on the stand frame.
    XGlomz::sRotatePoint(offset, 0, 0, -head.rotX, 0);
    XGlomz::sRotatePoint(offset, 0, -head.rotZ, 0, 0);
    XGlomz::sRotatePoint(offset, -head.rotY, 0, 0, 0);
    return true;
}

void XSex::CheckForBaseOffset(const Zavev& a, ETrait trait)
{
    const Zavev& head = Ancestor(kTraitHead);
    const int64_t theirs = AreaFactor(a, kAreaHead), wanted = AreaFactor(head, kAreaHead);
    const int centre = mKeyBalls[2];
    if (theirs <= 0 || centre < 0 || centre >= GetBaseBallCount()) return;
    for (int area : kEarAreas) {
        XTVector3<int32_t> offset;
        if (!GetAverageEarOffset(a, EBodyArea(area), offset)) continue;
        // The head the ears sit on grew or shrank against the one they were drawn on.
        const XTVector3<int32_t> move(Clamp32(offset.x * (wanted - theirs) / theirs),
                                      Clamp32(offset.y * (wanted - theirs) / theirs),
                                      Clamp32(offset.z * (wanted - theirs) / theirs));
        for (int ball = 0; ball < GetBaseBallCount() && mNumMoves < kMaxMoves; ++ball)
            if (GetBodyArea(ball) == area && a.IsBallPartOf(ball, trait))
                mMoves[mNumMoves++] = BallMove{ball, move.x, move.y, move.z, centre};
    }
}

// Ties a garment type to at most one part, so records taken from different ancestors do not
// overwrite each other. Types not listed are not taken over.
bool XSex::MatchClothingAndTrait(EClothType type, ETrait trait)
{
    switch (type) {
    case kClothShirt:
    case kClothPant:
    case kClothPantLong: return trait == kTraitBody;
    case kClothSockFrontL:
    case kClothSockFrontR:
    case kClothSockBackL:
    case kClothSockBackR: return trait == kTraitFeet;
    case kClothTail: return trait == kTraitTail;
    case kClothHat:
    case kClothHat2:
    case kClothNoseThing:
    case kClothNoseThing2:
    case kClothGlasses: return trait == kTraitHead;
    case kClothEarringL:
    case kClothEarringR:
    case kClothEarringL2:
    case kClothEarringR2: return trait == kTraitEars;
    default: return false;
    }
}

void XSex::MixClothingAdjustment(const Zavev& a, ETrait trait)
{
    const ClothingAdjustment* theirs = a.GetClothingAdjustment();
    if (!theirs) return;
    for (int type = kClothShirt; type <= kClothPantLong; ++type) {
        if (!theirs->mRecords[type].present || !MatchClothingAndTrait(EClothType(type), trait)) continue;
        EditClothingAdjustment(true)->mRecords[type] = theirs->mRecords[type];
    }
}

void XSex::ChangeColorArea(int ball, int ramp)
{
    XFurInfo* fur = EditFurInfo();
    if (!fur || ball < 0 || ball >= kMaxBalls) return;
    // The ball goes to the first fur area whose colour trait is this ramp. If there is none, it is
    // left without an entry of its own in the fur data.
    int area = -1;
    for (int a = 0; a < XFurInfo::kNumAreas && area < 0; ++a)
        if (fur->mAreas[a].colorBall >= 0 && mPhenotype.GetIntVal(14 + a) == ramp) area = a;
    // Counting down lets entries be removed without skipping the one that moves into the gap.
    for (int i = fur->mBalls.GetCount() - 1; i >= 0; --i)
        if (fur->mBalls[i].ball == ball) fur->mBalls.RemoveAt(i);
    // The ball's own entry decides its area only without a colour group.
    mColorGroup[ball] = -1;
    const int k = ball - GetBaseBallCount();
    if (k >= 0 && k < mNumAddBalls) mAddBalls[k].colorGroup = -1;
    if (area >= 0) fur->mBalls.Append(XFurInfo::BallFurInfo{area, ball});
}

void XSex::AddPaintBall(int ball, const PaintBallInfo& paint, const Zavev& a)
{
    if (ball < 0 || ball >= kMaxBalls) return;
    PaintBallInfo copy = paint;
    copy.mTexture = GetMyTextureIndexByTextureIndex(paint.mTexture, a);
    mTextureInfo[ball].paintBalls.Append(copy);
}

void XSex::MixGeometry(const Zavev& a, ETrait trait)
{
    // The balls are copied before the moves, projections and lines, because those are renumbered
    // through mBallMap. Any whose other ball is not in the mix is left out.
    const int inUse = std::min(a.GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball)
        if (a.IsBallPartOf(ball, trait)) CopyBallInfo(ball, a, trait);
    for (int i = 0; i < a.mNumMoves && mNumMoves < kMaxMoves; ++i) {
        const BallMove& m = a.mMoves[i];
        if (!a.IsBallPartOf(m.ball, trait)) continue;
        BallMove copy = m;
        copy.ball = GetMyBallIndex(m.ball, a, trait);
        copy.relative = GetMyBallIndex(m.relative, a, trait);
        if (copy.ball >= 0 && copy.relative >= 0) mMoves[mNumMoves++] = copy;
    }
    for (int i = 0; i < a.mNumProjections && mNumProjections < kMaxProjections; ++i) {
        const BallProject& p = a.mProjections[i];
        // A projection goes with the part of its second ball, and only if OkProjectBalls accepts
        // the pair for the ancestor's species.
        if (!a.IsBallPartOf(p.second, trait) || !OkProjectBalls(a, p)) continue;
        BallProject copy = p;
        copy.first = GetMyBallIndex(p.first, a, trait);
        copy.second = GetMyBallIndex(p.second, a, trait);
        if (copy.first < 0 || copy.second < 0) continue;
        if (copy.first >= GetBaseBallCount() || copy.second >= GetBaseBallCount()) mProjectsAddedBalls = true;
        mProjections[mNumProjections++] = copy;
    }
    CopyZavevInfo(a, trait);
    if (a.GetClothingAdjustment()) MixClothingAdjustment(a, trait);
}

void XSex::MixWhiskers(const Zavev& a)
{
    // A whisker whose start and end are equal marks the end of the list. If the first is one, the
    // ancestor has no whiskers and nothing is copied.
    if (a.mWhiskers[0].start == a.mWhiskers[0].end) return;
    MixGeometry(a, kTraitWhiskers);
    int count = 0;
    for (const WhiskerInfo& w : a.mWhiskers) {
        if (w.start == w.end) break;
        const int start = GetMyBallIndex(w.start, a, kTraitWhiskers), end = GetMyBallIndex(w.end, a, kTraitWhiskers);
        // Whiskers that are skipped leave no gap, since count goes up only for those stored; the
        // numbers in mBallWhiskers refer to these packed places.
        if (start < 0 || end < 0 || mBallWhiskers[start].count >= BallWhiskerList::kMax) continue;
        mWhiskers[count] = WhiskerInfo{start, end, mColor[end]};
        mBallWhiskers[start].whiskers[mBallWhiskers[start].count++] = uint8_t(count);
        mBodyArea[end] = kAreaWhisker;
        ++count;
    }
}

void XSex::FixupEyeSizes()
{
    // Our decision: the limits follow our frames' own eye sizes (from 0.6 to 2 times the drawn size of the
    // frame's ball) rather than fixed sizes, so they hold for frames of any size; a mix of scales may not blow
    // the eyes up or shrink them away.
    const int scale = mDefaultScales[0];
    if (scale <= 0) return;
    for (int i = 0; i < 4; ++i) {
        const int ball = mEyes[i];
        const int base = BaseSize(ball);
        if (ball < 0 || ball >= GetBaseBallCount() || base <= 0) continue;
        // Limits and size are compared in hundredths. Base 20 with a difference of 30 at scale 100
        // gives 5000 against a high limit of 4000, so the difference drops by 10 to 20. The
        // correction is rounded up so that the result lies within the limit.
        const int64_t low = int64_t(base) * 60, high = int64_t(base) * 200;
        const int64_t s = (int64_t(base) + mBallSize[ball]) * scale;
        const int64_t was = mBallSize[ball];
        if (s < low) mBallSize[ball] += int32_t((low - s + scale - 1) / scale);
        else if (s > high) mBallSize[ball] -= int32_t((s - high + scale - 1) / scale);
        else continue;
        platform::Trace(platform::kTraceNote, "# WARNING: %s ball %d pegged to %ld (was %ld)", i < 2 ? "eye" : "iris",
                        ball, long(mBallSize[ball]), long(was));
    }
}

// Lays the fur ancestor's coat over the assembled parts: first its colours and areas, then the
// added balls and lines that came from others, then the colours the fur traits ask for. Markings
// come last, so that paw markings are not recoloured along with the coat.
void XSex::MixFur(const Zavev& a)
{
    for (int ball = 0; ball < GetBaseBallCount(); ++ball) SetBallTextureAndColor(ball, a);
    const int base = GetBaseBallCount();
    // The fur's areas are the fur ancestor's.
    if (const XFurInfo* theirs = a.GetFurInfo()) {
        XFurInfo* fur = EditFurInfo();
        for (int area = 0; area < XFurInfo::kNumAreas; ++area) {
            fur->mAreas[area] = theirs->mAreas[area];
            // The colour ball is renumbered for the child and becomes -1 if it is an added ball
            // that was not copied.
            fur->mAreas[area].colorBall = GetMyBallIndex(theirs->mAreas[area].colorBall, a, kTraitFur);
        }
        std::copy(std::begin(theirs->mGroupArea), std::end(theirs->mGroupArea), fur->mGroupArea);
        for (const XFurInfo::BallFurInfo& b : theirs->mBalls) {
            const int mine = GetMyBallIndex(b.ball, a, kTraitFur);
            if (mine >= 0) fur->mBalls.Append(XFurInfo::BallFurInfo{b.area, mine});
        }
    }
    for (int k = 0; k < mNumAddBalls; ++k) {
        const int ball = base + k;
        BallAdd& add = mAddBalls[k];
        // Balls the fur ancestor supplied keep their own colours. The others, unless they are
        // eyes, take the colour and group of the base ball they hang on, so they match the new
        // coat.
        if (mBallMap[k].source == &a || IsEyeBall(*this, ball) || add.base < 0 || add.base >= base) continue;
        SetBallColor(ball, mColor[add.base]);
        add.colorGroup = mColorGroup[ball] = mColorGroup[add.base];
    }
    auto tongueOrEye = [&](int ball) { return IsEyeBall(*this, ball) || GetBodyArea(ball) == kAreaTongue; };
    for (int i = 0; i < mNumLines; ++i) {
        ZavevInfo& line = mLines[i];
        if (tongueOrEye(line.startBall) || tongueOrEye(line.endBall)) continue;
        const int c1 = mColor[line.startBall], c2 = mColor[line.endBall];
        // A line takes the mean of its balls' colours. Between two ramps the mean would be a shade of another
        // coat, so such a line keeps its start ball's colour (-1), as does one whose mean is that colour: -1 also
        // keeps the start ball's texture on the line.
        const int mean = (c1 + c2) / 2;
        line.color = OnRamps(c1) && OnRamps(c2) && RampOf(c1) == RampOf(c2) && mean != c1 ? mean : -1;
        const int inner = line.color >= 0 ? line.color : c1;
        line.leftColor = CalcOutlineColor(line.leftColor, inner, line.outlineMode, true);
        line.rightColor = CalcOutlineColor(line.rightColor, inner, line.outlineMode, true);
    }
    if (a.GetFurInfo()) MixFurColors(a);
    SetValid();
    MixPrimaryMarkingPaintBalls(a);
    MixPawMarkingPaintBalls(Ancestor(kTraitFeet));
}

void XSex::MixFurColors(const Zavev&)
{
    XFurInfo* fur = EditFurInfo();
    for (int ball = 0; ball < kMaxBalls; ++ball) mSavedColor[ball] = mColor[ball];
    fur->Init();
    const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball) {
        if (IsEyeBall(*this, ball) || GetBodyArea(ball) == kAreaTongue) continue;
        const int area = fur->GetAreaOfBall(ball);
        // A ball of colour 57 in an area whose trait gives code 8 becomes 97. Colours outside the
        // ramps are kept.
        if (area < 0 || area >= XFurInfo::kNumAreas || !OnRamps(mColor[ball])) continue;
        SetBallColor(ball, OnRamp(mColor[ball], mPhenotype.GetIntVal(14 + area)));
    }
    // A line with a colour of its own (the mean of its balls' shades) goes with its start ball to the new ramp,
    // keeping its shade; without this it would keep the ancestor's coat.
    for (int i = 0; i < mNumLines; ++i) {
        ZavevInfo& line = mLines[i];
        const int start = line.startBall;
        if (start < 0 || start >= inUse || !OnRamps(line.color) || !OnRamps(mColor[start])) continue;
        line.color = OnRamp(line.color, RampOf(mColor[start]));
    }
}

void XSex::MixPrimaryMarkingPaintBalls(const Zavev&)
{
    // The paint that came with the parts (stripes, patches with a colour group) follows the new fur.
    XFurInfo* fur = EditFurInfo();
    const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball) {
        const int area = fur->GetAreaOfBall(ball);
        if (area < 0 || area >= XFurInfo::kNumAreas) continue;
        // Paint without a colour group, or with a colour outside the ramps, is no part of the coat
        // and stays as it is.
        for (PaintBallInfo& paint : mTextureInfo[ball].paintBalls)
            if (paint.mColorGroup >= 0 && OnRamps(paint.mColor))
                paint.mColor = OnRamp(paint.mColor, mPhenotype.GetIntVal(14 + area));
    }
}

void XSex::MixInPaintBallsFromGroup(int group, const Zavev& a)
{
    const XFurInfo* fur = a.GetFurInfo();
    if (!fur || group < 0 || group >= fur->mMarkings.GetCount()) return;
    // Both spot traits and the paw step can ask for the same group, so what was applied is
    // remembered by ancestor and group number. Without this its paint would be added twice.
    for (const MarkingEntry& done : mMarkingsDone)
        if (done.source == &a && done.group == group) return;
    mMarkingsDone.Append(MarkingEntry{&a, group});
    const XFurInfo::FurGroup& g = fur->mMarkings[group];
    if (OnRamps(g.markingColor))
        for (int32_t ball : g.markingBalls) {
            // The lookup does not use its trait argument, so kTraitCount stands in where no part
            // is being copied.
            const int mine = GetMyBallIndex(ball, a, kTraitCount);
            if (mine >= 0) SetBallColor(mine, OnRamp(mColor[mine], RampOf(g.markingColor)));
        }
    for (const XFurInfo::PaintBallSpec& spec : g.markingPaintBalls) {
        const int mine = GetMyBallIndex(spec.ball, a, kTraitCount);
        if (mine < 0) continue;
        AddPaintBall(mine, a.mTextureInfo[spec.ball].paintBalls[spec.index], a);
    }
}

void XSex::MixPawMarkingPaintBalls(const Zavev& a)
{
    // Markings that lie wholly on the paws go with the feet.
    const XFurInfo* fur = a.GetFurInfo();
    if (!fur || !EditFurInfo()) return;
    for (int group = 0; group < fur->mMarkings.GetCount(); ++group) {
        const XFurInfo::FurGroup& g = fur->mMarkings[group];
        // A group that has nothing to apply is passed over. In the others a single ball outside
        // the feet is enough to leave the group to the spot traits.
        if (g.markingBalls.GetCount() + g.markingPaintBalls.GetCount() == 0) continue;
        bool paws = true;
        for (int32_t ball : g.balls) paws = paws && a.IsBallPartOf(ball, kTraitFeet);
        for (const XFurInfo::PaintBallSpec& spec : g.paintBalls) paws = paws && a.IsBallPartOf(spec.ball, kTraitFeet);
        if (paws) MixInPaintBallsFromGroup(group, a);
    }
}

void XSex::MixTongueColor(const Zavev& a)
{
    // The first tongue ball found in the ancestor decides for the whole tongue. An ancestor
    // without one gives colour 1 and no texture.
    int color = 1, texture = -1;
    for (int ball = 0; ball < std::min(a.GetNumBallsInUse(), int(kMaxBalls)); ++ball)
        if (a.GetBodyArea(ball) == kAreaTongue) {
            color = a.mSavedColor[ball];
            texture = GetMyTextureIndexByTextureIndex(a.mTextureInfo[ball].texture, a);
            break;
        }
    const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball)
        if (GetBodyArea(ball) == kAreaTongue) {
            SetBallColor(ball, color);
            mTextureInfo[ball].texture = texture;
        }
    for (int i = 0; i < mNumLines; ++i) {
        ZavevInfo& line = mLines[i];
        if (GetBodyArea(line.startBall) != kAreaTongue || GetBodyArea(line.endBall) != kAreaTongue) continue;
        line.color = color;
        // Mode -1 takes the outline away. In other modes an edge of 244 is kept and any other edge
        // takes the tongue's colour.
        if (line.outlineMode == -1) {
            line.leftColor = line.rightColor = -1;
            continue;
        }
        if (line.leftColor != 244) line.leftColor = color;
        if (line.rightColor != 244) line.rightColor = color;
    }
}

void XSex::MixEyeColor(int color)
{
    // The last two of the four eye slots are the irises; the eyeballs in the first two keep their
    // colour. A slot may be negative when that iris is missing.
    for (int i = 2; i < 4; ++i)
        if (mEyes[i] >= 0 && mEyes[i] < kMaxBalls) SetBallColor(mEyes[i], color);
}

void XSex::MixEyeLidColor(int color)
{
    mEyelidColor = mEyelidSavedColor = color;
    mEyelidColorGroup = -1;
}

void XSex::MixSpot(ETrait trait)
{
    if (!EditFurInfo()) return;
    // When both spot traits name the same ancestor, the second adds nothing. It would start from
    // the same seed and put the same spots on again.
    for (int earlier = kTraitSpot1; earlier < trait; ++earlier)
        if (mPhenotype.traits[earlier] == mPhenotype.traits[trait]) return;
    const Zavev& a = Ancestor(trait);
    if (a.GetFurInfo()) DoMixSpot(a);
}

void XSex::DoMixSpot(const Zavev& a)
{
    // Spots draw from a generator of their own: one phenotype always gets the same spots, and the program's
    // generator goes on as if no pet were born.
    platform::Random spots(uint32_t(mPhenotype.spotSeed));
    // The two lowest bits of the generator's number are dropped before the remainder is taken, and
    // an empty range gives 0 without drawing.
    auto draw = [&](int n) { return n > 0 ? (spots.Next() >> 2) % n : 0; };
    const XFurInfo& fur = *a.GetFurInfo();

    struct Spot {
        int32_t ball, mine;
    };
    struct Paint {
        int32_t ball, index, mine;
    };
    tlvector<Spot> spotBalls;
    tlvector<Paint> paints;
    tlvector<int32_t> groups;
    const int inUse = std::min(a.GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball) {
        if (!IsSpotBall(a, ball)) continue;
        const int mine = GetMyBallIndex(ball, a, kTraitCount);
        // The child lacks this ball when the part it belongs to came from another ancestor, so its
        // spot is dropped.
        if (mine < 0) {
            platform::Trace(platform::kTraceWarning, "**** WARNING: spot on addball %d (from %s) not in geometry", ball,
                            a.GetFileName());
            continue;
        }
        spotBalls.Append(Spot{ball, mine});
        const tlvector<PaintBallInfo>& list = a.mTextureInfo[ball].paintBalls;
        for (int i = 0; i < list.GetCount(); ++i)
            if (!fur.IsMarkingPaintBall(XFurInfo::PaintBallSpec{ball, i, false})) paints.Append(Paint{ball, i, mine});
    }
    for (int i = 0; i < fur.mMarkings.GetCount(); ++i)
        if (fur.mMarkings[i].markingBalls.GetCount() + fur.mMarkings[i].markingPaintBalls.GetCount() > 0) groups.Append(i);

    auto shuffle = [&](auto& list) {
        for (int i = 0; i < list.GetCount(); ++i) std::swap(list[i], list[draw(list.GetCount())]);
    };
    // The three lists are shuffled from one generator, so their order matters: swapping these
    // calls would give an existing phenotype different spots.
    shuffle(spotBalls);
    shuffle(paints);
    shuffle(groups);
    const int spotShare = mPhenotype.traits[kTraitSpotFactor], markingShare = mPhenotype.traits[kTraitMarkingFactor];
    // Rounds down: 50 percent of 7 is 3. The lists are shuffled already, so the loops below can
    // take that many from the end.
    auto taken = [](int count, int share) { return count * std::clamp(share, 0, 100) / 100; };

    for (int n = taken(spotBalls.GetCount(), spotShare), i = spotBalls.GetCount() - 1; n > 0; --n, --i) {
        const int ramp = RampOf(a.mSavedColor[spotBalls[i].ball]);
        // The spot brings the ramp only. The shade stays the one the child's ball already has, and
        // ChangeColorArea then moves the ball to a fur area of that ramp.
        SetBallColor(spotBalls[i].mine, OnRamp(mColor[spotBalls[i].mine], ramp));
        ChangeColorArea(spotBalls[i].mine, ramp);
    }
    for (int n = taken(groups.GetCount(), markingShare), i = groups.GetCount() - 1; n > 0; --n, --i)
        MixInPaintBallsFromGroup(groups[i], a);
    // The paint is drawn apart from the spot balls, so a ball can get its paint without having
    // been given the spot colour.
    for (int n = taken(paints.GetCount(), spotShare), i = paints.GetCount() - 1; n > 0; --n, --i) {
        const Paint& p = paints[i];
        if (p.mine < 0) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: single spot on addball %d", p.ball);
            continue;
        }
        AddPaintBall(p.mine, a.mTextureInfo[p.ball].paintBalls[p.index], a);
    }
}

bool XSex::CanAttach(int a, int b) { return XSkeleton::Get(ESpecies(mSpecies)).CanAttach(a, b); }

// Decides which projections of an ancestor may go into a mix. The pairs are ball numbers and hold
// for one species only; a species without a list keeps just those from the jowl area onto whisker
// balls.
bool XSex::OkProjectBalls(const Zavev& a, const BallProject& p)
{
    const int from = p.first, onto = p.second;
    if (a.GetBodyArea(from) == kAreaJowlz && a.IsBallPartOf(onto, kTraitWhiskers)) return true;
    auto pair = [&](int x, int y) { return from == x && onto == y; };
    if (a.mSpecies == kSpeciesDog)
        return pair(0, 12) || pair(24, 36) || pair(23, 13) || pair(47, 37) ||
               (from == 52 && a.IsBallPartOf(onto, kTraitEars)) ||
               (from < a.GetBaseBallCount() && a.IsBallPartOf(from, kTraitHead) && a.IsBallPartOf(onto, kTraitEars)) ||
               (from == 49 && a.IsBallPartOf(onto, kTraitTail));
    if (a.mSpecies == kSpeciesCat) {
        // An added ball counts as the base ball it hangs on.
        const int base = onto >= a.GetBaseBallCount() && onto < a.GetNumBallsInUse()
                             ? a.mAddBalls[onto - a.GetBaseBallCount()].base
                             : onto;
        return pair(0, 41) || pair(1, 42) || pair(63, 22) || pair(64, 23) ||
               (from == 24 && a.IsBallPartOf(onto, kTraitEars)) ||
               (from < a.GetBaseBallCount() && CanAttach(from, base)) || (from == 3 && a.IsBallPartOf(onto, kTraitTail));
    }
    return false;
}

void DoLnzMate(Zavev& adult, Zavev& young, XPhenotype& phenotype, const XGlomz* model)
{
    XPhenotype youngPhenotype;
    // The young bodies are loaded before anything is mixed, so a file that is refused raises its
    // error while both outputs are still unchanged.
    youngPhenotype.CreateKittenFromAdult(phenotype);
    {
        // Each form gets a mixer of its own, and the block releases the adult's before the young
        // one is built. The young phenotype has the same spotSeed, so its spot draws start from
        // the same sequence.
        XSex mixer(model);
        adult.Copy(mixer.MixTraits(phenotype), true);
        adult.MakeCachedByteStream();
    }
    {
        XSex mixer(model);
        young.Copy(mixer.MixTraits(youngPhenotype), true);
        young.MakeCachedByteStream();
    }
}

// Mixes into the description the model already holds and then has the model reload it. A model
// without a description is left alone.
void TestMate(const XPhenotype& phenotype, XGlomz& model)
{
    Zavev* zavev = model.GetZavev();
    if (!zavev) return;
    XSex mixer(&model);
    zavev->Copy(mixer.MixTraits(phenotype), true);
    zavev->MakeCachedByteStream();
    model.ReloadZavevFile(zavev);
}
