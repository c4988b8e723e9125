// The breed's shape changes, made on every frame of a group as it loads: longer body, legs and face, larger head,
// ears and feet, moved and projected balls; and the alignment of each frame. Cats and dogs share the routines and
// differ only in the balls they touch.
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Model/description/Zavev.h"

#include <cmath>
#include <numbers>
#include <span>

namespace {

using Vec = XTVector3<int32_t>;

struct Pivot {
    int8_t ball;
    int8_t centre;
};

// Two chains of four balls, each walked from its fixed first ball, and the balls that ride along
// with the chain ends.
struct LegChains {
    int8_t chains[2][4];
    std::span<const int8_t> moved;
};

// The balls each modifier touches in one species' fixed numbering.
struct TwinBalls {
    int alignA, alignB;
    // bodyHalf takes half of the body's shift, and in ExtendLegs half of the two leg shifts' sum.
    int bodyMoved, bodyAnchor, bodyHalf;
    std::span<const int8_t> bodyBalls;
    int faceTip, faceBase;
    std::span<const int8_t> faceBalls;
    int headCentre;
    std::span<const Pivot> ears;
    std::span<const Pivot> feet;
    LegChains legsB;
    LegChains legsA;
};

constexpr int8_t kCatBody[] = {43, 44, 45, 46, 47, 48, 26, 25, 33, 32, 1, 0, 42, 41, 52, 53, 54, 49, 50, 51, 34, 35};
constexpr int8_t kCatFace[] = {40, 7, 31, 30, 55, 56, 4, 5, 57, 58, 59, 60, 61, 62, 65, 65};
constexpr Pivot kCatEars[] = {{9, 24}, {11, 24}};
constexpr Pivot kCatFeet[] = {{19, 23}, {20, 23}, {21, 23}, {16, 22}, {17, 22}, {18, 22},
                              {52, 42}, {53, 42}, {54, 42}, {49, 41}, {50, 41}, {51, 41}};
constexpr int8_t kCatLegsBMoved[] = {3, 43, 44, 45, 46, 47, 48};
constexpr int8_t kCatLegsAMoved[] = {10, 11, 8, 9, 15, 28, 14, 27, 24, 29, 7, 40, 31, 30,
                                     55, 56, 36, 37, 6, 4, 5, 57, 58, 59, 60, 61, 62, 65};

constexpr int8_t kDogBody[] = {57, 58, 59, 60, 61, 62, 0, 24, 12, 36, 19, 43, 20, 21, 22, 44, 45, 46, 40, 16};
constexpr int8_t kDogFace[] = {56, 51, 39, 15, 63, 64, 17, 41, 65, 65};
// Order matters: 6 and 30 are scaled about 5 and 29 after those have themselves been scaled about
// 52.
constexpr Pivot kDogEars[] = {{5, 52}, {29, 52}, {6, 5}, {30, 29}};
constexpr Pivot kDogFeet[] = {{33, 37}, {34, 37}, {35, 37}, {9, 13}, {10, 13}, {11, 13},
                              {44, 36}, {45, 36}, {46, 36}, {20, 12}, {21, 12}, {22, 12}};
constexpr int8_t kDogLegsBMoved[] = {49, 57, 58, 59, 60, 61, 62};
constexpr int8_t kDogLegsAMoved[] = {1,  2,  3,  25, 26, 27, 4,  5,  6,  28, 29, 30, 32, 38, 8,  14,
                                     52, 53, 51, 56, 39, 15, 63, 64, 54, 55, 50, 17, 41, 65, 65};

// Both leg pairs start from balls 42 and 41, which neither leg list moves, so lengthening the legs
// leaves these two in place.
const TwinBalls kCat = {3,
                        36,
                        3,
                        6,
                        2,
                        kCatBody,
                        37,
                        29,
                        kCatFace,
                        24,
                        kCatEars,
                        kCatFeet,
                        {{{42, 1, 33, 26}, {41, 0, 32, 25}}, kCatLegsBMoved},
                        {{{42, 64, 13, 39}, {41, 63, 12, 38}}, kCatLegsAMoved}};

const TwinBalls kDog = {49,
                        54,
                        49,
                        50,
                        48,
                        kDogBody,
                        55,
                        53,
                        kDogFace,
                        52,
                        kDogEars,
                        kDogFeet,
                        {{{36, 24, 40, 43}, {12, 0, 16, 19}}, kDogLegsBMoved},
                        {{{37, 47, 31, 42}, {13, 23, 7, 18}}, kDogLegsAMoved}};

// The tables name balls of the fixed 67-ball numbering.
constexpr int kTwinBallCount = XSpeciesInfo::kSpeciesBalls;

using glomzmath::Pos;

// Positions are stored in 16 bits, so 32768 comes back as -32768. Rotations are left alone.
void SetPosWrapped(XPointRot3_16& b, const Vec& v)
{
    b.x = int16_t(v.x);
    b.y = int16_t(v.y);
    b.z = int16_t(v.z);
}

void MoveBy(XPointRot3_16& b, const Vec& d) { SetPosWrapped(b, Pos(b) + d); }

// The square root rounded down: a sum of 50 gives 7. The loops correct rounding in the
// floating-point root, so r * r <= sq < (r + 1) * (r + 1) holds on return.
int64_t Length(const Vec& v)
{
    const int64_t sq = int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z;
    int64_t r = int64_t(std::sqrt(double(sq)));
    while (r * r > sq) --r;
    while ((r + 1) * (r + 1) <= sq) ++r;
    return r;
}

// e units along d, pointing against it: from the end d was measured to, towards its start.
Vec Along(const Vec& d, int e)
{
    // With the moved ball at z 300 and its anchor at 100, d.z is -200 and e = 10 gives +10, away
    // from the anchor. Two balls in one spot give no direction and so no shift.
    const int64_t length = Length(d);
    if (length == 0) return {};
    return {int32_t(-(int64_t(e) * d.x) / length), int32_t(-(int64_t(e) * d.y) / length),
            int32_t(-(int64_t(e) * d.z) / length)};
}

// 100 leaves p in place, 0 puts it on c, and more pushes it outwards: p 30, c 10 and 150 percent
// give 10 + 20 * 150 / 100 = 40.
Vec ScaleAbout(const Vec& p, const Vec& c, int percent)
{
    return {int32_t(c.x + int64_t(p.x - c.x) * percent / 100), int32_t(c.y + int64_t(p.y - c.y) * percent / 100),
            int32_t(c.z + int64_t(p.z - c.z) * percent / 100)};
}

Vec Half(const Vec& v) { return {v.x / 2, v.y / 2, v.z / 2}; }

// The direction from alignB to alignA in the x-z plane, in 256ths of a turn: dx 0 and dz 100 give
// 64. Balls closer than about 22 units in that plane give kNoAlignment.
void UpdateAlignment(const XPointRot3_16* b, const TwinBalls& t, int32_t& alignment)
{
    const int dx = b[t.alignA].x - b[t.alignB].x;
    const int dz = b[t.alignA].z - b[t.alignB].z;
    if ((dx == 0 && dz == 0) || int64_t(dx) * dx + int64_t(dz) * dz < 500) {
        alignment = XGlomzData::kNoAlignment;
        return;
    }
    alignment = int32_t(std::lround(std::atan2(double(dz), double(dx)) * 256.0 / (2 * std::numbers::pi)));
}

void ExtendBody(XPointRot3_16* b, const TwinBalls& t, int e)
{
    // Worked out once, before any ball moves, so the whole list shifts by the same amount.
    const Vec m = Along(Pos(b[t.bodyAnchor]) - Pos(b[t.bodyMoved]), e);
    MoveBy(b[t.bodyMoved], m);
    for (int8_t ball : t.bodyBalls) MoveBy(b[ball], m);
    MoveBy(b[t.bodyHalf], Half(m));
}

void ExtendFace(XPointRot3_16* b, const TwinBalls& t, int e)
{
    const Vec m = Along(Pos(b[t.faceBase]) - Pos(b[t.faceTip]), e);
    MoveBy(b[t.faceTip], m);
    for (int8_t ball : t.faceBalls) MoveBy(b[ball], m);
}

void EnlargeHead(XPointRot3_16* b, int numBalls, const Zavev& z, const TwinBalls& t)
{
    const int p = z.mHeadEnlargement[0] - z.mHeadEnlargement[1];
    // The centre scales onto itself, so it stays a fixed reference throughout the loop even if it
    // lies in the head area.
    for (int ball = 0; ball < numBalls; ++ball)
        if (XSpeciesInfo::IsHeadArea(z.GetBodyArea(ball))) SetPosWrapped(b[ball], ScaleAbout(Pos(b[ball]), Pos(b[t.headCentre]), p));
}

void ScaleAboutCentres(XPointRot3_16* b, std::span<const Pivot> list, int percent)
{
    for (const Pivot& pivot : list) SetPosWrapped(b[pivot.ball], ScaleAbout(Pos(b[pivot.ball]), Pos(b[pivot.centre]), percent));
}

// Keeps the direction: (0, 30, 40) has length 50, and 10 added gives (0, 36, 48). A zero segment
// has no direction and stays zero.
Vec Lengthen(const Vec& segment, int added)
{
    const int64_t length = Length(segment);
    if (length == 0) return segment;
    return {int32_t(segment.x * (length + added) / length), int32_t(segment.y * (length + added) / length),
            int32_t(segment.z * (length + added) / length)};
}

// One pair of chains: the first ball of each stays, the segments lengthen, and the listed balls follow the
// midpoint of the two last balls. Answers that midpoint's change.
Vec ExtendChains(XPointRot3_16* b, const LegChains& legs, int value)
{
    const int8_t(&c)[2][4] = legs.chains;
    // Must be taken before the loops below overwrite the end balls.
    const Vec before = Half(Pos(b[c[0][3]]) + Pos(b[c[1][3]]));
    for (const auto& chain : c) {
        Vec segments[3];
        // All three segments are read first, because the next loop writes the balls they are
        // measured between.
        for (int i = 0; i < 3; ++i) segments[i] = Pos(b[chain[i + 1]]) - Pos(b[chain[i]]);
        Vec at = Pos(b[chain[0]]);
        for (int i = 0; i < 3; ++i) {
            // A value of 10 adds 2, 10 and 10 to the three segments; values from 1 to 4 leave the
            // first one unchanged.
            at = at + Lengthen(segments[i], i == 0 ? value / 5 : value);
            SetPosWrapped(b[chain[i + 1]], at);
        }
    }
    const Vec change = Half(Pos(b[c[0][3]]) + Pos(b[c[1][3]])) - before;
    for (int8_t ball : legs.moved) MoveBy(b[ball], change);
    return change;
}

void ExtendLegs(XPointRot3_16* b, const TwinBalls& t, int a, int bValue)
{
    const Vec first = ExtendChains(b, t.legsB, bValue);
    const Vec second = ExtendChains(b, t.legsA, a);
    // Half the sum is the mean of both shifts: -20 and -10 in y move bodyHalf by -15.
    MoveBy(b[t.bodyHalf], Half(first + second));
}

// Each offset is turned by the rotation of its reference ball and then added to the moved ball.
// Where the reference ball stands plays no part.
void MoveGlomz(XPointRot3_16* b, int numBalls, const Zavev& z)
{
    for (int i = 0; i < z.mNumMoves; ++i) {
        const BallMove& m = z.mMoves[i];
        // Moves of added balls are the model's business; frames hold base balls only.
        if (m.ball < 0 || m.ball >= numBalls || m.relative < 0 || m.relative >= numBalls) continue;
        Vec offset(m.dx, m.dy, m.dz);
        const XPointRot3_16& ref = b[m.relative];
        XGlomz::sRotatePoint(offset, ref.rotY, ref.rotZ, ref.rotX, 0);
        MoveBy(b[m.ball], offset);
    }
}

// The first ball stays and the second slides along the line through both. Entries run in order, so
// a ball placed by one can be the fixed end of a later one.
void ProjectGlomz(XPointRot3_16* b, int numBalls, const Zavev& z)
{
    for (int i = 0; i < z.mNumProjections; ++i) {
        const BallProject& p = z.mProjections[i];
        if (p.first < 0 || p.first >= numBalls || p.second < 0 || p.second >= numBalls) continue;
        SetPosWrapped(b[p.second], ScaleAbout(Pos(b[p.second]), Pos(b[p.first]), p.percent));
    }
}

const TwinBalls* TwinOf(int species)
{
    if (species == kSpeciesCat) return &kCat;
    if (species == kSpeciesDog) return &kDog;
    return nullptr;
}

} // namespace

