// Copying body descriptions, and averaging two of them for offspring and morphs.
#include "Engine/draw/XTexture.h"
#include "Engine/files/XLibraryList.h"
#include "Model/balls/XGlomzData.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Model/clothes/XFurInfo.h"
#include "Model/description/Zavev.h"
#include "Platform/Trace.h"

#include <algorithm>

namespace {

// Blends from a at 0 percent to b at 100. The 64-bit difference cannot overflow, and the division
// truncates toward zero, so a result leans to a: 10 and 13 at 50 give 10 + 150 / 100 = 11, while
// 13 and 10 give 12. A percent outside 0 to 100 extrapolates, and the clamp keeps that within 32
// bits.
int32_t Lerp(int32_t a, int32_t b, int percent)
{
    return int32_t(std::clamp<int64_t>(a + (int64_t(b) - a) * percent / 100, INT32_MIN, INT32_MAX));
}

} // namespace

// Rebuilds the texture list entry by entry. Our own list is emptied first, so `other` must be a
// different description; Copy returns early when it is not.
void Zavev::CopyTextures(const Zavev& other)
{
    ClearTextures();
    for (const TextureLookup& t : other.mTextures) {
        TextureLookup& mine = mTextures.Append();
        std::copy(std::begin(t.name), std::end(t.name), std::begin(mine.name));
        mine.recolor = t.recolor;
        mine.ramp = t.ramp;
        mine.width = t.width;
        mine.height = t.height;
        // Made again over our own module list, which outlives it; the picture itself is shared.
        if (t.texture) mine.texture = new XTexture(mLibraryList, t.name, t.width, t.height, t.recolor, t.ramp);
    }
}

// Covers all kMaxBalls entries, whatever the number in use, and brings the paint balls along;
// Average later blends those in place.
void Zavev::CopyTextureInfo(const Zavev& other)
{
    for (int ball = 0; ball < kMaxBalls; ++ball) mTextureInfo[ball] = other.mTextureInfo[ball];
}

// Takes over the measurements, moves, added balls and projections, mostly the numbers that Average
// blends. Nothing here is allocated or released, so it can run separately from Copy.
void Zavev::CopyShape(const Zavev& o)
{
    mBodyExtension = o.mBodyExtension;
    mFaceExtension = o.mFaceExtension;
    mEarExtension = o.mEarExtension;
    std::copy(std::begin(o.mLegExtension), std::end(o.mLegExtension), mLegExtension);
    std::copy(std::begin(o.mHeadEnlargement), std::end(o.mHeadEnlargement), mHeadEnlargement);
    std::copy(std::begin(o.mFeetEnlargement), std::end(o.mFeetEnlargement), mFeetEnlargement);
    std::copy(std::begin(o.mDefaultScales), std::end(o.mDefaultScales), mDefaultScales);
    mThin = o.mThin;
    mFat = o.mFat;
    mNumMoves = o.mNumMoves;
    mMoves = o.mMoves;
    mSizeFrom = o.mSizeFrom;
    mNumAddGroups = o.mNumAddGroups;
    mAddBalls = o.mAddBalls;
    mProjectsAddedBalls = o.mProjectsAddedBalls;
    mNumProjections = o.mNumProjections;
    mProjections = o.mProjections;
    mFuzz = o.mFuzz;
    mBallSize = o.mBallSize;
    mExtraFuzz = o.mExtraFuzz;
}

