// Putting one clothing item on a ball model and taking it off again.
#include "Engine/core/XMath.h"
#include "Model/balls/XGlomz.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/Zavev.h"
#include "Platform/Trace.h"

#include <algorithm>

namespace {

// Must cover each field that FlatClothingInfo::DoPutOn overwrites, and RestoreBall must write back
// the same ones; a field added to one belongs in the others.
void SaveBall(const Zavev& z, int ball, FlatBallRecord& saved)
{
    saved.ball = ball;
    saved.color = z.mColor[ball];
    saved.savedColor = z.mSavedColor[ball];
    saved.outlineColor = z.mOutlineColor[ball];
    saved.fuzz = z.mFuzz[ball];
    saved.outline = z.mOutline[ball];
    // In a saved record this is the ball's full size value, not a change, so RestoreBall assigns
    // it instead of subtracting.
    saved.sizeChange = z.mBallSize[ball];
    saved.colorGroup = z.mColorGroup[ball];
    saved.texture = z.mTextureInfo[ball].texture;
    saved.paintBalls = z.mTextureInfo[ball].paintBalls;
}

void RestoreBall(Zavev& z, const FlatBallRecord& saved)
{
    const int ball = saved.ball;
    z.mColor[ball] = saved.color;
    z.mSavedColor[ball] = saved.savedColor;
    z.mOutlineColor[ball] = saved.outlineColor;
    z.mFuzz[ball] = saved.fuzz;
    z.mOutline[ball] = saved.outline;
    z.mBallSize[ball] = saved.sizeChange;
    z.mColorGroup[ball] = saved.colorGroup;
    z.mTextureInfo[ball].texture = saved.texture;
    z.mTextureInfo[ball].paintBalls = saved.paintBalls;
}

} // namespace

void ClothingInfo::PutOn(XGlomz& model)
{
    Zavev* z = model.GetZavev();
    if (!z) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: clothing put on a model without a body description");
        return;
    }
    // Putting on an item already worn starts from a clean take-off; otherwise its textures would
    // be listed twice and its own paint saved as the model's.
    if (mWornOn) TakeOff();
    tlvector<TextureLookup>& list = z->GetTextureList();
    // Taken before the append, so it is the index of the item's first texture. Both it and mWornOn
    // must be set before DoPutOn, which relies on them.
    mTextureBase = list.GetCount();
    for (const TextureLookup& t : mTextures) list.Append(t);
    mWornOn = &model;
    DoPutOn();
}

void ClothingInfo::TakeOff()
{
    if (!mWornOn) return;
    if (Zavev* z = mWornOn->GetZavev()) {
        tlvector<TextureLookup>& list = z->GetTextureList();
        // If the item holds entries 10 to 12 and another follows at 13, end is 13 and the three
        // are blanked in place. If nothing follows, the list is cut back to 10.
        const int end = mTextureBase + mTextures.GetCount();
        if (mTextureBase >= 0 && end < list.GetCount()) {
            // Later items' textures keep their numbers.
            for (int i = mTextureBase; i < end; ++i) list[i] = TextureLookup();
        } else if (mTextureBase >= 0 && mTextureBase <= list.GetCount()) {
            list.SetSize(mTextureBase);
        }
        // Holes left by items taken off before go once nothing follows them; the description's own entries
        // always have a name.
        while (list.GetCount() > 0 && !list[list.GetCount() - 1].texture && !list[list.GetCount() - 1].name[0])
            list.SetSize(list.GetCount() - 1);
        DoTakeOff();
    }
    // Comes last, because DoTakeOff still needs mWornOn and the saved records. Without a body
    // description there is nothing to restore, and the item only forgets the model.
    ClearBeingWorn();
}

void FlatClothingInfo::ClearBeingWorn()
{
    ClothingInfo::ClearBeingWorn();
    // Drops the records DoPutOn appended for hanging balls. If they stayed, they would count as
    // the file's own at the next put-on, and the list would grow each time.
    if (mParsedBalls >= 0 && mParsedBalls <= mBalls.GetCount()) mBalls.SetSize(mParsedBalls);
    mParsedBalls = -1;
    mSavedBalls.Free();
    mSavedLines.Free();
    for (FlatLineRecord& r : mLines) r.replaced = -1;
}

