/*
 * Keeps the part of a body description that depends on the species: the body area of each ball,
 * the key balls, the eyes and the counts drawn from the areas. Values start from SetDefaults; a
 * cat or dog then takes its areas from a fixed table through InitBodyAreaDefaults, and
 * ParseBodyAreas may replace them from the file's sections. Code that writes mBodyArea has to call
 * FixupBodyAreas afterwards, since the counts do not follow by themselves. IsBallPartOf and
 * GetTraitFromBall translate areas into traits, and StreamOut writes sections back as text.
 */
#include "Model/description/XSpeciesInfo.h"

#include "Engine/core/XApex.h"
#include "Model/description/ZavevCache.h"
#include "Platform/Trace.h"

#include <ostream>

namespace {

// Indexed by EBodyArea, so the order must follow that enum. A null key makes ParseBodyAreas and
// StreamOut skip the area.
constexpr const char* kAreaKeys[kAreaCount] = {
    nullptr,
    "[Body Balls]",
    "[Right Leg Balls]",
    "[Left Leg Balls]",
    "[Right Hand Balls]",
    "[Left Hand Balls]",
    "[Right Foot Balls]",
    "[Left Foot Balls]",
    "[Head Balls]",
    "[Right Arm Balls]",
    "[Left Arm Balls]",
    "[Right Ear Balls]",
    "[Left Ear Balls]",
    "[Tail Balls]",
    "[Whisker Balls]",
    "[Jowlz Balls]",
    nullptr,
    "[Right Brow Balls]",
    "[Left Brow Balls]",
    "[Extra Balls]",
    "[Extra Head Balls]",
};

// Also in EBodyArea order. Ears, whiskers, jowlz, tongue, brows and extra head balls count as
// head; the plain extra area, 19, does not.
constexpr bool kHeadArea[kAreaCount] = {false, false, false, false, false, false, false, false, true, false, false,
                                        true,  true,  false, true,  true,  true,  true,  true,  false, true};

// Entry n is the EBodyArea value of ball n: ball 0 has 3, the left leg, and balls 43 to 48 have
// 13, the tail.
constexpr int32_t kCatAreas[XSpeciesInfo::kSpeciesBalls] = {
    3,  2,  1,  1,  15, 15, 1,  15, 12, 12, 11, 11, 10, 9,  8,  8,  5,  5,  5,  4,  4,  4,  5,
    4,  8,  3,  2,  8,  8,  15, 15, 15, 3,  2,  7,  6,  8,  15, 10, 9,  15, 7,  6,  13, 13, 13,
    13, 13, 13, 7,  7,  7,  6,  6,  6,  16, 16, 14, 14, 14, 14, 14, 14, 10, 9,  0,  0};

constexpr int32_t kDogAreas[XSpeciesInfo::kSpeciesBalls] = {
    3,  18, 18, 18, 12, 12, 12, 10, 8,  5,  5,  5,  7,  5,  8,  15, 3,  15, 10, 3,  7,  7,  7,
    10, 2,  17, 17, 17, 11, 11, 11, 9,  8,  4,  4,  4,  6,  4,  8,  15, 2,  15, 9,  2,  6,  6,
    6,  9,  1,  1,  1,  15, 8,  15, 8,  15, 15, 13, 13, 13, 13, 13, 13, 16, 16, 0,  0};

} // namespace

const char* XSpeciesInfo::GetBodyAreaKey(int area) { return area >= 0 && area < kAreaCount ? kAreaKeys[area] : nullptr; }

bool XSpeciesInfo::IsHeadArea(int area) { return area >= 0 && area < kAreaCount && kHeadArea[area]; }

const int32_t* XSpeciesInfo::GetSpeciesBodyAreas(int species)
{
    if (species == kSpeciesCat) return kCatAreas;
    if (species == kSpeciesDog) return kDogAreas;
    return nullptr;
}

void XSpeciesInfo::SetDefaults()
{
    mValid = false;
    mNumBaseBalls = -1;
    mNumAddBalls = mNumAddBalls2 = 0;
    mVersion = 1;
    mSpecies = kSpeciesNone;
    for (int32_t& c : mAreaCounts) c = 0;
    mNumHeadBalls = 0;
    mBodyArea = decltype(mBodyArea)();
    for (int32_t& k : mKeyBalls) k = -1;
    mKeyFlag1 = mKeyFlag2 = mKeyFlag3 = false;
    for (int32_t& e : mEyes) e = -1;
}

void XSpeciesInfo::InitBodyAreaDefaults()
{
    const int32_t* areas = GetSpeciesBodyAreas(mSpecies);
    if (!areas) return;
    for (int i = 0; i < kSpeciesBalls; ++i) mBodyArea[i] = areas[i];
}

void XSpeciesInfo::DeriveKeyFlags()
{
    // The other two flags build on this one, so key ball 6 or 3 alone sets nothing.
    mKeyFlag1 = mKeyBalls[4] >= 0 && mKeyBalls[5] >= 0;
    mKeyFlag2 = mKeyFlag1 && mKeyBalls[6] >= 0;
    mKeyFlag3 = mKeyFlag1 && mKeyBalls[3] >= 0;
}