// Makes this description a copy that owns its library list, clothing, adjustments and fur. Without
// `full`, the fields of CopyShape keep the values they had here.
void Zavev::Copy(const Zavev& o, bool full)
{
    // Copying onto itself would delete the very parts about to be read.
    if (this == &o) return;
    // Assigns the base class part alone; the members of Zavev follow one by one below.
    static_cast<XSpeciesInfo&>(*this) = o;
    // Frame data already present is kept; the other's is taken when there is none here.
    if (!mFrameData && o.mFrameData) mFrameData = o.mFrameData.get();
    // A clone, because each description deletes its own list; sharing one pointer would leave the
    // other description with a deleted list.
    XLibraryList* libs = o.mLibraryList ? o.mLibraryList->Clone() : nullptr;
    // Textures point at the old list: they go first.
    ClearTextures();
    delete mLibraryList;
    mLibraryList = libs;

    delete mClothing;
    delete mClothingAdjustment;
    delete mFur;
    mClothing = o.mClothing ? new Clothing(*o.mClothing) : nullptr;
    mClothingAdjustment = o.mClothingAdjustment ? new ClothingAdjustment(*o.mClothingAdjustment) : nullptr;
    mFur = o.mFur ? new XFurInfo(*o.mFur) : nullptr;
    // The copy describes this description's balls.
    if (mFur) mFur->mOwner = this;

    // Must come after mLibraryList has been replaced, since the new textures are made over that
    // list.
    CopyTextures(o);
    CopyTextureInfo(o);
    mHeadShot = o.mHeadShot;
    mDrawLinesBefore = o.mDrawLinesBefore;
    mCircleRenderMode = o.mCircleRenderMode;
    mLineRenderMode = o.mLineRenderMode;
    mDefaultGlueBall = o.mDefaultGlueBall;
    mZShadeSlope = o.mZShadeSlope;
    mForceToFemale = o.mForceToFemale;
    mForceToMale = o.mForceToMale;
    mDrawSmallBalls = o.mDrawSmallBalls;
    std::copy(std::begin(o.mSounds), std::end(o.mSounds), mSounds);
    std::copy(std::begin(o.mBreedName), std::end(o.mBreedName), mBreedName);
    std::copy(std::begin(o.mLittleOne), std::end(o.mLittleOne), mLittleOne);
    std::copy(std::begin(o.mAdditionalFrames), std::end(o.mAdditionalFrames), mAdditionalFrames);
    std::copy(std::begin(o.mHeadRotationLimits), std::end(o.mHeadRotationLimits), mHeadRotationLimits);
    std::copy(std::begin(o.mHeadTiltLimits), std::end(o.mHeadTiltLimits), mHeadTiltLimits);
    mEyelidColor = o.mEyelidColor;
    mEyelidSavedColor = o.mEyelidSavedColor;
    mEyelidColorGroup = o.mEyelidColorGroup;
    mOmitted = o.mOmitted;
    mNumLines = o.mNumLines;
    mNumLines2 = o.mNumLines2;
    mLines = o.mLines;
    mBallLines = o.mBallLines;
    mColor = o.mColor;
    mSavedColor = o.mSavedColor;
    mOutlineColor = o.mOutlineColor;
    mOutline = o.mOutline;
    mColorGroup = o.mColorGroup;
    mNumUnusedGroups = o.mNumUnusedGroups;
    std::copy(std::begin(o.mUnusedGroups), std::end(o.mUnusedGroups), mUnusedGroups);
    std::copy(std::begin(o.mWhiskers), std::end(o.mWhiskers), mWhiskers);
    mBallWhiskers = o.mBallWhiskers;
    mDefaultThickness = o.mDefaultThickness;
    if (full) CopyShape(o);
    mCache.Set(o.mCache);
}

// Takes ownership of `fur` and deletes the previous one; null just drops it. The fur's mOwner is
// not touched here, unlike in Copy.
void Zavev::SetFurInfo(XFurInfo* fur)
{
    // Setting the same object again must not delete it.
    if (fur == mFur) return;
    delete mFur;
    mFur = fur;
}

// Without `create` the answer may be null. The object stays owned by this description, so a caller
// must not delete it or hold it across Copy or DropClothingAndAdjustments.
ClothingAdjustment* Zavev::EditClothingAdjustment(bool create)
{
    if (!mClothingAdjustment && create) mClothingAdjustment = new ClothingAdjustment();
    return mClothingAdjustment;
}

// Stores a copy, so the caller keeps its own object.
void Zavev::ReplaceClothing(const Clothing& clothing)
{
    // Our own clothing passed back in would be deleted before it could be copied.
    if (&clothing == mClothing) return;
    delete mClothing;
    mClothing = new Clothing(clothing);
}

// The pointers are nulled because Copy, Average and StreamOut test them to see whether the parts
// exist.
void Zavev::DropClothingAndAdjustments()
{
    delete mClothing;
    delete mClothingAdjustment;
    mClothing = nullptr;
    mClothingAdjustment = nullptr;
}

