/*
 * Builds, copies, limits and streams a family tree in which each node owns its strings and both
 * parent subtrees. Adopting a parent trims it, frees the one it replaces and recomputes the depth
 * from the two parents. A record holds a node's own fields, then each parent behind a flag, so
 * writing and reading both recurse from the root. A tree is read into a separate node and swapped
 * in at the end.
 */
#include "Kovi/heredity/AncestryInfo.h"

#include "Engine/core/StreamReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

char* Duplicate(const char* text)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The copy is made before the old text is freed, so the new text may be the field itself.
void Replace(char*& field, const char* text)
{
    char* copy = Duplicate(text);
    delete[] field;
    field = copy;
}

} // namespace

AncestryInfo::AncestryInfo(const AncestryInfo& o)
    : name(Duplicate(o.name)), breed(Duplicate(o.breed)), adopter(Duplicate(o.adopter)), firstValue(o.firstValue),
      secondValue(o.secondValue), guid(o.guid), depth(o.depth), pureBreed(o.pureBreed), female(o.female)
{
}

AncestryInfo::~AncestryInfo()
{
    delete[] name;
    delete[] breed;
    delete[] adopter;
    delete mother;
    delete father;
}

void AncestryInfo::SetName(const char* text) { Replace(name, text); }
void AncestryInfo::SetBreed(const char* text) { Replace(breed, text); }
void AncestryInfo::SetAdopter(const char* text) { Replace(adopter, text); }

void AncestryInfo::RecomputeDepth()
{
    const int32_t m = mother ? mother->depth : 0;
    const int32_t f = father ? father->depth : 0;
    depth = 1 + std::max(m, f);
}

// Counts this node as one generation: 1 leaves it alone, 2 leaves it and its parents. Depths are
// recomputed on the way back, once the parents' own are right.
void AncestryInfo::Trim(int keep)
{
    if (keep <= 1) {
        delete mother;
        delete father;
        mother = father = nullptr;
    } else {
        if (mother) mother->Trim(keep - 1);
        if (father) father->Trim(keep - 1);
    }
    RecomputeDepth();
}

void AncestryInfo::AdoptMother(AncestryInfo* node)
{
    // Adopting the parent already held must stop here, or it would be deleted and then kept.
    if (!node || node == mother) return;
    // This node is one generation of the 64, so the adopted tree may keep 63.
    node->Trim(kMostGenerations - 1);
    delete mother;
    mother = node;
    RecomputeDepth();
}

void AncestryInfo::AdoptFather(AncestryInfo* node)
{
    if (!node || node == father) return;
    node->Trim(kMostGenerations - 1);
    delete father;
    father = node;
    RecomputeDepth();
}

AncestryInfo* AncestryInfo::CloneAncestry(const AncestryInfo& tree)
{
    // Held by a unique_ptr so that a failed allocation further up the tree frees the part already
    // copied.
    auto copy = std::make_unique<AncestryInfo>(tree);
    if (tree.mother) copy->mother = CloneAncestry(*tree.mother);
    if (tree.father) copy->father = CloneAncestry(*tree.father);
    copy->RecomputeDepth();
    return copy.release();
}

void AncestryInfo::Swap(AncestryInfo& o)
{
    std::swap(mother, o.mother);
    std::swap(father, o.father);
    std::swap(name, o.name);
    std::swap(breed, o.breed);
    std::swap(adopter, o.adopter);
    std::swap(firstValue, o.firstValue);
    std::swap(secondValue, o.secondValue);
    std::swap(guid, o.guid);
    std::swap(depth, o.depth);
    std::swap(pureBreed, o.pureBreed);
    std::swap(female, o.female);
}

void AncestryInfo::WriteRecord(StreamWriter& out) const
{
    out.Bytes(guid.bytes, sizeof guid.bytes);
    out.Text(name);
    out.Text(breed);
    out.Text(adopter);
    out.I32(secondValue);
    out.I32(firstValue);
    out.I32(depth);
    out.U8(uint8_t((pureBreed ? 1 : 0) | (female ? 2 : 0)));
    out.Bool(mother != nullptr);
    if (mother) mother->WriteRecord(out);
    out.Bool(father != nullptr);
    if (father) father->WriteRecord(out);
}

void AncestryInfo::ReadRecord(StreamReader& in, int level)
{
    // Levels run from 0 to 63; refusing the next one before reading it also bounds the recursion
    // on a damaged stream.
    if (level >= kMostGenerations) in.Fail();
    in.Bytes(guid.bytes, sizeof guid.bytes);
    name = in.Text(kMostText);
    breed = in.Text(kMostText);
    adopter = in.Text(kMostText);
    secondValue = in.I32();
    firstValue = in.I32();
    depth = in.I32();
    const uint8_t flags = in.U8();
    // Only the two flags are ours: other bits mean the node is damaged.
    if (flags & ~3u) in.Fail();
    pureBreed = flags & 1;
    female = flags >> 1 & 1;
    if (in.Bool()) {
        // Linked to the tree before it is read, so the root's destructor reaches it if the stream
        // fails.
        mother = new AncestryInfo;
        mother->ReadRecord(in, level + 1);
    }
    if (in.Bool()) {
        father = new AncestryInfo;
        father->ReadRecord(in, level + 1);
    }
}

void AncestryInfo::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void AncestryInfo::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    // Read into a node of its own, which frees whatever was read when the stream fails half way.
    AncestryInfo read;
    read.ReadRecord(reader, 0);
    Swap(read);
}