void XSpeciesInfo::ParseKeyBalls(ZavevCache& cache)
{
    if (cache.SetFilePosition("[Key Balls]")) {
        // The old list is cleared first, so a section with fewer than ten lines leaves the
        // remaining key balls at -1.
        for (int32_t& k : mKeyBalls) k = -1;
        mKeyFlag1 = mKeyFlag2 = mKeyFlag3 = false;
        for (int i = 0; i < kNumKeyBalls && cache.GetAOneIntLine(mKeyBalls[i]); ++i)
            cache.CheckBall(mKeyBalls[i], "[Key Balls]", true);
    }
    DeriveKeyFlags();
    if (cache.SetFilePosition("[Eyes]")) {
        cache.GetATwoIntLine(mEyes[0], mEyes[1]);
        cache.GetATwoIntLine(mEyes[2], mEyes[3]);
        for (int32_t e : mEyes) cache.CheckBall(e, "[Eyes]", true);
    }
}

void XSpeciesInfo::ParseBodyAreas(ZavevCache& cache)
{
    if (mSpecies == kSpeciesNone || mVersion >= 2) {
        // Sections are read in area order, not file order, so a ball listed under both head and
        // tail ends up with 13, the tail.
        for (int area = 1; area < kAreaCount; ++area) {
            const char* key = kAreaKeys[area];
            if (!key || !cache.SetFilePosition(key)) continue;
            int32_t ball;
            while (cache.GetAOneIntLine(ball)) mBodyArea[cache.CheckBall(ball, key)] = area;
        }
    }
    // This is the plain recount, without the whisker marking that Zavev adds in its own version.
    XSpeciesInfo::FixupBodyAreas();
}

void XSpeciesInfo::FixupBodyAreas()
{
    for (int32_t& c : mAreaCounts) c = 0;
    mNumHeadBalls = 0;
    const int inUse = GetNumBallsInUse() < kMaxBalls ? GetNumBallsInUse() : kMaxBalls;
    for (int ball = 0; ball < inUse; ++ball) {
        const int area = mBodyArea[ball];
        if (area < 0 || area >= kAreaCount) continue;
        ++mAreaCounts[area];
        if (kHeadArea[area]) ++mNumHeadBalls;
    }
}

bool XSpeciesInfo::IsBallPartOf(int ball, ETrait trait) const
{
    const int area = GetBodyArea(ball);
    switch (trait) {
    case kTraitEars: return area == kAreaRightEar || area == kAreaLeftEar;
    case kTraitHead:
        // Ears and whiskers are head areas but also traits of their own, so they are taken out
        // here; jowlz, tongue and brows stay.
        return IsHeadArea(area) && area != kAreaRightEar && area != kAreaLeftEar && area != kAreaWhisker;
    case kTraitWhiskers: return area == kAreaWhisker;
    case kTraitFeet: return area >= kAreaRightHand && area <= kAreaLeftFoot;
    case kTraitLegs:
        return area == kAreaRightLeg || area == kAreaLeftLeg || area == kAreaRightArm || area == kAreaLeftArm;
    case kTraitTail: return area == kAreaTail;
    case kTraitBody: return area == kAreaBody;
    default: return false;
    }
}

ETrait XSpeciesInfo::GetTraitFromBall(int ball) const
{
    // IsBallPartOf is virtual, so a derived class can claim kTraitFur, which the version in this
    // class answers with false. There, a ball of area 0 or 19 matches nothing and gives
    // kTraitCount.
    for (int trait = kTraitEars; trait <= kTraitFur; ++trait)
        if (IsBallPartOf(ball, ETrait(trait))) return ETrait(trait);
    return kTraitCount;
}

void XSpeciesInfo::StreamOut(std::ostream& out) const
{
    // A cat or dog gets its areas from the fixed table, so area sections are written for species
    // none, and there for base balls.
    if (mSpecies == kSpeciesNone) {
        const int base = GetBaseBallCount() < kMaxBalls ? GetBaseBallCount() : kMaxBalls;
        for (int area = 1; area < kAreaCount; ++area) {
            if (!kAreaKeys[area]) continue;
            bool any = false;
            for (int ball = 0; ball < base && !any; ++ball) any = mBodyArea[ball] == area;
            if (!any) continue;
            out << kAreaKeys[area] << '\n';
            for (int ball = 0; ball < base; ++ball)
                if (mBodyArea[ball] == area) out << ball << '\n';
        }
    }
    out << "[Eyes]\n" << mEyes[0] << ' ' << mEyes[1] << '\n' << mEyes[2] << ' ' << mEyes[3] << '\n';
    bool anyKey = false;
    for (int32_t k : mKeyBalls) anyKey = anyKey || k >= 0;
    // Once one key ball is set, ten lines are written, -1 included, because ParseKeyBalls knows a
    // key ball by the position of its line.
    if (anyKey) {
        out << "[Key Balls]\n";
        for (int32_t k : mKeyBalls) out << k << '\n';
    }
}