// Works in passes: add records for hanging balls, save every ball, paint, then swap lines. The
// saved lists run parallel to mBalls and mLines, entry for entry.
void FlatClothingInfo::DoPutOn()
{
    Zavev* z = mWornOn ? mWornOn->GetZavev() : nullptr;
    if (!z || !z->mIsPet) {
        platform::Trace(platform::kTraceError, "#### ERROR: can't put FlatClothing on non-kovi!");
        return;
    }
    const int body = z->GetBaseBallCount();
    // Flat clothing repaints the description's own balls, never another item's.
    const int own = std::min(body + z->mNumAddBalls2, int(XSpeciesInfo::kMaxBalls));
    // From here on the item counts as painted: DoTakeOff and MarkClothedBalls skip it while this
    // is -1.
    mParsedBalls = mBalls.GetCount();

    int32_t first[XSpeciesInfo::kMaxBalls];
    std::fill(std::begin(first), std::end(first), -1);
    // The first record for a ball is the one its hanging balls inherit.
    for (int i = 0; i < mParsedBalls; ++i)
        if (mBalls[i].ball >= 0 && mBalls[i].ball < own && first[mBalls[i].ball] < 0) first[mBalls[i].ball] = i;
    // Balls that hang on a repainted ball get the same paint.
    for (int e = 10; e < z->mNumAddBalls2 && body + e < own; ++e) {
        const int base = z->mAddBalls[e].base;
        // Appended copies are not entered in `first`, so paint spreads one step and not along a
        // chain of hanging balls.
        if (base < 0 || base >= XSpeciesInfo::kMaxBalls || first[base] < 0) continue;
        FlatBallRecord copy = mBalls[first[base]];
        copy.ball = body + e;
        mBalls.Append(copy);
    }

    mSavedBalls.Free();
    // All balls are saved before any is painted. Two records for one ball then both hold the
    // original look, and DoTakeOff may restore them in any order.
    mSavedBalls.SetSize(mBalls.GetCount());
    for (int i = 0; i < mBalls.GetCount(); ++i) {
        const int ball = mBalls[i].ball;
        if (ball >= 0 && ball < own)
            SaveBall(*z, ball, mSavedBalls[i]);
        else
            mSavedBalls[i].ball = -1;
    }
    Clothing* clothing = z->GetClothing();
    for (const FlatBallRecord& r : mBalls) {
        const int ball = r.ball;
        if (ball < 0 || ball >= own) continue;
        z->mColor[ball] = r.color;
        z->mSavedColor[ball] = r.savedColor;
        z->mOutlineColor[ball] = r.outlineColor;
        z->mFuzz[ball] = r.fuzz;
        z->mOutline[ball] = r.outline;
        // The size is added to, unlike the other fields, which are replaced; two records for one
        // ball add up.
        z->mBallSize[ball] = AddClamped(z->mBallSize[ball], r.sizeChange);
        z->mColorGroup[ball] = CalcColorArea(r.colorGroup, *z);
        z->mTextureInfo[ball].texture = CalcTextureIndex(r.texture);
        if (clothing) clothing->mBallFlags[ball] = 1;
        tlvector<PaintBallInfo>& paint = z->mTextureInfo[ball].paintBalls;
        paint = r.paintBalls;
        // The numbers are translated in the model's copy only. The item keeps its own, so it can
        // go on again with another texture base.
        for (PaintBallInfo& p : paint) {
            p.mTexture = CalcTextureIndex(p.mTexture);
            p.mColorGroup = CalcColorArea(p.mColorGroup, *z);
        }
    }

    mSavedLines.Free();
    mSavedLines.SetSize(mLines.GetCount());
    // A blank line fills the saved entry of each record that finds no line to replace; its
    // replaced stays -1, so it is never written back.
    ZavevInfo none;
    none.startThickness = none.endThickness = 0;
    none.color = none.leftColor = none.rightColor = 0;
    for (ZavevInfo& saved : mSavedLines) saved = none;
    for (int i = 0; i < mLines.GetCount(); ++i) {
        FlatLineRecord& r = mLines[i];
        r.replaced = -1;
        for (int line = 0; line < z->mNumLines2; ++line) {
            const ZavevInfo& l = z->mLines[line];
            // A line matches whichever end is named first, and only the first match is replaced.
            if ((l.startBall == r.line.startBall && l.endBall == r.line.endBall) ||
                (l.startBall == r.line.endBall && l.endBall == r.line.startBall)) {
                r.replaced = line;
                mSavedLines[i] = l;
                z->mLines[line] = r.line;
                break;
            }
        }
    }
    z->FixupLines();
}

