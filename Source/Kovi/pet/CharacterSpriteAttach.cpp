// Characters carrying sprites: whether a sprite may be taken, taking it into the character's own host as its
// control sprite, and letting it go back into the scene.
#include "Kovi/pet/CharacterSprite.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdlib>
#include <numbers>

namespace {

// The angle that asks DetachSprites for a random direction.
constexpr int kRandomAngle = 666;
// The pounce on a toy in the user's hand.
constexpr int kSnagPouncingState = 33;

// In its hole, or about to come out, a mouse is out of reach.
bool IsMouseOutOfReach(VrelSprite* sprite)
{
    auto* mouse = dynamic_cast<MouseSprite*>(sprite);
    return mouse && (mouse->GetCurState() == eMouseWaitInHole || mouse->GetCurState() == eMouseMightComeOut);
}

bool IsPetInState(const CharacterSprite& character, int state)
{
    const auto* pet = dynamic_cast<const PetSprite*>(&character);
    return pet && pet->GetCurrentState() == state;
}

} // namespace

bool CharacterSprite::IsSafeToAttachSprite(VrelSprite* sprite, int ball, int margin) const
{
    if (!sprite) return false;
    if (IsSpriteBeingHeldByAPetOrMouse1(sprite)) return false;
    if (sprite->GetAdjValue(eAdjSize) == 100 || IsMouseOutOfReach(sprite)) return false;
    if (!IsThisAMouse(sprite)) {
        if (IsSpriteInContainer1(sprite)) return false;
        const bool inHand = sprite->GetGrabbing() && sprite->GetGrabbing() == Get_g_CursorSprite();
        if (inHand && GetIsKovi() && !IsPetInState(*this, kSnagPouncingState)) return false;
    }
    return IsPositionSafeToAttachSprite(sprite, ball, margin);
}

bool CharacterSprite::IsPositionSafeToAttachSprite(VrelSprite* sprite, int ball, int margin) const
{
    auto& self = const_cast<CharacterSprite&>(*this);
    const XPoint p = GetIsKovi() ? self.GetBallPoint(ball) : XPoint();
    XRect r = self.GetSpriteDrawRect1(sprite);
    if (r.left == r.right && r.top == r.bottom) r = XRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    return p.x - margin < r.right && p.y - margin < r.bottom && p.x + margin > r.left && p.y + margin > r.top;
}

void CharacterSprite::AttachSprite(VrelSprite* sprite, int ball, E3DToyAttach how, int secondBall, VrelSprite* other,
                                   bool keepOrder, EStackMode stack)
{
    if (!sprite || IsSpriteInContainer1(sprite) || sprite == Get_g_CursorSprite()) return;
    if (sprite->GetAdjValue(eAdjSize) == 100 || sprite->GetAdjValue(eAdjToyz) == 16 || !sprite->GetGrabable()) return;
    // By the carrying case both must be by it, or both away from it.
    if (IsShelfHere0() && IsSpriteJuxtaposedWithShelf1(sprite, true) != IsSpriteJuxtaposedWithShelf1(this, true))
        return;
    if (IsMouseOutOfReach(sprite)) return;
    DetachSprites(-1, kRandomAngle);
    if (sprite->GetAdjValue(eAdj3D) == 100 && secondBall == -1) {
        auto* otherPet = dynamic_cast<CharacterSprite*>(other);
        const int otherBall = otherPet && otherPet->GetIsKovi() ? otherPet->mAttachBall : -1;
        sprite->GetFreeBallToAttachTo(how, otherBall, &mAttachBall, &mSecondAttachBall);
        secondBall = mAttachBall;
        if (sprite->GetAdjValue(eAdjType) == 6)
            sprite->SetCarriedInMouth(GetIsKovi() && ball == MapFromUBall(static_cast<UBall>(20)) ? 1 : 0);
    }
    if (auto* holder = dynamic_cast<CharacterSprite*>(sprite); holder && holder->GetIsKovi()) {
        holder->DetachSprites(-1, kRandomAngle);
    } else if (auto* mouse = dynamic_cast<MouseSprite*>(sprite)) {
        // Caught by the tail: the mouse lets go of what it holds and dangles from this character.
        mouse->CaughtBy(this);
    } else if (holder && IsThisAMouse(holder)) {
        holder->DetachSprites(-1, kRandomAngle);
    } else {
        sprite->EndControlSprite();
        sprite->SetGrabbing(this, nullptr);
        sprite->SetSpeed(0);
    }
    SetControlSprite(sprite, static_cast<EShiftMode>(keepOrder ? 0 : -1), stack, ball, secondBall);
    g_Oberon.MoveVrelToHost(*sprite, *this, 0);
}

void CharacterSprite::DetachSprites(int speed, int angle)
{
    auto* held = dynamic_cast<VrelSprite*>(GetControlSprite());
    if (!GetControlSprite()) return;
    EndControlSprite();
    if (!held) return;
    if (auto* mouse = dynamic_cast<MouseSprite*>(held)) mouse->ReleasedByCaptor();
    if (held->GetIsToyz()) {
        held->SetGrabbing(nullptr, nullptr);
        held->SetSpeed(0);
    }
    if (speed != -1 && !IsThisAPet(held) && !IsThisAMouse(held)) {
        held->SetSpeed(speed);
        if (angle == kRandomAngle) {
            // One draw on the 256-step circle, turned into the radians the sprite's angle is kept in.
            int step = platform::GameDraw() % 256;
            if (step >= 128) step -= 256;
            held->SetAngle(step * std::numbers::pi / 128);
        } else {
            held->SetAngle(angle);
        }
    }
    g_Oberon.MoveVrelToHere(*held, -1);
    if (auto* pet = dynamic_cast<PetSprite*>(this)) {
        if (pet->GetPetIAmCarrying()) pet->SetPetIAmCarrying(nullptr);
        held->SetTarget(this, std::abs(GetSpriteRotation1(this)) < 64 ? 3 : 0);
        mLastLetGo = held;
    }
}
