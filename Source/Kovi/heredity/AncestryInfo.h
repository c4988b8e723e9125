// One node of a pet's family tree: who the pet is (name, breed, adopter, identifier) with its mother's and
// father's nodes below it. The pet's own node is the root.
#pragma once
#include "Engine/core/XGUID.h"

#include <cstdint>
#include <iosfwd>

class StreamReader;
class StreamWriter;

class AncestryInfo {
public:
    // Generations a tree keeps, the pet's own included; a stored tree deeper than this is not ours.
    static constexpr int kMostGenerations = 64;
    // Far longer than any name, breed or adopter; a longer stored text is not ours.
    static constexpr int32_t kMostText = 4096;

    AncestryInfo() = default;
    AncestryInfo(bool isFemale, bool isPureBreed) : pureBreed(isPureBreed), female(isFemale) {}
    // Copies the node alone: the copy has no parents.
    AncestryInfo(const AncestryInfo& other);
    AncestryInfo& operator=(const AncestryInfo&) = delete;
    ~AncestryInfo();

    // A copy of the string, or none for null.
    void SetName(const char* text);
    void SetBreed(const char* text);
    void SetAdopter(const char* text);

    // Frees the old subtree on that side and takes the given node (not null). Generations past the tree's
    // limit are dropped, so every tree kept can be read back.
    void AdoptMother(AncestryInfo* node);
    void AdoptFather(AncestryInfo* node);
    // A new deep copy of the tree, each node's depth recomputed.
    static AncestryInfo* CloneAncestry(const AncestryInfo& tree);

    void StreamOut(std::ostream& out) const;
    // A tree deeper than the limit, an overlong text or an early end raises 9 and leaves the node as it was.
    void StreamIn(std::istream& in);

    AncestryInfo* mother = nullptr;
    AncestryInfo* father = nullptr;
    char* name = nullptr;
    char* breed = nullptr;
    char* adopter = nullptr;
    // The file keeps the second before the first.
    int32_t firstValue = 0;
    // A time in seconds.
    int32_t secondValue = 0;
    XGUID guid;
    // 1 without parents, else one more than the deeper parent.
    int32_t depth = 1;
    uint8_t pureBreed = 0;
    uint8_t female = 0;

private:
    void WriteRecord(StreamWriter& out) const;
    // `level` is this node's generation below the root being read.
    void ReadRecord(StreamReader& in, int level);
    void RecomputeDepth();
    // Drops the generations of this subtree from `keep` levels down.
    void Trim(int keep);
    void Swap(AncestryInfo& other);
};
