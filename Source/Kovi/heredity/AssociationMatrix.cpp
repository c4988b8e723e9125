/*
 * Remembers how strongly sprites and goals are linked, and keeps a list of relations by guid. Each
 * link is one number in `values`, with its time at the same index of `times`; the sprite's key and
 * the goal's key both list that index, so a pair is found by the index its keys share.
 * ReinforceAssociation creates or changes a link, and the lookups read one or average several.
 * Since indices are positions, RemoveValue has to renumber the keys whenever a value goes. A
 * stream is read into a separate matrix and checked before it replaces this one.
 */
#include "Kovi/heredity/AssociationMatrix.h"

#include "Engine/core/StreamReader.h"
#include "Kovi/heredity/GoalTokenLink.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/VrelSprite.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Takes 64 bits so that a value plus a delta is limited after the addition and cannot overflow
// first.
int32_t Clamp(int64_t v) { return int32_t(std::clamp<int64_t>(v, AssociationMatrix::kLeast, AssociationMatrix::kMost)); }

int32_t NowSeconds() { return int32_t(XTimestamp::Now().GetTime()); }

void WriteIndices(StreamWriter& out, const AssociationKey& key)
{
    out.I32(key.indices.GetCount());
    for (int32_t i : key.indices) out.I32(i);
}

void ReadIndices(StreamReader& in, AssociationKey& key)
{
    ReadItems(in, key.indices, in.Count(AssociationMatrix::kMostValues, 4), [&in](int32_t& i) { i = in.I32(); });
}

void WriteAffinity(StreamWriter& out, const AffinityDescriptor& d)
{
    out.I32(d.type);
    out.I32(d.modifier);
}

void ReadAffinity(StreamReader& in, AffinityDescriptor& d)
{
    d.type = in.I32();
    d.modifier = in.I32();
}

} // namespace

// Only a Kovi brings its own guid; other sprites keep the default one, so those of one class share
// an identity and its associations. Null gives the default identity, the anonymous one that
// DeleteSpriteKey passes associations to.
SpriteIdentifier SpriteIdentifier::Of(const VrelSprite* sprite)
{
    SpriteIdentifier id;
    if (!sprite) return id;
    if (sprite->GetIsKovi()) id.guid = sprite->GetLoadInfo().guid;
    id.classId = int16_t(sprite->GetClassID());
    return id;
}

bool AssociationKey::Holds(int index) const
{
    for (int32_t i : indices)
        if (i == index) return true;
    return false;
}

// Gives the first shared index in this key's order and leaves `index` alone when there is none.
// ReinforceAssociation adds a shared index only to a pair without one, so it gives a pair a single
// value.
bool AssociationKey::FindIntersection(const AssociationKey& other, int& index) const
{
    for (int32_t i : indices)
        if (other.Holds(i)) {
            index = i;
            return true;
        }
    return false;
}

int AssociationMatrix::LookUpSpriteKey(const SpriteIdentifier& id) const
{
    for (int k = 0; k < spriteKeys.GetCount(); ++k)
        if (spriteKeys[k].id == id) return k;
    return -1;
}

int AssociationMatrix::LookUpGoalKey(int16_t goalClassId) const
{
    for (int k = 0; k < goalKeys.GetCount(); ++k)
        if (goalKeys[k].goalClassId == goalClassId) return k;
    return -1;
}

int AssociationMatrix::FindGoalKeyFor(int valueIndex) const
{
    for (int k = 0; k < goalKeys.GetCount(); ++k)
        if (goalKeys[k].Holds(valueIndex)) return k;
    return -1;
}

