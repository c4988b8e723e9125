/*
 * Poses toys that have a ball model instead of a main picture. InitToyLnzAndScp builds the model
 * and its first pose; afterwards most methods set targets on the fudgers (tilt, rotation, roll and
 * their "pre" versions) or shift the draw rectangle so that a chosen ball meets a mouth or the
 * cursor. Adjective 10 carries the state between drop and update: Toss sets it to 3, and RunUpdate
 * calls Rest once the toy has slowed down. Angles are in 256ths of a turn.
 */
#include "Kovi/toys/ToySprite3D.h"

#include "Engine/core/XMath.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Oberon.h"
#include "Model/description/Zavev.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cmath>
#include <cstdio>

namespace {

// A spin lasts while the toy moves faster than this.
constexpr double kSpinSpeed = 30.0;

// An angle in 256ths of a turn, rounded half away from zero; two zero inputs give 0.
int TurnAngle(double y, double x)
{
    if (y == 0 && x == 0) return 0;
    // Equal y and x above 0 give 32, an eighth of a turn; y alone gives 64.
    return int(std::lround(std::atan2(y, x) * 128.0 / M_PI));
}

int Normalised(int angle)
{
    while (angle > 128) angle -= 256;
    while (angle < -128) angle += 256;
    // Brings sums back to half a turn either way: 200 becomes -56. Both 128 and -128 are left as
    // they are.
    return angle;
}

XPoint CursorPoint()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mCursorHistory[0] : XPoint();
}

// How far the held end stands out of the screen for the toy's turn: a fifth of 256 x its cosine.
int HoldDepth(int rotation) { return theCosTablePtr[Normalised(rotation)] / 5; }

int Distance(XPoint a, XPoint b) { return int(std::hypot(double(a.x) - b.x, double(a.y) - b.y)); }

} // namespace

ToySprite3D::ToySprite3D() = default;

ToySprite3D::~ToySprite3D() = default;

// Null both when nothing tugs and when the sprite held is not a pet.
PetSprite* ToySprite3D::GetTuggingPet() const { return dynamic_cast<PetSprite*>(mTuggingPet.get()); }

void ToySprite3D::SetTuggingPet(PetSprite* pet) { mTuggingPet = pet; }

XPoint ToySprite3D::ToyBallPoint(int ball) { return GetBallPoint(ball); }

XPoint ToySprite3D::GetGrabBallPoint() { return ToyBallPoint(mHandBall); }

UBall ToySprite3D::GetSnapToUBall() { return UBall(GetAdjValue(EAdj(2)) == 18 ? 19 : 3); }

// The UBall is a number common to pets; it has to be mapped to this pet's own ball before its
// point can be read.
XPoint ToySprite3D::SnapPoint(PetSprite& pet) { return pet.GetBallPoint(pet.MapFromUBall(GetSnapToUBall())); }

// Spreads the resting roll over -8 to 8, a remainder of 0 giving -8 and 16 giving 8. Each call
// uses up a game draw, so asking twice gives two different angles.
int ToySprite3D::GetRestingZ(bool) { return platform::GameDraw() % 17 - 8; }

void ToySprite3D::AimHoldingAngles(int use)
{
    GetFudger(kFudgerPreRotation).SetAimTarget(mPreRotation[use]);
    GetFudger(kFudgerPreRoll).SetAimTarget(mPreRoll[use]);
    GetFudger(kFudgerPreTilt).SetAimTarget(mPreTilt[use]);
}

void ToySprite3D::ApplyScale()
{
    BallState& next = GetNextBallState();
    // Percent becomes 256ths: a base of 100 with an adjustment of -25 gives 192. The adjustment
    // changes the common scale and leaves the ball sizes alone.
    next.commonScale = (mBaseScale + mScaleAdjust) * 256 / 100;
    next.sizeScale = mSizeScale * 256 / 100;
}

void ToySprite3D::InitToyResources()
{
    const std::string name = GetToyFileName();
    // Passing false skips the main picture, as the body comes from the ball model; away art and
    // sounds still load.
    LoadToyResources(name.c_str(), name.c_str(), false);
}

