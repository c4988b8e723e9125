// Sniffing: two pets meet nose to nose and sniff each other, and a pet with nothing better to do walks up to a
// toy or to a sniffing spot of the room and sniffs it.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class XRegion;

class GoalSniffPet final : public Goal {
public:
    GoalSniffPet();
    Goal* Clone() const override { return new GoalSniffPet(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Proposed towards a pet nearby, or answering its invitation, between pets whose affinity kind is 2.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalSniffSprite final : public Goal {
public:
    // Of 100 draws, how many pick a sniffing spot of the room over a sniffable toy when both are there.
    static constexpr int kSpotChance = 65;

    GoalSniffSprite();
    Goal* Clone() const override { return new GoalSniffSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Only while idling, for a pet that feels like it: a spot of the room (moving the pet's spot marker there)
    // or a sniffable toy it does not mind; half the weight while the hand is on the pet.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    // The current scene's sniffing spots (an empty region when there is no scene).
    static const XRegion& SniffSpots();
};