void AssociationMatrix::ReinforceAssociation(const SpriteIdentifier& sprite, int16_t goalClassId, int delta)
{
    int s = LookUpSpriteKey(sprite);
    if (s < 0) {
        spriteKeys.Append().id = sprite;
        s = spriteKeys.GetCount() - 1;
    }
    int g = LookUpGoalKey(goalClassId);
    if (g < 0) {
        goalKeys.Append().goalClassId = goalClassId;
        g = goalKeys.GetCount() - 1;
    }
    int shared;
    if (spriteKeys[s].FindIntersection(goalKeys[g], shared)) {
        values[shared] = Clamp(int64_t(values[shared]) + delta);
        times[shared] = NowSeconds();
        return;
    }
    // Both keys take the same new index, the place the value and time are about to fill: with 3
    // values stored, each key gets 3 and the lists grow to 4. The four appends belong together, or
    // keys and lists no longer match.
    const int32_t next = values.GetCount();
    spriteKeys[s].indices.Append(next);
    goalKeys[g].indices.Append(next);
    values.Append(Clamp(delta));
    times.Append(NowSeconds());
}

// Sums in 64 bits and drops the fraction: 30, -10 and 5 give 25 / 3 = 8. The time returned is the
// newest among the key's associations.
int AssociationMatrix::Mean(const AssociationKey& key, XTimestamp& ts) const
{
    ts = XTimestamp(0);
    // A key without associations means no feeling either way.
    if (key.indices.GetCount() == 0) return 0;
    int64_t sum = 0;
    int32_t latest = 0;
    for (int32_t i : key.indices) {
        sum += values[i];
        latest = std::max(latest, times[i]);
    }
    ts = XTimestamp(time_t(latest));
    return int(sum / key.indices.GetCount());
}

int AssociationMatrix::GetAssociation(const SpriteIdentifier& sprite, XTimestamp& ts) const
{
    ts = XTimestamp(0);
    const int s = LookUpSpriteKey(sprite);
    return s < 0 ? 0 : Mean(spriteKeys[s], ts);
}

// Without a target the answer is the mean over the sprites linked to the goal; with one it is that
// pair's value. A goal, sprite or pair not on record gives 0, the same as a neutral value.
int AssociationMatrix::GetGoalAssociation(int16_t goalClassId, const SpriteIdentifier* target, XTimestamp& ts) const
{
    ts = XTimestamp(0);
    const int g = LookUpGoalKey(goalClassId);
    if (g < 0) return 0;
    if (!target) return Mean(goalKeys[g], ts);
    const int s = LookUpSpriteKey(*target);
    int shared;
    if (s < 0 || !spriteKeys[s].FindIntersection(goalKeys[g], shared)) return 0;
    return values[shared];
}

void AssociationMatrix::ReinforceAssociation(const VrelSprite* sprite, int16_t goalClassId, int delta)
{
    ReinforceAssociation(SpriteIdentifier::Of(sprite), goalClassId, delta);
}

int AssociationMatrix::GetAssociation(const VrelSprite* sprite, XTimestamp& ts) const
{
    return GetAssociation(SpriteIdentifier::Of(sprite), ts);
}

int AssociationMatrix::GetAssociation(const GoalToken& token, XTimestamp& ts) const
{
    const VrelSprite* target = token.target1;
    const SpriteIdentifier id = SpriteIdentifier::Of(target);
    // The empty sprite counts as no target, so it asks for the mean over the goal just as null
    // does, instead of a lookup under its own identity.
    const bool none = !target || target == Get_EmptySprite();
    return GetGoalAssociation(GetGoalClassID(token.kind), none ? nullptr : &id, ts);
}

int AssociationMatrix::FindRelation(const XGUID& guid) const
{
    for (int r = 0; r < relations.GetCount(); ++r)
        if (relations[r].guid == guid) return r;
    return -1;
}

bool AssociationMatrix::GetAffinity(const XGUID& guid, AffinityDescriptor& out) const
{
    const int r = FindRelation(guid);
    if (r < 0) {
        // Clears what the caller passed in, so that a missing relation does not leave old numbers
        // there.
        out = AffinityDescriptor();
        return false;
    }
    out = relations[r].GetRelations();
    return true;
}

void AssociationMatrix::SetAffinity(const XGUID& guid, const AffinityDescriptor& d)
{
    const int r = FindRelation(guid);
    if (r >= 0) {
        relations[r].SetRelations(d);
        return;
    }
    One2OneDescriptor& made = relations.Append();
    made.guid = guid;
    made.relations = d;
}