void FlatClothingInfo::DoTakeOff()
{
    Zavev* z = mWornOn ? mWornOn->GetZavev() : nullptr;
    // A negative mParsedBalls means DoPutOn refused the model, so nothing was painted or saved.
    if (!z || !z->mIsPet || mParsedBalls < 0) return;
    Clothing* clothing = z->GetClothing();
    for (const FlatBallRecord& saved : mSavedBalls) {
        if (saved.ball < 0) continue;
        RestoreBall(*z, saved);
        // Cleared even if another flat item still covers the ball; Clothing::TakeOffFlat rebuilds
        // the flags afterwards.
        if (clothing) clothing->mBallFlags[saved.ball] = 0;
    }
    // Two records may replace the same line, the second saving the first's: last replaced, first restored.
    for (int i = mLines.GetCount() - 1; i >= 0; --i) {
        const FlatLineRecord& r = mLines[i];
        if (r.replaced >= 0 && r.replaced < z->mNumLines && i < mSavedLines.GetCount()) z->mLines[r.replaced] = mSavedLines[i];
    }
    // The item's own records are reset by ClearBeingWorn, which TakeOff calls next.
    z->FixupLines();
}

bool AddClothingInfo::HasThisBall(int ball) const
{
    const Zavev* z = mWornOn ? mWornOn->GetZavev() : nullptr;
    if (!z || mFirstBall < 0 || mBallCount <= 0) return false;
    // Extra balls are numbered after the body's own. With 60 body balls, mFirstBall 4 and
    // mBallCount 3, balls 64 to 66 belong to the item.
    const int slot = ball - z->GetBaseBallCount();
    return slot >= mFirstBall && slot < mFirstBall + mBallCount;
}

