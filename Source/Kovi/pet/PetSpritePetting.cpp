// Petting: which ball and body region the hand strokes, how far it moved, the modes a pet warms up through, the
// fur ruffled under the hand, the hand's animation and the clean-up when petting ends.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"

#include <algorithm>
#include <array>

namespace {

// Turns the hand's position and button into a stroked ball, maps that ball to a body region, and
// lets the region pick the pet's reaction and next state. PetRegionSwitch records a mode for each
// region it handles; that newest-first history then decides whether the pet warms up and which
// hand animation plays. The ruffled fur is kept as a short trail of balls that is cleared and
// drawn again on each update. CleanUpAfterPetting smooths the fur, resets the eyes and head, and
// gives the pet back to its goals.
constexpr int kNoBall = -1;
constexpr int kToyzBrush = 6;
constexpr int kSleepGoal = 86;

// The body regions of the balls, as ranges of ball numbers; every ball not listed has no petting region (6).
struct BallRange {
    int first, last, region;
};
constexpr BallRange kDogRanges[] = {
    {1, 6, 1}, {8, 8, 1}, {14, 14, 1}, {17, 17, 1}, {25, 30, 1}, {32, 32, 1}, {38, 38, 1}, {41, 41, 1},
    {52, 52, 1}, {55, 55, 1}, {15, 15, 2}, {18, 18, 2}, {39, 39, 2}, {42, 42, 2}, {50, 51, 2}, {53, 54, 2},
    {56, 56, 2}, {63, 64, 2}, {9, 11, 3}, {13, 13, 3}, {23, 23, 3}, {33, 35, 3}, {37, 37, 3}, {47, 47, 3},
    {0, 0, 4}, {12, 12, 4}, {20, 22, 4}, {24, 24, 4}, {36, 36, 4}, {44, 46, 4}, {57, 62, 5}, {19, 19, 7},
    {43, 43, 7}, {49, 49, 7}};
constexpr BallRange kCatRanges[] = {
    {8, 11, 1}, {14, 15, 1}, {24, 24, 1}, {27, 28, 1}, {57, 62, 1}, {4, 7, 2}, {29, 31, 2}, {36, 40, 2},
    {55, 56, 2}, {16, 23, 3}, {34, 35, 3}, {63, 64, 3}, {0, 1, 4}, {41, 42, 4}, {49, 54, 4}, {43, 48, 5},
    {3, 3, 7}, {25, 26, 7}};

// Runs while compiling, so a range reaching past ball 64 stops the build instead of writing
// outside the table.
template <size_t N>
constexpr std::array<int, 65> RegionTable(const BallRange (&ranges)[N])
{
    std::array<int, 65> table{};
    table.fill(6);
    for (const BallRange& r : ranges)
        for (int b = r.first; b <= r.last; ++b) table[size_t(b)] = r.region;
    return table;
}
constexpr std::array<int, 65> kDogRegions = RegionTable(kDogRanges);
constexpr std::array<int, 65> kCatRegions = RegionTable(kCatRanges);

// Prefers the cursor sprite's draw point, then the newest recorded cursor position, and falls back
// to a default point when neither exists.
XPoint HandLocation()
{
    if (CursorSprite* cursor = Get_g_CursorSprite()) return cursor->GetDrawPoint();
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mCursorHistory[0] : XPoint();
}

bool LeftButtonDown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mLeftButtonHistory[0];
}

// The region of a ball for a cat (Chrz 0) or dog (Chrz 1); any other character has none.
int PetRegionOfBall(int chrz, int ball)
{
    // Tested before the character, so that a missed stroke gives 0 for every kind of pet and stays
    // distinct from 6, a ball without a petting region.
    if (ball == kNoBall) return 0;
    if (chrz != 0 && chrz != 1) return 6;
    if (ball < 0 || ball > 64) return 6;
    return chrz == 1 ? kDogRegions[size_t(ball)] : kCatRegions[size_t(ball)];
}

} // namespace

void PetSprite::InitPettingModes() { std::fill(std::begin(mPetting.modes), std::end(mPetting.modes), 0); }

// Gives kNoBall unless the button is down and the hand is empty or holds the brush. Callers
// therefore need no button test of their own.
int PetSprite::WhichBallBeingPet()
{
    VrelSprite* held = s_UserGrab;
    if ((held && held->GetAdjValue(eAdjToyz) != kToyzBrush) || !LeftButtonDown()) return kNoBall;
    const XPoint hand = HandLocation();
    // A hand over the carrying case does not reach a pet that lies behind it.
    if (Sprite_Case* carryingCase = Get_g_Case();
        carryingCase && IsShelfHere0() && XSprite::GetIsBehind(*carryingCase) && carryingCase->GetDrawRect().Contains(hand))
        return kNoBall;
    XGlomz* model = GetGlomz();
    if (!model) return kNoBall;
    const int b = model->HitTest(GetSpriteDrawRect1(this), mShown, hand);
    if (b >= 0 && b < MapFromUBall(static_cast<UBall>(30)) && b != MapFromUBall(static_cast<UBall>(21)) &&
        b != MapFromUBall(static_cast<UBall>(20)))
        return b;
    return kNoBall;
}