void AssociationMatrix::SetTemporaryAffinity(const XGUID& guid, const AffinityDescriptor& d)
{
    const int r = FindRelation(guid);
    // Unlike SetAffinity this adds no entry: a temporary affinity for an unknown guid is dropped.
    if (r >= 0) relations[r].SetTemporaryRelations(d);
}

void AssociationMatrix::ResetAffinity(const XGUID& guid, const AffinityDescriptor&)
{
    const int r = FindRelation(guid);
    if (r >= 0) relations[r].ResetRelations();
}

// Moves negative values one step towards 0 and leaves the others: -3 reaches 0 after three calls,
// where Cleanup can remove it.
void AssociationMatrix::RelaxAssociations()
{
    for (int32_t& v : values)
        if (v < 0) ++v;
}

// Indices above the removed one must drop by one in both kinds of key: removing 2 turns 0, 2, 5
// into 0, 4. Keys left empty stay for the caller to remove.
void AssociationMatrix::RemoveValue(int valueIndex)
{
    auto fix = [valueIndex](AssociationKey& key) {
        for (int k = key.indices.GetCount() - 1; k >= 0; --k) {
            if (key.indices[k] == valueIndex) key.indices.RemoveAt(k);
            else if (key.indices[k] > valueIndex) --key.indices[k];
        }
    };
    for (SpriteKey& key : spriteKeys) fix(key);
    for (GoalKey& key : goalKeys) fix(key);
    values.RemoveAt(valueIndex);
    times.RemoveAt(valueIndex);
}

void AssociationMatrix::Cleanup()
{
    // Runs from the end because RemoveValue shifts the later values down. The keys come
    // afterwards, since removing values is what can empty them.
    for (int v = values.GetCount() - 1; v >= 0; --v)
        if (values[v] == 0) RemoveValue(v);
    for (int k = spriteKeys.GetCount() - 1; k >= 0; --k)
        if (spriteKeys[k].indices.GetCount() == 0) spriteKeys.RemoveAt(k);
    for (int k = goalKeys.GetCount() - 1; k >= 0; --k)
        if (goalKeys[k].indices.GetCount() == 0) goalKeys.RemoveAt(k);
}

// Forgets a sprite but keeps its associations by passing them to the anonymous key. Where that key
// already has a value for the same goal the two are merged: 40 and -10 give 15. Forgetting the
// anonymous key itself drops its associations for good.
void AssociationMatrix::DeleteSpriteKey(const SpriteIdentifier& id)
{
    int gone = LookUpSpriteKey(id);
    if (gone < 0) return;
    const SpriteIdentifier anonymousId;
    std::vector<int32_t> folded;
    if (!(id == anonymousId)) {
        int anonymous = LookUpSpriteKey(anonymousId);
        if (anonymous < 0) {
            spriteKeys.Append().id = anonymousId;
            anonymous = spriteKeys.GetCount() - 1;
        }
        const std::vector<int32_t> moving(spriteKeys[gone].indices.begin(), spriteKeys[gone].indices.end());
        for (int32_t v : moving) {
            const int g = FindGoalKeyFor(v);
            int kept = -1;
            if (g >= 0)
                for (int32_t u : spriteKeys[anonymous].indices)
                    if (goalKeys[g].Holds(u)) kept = u;
            if (kept < 0) {
                // With nothing to merge into, only the index changes owner; the value and its time
                // stay where they are.
                spriteKeys[anonymous].indices.Append(v);
                continue;
            }
            // Two feelings about one goal become one: their mean, stamped with the later time.
            values[kept] = int32_t((int64_t(values[kept]) + values[v]) / 2);
            times[kept] = std::max(times[kept], times[v]);
            // Removed only after the loop, because removing it now would renumber the indices
            // still waiting in `moving`.
            folded.push_back(v);
        }
    } else {
        // Forgetting the anonymous sprite itself: its associations have nobody left to pass to.
        folded.assign(spriteKeys[gone].indices.begin(), spriteKeys[gone].indices.end());
    }
    spriteKeys.RemoveAt(gone);
    // Highest first, each once, so the indices still to remove stay where they are.
    std::sort(folded.begin(), folded.end());
    folded.erase(std::unique(folded.begin(), folded.end()), folded.end());
    for (auto v = folded.rbegin(); v != folded.rend(); ++v) RemoveValue(*v);
    for (int k = goalKeys.GetCount() - 1; k >= 0; --k)
        if (goalKeys[k].indices.GetCount() == 0) goalKeys.RemoveAt(k);
}

