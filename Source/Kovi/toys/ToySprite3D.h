// A toy built from the ball model: it has a body description and scripts of its own, turns and rolls, and can be
// held in a pet's mouth, between its paws, in the hand, or by a pet's mouth while the hand pulls the other end.
// The pets' states say how it is held; the toy works out the geometry.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

#include <memory>

class PetSprite;
class Zavev;

// Tunes one call of AlignToPoints.
struct AlignToyPoints {
    bool mayGrow = false;
    bool mayShrink = false;
    int firstBall = -1;  // -1: the toy's mouth ball
    int secondBall = -1; // -1: the toy's hand ball
    bool pinFirst = true;
    bool pinSecond = false;
    // Aims of "PreRotation", "PreRoll" and "PreTilt"; -129 takes the toy's tugging entries.
    int angles[3] = {-129, -129, -129};
    int stretchLimit = -1; // -1: the toy's own
};

class ToySprite3D : public ToySprite {
public:
    // An unset angle.
    static constexpr int kNoAngle = -129;
    // The pose drivers the holding angles aim, and which of their three entries each use takes.
    enum HoldUse { kHoldTugging = 0, kHoldMode0 = 1, kHoldMode1 = 2 };

    ToySprite3D();
    ~ToySprite3D() override;

    // The operations this class adds, in slot order.
    virtual void RunUpdateTugging();
    virtual void AlignToPet(PetSprite* pet, bool now, bool addPetOffsets, bool keepRotation);
    virtual PetSprite* FindClosestPet();
    virtual void PutToyInMouth(PetSprite* pet);
    virtual void PutToyInHand();
    virtual void AlignHeldToyToPet(PetSprite* pet);
    virtual int GetToyDistFromPetMouth(PetSprite* pet);
    // The cursor's distance from the pet's mouth (truncated); 0 without a pet.
    virtual int GetHandDistFromPetMouth(PetSprite* pet);
    virtual int GetHandDistFromHandBall();
    virtual void AlignToPoints(const BallState* petState, const XPoint& a, const XPoint& b,
                               const AlignToyPoints* record);
    virtual UBall GetSnapToUBall();
    // The body "\KviFiles\FOLDER\NAME.lnz" and scripts "NAME.scp" (FOLDER defaults to NAME); a name or folder
    // that is not one plain name loads neither.
    virtual void InitToyLnzAndScp(const char* name, unsigned int scriptParam, const char* folder);
    virtual int GetGrabbedX() { return 0; }
    virtual int GetGrabbedY() { return 0; }
    virtual int GetGrabbedZ() { return 0; }
    virtual int GetRestingX(bool) { return 0; }
    virtual int GetRestingY(bool) { return 0; }
    // A fresh roll of -8 to 8.
    virtual int GetRestingZ(bool);

    void InitToyResources() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    void MarkIfChanged() override;
    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void RunUpdate() override;

    // Spins after a throw: "roll" drifts 16 to 31 either way.
    void Toss();
    // Comes to rest: the resting pose, the extra drivers back to 0.
    void Rest(bool fresh);

    // The pet at the other end of a tug (or suckling); null when none or when that pet is gone. Set and cleared
    // by the pet's states.
    PetSprite* GetTuggingPet() const;
    void SetTuggingPet(PetSprite* pet);
    // 0 and 1: held in the mouth; 2: between two of the pet's balls; 3: in the mouth while the other end is pulled.
    E3DToyAttach GetTugMode() const { return mTugMode; }
    void SetTugMode(E3DToyAttach mode) { mTugMode = mode; }
    // Where the hand holds the toy on the screen: its hand ball.
    XPoint GetGrabBallPoint();
    // How far a pull has stretched the toy: its scale adjustment (0 unstretched, below 0 shrunk).
    int GetTugStretch() const { return mScaleAdjust; }

    int GetMouthBall() const { return mMouthBall; }
    int GetHandBall() const { return mHandBall; }
    bool GetTugStretchOn() const { return mTugStretchOn; }
    void SetTugStretchOn(bool on) { mTugStretchOn = on; }
    int GetStretchLimit() const { return mStretchLimit; }
    int GetScaleAdjust() const { return mScaleAdjust; }
    int GetBaseScale() const { return mBaseScale; }
    Zavev* GetZavev() const { return mZavev.get(); }

protected:
    // The toy's screen point of one of its balls (-1: the model's default ball, its draw point).
    XPoint ToyBallPoint(int ball);
    XPoint SnapPoint(PetSprite& pet);
    void AimHoldingAngles(int use);
    // Aims "roll" and "tilt" so the toy runs from the pet's mouth towards the other point.
    void AimAtHold(XPoint mouth, XPoint other);
    // Poses the model at the current scale adjustment.
    void ApplyScale();

    int mMouthBall = -1;
    int mHandBall = -1;
    bool mTugStretchOn = false;
    int mStretchLimit = 1000;
    // "PreTilt", "PreRotation", "PreRoll": entries for tugging, attach mode 0 and attach mode 1.
    int mPreTilt[3] = {12, 0, 0};
    int mPreRotation[3] = {0, 0, -64};
    int mPreRoll[3] = {64, 0, 0};
    int mBaseScale = 100;
    int mSizeScale = 100;
    int mScaleAdjust = 0;
    std::unique_ptr<Zavev> mZavev;
    XTRefCountSmartPtr<XGlomz> mToyModel;

private:
    XTSmartPtr<VrelSprite> mTuggingPet;
    E3DToyAttach mTugMode = 1;
};
