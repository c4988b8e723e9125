/*
 * Reads the fur sections of a description and works out which area each ball belongs to and which
 * marking balls stand apart from their fur. DoParse builds the object. Init has to follow once the
 * owner's ball counts, colour groups and saved colours are in place, since it derives mBallArea
 * and mBallMarking from them. Area lookups give -1 until then, and the setters change only the
 * parsed data. StreamOut writes the areas and the pattern balls in the form that Parse reads.
 */
#include "Model/clothes/XFurInfo.h"

#include "Model/description/Zavev.h"
#include "Model/description/ZavevCache.h"
#include "Model/description/ZavevLine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>

namespace {

bool HasRamp(int32_t color) { return color >= 10 && color <= 149; }

void SkipBlanks(const char*& at)
{
    while (*at == ' ' || *at == '\t' || *at == ',' || *at == '\r') ++at;
}

// A signed decimal number at `at`; false when there is none.
bool ReadNumber(const char*& at, int32_t& value)
{
    // The digits are checked through a copy, so on failure `at` has not moved and the caller can
    // try another reading or skip the word. A sign with no digit after it is not a number.
    const char* p = at;
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    value = ZavevAtoi(at);
    at = p;
    while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
    return true;
}

// Skips what cannot be read so a line always ends.
void SkipWord(const char*& at)
{
    while (*at && *at != ' ' && *at != '\t' && *at != ',') ++at;
}

} // namespace

// Ramps are ten colours long and start at 10: 47 gives (47 - 10) / 10 * 10 + 10 = 40, while 9 and
// 150 lie outside the ramps and come back unchanged.
int32_t XFurInfo::RampBase(int32_t color) { return HasRamp(color) ? (color - 10) / 10 * 10 + 10 : color; }

void XFurInfo::DoParse(XFurInfo*& fur, Zavev& owner, ZavevCache& cache)
{
    delete fur;
    fur = nullptr;
    // Parsed apart from `fur`, which stays null unless Parse found something to keep.
    XFurInfo* parsed = new XFurInfo(&owner);
    if (parsed->Parse(cache))
        fur = parsed;
    else
        delete parsed;
}

bool XFurInfo::Parse(ZavevCache& cache)
{
    for (Area& a : mAreas) a = Area();
    std::fill(std::begin(mGroupArea), std::end(mGroupArea), -1);
    mBalls.Free();
    mPattern.Free();
    mMarkings.Free();
    mBallArea.Free();
    mBallMarking.Free();
    mMarkingFactor = mSpotFactor = 100;
    mValid = false;
    bool any = false;
    const int base = mOwner->GetBaseBallCount();

    if (cache.SetFilePosition("[Fur Color Areas]")) {
        while (const char* line = cache.GetNextLine()) {
            any = true;
            const char* at = line;
            int32_t number = 0, colorBall = -1;
            SkipBlanks(at);
            if (!ReadNumber(at, number)) continue;
            SkipBlanks(at);
            if (!ReadNumber(at, colorBall)) colorBall = -1;
            // Areas count from 1 in the text and from 0 here. A line with a number outside 1 to 5
            // is still read through, but its values are dropped.
            const int area = number - 1;
            const bool used = area >= 0 && area < kNumAreas;
            if (used) mAreas[area].colorBall = colorBall < XSpeciesInfo::kMaxBalls ? colorBall : -1;
            SkipBlanks(at);
            // Any word that begins with 'r' introduces the ramp base, which also counts from 1 in
            // the text: "rampbase: 3" stores 2.
            if (*at == 'r') {
                SkipWord(at);
                SkipBlanks(at);
                int32_t ramp = 0;
                if (ReadNumber(at, ramp) && used) mAreas[area].rampBase = ramp - 1;
            }
            // The rest of the line mixes two kinds of number, told apart by the sign: "4 -14"
            // gives colour group 4 and ball 14 to this area. The sign is tested as a character and
            // not by value, so "-0" still means ball 0.
            for (SkipBlanks(at); *at; SkipBlanks(at)) {
                int32_t value = 0;
                if (*at == '-' && ReadNumber(at, value)) {
                    // INT32_MIN has no positive counterpart, so negating it would overflow.
                    if (used && value != INT32_MIN) mBalls.Append(BallFurInfo{area, -value});
                } else if (ReadNumber(at, value)) {
                    if (used && value >= 0 && value < kNumGroups) mGroupArea[value] = area;
                } else {
                    // Stepping over the separator is done only when there is one, so the scan
                    // cannot run past the end of the string.
                    SkipWord(at);
                    if (*at) ++at;
                }
            }
        }
    }
    if (cache.SetFilePosition("[Fur Pattern Balls]")) {
        while (const char* line = cache.GetNextLine()) {
            any = true;
            ZavevLine f(line);
            char word[16] = {};
            if (!f.Word(word, sizeof word) || std::strcmp(word, "addballs:") != 0) continue;
            for (int32_t ball; f.Int(ball);)
                if (ball >= base && ball < XSpeciesInfo::kMaxBalls) SetFurPatternAddball(ball);
        }
    }
    if (cache.SetFilePosition("[Fur Markings]")) {
        while (const char* line = cache.GetNextLine()) {
            const char* at = line;
            FurGroup group;
            SkipBlanks(at);
            if (!ReadNumber(at, group.kind)) continue;
            for (SkipBlanks(at); *at; SkipBlanks(at)) {
                int32_t ball = 0, index = 0;
                if (!ReadNumber(at, ball)) {
                    SkipWord(at);
                    if (*at) ++at;
                    continue;
                }
                // A colon makes the entry a paint ball: "12:3" is paint ball 3 of ball 12, while a
                // plain "12" is the ball itself.
                if (*at == ':') {
                    ++at;
                    if (!ReadNumber(at, index)) continue;
                    if (ball >= 0 && ball < XSpeciesInfo::kMaxBalls && index >= 0)
                        group.paintBalls.Append(PaintBallSpec{ball, index, false});
                } else if (ball >= 0 && ball < XSpeciesInfo::kMaxBalls) {
                    group.balls.Append(ball);
                }
            }
            mMarkings.Append(group);
        }
    }
    if (cache.SetFilePosition("[Marking Factor]")) cache.GetAOneIntLine(mMarkingFactor);
    if (cache.SetFilePosition("[Spot Factor]")) cache.GetAOneIntLine(mSpotFactor);
    mMarkingFactor = std::clamp(mMarkingFactor, 0, 100);
    mSpotFactor = std::clamp(mSpotFactor, 0, 100);
    return any;
}

