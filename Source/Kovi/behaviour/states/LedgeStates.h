// The states that take a pet up a wall, along the top of the play area or onto a ledge, hold it there and bring
// it down again; and the small steps every jumping, docking and handling state shares.
#pragma once
#include "Kovi/behaviour/engine/State.h"
#include "Platform/XGeometry.h"

class PetSprite;
class VrelSprite;

#define KOVI_DECLARE_LEDGE_STATE(name, classID)                                                                     \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_LEDGE_STATE(StatePrepareForJump, 43)
KOVI_DECLARE_LEDGE_STATE(StateJumpToEdge, 44)
KOVI_DECLARE_LEDGE_STATE(StateCrawlUpEdge, 45)
KOVI_DECLARE_LEDGE_STATE(StateCrawlAlongCeiling, 46)
KOVI_DECLARE_LEDGE_STATE(StateJumpToLedge, 47)
KOVI_DECLARE_LEDGE_STATE(StateBeOnLedge, 48)
KOVI_DECLARE_LEDGE_STATE(StateDroppedOntoLedge, 49)
#undef KOVI_DECLARE_LEDGE_STATE

namespace statestep {

// One step of the pet's script: already stepped in this frame, still playing, or its action finished.
enum class Step { kAlreadyStepped, kPlaying, kFinished };
Step StepScript(PetSprite& pet);
// Ends the running plan step.
void Succeed(PetSprite& pet);
void Fail(PetSprite& pet);
// Stands the pet first, so that a state the plan chooses on hearing of the failure is the one that stays.
void StandAndFail(PetSprite& pet);
// Null and the empty sprite both mean that the target is gone.
bool IsGone(VrelSprite* sprite);
// Pushes the script list that moves a ball of the pet onto a point over the coming frames.
void PushAlignBall(PetSprite& pet, int ball, XPoint at);
// Moves the pet's draw rectangle so that its ball lies on the point now.
void PutBallOn(PetSprite& pet, int ball, XPoint at);
// A released sprite flies off up and to a random side: 80 pixels' worth for a mouse, 50 for anything else.
void Toss(PetSprite& pet, VrelSprite* sprite);

} // namespace statestep