void AddClothingInfo::DoPutOn()
{
    Zavev* z = mWornOn ? mWornOn->GetZavev() : nullptr;
    if (!z) return;
    const bool pet = z->mIsPet;
    const int body = z->GetBaseBallCount();
    // Bases, offsets, colours and textures are worked out for this model on copies, so the item
    // can later go on another one.
    tlvector<BallAdd> balls = mBalls;
    tlvector<ZavevInfo> lines = mLines;

    for (int i = 0; i < balls.GetCount(); ++i) {
        BallAdd& b = balls[i];
        if (i == 0) {
            b.base = DoGetBaseBall();
            // On a model that is not a pet the first ball sits on ball 0 without an offset.
            if (!pet) {
                b.base = 0;
                b.x = b.y = b.z = 0;
            } else if (b.base >= body) {
                // Hung on an extra ball of the model: on that ball's base, offsets summed.
                const int slot = b.base - body;
                if (slot < z->mNumAddBalls) {
                    const BallAdd& e = z->mAddBalls[slot];
                    b.base = e.base;
                    b.x = AddClamped(b.x, e.x), b.y = AddClamped(b.y, e.y), b.z = AddClamped(b.z, e.z);
                }
            }
            if (b.base < 0 || b.base >= body) b.base = 0;
        } else {
            // Later balls name an earlier ball of the item; anything else hangs on the first.
            const int earlier = b.base >= 0 && b.base < i ? b.base : 0;
            // The earlier ball is already resolved to a body ball with summed offsets, so one
            // addition covers a whole chain. With x of 100, 5 and 3 on balls each hung on the one
            // before, the results are 100, 105 and 108.
            const BallAdd& e = balls[earlier];
            b.base = e.base;
            b.x = AddClamped(b.x, e.x), b.y = AddClamped(b.y, e.y), b.z = AddClamped(b.z, e.z);
        }
        b.bodyArea = XSpeciesInfo::IsHeadArea(z->GetBodyArea(b.base)) ? kAreaExtraHead : kAreaExtra;
        if (!pet) {
            // Keeps the block of ten and fixes the last digit at 2: 57 becomes 52.
            if (b.color >= 10 && b.color <= 149) b.color = b.color / 10 * 10 + 2;
            if (b.outlineColor >= 10 && b.outlineColor <= 149) b.outlineColor = b.outlineColor / 10 * 10 + 2;
        }
        b.colorGroup = CalcColorArea(b.colorGroup, *z);
        b.texture = CalcTextureIndex(b.texture);
        // A colour source names a ball of the model whose colour and group replace those set
        // above. Balls beyond the end of the list have none.
        const int source = i < mColorSource.GetCount() ? mColorSource[i] : -1;
        if (pet && source >= 0 && source < std::min(z->GetNumBallsInUse(), int(XSpeciesInfo::kMaxBalls))) {
            b.color = z->mColor[source];
            b.colorGroup = z->mColorGroup[source];
        }
    }
    if (pet) {
        // More than the file gave is not made up: blank records would hang a colour-0 ball on ball 0 and leave
        // their slots looking free under a worn item.
        balls.SetSize(std::clamp(mAttach.numBalls, 0, balls.GetCount()));
        lines.SetSize(std::clamp(mAttach.numLines, 0, lines.GetCount()));
    }
    // A line end outside the item's own balls would join some other ball.
    for (int i = lines.GetCount() - 1; i >= 0; --i) {
        const ZavevInfo& l = lines[i];
        if (l.startBall < 0 || l.startBall >= balls.GetCount() || l.endBall < 0 || l.endBall >= balls.GetCount())
            lines.RemoveAt(i);
    }

    const int baseBall = balls.GetCount() ? balls[0].base : 0;
    // A pet's size comes from the ball as it is now, including any change a flat item made to
    // mBallSize, so the result depends on what is already worn.
    const int real = pet ? (mWornOn->GetBaseBallSize(baseBall) + z->mBallSize[baseBall]) / 2 : mAttach.baseBallSize;
    platform::Trace(platform::kTraceNote, "Real base ballsize is %d (clothes spec is %d)", real, mAttach.baseBallSize);
    // Files give positive scales; a 0 divisor places the item unscaled rather than dividing by it.
    bool unscaled = false;
    double sizeScale = 1.0, positionScale = 1.0, k = 1.0;
    if (z->mDefaultScales[1] != 0)
        sizeScale = double(mAttach.sizeScale) / z->mDefaultScales[1];
    else
        unscaled = true;
    if (z->mDefaultScales[0] != 0)
        positionScale = double(mAttach.positionScale) / z->mDefaultScales[0];
    else
        unscaled = true;
    // The size scale divides k here and multiplies it again below, so for nonzero values
    // scale.size comes to real / baseBallSize. With real 60, baseBallSize 40 and sizeScale 2, k is
    // 0.75 and the size 1.5; positions get 0.75 times positionScale.
    const double divisor = double(mAttach.baseBallSize) * sizeScale;
    if (divisor != 0)
        k = real / divisor;
    else
        unscaled = true;
    if (unscaled)
        platform::Trace(platform::kTraceWarning, "#### WARNING: clothing '%s' has a scale of 0; parts of it are not scaled",
                        fileName);
    XtraGlomzScale scale;
    const ClothingAdjustment* adjust = z->GetClothingAdjustment();
    if (adjust && type > kClothNone && type < kClothTypeCount && adjust->mRecords[type].present) {
        const ClothingAdjustment::Record& r = adjust->mRecords[type];
        // The breed's factor goes into k, so it scales positions and sizes alike.
        k *= r.factor;
        scale.offset = true;
        scale.dx = r.x, scale.dy = r.y, scale.dz = r.z;
    }
    scale.position = k * positionScale;
    scale.size = k * sizeScale;

    if (!z->AddXtraGlomz(balls, lines, scale, mFirstBall, mFirstLine)) {
        // After a refusal HasThisBall answers false, but the item still counts as worn and its
        // textures stay listed until TakeOff.
        mBallCount = mLineCount = -1;
        return;
    }
    // Counted from the trimmed copies, not from mBalls and mLines, so that DoTakeOff removes just
    // what was placed.
    mBallCount = balls.GetCount();
    mLineCount = lines.GetCount();
}

void AddClothingInfo::DoTakeOff()
{
    Zavev* z = mWornOn ? mWornOn->GetZavev() : nullptr;
    if (!z || mFirstBall < 0) return;
    z->RemoveXtraGlomz(mFirstBall, mBallCount, mFirstLine, mLineCount);
}