// Loads the body in a fixed order: description, model, scripts, angle limits, scales, then a first
// pose to measure. With no folder given, a name N reads N.lnz and N.scp from the folder N.
void ToySprite3D::InitToyLnzAndScp(const char* name, unsigned int scriptParam, const char* folder)
{
    // Set before the names are checked, so a toy refused a body still stays out of the 2-D groups.
    SetAdjValue(EAdj(5), 100);
    if (!folder) folder = name;
    // Both names come from a module and become parts of paths.
    if (!name || !IsSafeFileName(name) || !IsSafeFileName(folder)) {
        platform::Trace(platform::kTraceWarning, "toy %s: no usable name for its body", mLoadInfo.name);
        return;
    }
    char lnz[256], folderPath[256], scp[256];
    std::snprintf(lnz, sizeof lnz, "\\KviFiles\\%s\\%s.lnz", folder, name);
    std::snprintf(folderPath, sizeof folderPath, "\\KviFiles\\%s\\", folder);
    std::snprintf(scp, sizeof scp, "\\KviFiles\\%s\\%s.scp", folder, name);
    mZavev = std::make_unique<Zavev>(GetLibraryList());
    mToyModel = new XGlomz(GetLibraryList());
    // The description is filled first, since InitGlomz builds the model from it.
    mZavev->LoadZavevFile(lnz, mToyModel.get(), 0);
    mToyModel->InitGlomz(folderPath, mZavev.get(), name);
    InitScriptSprite(mToyModel.get(), int(scriptParam), eScriptSpriteLight);
    LoadScripts(scp, nullptr);
    for (int f : {int(kFudgerTilt), int(kFudgerRotation), int(kFudgerRoll)}) {
        // Half a turn either way, the same range Normalised gives.
        GetFudger(f).SetLowerLim(-128);
        GetFudger(f).SetUpperLim(128);
    }
    mBaseScale = mZavev->mDefaultScales[0];
    mSizeScale = mZavev->mDefaultScales[1];
    // The scales must be in the ball state before the pose below, or the body would be measured at
    // the wrong size.
    ApplyScale();
    SetXYZRotation(GetRestingX(true), GetRestingY(true), GetRestingZ(true), true);
    mToyModel->GetCartesianCoordinates(GetNextBallState());
    // A toy made fresh takes the size of its posed body; one placed already keeps its place.
    if (GetDrawRect().IsEmpty()) {
        const XRect frame = GetNextBallState().frameRect;
        SetDrawRect(XRect(0, 0, frame.Width(), frame.Height()));
    }
    // Copies just the BallPose part, so the shown state starts equal to the next one without
    // touching its other fields.
    static_cast<BallPose&>(GetShownBallState()) = static_cast<const BallPose&>(GetNextBallState());
    PopScript();
}

void ToySprite3D::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    ScriptSprite::Draw(clip, where, port, e);
}

void ToySprite3D::MarkIfChanged()
{
    // A toy is posed outside its steps too (held out, tugged, lined up with a mouth), which moved its rectangle
    // but kept its size: drawn larger than that, it left pieces of itself wherever it had been.
    FitDrawRectToDrawnPose();
    ScriptSprite::MarkIfChanged();
}

int ToySprite3D::GetToyDistFromPetMouth(PetSprite* pet)
{
    // A null pet also gives 0, the same as touching, so callers have to tell the two apart.
    return pet ? Distance(ToyBallPoint(mMouthBall), SnapPoint(*pet)) : 0;
}

int ToySprite3D::GetHandDistFromPetMouth(PetSprite* pet) { return pet ? Distance(CursorPoint(), SnapPoint(*pet)) : 0; }

int ToySprite3D::GetHandDistFromHandBall() { return Distance(CursorPoint(), ToyBallPoint(mHandBall)); }

PetSprite* ToySprite3D::FindClosestPet()
{
    PetSprite* closest = nullptr;
    int best = 0;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (!pet) continue;
        const int d = GetToyDistFromPetMouth(pet);
        // The strict comparison keeps the earlier pet on a tie; with no pets the result is null.
        if (!closest || d < best) closest = pet, best = d;
    }
    return closest;
}

void ToySprite3D::PutToyInMouth(PetSprite* pet)
{
    if (!pet) return;
    const XPoint snap = SnapPoint(*pet), mouth = ToyBallPoint(mMouthBall);
    XRect r = GetDrawRect();
    // Shifts the whole toy by the gap: a mouth ball at 100, 80 and a snap point at 130, 70 move it
    // by 30, -10. Pose and size stay the same.
    r.Offset(snap.x - mouth.x, snap.y - mouth.y);
    SetDrawRect(r);
}