// Fills the per-ball areas first, because the marking fixups compare each ball with the colour of
// its area. It can be run again after the parsed data or the owner's colours change, as both
// per-ball lists are rebuilt.
void XFurInfo::Init()
{
    const int count = std::min(mOwner->GetNumBallsInUse(), int(XSpeciesInfo::kMaxBalls));
    mBallArea.SetSize(count);
    for (int ball = 0; ball < count; ++ball) {
        const BallFurInfo* single = GetBallFurInfo(ball);
        int area = single ? single->area : -1;
        const int group = mOwner->mColorGroup[ball];
        // A colour group that has been given an area overrides the ball's own entry. A ball whose
        // group has no area keeps its own entry or else falls to area 0, and a ball with a
        // negative group has only its own entry. With group 4 mapped to area 2, its balls store 14
        // + 2 = 16.
        if (group >= 0) {
            if (group < kNumGroups && mGroupArea[group] >= 0)
                area = mGroupArea[group];
            else if (!single)
                area = 0;
        }
        mBallArea[ball] = area >= 0 ? 14 + area : kNoArea;
    }
    mBallMarking.SetSize(count);
    // When a ball is listed in several markings, the last one keeps it.
    for (int32_t& m : mBallMarking) m = -1;
    for (int i = 0; i < mMarkings.GetCount(); ++i)
        for (int32_t ball : mMarkings[i].balls)
            if (ball < count) mBallMarking[ball] = i;
    mValid = true;
    for (int i = 0; i < mMarkings.GetCount(); ++i) {
        // The balls go first: the paint ball step reads the marking colour and the ball list they
        // leave behind.
        FixupBalls(i);
        FixupPaintBalls(i);
    }
}

int XFurInfo::GetAreaOfBall(int ball) const
{
    if (ball < 0 || ball >= mBallArea.GetCount() || mBallArea[ball] == kNoArea) return -1;
    return mBallArea[ball] - 14;
}

// On false, `color` is left untouched, so callers set their own fallback beforehand.
bool XFurInfo::AreaColorOf(int ball, int32_t& color) const
{
    const int area = GetAreaOfBall(ball);
    if (area < 0 || area >= kNumAreas) return false;
    const int colorBall = mAreas[area].colorBall;
    if (colorBall < 0 || colorBall >= XSpeciesInfo::kMaxBalls) return false;
    color = RampBase(mOwner->mSavedColor[colorBall]);
    return true;
}

// Keeps the balls whose colour differs from their area's and takes the marking colour from the
// last of them. In an area with ramp 40, a ball of colour 47 matches and is dropped from the
// marking, while one of colour 62 stays and sets the marking colour to 60.
void XFurInfo::FixupBalls(int marking)
{
    FurGroup& g = mMarkings[marking];
    g.markingColor = -1;
    g.markingBalls.Free();
    for (int32_t ball : g.balls) {
        // mBallMarking has the same size as mBallArea, so this check also covers the write to it
        // below.
        if (ball >= mBallArea.GetCount()) continue;
        const int32_t c = mOwner->mSavedColor[ball];
        int32_t r = 0;
        // A ball without an area colour has no fur to stand apart from: it is not part of the marking.
        const bool matches = !AreaColorOf(ball, r) || c == r || (HasRamp(c) && HasRamp(r) && RampBase(c) == r);
        if (matches) {
            mBallMarking[ball] = -1;
            continue;
        }
        g.markingColor = RampBase(c);
        g.markingBalls.Append(ball);
    }
    g.markingBalls.SetCapacity(g.markingBalls.GetCount());
}

