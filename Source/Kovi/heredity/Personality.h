// A pet's attitudes (0 hates, 50 neutral, 100 loves) towards sprites and goals: the inherited part compares the
// pet's inherited attitudes with what it judges, the learned part comes from its association matrix. The three
// objects it reads belong to the pet's record.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XTimestamp.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/GoalTokenLink.h"

#include <cstdint>

class DataValue;
class GoalDescriptor;
class PetSprite;
class SpriteDescriptor;
class VrelSprite;

class Personality {
public:
    // Relaxes every relaxPeriod seconds; the period and the reinforcement strength follow goal attitude 10.
    static constexpr int kTemperamentAttitude = 10;

    Personality();
    explicit Personality(VrelSprite* pet);
    Personality(const Personality& other);
    Personality& operator=(const Personality&) = default;

    // The pet record's objects; null when the pet or its record has none.
    AssociationMatrix* GetMatrix() const;
    SpriteDescriptor* GetSpriteAttitudes() const;
    GoalDescriptor* GetGoalAttitudes() const;

    int GetAttitudeTowardsSprite(VrelSprite* sprite) const;
    int GetAttitudeTowardsSprite(VrelSprite* sprite, XTimestamp& ts) const;
    int GetAttitudeTowardsGoal(const GoalToken& token) const;
    int GetAttitudeTowardsGoal(const GoalToken& token, XTimestamp& ts) const;
    static int CalcAttitudeTowardsGoal(int a, int b);

    // Goal attitude n, or (50, 0) when the record has none.
    void GetBehavioralAttitude(int n, DataValue& out) const;
    // Sprite attitude n; nothing happens, or (50, 0) comes back, when the record has none.
    void GetSpriteAttitude(int n, DataValue& out) const;
    void SetSpriteAttitude(int n, const DataValue& v);
    // How well a wanted attitude agrees with the pet's goal attitude n, or with its attitude towards a sprite.
    int MatchAttitude(const DataValue& v, int n) const;
    int MatchAttitude(const DataValue& v, VrelSprite* sprite) const;

    bool IsAfraidOf(VrelSprite* sprite) const;
    bool IsAttractedTo(VrelSprite* sprite) const;
    bool DoIKnowOfSprite(VrelSprite* sprite) const;
    // Makes the sprite known with a neutral association.
    void LearnAboutSprite(VrelSprite* sprite);
    void ForgetAboutSprite(VrelSprite* pet);
    void ForgetAboutSprite(const SpriteIdentifier& id);

    int CalcReinforcementStrength(bool positive, bool weak) const;
    // Rewards or punishes the association of the goal with each of the token's sprites.
    void ReinforceAssociation(const GoalToken& token, bool positive, bool weak);
    // Once a period has passed, every negative association rises by 1.
    void RelaxAssociations();
    // The sprite of that kind (Type adjective) in the world that the pet likes best, or null.
    VrelSprite* GetFavoriteSprite(int32_t type) const;

    bool GetAffinity(const XGUID& guid, AffinityDescriptor& out) const;
    void SetAffinity(const XGUID& guid, const AffinityDescriptor& d);
    void SetTemporaryAffinity(const XGUID& guid, const AffinityDescriptor& d);
    void ResetAffinity(const XGUID& guid, const AffinityDescriptor& d);

    // Who a sprite is to the matrix: a pet by its GUID, anything else by class; no sprite is the anonymous one.
    static SpriteIdentifier IdentifierOf(const VrelSprite* sprite);
    // Null and the empty placeholder sprite both mean no sprite.
    static bool IsNoSprite(const VrelSprite* sprite);
    // The description of a sprite from its adjectives.
    static SpriteDescriptor DescribeSprite(const VrelSprite& sprite);

    XTimestamp lastRelax;
    int32_t relaxPeriod = 0;
    XTSmartPtr<VrelSprite> pet;

private:
    PetSprite* GetPet() const;
};