void PetSprite::DefuzzPet()
{
    if (XGlomz* model = GetGlomz())
        if (Zavev* body = model->GetZavev()) body->ClearExtraFuzz();
}

// Regions 3, 4 and 5 record mode 1, clear the script stack, queue a reaction and end in state 55.
// The rest go to state 52.
void PetSprite::PetRegionSwitch(PettingRegion region)
{
    switch (region) {
    case 3:
    case 4:
        SetPettingMode(1);
        ResetStack(eResetSoft, 5);
        PushUAction(region == 3 ? 190 : 193);
        NewState(55);
        return;
    case 5: {
        SetPettingMode(1);
        ResetStack(eResetSoft, 5);
        const int reaction = GetBadPetReaction();
        if (reaction == 2) {
            PushUAction(96);
            PushUAction(PickFrom2(19, 7));
        } else if (reaction == 3) {
            if (IsCat())
                PushCatAction(108);
            else
                PushDogAction(219);
        } else if (reaction == 4) {
            PushUAction(1);
        }
        NewState(55);
        return;
    }
    default:
        // Must run before NewState(52), because the mode depends on the state the pet is leaving.
        // The resume flag counts for one switch and is cleared whether or not it was used.
        SetPettingMode(GetCurrentState() == 52 && mPetting.resumeAtMode3 ? 3 : 2);
        mPetting.resumeAtMode3 = false;
        NewState(52);
        return;
    }
}

void PetSprite::SetPettingMode(PettingMode mode)
{
    // Source and destination overlap, so the copy runs from the end; a forward copy would smear
    // the newest mode over the history. Recording 4 onto 2, 1, 3 gives 4, 2, 1 at the front, and
    // the oldest entry drops out.
    std::copy_backward(mPetting.modes, mPetting.modes + PettingRecord::kModeHistory - 1,
                       mPetting.modes + PettingRecord::kModeHistory);
    mPetting.modes[0] = mode;
}

// An index outside the history reads as 0, the same value InitPettingModes leaves in unused
// entries.
PettingMode PetSprite::GetPettingModeHistory(int back)
{
    return back >= 0 && back < PettingRecord::kModeHistory ? mPetting.modes[back] : 0;
}

bool PetSprite::IsPetGettingMoreIntimate()
{
    // The less playful the pet, the more equal strokes it takes before warming up.
    const int n = std::clamp(MapTraitToRange(eTraitPlayfulness, 10, 6), 1, int(PettingRecord::kModeHistory));
    // One different mode among the newest n refuses at once. With n at 6, entries 1 to 5 must all
    // equal entry 0.
    for (int i = 1; i < n; ++i)
        if (mPetting.modes[i] != mPetting.modes[0]) return false;
    const int m = mPetting.modes[0];
    const bool dog = !IsCat();
    if (m == 5) return percentChance(5);
    // A cat in mode 3 or 4 skips these dog odds and gets the general 15.
    if (m == 3 && dog) return percentChance(75);
    if (m == 4 && dog) return percentChance(5);
    return percentChance(15);
}

PettingRegion PetSprite::WhichRegionBeingPet() { return PetRegionOfBall(GetAdjValue(eAdjChrz), WhichBallBeingPet()); }

int PetSprite::GetCursorMovement()
{
    // The point (-1, -1) means no earlier position is known. Answering 1 keeps
    // HasUserStoppedPetting from taking the first sample for a hand at rest.
    if (mPetting.previousCursor == XPoint(-1, -1)) return 1;
    return GetRoundedDistance(mPetting.previousCursor, HandLocation());
}

// Petting ends when an unbrushed hand rests, when it leaves the pet's rectangle grown by 10 on
// each side, or when the last four button samples are all up. A shorter gap in the button is
// forgiven.
bool PetSprite::HasUserStoppedPetting()
{
    XRect r = GetSpriteDrawRect1(this);
    r = XRect(r.left - 10, r.top - 10, r.right + 10, r.bottom + 10);
    const CShlGlobals* g = Get_ShlGlobals();
    bool held = false;
    for (int i = 0; g && i < 4; ++i) held = held || g->mLeftButtonHistory[i];
    if (GetCursorMovement() == 0 && !IsUserHoldingBrush()) return true;
    return !(r.Contains(HandLocation()) && held);
}