void ToySprite3D::PutToyInHand()
{
    const XPoint cursor = CursorPoint(), hand = ToyBallPoint(mHandBall);
    XRect r = GetDrawRect();
    r.Offset(cursor.x - hand.x, cursor.y - hand.y);
    SetDrawRect(r);
}

// Aims the toy along the line from the other point to the mouth, treating it as leaning out of the
// screen by HoldDepth. At rotation 0 the depth is 51: with both points equal in x and y the roll
// is 64 - 64 = 0 and the tilt 64; with the mouth 51 to the right the roll is 32 - 64 = -32.
void ToySprite3D::AimAtHold(XPoint mouth, XPoint other)
{
    const int dx = mouth.x - other.x, dy = other.y - mouth.y;
    const int depth = HoldDepth(GetFudger(kFudgerRotation).GetValue());
    const int d = int(std::sqrt(double(depth) * depth + double(dy) * dy));
    // With no depth and no height difference the tilt has no direction, so the earlier targets
    // stay.
    if ((d == 0 && dx == 0) || (depth == 0 && dy == 0)) return;
    GetFudger(kFudgerRoll).SetAimTarget(TurnAngle(d, dx) - 64);
    GetFudger(kFudgerTilt).SetAimTarget(TurnAngle(depth, dy));
}

void ToySprite3D::AlignHeldToyToPet(PetSprite* pet)
{
    if (!pet) return;
    // The aim sets targets for later steps, while the move to the hand works on the pose as it
    // stands now.
    AimAtHold(SnapPoint(*pet), CursorPoint());
    PutToyInHand();
}

void ToySprite3D::AlignToPet(PetSprite* pet, bool now, bool addPetOffsets, bool keepRotation)
{
    if (!pet) return;
    if (mTugMode == 2) {
        AlignToyPoints record;
        // With neither end pinned, AlignToPoints centres the toy between the two pet balls.
        record.pinFirst = false;
        const XPoint first = pet->GetBallPoint(pet->MapFromUBall(UBall(21)));
        const XPoint second = pet->GetBallPoint(pet->MapFromUBall(UBall(20)));
        AlignToPoints(&pet->GetNextBallState(), first, second, &record);
    } else if (mTugMode == 3) {
        GetFudger(kFudgerPreTilt).SetAimTarget(12);
        GetFudger(kFudgerPreRoll).SetAimTarget(64);
        AimAtHold(SnapPoint(*pet), pet->GetBallPoint(pet->MapFromUBall(UBall(20))));
        PutToyInMouth(pet);
    } else {
        int tilt = 0, rotation = 0, roll = 0;
        pet->GetXYZRotation(&tilt, &rotation, &roll);
        if (addPetOffsets) {
            tilt += pet->GetFudger(kFudgerPreTilt).GetValue();
            rotation += pet->GetFudger(kFudgerPreRotation).GetValue();
            roll += pet->GetFudger(kFudgerPreRoll).GetValue();
        }
        // Adding the pet's offsets can pass half a turn, hence the normalising: 100 + 60 = 160
        // becomes -96.
        SetXYZRotation(Normalised(tilt), keepRotation ? 666 : Normalised(rotation), Normalised(roll), now);
        AimHoldingAngles(mTugMode == 0 ? kHoldMode0 : kHoldMode1);
    }
    SetDirty(true);
}

