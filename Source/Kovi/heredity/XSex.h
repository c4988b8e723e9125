// Mixing two parents' body descriptions: a phenotype names for each body part the ancestor it comes from, and
// the mixer builds one new description from those parts, its colours and its spots.
#pragma once
#include "Kovi/heredity/XPhenotype.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/Zavev.h"

#include <cstdint>
#include <memory>

class XGlomz;
class XGlomzQuick;

class XSex : public Zavev {
public:
    // The model gives the frames the parts are measured on; without one, sizes and ear offsets stay as drawn.
    explicit XSex(const XGlomz* model);
    ~XSex() override;

    // The phenotype's description, built in this mixer, which is returned.
    virtual XSex& MixTraits(const XPhenotype& phenotype);
    virtual void ResetBeforeMixTraits();
    virtual void InitFromBaseLNZ(const Zavev& a);
    virtual void CleanAfterGeometryTraits();
    // The size difference that draws the ancestor's ball at its own size within the child's scales.
    virtual int CalcBallSizeDiff(int ball, int baseSize, const Zavev& a);
    // The ancestor's base size of a ball as its head and feet enlargements drew it.
    virtual int GetEffectiveBaseTongueSize(int ball, const Zavev& a);
    virtual int CalcOutlineColor(int color, int otherColor, int drawMode, bool sameRampHides);
    // The fur colour area (0 to 4) of an ancestor's ball, -1 for none.
    virtual int GetFurColorTraitArea(const Zavev& a, int ball);
    virtual void CopyBallInfo(int ball, const Zavev& a, ETrait trait);
    virtual void CopyZavevInfo(const Zavev& a, ETrait trait);
    virtual bool CheckForExtraOffset(const Zavev& a, ETrait trait);
    // The mean place of the area's balls from the head centre on the ancestor's stand frame, in head terms.
    virtual bool GetAverageEarOffset(const Zavev& a, EBodyArea area, XTVector3<int32_t>& offset);
    virtual void CheckForBaseOffset(const Zavev& a, ETrait trait);
    virtual int FindMyBallIndex(int ball, const Zavev& a, ETrait trait);
    // The mixer's ball for an ancestor's ball, -1 for none.
    virtual int GetMyBallIndex(int ball, const Zavev& a, ETrait trait);
    virtual int GetMyTextureIndex(int ball, const Zavev& a);
    virtual int GetMyTextureIndexByTextureIndex(int texture, const Zavev& a);
    virtual void SetMyTextureInfo(TextureInfo& info, int ball, const Zavev& a);
    virtual void SetBaseTexture(const Zavev& a);
    virtual void SetBallTextureAndColor(int ball, const Zavev& a);
    virtual bool MatchClothingAndTrait(EClothType type, ETrait trait);
    // The ball leaves its area for the one whose fur colour is the ramp (none when no area has it).
    virtual void ChangeColorArea(int ball, int ramp);
    virtual void AddPaintBall(int ball, const PaintBallInfo& paint, const Zavev& a);
    virtual void MixClothingAdjustment(const Zavev& a, ETrait trait);
    virtual void MixGeometry(const Zavev& a, ETrait trait);
    virtual void MixFur(const Zavev& a);
    virtual void MixFurColors(const Zavev& a);
    // One marking of the ancestor: its balls in the marking's colour, its paint balls added.
    virtual void MixInPaintBallsFromGroup(int group, const Zavev& a);
    virtual void MixPrimaryMarkingPaintBalls(const Zavev& a);
    virtual void MixPawMarkingPaintBalls(const Zavev& a);
    virtual void MixTongueColor(const Zavev& a);
    virtual void MixEyeColor(int color);
    virtual void MixEyeLidColor(int color);
    virtual void MixWhiskers(const Zavev& a);
    virtual void MixSpot(ETrait trait);
    virtual void DoMixSpot(const Zavev& a);
    virtual void FixupEyeSizes();
    virtual bool CanAttach(int a, int b);
    virtual bool OkProjectBalls(const Zavev& a, const BallProject& projection);

    const XPhenotype& GetPhenotype() const { return mPhenotype; }

private:
    struct MapEntry {
        const Zavev* source;
        int32_t ball;
        int32_t trait;
    };
    struct MarkingEntry {
        const Zavev* source;
        int32_t group;
    };

    const Zavev& Ancestor(int trait) const;
    static double SizeScale(const Zavev& a);
    int DrawnSizeDiff(int ball, int baseSize, int theirDiff, const Zavev& a);
    int BaseSize(int ball) const;
    int AreaFactor(const Zavev& z, int area) const;
    bool IsEyeBall(const Zavev& z, int ball) const;
    // A ball whose colour stands apart from its fur area without belonging to a marking.
    bool IsSpotBall(const Zavev& a, int ball) const;
    void SetBallColor(int ball, int color);
    // A colour moved onto a ramp, its shade kept (shade 2 for a colour off the ramps).
    static int OnRamp(int color, int ramp);

    std::unique_ptr<XGlomzQuick> mFrames;
    int32_t mBaseSizes[kMaxBalls] = {};
    XPhenotype mPhenotype;
    tlvector<MapEntry> mBallMap;
    tlvector<MarkingEntry> mMarkingsDone;
};

// Fills the child's adult and young descriptions from its phenotype, measured on the model's frames (may be
// null).
void DoLnzMate(Zavev& adult, Zavev& young, XPhenotype& phenotype, const XGlomz* model);
// Mixes the phenotype straight into the model's description and reloads the model: a preview.
void TestMate(const XPhenotype& phenotype, XGlomz& model);