void PetSprite::CleanUpAfterPetting()
{
    if (XCursor::theirCursor) XCursor::theirCursor->PushTransitionToNeutral(0);
    DefuzzPet();
    if (GetIsNewborn())
        EyesClosed();
    else
        ResetEyelids();
    LookForward();
    GoalManager* goals = GetGoalManager();
    if (!goals) return;
    const GoalToken* active = goals->GetActiveGoalToken();
    // The goneToSleep test protects the goal that CanGoToSleepAfterPetting has just added from
    // being deleted here.
    if (active && active->secondFlag && !mPetting.goneToSleep) {
        goals->DeleteGoal(0, true);
        goals->UpdateGoals();
    } else if (active && active->kind != -1) {
        goals->SetPlanStepStatus(static_cast<PlanStatus>(2));
    } else {
        // Petting began with no goal running: no plan would take the pet out of the petting states.
        NewState(eState);
    }
}

// Gives 3 or 4 with even odds, which PetRegionSwitch turns into an action for region 5.
int PetSprite::GetBadPetReaction() { return 4 - (percentChance(50) ? 1 : 0); }

void PetSprite::UpdatePettingCursor()
{
    XCursor* hand = XCursor::theirCursor;
    if ((hand && !hand->IsCursorStackEmpty()) || IsUserHoldingBrush()) return;
    const int g = WhichRegionBeingPet();
    mPetting.cursorRegion = g;
    if (g == 0 && !mPetting.cursorPhase) return;
    // The phase makes every second call act. On region 1 the first call just sets it, the second
    // clears it and plays sequence 11, and the third sets it again.
    if (!mPetting.cursorPhase) {
        mPetting.cursorPhase = true;
        return;
    }
    mPetting.cursorPhase = false;
    // The hand left the pet between the two calls, so two stored cursor actions are queued instead
    // of a stroke.
    if (g == 0) {
        if (hand) {
            hand->PushStoredAction(4, 1);
            hand->PushStoredAction(5, 1);
        }
        return;
    }
    const int m = mPetting.modes[0];
    int sequence = 10;
    if (g == 1 || g == 5 || g == 7)
        sequence = 11;
    else if (g == 2)
        sequence = m == 2 ? 14 : 10;
    else if (g == 3 || g == 4)
        sequence = m == 2 ? 11 : 10;
    if (CursorSprite* cursor = Get_g_CursorSprite()) cursor->PlayCursorAnimation(sequence);
}

void PetSprite::UpdatePettingFuzz()
{
    const int b = WhichBallBeingPet();
    int* balls = mPetting.fuzzBalls;
    int* amounts = mPetting.fuzzAmounts;
    // Staying on the same ball, or touching one of the balls mapped from 10 to 14, leaves the
    // trail as it is while the front ball goes on ruffling.
    bool skip = b == balls[0];
    for (int u = 10; u <= 14 && !skip; ++u) skip = b == MapFromUBall(static_cast<UBall>(u));
    if (!skip) {
        balls[2] = balls[1], amounts[2] = amounts[1];
        balls[1] = balls[0], amounts[1] = amounts[0];
        // The front amount is not reset, so a new ball takes over the ruffling reached so far.
        // Amounts 5, 3, 1 shift to 5, 5, 3 and leave this update as 6, 4, 2.
        balls[0] = b;
    }
    // At the top the amount swings between 6 and 7: 7 rises to 8 and drops back to 6.
    if (++amounts[0] > 7) amounts[0] -= 2;
    for (int i = 1; i < PettingRecord::kFuzzBalls; ++i) amounts[i] = std::max(0, amounts[i] - 1);
    // Clearing first removes the fuzz of a ball that has just fallen off the trail.
    DefuzzPet();
    XGlomz* model = GetGlomz();
    Zavev* body = model ? model->GetZavev() : nullptr;
    if (!body) return;
    for (int i = 0; i < PettingRecord::kFuzzBalls; ++i)
        if (balls[i] != kNoBall) body->SetExtraFuzz(balls[i], amounts[i]);
}

bool PetSprite::CanGoToSleepAfterPetting()
{
    // Set before CleanUpAfterPetting, which reads it. The method acts rather than asks, and
    // returns true in every case.
    mPetting.goneToSleep = true;
    if (GoalManager* goals = GetGoalManager()) {
        goals->DeleteAllGoalsBeyondIndex(-1, false);
        goals->AddGoal(GoalToken(kSleepGoal, 98, Get_EmptySprite(), Get_EmptySprite(), 1, 1, 0));
    }
    CleanUpAfterPetting();
    return true;
}

bool PetSprite::AmIPetting()
{
    const int state = GetCurrentState();
    return state >= 52 && state <= 55;
}