// Turns, and if allowed scales, the toy so that its two balls lie along a to b, then shifts it.
// Without a record the mouth ball is pinned to a and the size stays at the base scale. In a
// record, negative balls or limit and kNoAngle keep the defaults.
void ToySprite3D::AlignToPoints(const BallState*, const XPoint& a, const XPoint& b, const AlignToyPoints* record)
{
    int first = mMouthBall, second = mHandBall, limit = mStretchLimit;
    int angles[3] = {mPreRotation[kHoldTugging], mPreRoll[kHoldTugging], mPreTilt[kHoldTugging]};
    bool grow = false, shrink = false, pinFirst = true, pinSecond = false;
    if (record) {
        if (record->firstBall >= 0) first = record->firstBall;
        if (record->secondBall >= 0) second = record->secondBall;
        if (record->stretchLimit >= 0) limit = record->stretchLimit;
        for (int i = 0; i < 3; ++i)
            if (record->angles[i] != kNoAngle) angles[i] = record->angles[i];
        grow = record->mayGrow;
        shrink = record->mayShrink;
        pinFirst = record->pinFirst;
        pinSecond = record->pinSecond;
    }
    // Equal points give no direction; leaving here keeps angles, scale and place untouched.
    if (a == b) return;
    for (int f : {int(kFudgerTilt), int(kFudgerRotation), int(kFudgerRoll)}) GetFudger(f).StopFudging();
    GetFudger(kFudgerPreRotation).SetAimTarget(angles[0]);
    GetFudger(kFudgerPreRoll).SetAimTarget(angles[1]);
    GetFudger(kFudgerPreTilt).SetAimTarget(angles[2]);
    // The earlier stretch is dropped first, so the measuring starts from the base scale.
    mScaleAdjust = 0;
    // The pose below is made from the ball state: the roll goes there at once, not at the next step.
    const int roll = TurnAngle(double(b.x) - a.x, double(b.y) - a.y);
    GetFudger(kFudgerRoll).SetFudgerNow(roll);
    GetNextBallState().rotationZ = roll;
    XGlomz* model = GetGlomz();
    auto pose = [&] {
        ApplyScale();
        if (model) model->GetCartesianCoordinates(GetNextBallState());
    };
    // The second pass measures the toy as scaled by the first and corrects what rounding or the
    // pose left over.
    for (int pass = 0; pass < 2; ++pass) {
        pose();
        if (!grow && !shrink) continue;
        const XPoint pa = ToyBallPoint(first), pb = ToyBallPoint(second);
        const int m = int(std::lround(std::hypot(double(pa.x) - pb.x, double(pa.y) - pb.y)));
        // The length aimed for is capped by the stretch limit, however far apart the points are.
        const int w = std::min(limit, int(std::lround(std::hypot(double(a.x) - b.x, double(a.y) - b.y))));
        // Two balls on the same point give no length to divide by, so the scale is left as it is.
        if (m == 0) continue;
        // With base 100, balls 50 apart and 75 wanted, 100 * 75 / 50 - 100 gives 50; the next pass
        // measures 75 and stays at 50.
        mScaleAdjust = (mBaseScale + mScaleAdjust) * w / m - mBaseScale;
        if ((mScaleAdjust > 0 && !grow) || (mScaleAdjust < 0 && !shrink)) mScaleAdjust = 0;
    }
    // The last pass changes the scale after posing, so the balls must be posed again before their
    // points are read.
    pose();
    const XPoint pa = ToyBallPoint(first), pb = ToyBallPoint(second);
    XPoint move;
    // With no pin the two gaps are averaged: 10 and 20 shift the toy by 15. With both pinned it is
    // not shifted.
    if (!pinFirst && !pinSecond)
        move = XPoint(((a.x - pa.x) + (b.x - pb.x)) / 2, ((a.y - pa.y) + (b.y - pb.y)) / 2);
    else if (pinFirst && !pinSecond)
        move = XPoint(a.x - pa.x, a.y - pa.y);
    else if (pinSecond && !pinFirst)
        move = XPoint(b.x - pb.x, b.y - pb.y);
    if (move.x || move.y) {
        XRect r = GetDrawRect();
        r.Offset(move.x, move.y);
        SetDrawRect(r);
    }
}