void XFurInfo::FixupPaintBalls(int marking)
{
    FurGroup& g = mMarkings[marking];
    g.markingPaintBalls.Free();
    for (const PaintBallSpec& spec : g.paintBalls) {
        if (spec.ball < 0 || spec.ball >= XSpeciesInfo::kMaxBalls) continue;
        const tlvector<PaintBallInfo>& paints = mOwner->mTextureInfo[spec.ball].paintBalls;
        if (spec.index < 0 || spec.index >= paints.GetCount()) continue;
        const PaintBallInfo& paint = paints[spec.index];
        const int32_t c = RampBase(paint.mColor);
        // A paint ball with a negative colour group is not compared with the area either and
        // leaves this at -1.
        int32_t r = -1;
        // Without an area colour the paint ball is compared with no colour at all.
        if (paint.mColorGroup >= 0 && !AreaColorOf(spec.ball, r)) r = -1;
        // Only when no ball has set the marking colour does the first paint ball that stands apart
        // supply it.
        if (g.markingColor == -1 && c != r) g.markingColor = c;
        g.markingPaintBalls.Append(PaintBallSpec{spec.ball, spec.index, c != g.markingColor});
    }
    if (g.kind == 1 && g.markingBalls.GetCount() == 0) g.markingPaintBalls.Free();
    g.markingPaintBalls.SetCapacity(g.markingPaintBalls.GetCount());
}

// Areas and ramp bases are written counting from 1 and single balls as negative numbers, to match
// Parse. An area without a colour ball is left out together with its groups and balls.
void XFurInfo::StreamOut(std::ostream& out) const
{
    out << "[Fur Color Areas]\n";
    for (int area = 0; area < kNumAreas; ++area) {
        if (mAreas[area].colorBall < 0) continue;
        out << area + 1 << ' ' << mAreas[area].colorBall;
        if (mAreas[area].rampBase >= 0) out << " rampbase: " << mAreas[area].rampBase + 1;
        for (int group = 0; group < kNumGroups; ++group)
            if (mGroupArea[group] == area) out << ' ' << group;
        for (const BallFurInfo& b : mBalls)
            if (b.area == area) out << " -" << b.ball;
        out << '\n';
    }
    if (mPattern.GetCount()) {
        out << "[Fur Pattern Balls]\naddballs:";
        const int base = mOwner->GetBaseBallCount();
        for (int i = 0; i < mPattern.GetCount(); ++i)
            if (mPattern[i]) out << ' ' << base + i;
        out << '\n';
    }
}

// If a ball has been listed more than once, the first entry is the one that counts.
XFurInfo::BallFurInfo* XFurInfo::GetBallFurInfo(int ball)
{
    for (BallFurInfo& b : mBalls)
        if (b.ball == ball) return &b;
    return nullptr;
}

// Searches the markings as parsed, not the lists reduced by the fixups, and ignores `differs` in
// the comparison.
bool XFurInfo::IsMarkingPaintBall(const PaintBallSpec& spec) const
{
    for (const FurGroup& g : mMarkings)
        for (const PaintBallSpec& p : g.paintBalls)
            if (p.ball == spec.ball && p.index == spec.index) return true;
    return false;
}

// Also gives the area the colour group of the same number, so setting area 2 claims group 2. The
// per-ball areas do not follow until Init runs.
void XFurInfo::SetFurColor(int area, int ball)
{
    if (area < 0 || area >= kNumAreas) return;
    mAreas[area].colorBall = ball;
    if (area < kNumGroups) mGroupArea[area] = area;
}

void XFurInfo::SetRampBaseIndex(int area, int rampBase)
{
    if (area >= 0 && area < kNumAreas) mAreas[area].rampBase = rampBase;
}

void XFurInfo::SetFurPatternAddball(int ball)
{
    // The pattern is indexed from the first added ball: with 60 base balls, ball 63 is entry 3 and
    // the list grows to at least four entries.
    const int index = ball - mOwner->GetBaseBallCount();
    if (index < 0 || index >= XSpeciesInfo::kMaxBalls) return;
    if (index >= mPattern.GetCount()) mPattern.SetSize(index + 1);
    mPattern[index] = true;
}

// Records the area that Init worked out as the ball's own entry. A ball with no area, or with an
// entry already, is left alone.
void XFurInfo::ChangeFurColorArea(int ball, int)
{
    const int area = GetAreaOfBall(ball);
    if (area >= 0 && !GetBallFurInfo(ball)) mBalls.Append(BallFurInfo{area, ball});
}

bool XFurInfo::IsFurPatternBall(int ball) const
{
    // Base balls give a negative index and so never carry the pattern.
    const int index = ball - mOwner->GetBaseBallCount();
    return index >= 0 && index < mPattern.GetCount() && mPattern[index];
}