// Finishes a description once its tables are filled. The colours are saved after the three passes,
// so the saved set matches what they leave; StreamOut writes that saved set for the base balls.
// mValid then lets StreamOutCache build its text.
void Zavev::SetValid()
{
    FixupLines();
    CleanTextureInfo();
    FindUnusedColorGroups();
    for (int ball = 0; ball < kMaxBalls; ++ball) mSavedColor[ball] = mColor[ball];
    mEyelidSavedColor = mEyelidColor;
    mValid = true;
    if (mFur) mFur->Init();
}

// Reads and writes the same ball index in each step, so it also works when `first` is this
// description.
void Zavev::AverageFatList(const Zavev& first, const Zavev& second, int percent)
{
    for (int ball = 0; ball < kMaxBalls; ++ball) {
        mThin[ball] = Lerp(first.mThin[ball], second.mThin[ball], percent);
        mFat[ball] = Lerp(first.mFat[ball], second.mFat[ball], percent);
    }
}

// Pairs moves by ball and `relative`, not by position in the list. The first match in the second
// list is blended: a dx of 10 against 20 at 25 percent gives 10 + 250 / 100 = 12. A move without a
// partner keeps its full offset.
void Zavev::AverageMoves(const Zavev& second, int percent)
{
    // This holds the first description's moves.
    const int own = mNumMoves;
    for (int i = 0; i < own; ++i) {
        BallMove& m = mMoves[i];
        for (int j = 0; j < second.mNumMoves; ++j) {
            const BallMove& n = second.mMoves[j];
            if (n.ball != m.ball || n.relative != m.relative) continue;
            m.dx = Lerp(m.dx, n.dx, percent);
            m.dy = Lerp(m.dy, n.dy, percent);
            m.dz = Lerp(m.dz, n.dz, percent);
            break;
        }
    }
    // Moves found only in the second description are appended unscaled. The search stops at `own`,
    // so moves appended here are not taken for the first description's.
    for (int j = 0; j < second.mNumMoves; ++j) {
        const BallMove& n = second.mMoves[j];
        bool found = false;
        for (int i = 0; i < own && !found; ++i) found = mMoves[i].ball == n.ball && mMoves[i].relative == n.relative;
        if (found) continue;
        // The table is full, but the loop goes on so that each dropped move is traced.
        if (mNumMoves >= kMaxMoves) {
            platform::Trace(platform::kTraceWarning, "# WARNING: too many moves to average; ball %d dropped", n.ball);
            continue;
        }
        mMoves[mNumMoves++] = n;
    }
}

// Pairs projections by index, unlike AverageMoves. This description must already hold the first
// one's projections. Where one side has no entry, 100 stands in for its percent: 60 alone in the
// first list at 50 percent becomes 60 + 40 * 50 / 100 = 80.
void Zavev::AverageProjections(const Zavev& second, int percent)
{
    const int own = mNumProjections;
    const int count = std::max(own, second.mNumProjections);
    const int inUse = GetNumBallsInUse();
    tlarray<BallProject, kMaxProjections> result;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        BallProject p;
        if (i < own && i < second.mNumProjections) {
            const BallProject& a = mProjections[i];
            const BallProject& b = second.mProjections[i];
            p = a;
            if (a.first == b.first && a.second == b.second) {
                p.percent = Lerp(a.percent, b.percent, percent);
            } else {
                // Different ball pairs cannot be blended, so the first description's pair stays
                // and its percent moves toward 100, as if the second had no entry.
                p.percent = Lerp(a.percent, 100, percent);
                platform::Trace(platform::kTraceWarning, "# ERROR: can't average project glomz #%d: mismatch %d/%d vs. %d/%d",
                                i, a.first, a.second, b.first, b.second);
            }
        } else if (i < own) {
            p = mProjections[i];
            p.percent = Lerp(p.percent, 100, percent);
        } else {
            p = second.mProjections[i];
            p.percent = Lerp(100, p.percent, percent);
        }
        // A projection may name an added ball that this description does not have; such an entry
        // is left out and later ones close the gap. The test is skipped while mNumBaseBalls is
        // negative.
        if (mNumBaseBalls >= 0 && (p.first >= inUse || p.second >= inUse)) {
            platform::Trace(platform::kTraceWarning,
                            "# WARNING: projectBall %d from second list refers to non-existant addball!", i);
            continue;
        }
        result[kept++] = p;
    }
    mNumProjections = kept;
    mProjections = result;
    // Worked out again from the kept entries, since dropped or added projections can change the
    // answer.
    mProjectsAddedBalls = false;
    for (int i = 0; i < kept; ++i)
        if (mProjections[i].first >= GetBaseBallCount() || mProjections[i].second >= GetBaseBallCount())
            mProjectsAddedBalls = true;
}