// Needs a grabber. Held by the cursor, the toy is stretched or lined up to its tugging pet, else
// pointed at the closest pet, else left to swing. Held by another sprite with no tugging pet, it
// goes to its resting angles.
void ToySprite3D::RunUpdateTugging()
{
    VrelSprite* grabber = GetGrabbing();
    if (!grabber) return;
    PetSprite* pet = GetTuggingPet();
    if (grabber == s_CursorSprite.get()) {
        if (pet) {
            AimHoldingAngles(kHoldTugging);
            if (mTugStretchOn) {
                AlignToyPoints record;
                record.mayGrow = record.mayShrink = true;
                AlignToPoints(&pet->GetNextBallState(), SnapPoint(*pet), CursorPoint(), &record);
            } else {
                AlignHeldToyToPet(pet);
                // Moves the toy a second time, so the pet's mouth wins over the hand; the call
                // before it still supplies the aim.
                PutToyInMouth(pet);
            }
        } else if (PetSprite* closest = FindClosestPet()) {
            AlignToyPoints record;
            record.mayShrink = true;
            AlignToPoints(&closest->GetNextBallState(), SnapPoint(*closest), CursorPoint(), &record);
            // AlignToPoints has just pinned the mouth ball to the pet; this shift brings the toy
            // back to the cursor and keeps its direction and size.
            PutToyInHand();
        } else {
            SetSwingSprite(grabber);
            GetFudger(kFudgerPreTilt).SetAimTarget(0);
        }
        ClipToPlaypen();
        return;
    }
    if (!pet) {
        SetAdjValue(EAdj(10), 40);
        SetXYZRotation(GetRestingX(true), GetRestingY(true), GetRestingZ(true), false);
        for (int f : {int(kFudgerPreTilt), int(kFudgerPreRotation), int(kFudgerPreRoll)}) GetFudger(f).SetAimTarget(0);
    }
    ClipToPlaypen();
}

void ToySprite3D::Toss()
{
    // The 3 marks a spinning toy; RunUpdate looks for it to know that a Rest is still due.
    SetAdjValue(EAdj(10), 3);
    const int sign = platform::GameDraw() % 2 == 1 ? 1 : -1;
    const int r1 = platform::GameDraw() % 16;
    // The roll drifts at 16 to 31 in either direction, so a tossed toy does not hang still.
    GetFudger(kFudgerRoll).SetDriftTarget(sign * (16 + r1));
}

void ToySprite3D::Rest(bool fresh)
{
    // Replaces the 3 from Toss, so RunUpdate does not come back here at each slow step and draw
    // new resting angles.
    SetAdjValue(EAdj(10), 40);
    SetXYZRotation(GetRestingX(fresh), GetRestingY(fresh), GetRestingZ(fresh), false);
    for (int f : {int(kFudgerPreTilt), int(kFudgerPreRotation), int(kFudgerPreRoll)}) GetFudger(f).SetAimTarget(0);
}

void ToySprite3D::RunClicksGrabbed(const char* group)
{
    ToySprite::RunClicksGrabbed(group);
    VrelSprite* grabber = GetGrabbing();
    // The toy swings from the cursor alone; a grab by another sprite clears the swing.
    SetSwingSprite(grabber && grabber == s_CursorSprite.get() ? grabber : nullptr);
}

void ToySprite3D::RunClicksDropped(const char* group, const char* resting)
{
    ToySprite::RunClicksDropped(group, resting);
    SetSwingSprite(nullptr);
    // Dropping ends a tug, so the next grab starts without a pet.
    mTuggingPet = nullptr;
    // The limit itself counts as slow: at exactly 30 the toy rests.
    if (GetSpeed() > kSpinSpeed)
        Toss();
    else
        Rest(true);
}

void ToySprite3D::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    VrelSprite* carryingCase = Get_g_Case();
    if (carryingCase && &host == static_cast<Host*>(carryingCase)) {
        // A toy leaving the carrying case takes its grabbed pose at once, and its rectangles are
        // fixed before the base code runs, so it does not come out in its old pose.
        SetXYZRotation(GetGrabbedX(), GetGrabbedY(), GetGrabbedZ(), true);
        PopScriptOnHoldPoint();
        FixRects(false);
    }
    ToySprite::RemInHostExtraCode(host, grabbed, resting);
}

void ToySprite3D::RunUpdate()
{
    VrelSprite::RunUpdate();
    // A bounce at speed draws a new spin, which may turn the other way; a slow toy rests if it was
    // still marked as tossed.
    if (GetSpeed() > kSpinSpeed && GetBounced()) {
        Toss();
    } else if (GetSpeed() <= kSpinSpeed && GetAdjValue(EAdj(10)) == 3) {
        Rest(false);
    }
    // The three turns stop fudging before the script is popped, so the new pose is made from
    // settled angles.
    for (int f : {int(kFudgerTilt), int(kFudgerRotation), int(kFudgerRoll)}) GetFudger(f).StopFudging();
    PopScriptOnHoldPoint();
    FixRects(false);
}
