// What a pet has learned: a sparse table of associations (-100 to 100) between the sprites it knows and goals,
// strengthened by reward, weakened by punishment and relaxed over time, and its relations with other pets.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XGUID.h"
#include "Engine/core/XStruct.h"
#include "Engine/core/XTimestamp.h"

#include <cstdint>
#include <iosfwd>

class GoalToken;
class VrelSprite;

// Who a sprite is to the matrix: a pet by its identifier, anything else by its class alone.
struct SpriteIdentifier {
    XGUID guid;
    int16_t classId = -1;

    bool operator==(const SpriteIdentifier& o) const { return guid == o.guid && classId == o.classId; }

    // A pet by its GUID and class, anything else by its class alone; no sprite is the anonymous identity.
    static SpriteIdentifier Of(const VrelSprite* sprite);
};

// The value indices of one sprite's or one goal's associations.
class AssociationKey {
public:
    virtual ~AssociationKey() = default;
    // The first index of this list that also stands in the other's; false when none does.
    bool FindIntersection(const AssociationKey& other, int& index) const;
    bool Holds(int index) const;

    tlvector<int32_t> indices;
};

class SpriteKey : public AssociationKey {
public:
    SpriteIdentifier id;
};

class GoalKey : public AssociationKey {
public:
    // The goal's class ID (20001 and up); 20000 stands for no goal.
    int16_t goalClassId = 0;
};

// A pet's standing with another pet.
struct AffinityDescriptor {
    int32_t type = 1;
    int32_t modifier = 0;

    bool operator==(const AffinityDescriptor& o) const { return type == o.type && modifier == o.modifier; }
};

// The standing with one other pet; temporary relations override the lasting ones while in force.
class One2OneDescriptor {
public:
    static constexpr int kRecordBytes = 33;

    const AffinityDescriptor& GetRelations() const { return temporaryInForce ? temporaryRelations : relations; }
    // Writes whichever pair is in force.
    void SetRelations(const AffinityDescriptor& d) { (temporaryInForce ? temporaryRelations : relations) = d; }
    void SetTemporaryRelations(const AffinityDescriptor& d)
    {
        temporaryRelations = d;
        temporaryInForce = 1;
    }
    void ResetRelations() { temporaryInForce = 0; }

    XGUID guid;
    AffinityDescriptor relations;
    AffinityDescriptor temporaryRelations;
    uint8_t temporaryInForce = 0;
};

class AssociationMatrix : public XSmartObject {
public:
    static constexpr int16_t kNoGoalClassId = 20000;
    static constexpr int32_t kMost = 100;
    static constexpr int32_t kLeast = -100;
    // Far more than a pet learns; longer stored lists are not ours.
    static constexpr int32_t kMostKeys = 1 << 16;
    static constexpr int32_t kMostValues = 1 << 20;

    AssociationMatrix() = default;
    AssociationMatrix(const AssociationMatrix&) = default;
    AssociationMatrix& operator=(const AssociationMatrix&) = default;
    ~AssociationMatrix() override = default;

    // Adds delta to the association of the sprite and goal (made at 0 when new), held to -100..100, stamped now.
    void ReinforceAssociation(const SpriteIdentifier& sprite, int16_t goalClassId, int delta);
    // The mean of the sprite's associations (0 when it has none) and the latest of their times (0 when none).
    int GetAssociation(const SpriteIdentifier& sprite, XTimestamp& ts) const;
    // Without a target: the mean of the goal's associations and their latest time. With one: the association of
    // the target with the goal, ts 0. 0 when there is none.
    int GetGoalAssociation(int16_t goalClassId, const SpriteIdentifier* target, XTimestamp& ts) const;

    // The same for a sprite (null for none) and for a goal request, whose target is its first sprite.
    void ReinforceAssociation(const VrelSprite* sprite, int16_t goalClassId, int delta);
    int GetAssociation(const VrelSprite* sprite, XTimestamp& ts) const;
    int GetAssociation(const GoalToken& token, XTimestamp& ts) const;

    // Index of the key, or -1.
    int LookUpSpriteKey(const SpriteIdentifier& id) const;
    int LookUpGoalKey(int16_t goalClassId) const;
    // Index of the goal key whose list holds the value index, or -1.
    int FindGoalKeyFor(int valueIndex) const;

    // False, and (1, 0), for a pet without a relation record.
    bool GetAffinity(const XGUID& guid, AffinityDescriptor& out) const;
    // Writes the pair in force; a new pet gets a record with lasting relations d.
    void SetAffinity(const XGUID& guid, const AffinityDescriptor& d);
    // For a pet with a record: the temporary pair d comes into force.
    void SetTemporaryAffinity(const XGUID& guid, const AffinityDescriptor& d);
    // For a pet with a record: the lasting relations are in force again.
    void ResetAffinity(const XGUID& guid, const AffinityDescriptor& d);

    // Every negative association rises by 1; positive ones never decay.
    void RelaxAssociations();
    // Removes every association of value 0, and keys left without any.
    void Cleanup();
    // Forgets a sprite: its associations pass to the anonymous sprite (zero identifier, class -1); where that one
    // already holds an association with the same goal, the two fold into their mean.
    void DeleteSpriteKey(const SpriteIdentifier& id);
    // A second edition's attitude record: its associations do not carry over.
    void Load(const void*) {}

    void StreamOut(std::ostream& out) const;
    // A count past its cap or the data, an index outside the values, or times that do not match the values
    // raise 9 and leave the matrix as it was.
    void StreamIn(std::istream& in);

    tlvector<SpriteKey> spriteKeys;
    tlvector<GoalKey> goalKeys;
    tlvector<int32_t> values;
    tlvector<int32_t> times;
    tlvector<One2OneDescriptor> relations;

private:
    int FindRelation(const XGUID& guid) const;
    // Mean of the values the key lists and their latest time.
    int Mean(const AssociationKey& key, XTimestamp& ts) const;
    // Takes the value out of every list, lowering larger indices by one.
    void RemoveValue(int valueIndex);
};