// Changes the loaded group in place, so a second run on the same data would add to the first. Cats
// and dogs get the table-driven steps as well as moves and projections, kSpeciesNone only the
// latter two, other species nothing.
void XGlomzData::ModifyRawGlomzData(int group)
{
    Zavev* z = mOwner ? mOwner->GetZavev() : nullptr;
    XBallGroup* g = GetGroup(group);
    if (!z || !g || !g->GetAddress()) return;
    auto* data = static_cast<uint8_t*>(g->GetAddress());
    // Group ends are cumulative: ends of 10 and 25 make group 1 the frames 10 to 24.
    const int start = group > 0 ? mGroupEnds[group - 1] : 0;
    const TwinBalls* twin = TwinOf(z->mSpecies);
    if (!twin && z->mSpecies != kSpeciesNone) return;
    // The tables index balls up to 65, so a smaller set would be read past its frame's balls.
    if (twin && mNumBalls < kTwinBallCount) return;
    for (int index = start; index < mGroupEnds[group]; ++index) {
        XPointRot3_16* b = FrameInGroup(data, index)->Balls();
        if (twin) {
            const TwinBalls& t = *twin;
            // Measured on the positions as loaded, before body extension shifts alignA, which is
            // also bodyMoved in both tables.
            UpdateAlignment(b, t, mAlignment[index]);
            if (z->mBodyExtension != 0) ExtendBody(b, t, z->mBodyExtension);
            if (z->mLegExtension[0] != 0 || z->mLegExtension[1] != 0)
                ExtendLegs(b, t, z->mLegExtension[0], z->mLegExtension[1]);
            if (z->mFaceExtension != 0) ExtendFace(b, t, z->mFaceExtension);
            if (z->mHeadEnlargement[0] != 100) EnlargeHead(b, mNumBalls, *z, t);
            if (z->mEarExtension != 100) ScaleAboutCentres(b, t.ears, z->mEarExtension);
            if (z->mFeetEnlargement[0] != 100) ScaleAboutCentres(b, t.feet, z->mFeetEnlargement[0] - z->mFeetEnlargement[1]);
        }
        if (z->mNumMoves > 0) MoveGlomz(b, mNumBalls, *z);
        // Runs after the moves, so it scales from the moved positions.
        if (z->mNumProjections > 0) ProjectGlomz(b, mNumBalls, *z);
    }
}

// Applies leg changes alone, to balls the caller hands in, with amounts from mods instead of the
// breed's description.
void XGlomzData::DoSpeciesSpecificMods(XPointRot3_16* balls, const BallMods& mods)
{
    Zavev* z = mOwner ? mOwner->GetZavev() : nullptr;
    const TwinBalls* twin = z ? TwinOf(z->mSpecies) : nullptr;
    if (!twin || mNumBalls < kTwinBallCount) return;
    if (mods.legA != 0 || mods.legB != 0) ExtendLegs(balls, *twin, mods.legA, mods.legB);
}
