// The species-level part of every body description: ball counts, version and species, the body area of each
// ball, the key balls and the eyes, and which looks trait a ball belongs to.
#pragma once
#include "Engine/core/XStruct.h"

#include <cstdint>
#include <iosfwd>

class ZavevCache;

enum ESpecies : int32_t {
    kSpeciesNone = 0,
    kSpeciesCat = 1,
    kSpeciesDog = 2,
};

// The looks traits of heredity; the ones from 3 to 10 name body parts.
enum ETrait : int32_t {
    kTraitNone = 0,
    kTraitPrimary = 1,
    kTraitSize = 2,
    kTraitEars = 3,
    kTraitHead = 4,
    kTraitWhiskers = 5,
    kTraitFeet = 6,
    kTraitLegs = 7,
    kTraitTail = 8,
    kTraitBody = 9,
    kTraitFur = 10,
    kTraitTongue = 11,
    kTraitEyeColor = 12,
    kTraitEyelidColor = 13,
    kTraitMarkingFactor = 19,
    kTraitSpotFactor = 20,
    kTraitSpot1 = 21,
    kTraitSpot2 = 22,
    kTraitLegOffset = 23,
    kTraitBodyOffset = 24,
    // No body part.
    kTraitCount = 25,
};

enum EBodyArea : int32_t {
    kAreaNone = 0,
    kAreaBody = 1,
    kAreaRightLeg = 2,
    kAreaLeftLeg = 3,
    kAreaRightHand = 4,
    kAreaLeftHand = 5,
    kAreaRightFoot = 6,
    kAreaLeftFoot = 7,
    kAreaHead = 8,
    kAreaRightArm = 9,
    kAreaLeftArm = 10,
    kAreaRightEar = 11,
    kAreaLeftEar = 12,
    kAreaTail = 13,
    kAreaWhisker = 14,
    kAreaJowlz = 15,
    kAreaTongue = 16,
    kAreaRightBrow = 17,
    kAreaLeftBrow = 18,
    kAreaExtra = 19,
    kAreaExtraHead = 20,
    kAreaCount = 21,
};

class XSpeciesInfo {
public:
    static constexpr int kMaxBalls = 512;
    static constexpr int kNumKeyBalls = 10;
    // The fixed ball numbering of cats and dogs.
    static constexpr int kSpeciesBalls = 67;

    XSpeciesInfo() { XSpeciesInfo::SetDefaults(); }
    virtual ~XSpeciesInfo() = default;
    virtual bool IsBallPartOf(int ball, ETrait trait) const;

    void SetDefaults();
    bool IsValid() const { return mValid; }

    // Species 1 and 2 put their 67 default areas on balls 0 to 66; others leave the table alone.
    void InitBodyAreaDefaults();
    void ParseKeyBalls(ZavevCache& cache);
    // Ignored for a cat or dog file below version 2.
    void ParseBodyAreas(ZavevCache& cache);
    // Recounts the balls of every area and the head balls.
    void FixupBodyAreas();
    ETrait GetTraitFromBall(int ball) const;
    void StreamOut(std::ostream& out) const;

    // The section key of an area, null for area 0 and the tongue.
    static const char* GetBodyAreaKey(int area);
    static bool IsHeadArea(int area);
    static const int32_t* GetSpeciesBodyAreas(int species);

    int GetBodyArea(int ball) const { return ball >= 0 && ball < kMaxBalls ? mBodyArea[ball] : 0; }
    // Base balls plus added balls; a base count not known yet counts as none.
    int GetNumBallsInUse() const { return (mNumBaseBalls > 0 ? mNumBaseBalls : 0) + mNumAddBalls; }
    int GetBaseBallCount() const { return mNumBaseBalls > 0 ? mNumBaseBalls : 0; }

    bool mValid = false;
    int32_t mNumBaseBalls = -1;
    int32_t mNumAddBalls = 0;
    int32_t mNumAddBalls2 = 0;
    int32_t mVersion = 1;
    int32_t mSpecies = kSpeciesNone;
    int32_t mAreaCounts[kAreaCount] = {};
    int32_t mNumHeadBalls = 0;
    tlarray<int32_t, kMaxBalls> mBodyArea;
    int32_t mKeyBalls[kNumKeyBalls] = {};
    // 1: key balls 4 and 5 set; 2: and key ball 6; 3: and key ball 3.
    bool mKeyFlag1 = false;
    bool mKeyFlag2 = false;
    bool mKeyFlag3 = false;
    // The two eyes, then their two irises.
    int32_t mEyes[4] = {};

protected:
    void DeriveKeyFlags();
};