// Starts from a copy of `first` and moves its numbers toward `second`. Whatever is not blended,
// such as colours, lines and textures, stays as in `first`.
void Zavev::Average(const Zavev& first, const Zavev& second, int percent)
{
    // Writing the result would overwrite `second` while it is still being read, so a temporary
    // copy takes its place.
    if (this == &second) {
        Zavev copy(mLibraryList);
        copy.Copy(second, true);
        Average(first, copy, percent);
        return;
    }
    // When this is already `first`, the blending runs in place and nothing needs copying.
    if (this != &first) {
        Copy(first, false);
        CopyShape(first);
    }
    mBodyExtension = Lerp(first.mBodyExtension, second.mBodyExtension, percent);
    mFaceExtension = Lerp(first.mFaceExtension, second.mFaceExtension, percent);
    mEarExtension = Lerp(first.mEarExtension, second.mEarExtension, percent);
    for (int i = 0; i < 2; ++i) {
        mLegExtension[i] = Lerp(first.mLegExtension[i], second.mLegExtension[i], percent);
        mHeadEnlargement[i] = Lerp(first.mHeadEnlargement[i], second.mHeadEnlargement[i], percent);
        mFeetEnlargement[i] = Lerp(first.mFeetEnlargement[i], second.mFeetEnlargement[i], percent);
        mDefaultScales[i] = Lerp(first.mDefaultScales[i], second.mDefaultScales[i], percent);
    }
    AverageFatList(first, second, percent);
    for (int ball = 0; ball < kMaxBalls; ++ball) {
        mFuzz[ball] = Lerp(first.mFuzz[ball], second.mFuzz[ball], percent);
        mBallSize[ball] = Lerp(first.mBallSize[ball], second.mBallSize[ball], percent);
        mExtraFuzz[ball] = Lerp(first.mExtraFuzz[ball], second.mExtraFuzz[ball], percent);
        tlvector<PaintBallInfo>& mine = mTextureInfo[ball].paintBalls;
        const tlvector<PaintBallInfo>& theirs = second.mTextureInfo[ball].paintBalls;
        // Paint balls are paired by index, so lists of different length cannot be matched; the
        // first description's are kept for this ball.
        if (mine.GetCount() != theirs.GetCount()) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: paintball lists don't match (ball %d)", ball);
            continue;
        }
        for (int i = 0; i < mine.GetCount(); ++i) {
            // mine[i] is both an input and the target, so its old value is set aside first.
            const PaintBallInfo own = mine[i];
            mine[i].Average(own, theirs[i], percent);
        }
    }
    // Ours came from `first`, so testing it also covers `first`. If `second` has none, the first's
    // adjustments stay unblended.
    if (mClothingAdjustment && second.mClothingAdjustment)
        mClothingAdjustment->Average(*first.mClothingAdjustment, *second.mClothingAdjustment, percent);
    AverageMoves(second, percent);
    // Added balls are paired by index when the counts agree. Position, fuzz and size are blended;
    // base ball, colours and groups remain the first's.
    if (mNumAddBalls == second.mNumAddBalls) {
        for (int k = 0; k < mNumAddBalls; ++k) {
            BallAdd& a = mAddBalls[k];
            const BallAdd& b = second.mAddBalls[k];
            a.x = Lerp(a.x, b.x, percent);
            a.y = Lerp(a.y, b.y, percent);
            a.z = Lerp(a.z, b.z, percent);
            a.fuzz = Lerp(a.fuzz, b.fuzz, percent);
            a.ballSize = Lerp(a.ballSize, b.ballSize, percent);
        }
    } else {
        platform::Trace(platform::kTraceWarning, "# WARNING: Add ball lists are different!  Using %s (instead of %s)",
                        first.GetFileName(), second.GetFileName());
    }
    AverageProjections(second, percent);
}