void AssociationMatrix::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    writer.I32(spriteKeys.GetCount());
    for (const SpriteKey& key : spriteKeys) {
        WriteIndices(writer, key);
        writer.Bytes(key.id.guid.bytes, sizeof key.id.guid.bytes);
        writer.I16(key.id.classId);
    }
    writer.I32(goalKeys.GetCount());
    for (const GoalKey& key : goalKeys) {
        WriteIndices(writer, key);
        writer.I16(key.goalClassId);
    }
    writer.I32(values.GetCount());
    for (int32_t v : values) writer.I32(v);
    writer.I32(times.GetCount());
    for (int32_t t : times) writer.I32(t);
    writer.I32(relations.GetCount());
    for (const One2OneDescriptor& r : relations) {
        writer.Bytes(r.guid.bytes, sizeof r.guid.bytes);
        WriteAffinity(writer, r.relations);
        WriteAffinity(writer, r.temporaryRelations);
        writer.U8(r.temporaryInForce);
    }
}

void AssociationMatrix::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    AssociationMatrix read;
    // The smallest key is an empty list and its identity.
    ReadItems(reader, read.spriteKeys, reader.Count(kMostKeys, 4 + 16 + 2), [&reader](SpriteKey& key) {
        ReadIndices(reader, key);
        reader.Bytes(key.id.guid.bytes, sizeof key.id.guid.bytes);
        key.id.classId = reader.I16();
    });
    ReadItems(reader, read.goalKeys, reader.Count(kMostKeys, 4 + 2), [&reader](GoalKey& key) {
        ReadIndices(reader, key);
        key.goalClassId = reader.I16();
    });
    ReadItems(reader, read.values, reader.Count(kMostValues, 4), [&reader](int32_t& v) { v = reader.I32(); });
    // Times run parallel to the values: one each.
    const int32_t timeCount = reader.Count(kMostValues, 4);
    if (timeCount != read.values.GetCount()) reader.Fail();
    ReadItems(reader, read.times, timeCount, [&reader](int32_t& t) { t = reader.I32(); });
    ReadItems(reader, read.relations, reader.Count(kMostKeys, One2OneDescriptor::kRecordBytes),
              [&reader](One2OneDescriptor& r) {
                  reader.Bytes(r.guid.bytes, sizeof r.guid.bytes);
                  ReadAffinity(reader, r.relations);
                  ReadAffinity(reader, r.temporaryRelations);
                  r.temporaryInForce = reader.U8() ? 1 : 0;
              });
    // Checked only now, because the keys come before the values in the record. Each index must lie
    // from 0 to count - 1, as the lookups use it on `values` and `times` without a test.
    const int32_t count = read.values.GetCount();
    auto inRange = [count](const AssociationKey& key) {
        for (int32_t i : key.indices)
            if (i < 0 || i >= count) return false;
        return true;
    };
    for (const SpriteKey& key : read.spriteKeys)
        if (!inRange(key)) reader.Fail();
    for (const GoalKey& key : read.goalKeys)
        if (!inRange(key)) reader.Fail();
    // The checks are all behind us here, so a refused stream leaves the matrix as it was.
    spriteKeys = std::move(read.spriteKeys);
    goalKeys = std::move(read.goalKeys);
    values = std::move(read.values);
    times = std::move(read.times);
    relations = std::move(read.relations);
}
