// Which base ball of a cat or dog hangs on which: the attachment tree of the fixed 67-ball numbering, used
// when two parents' bodies are mixed.
#pragma once
#include "Model/description/XSpeciesInfo.h"

#include <cstdint>
#include <vector>

class XSkeleton {
public:
    struct Node {
        bool present = false;
        int32_t parent = -1;
        std::vector<int32_t> children;
    };

    explicit XSkeleton(ESpecies species);

    // The shared tree of a species (empty for species other than cat and dog).
    static const XSkeleton& Get(ESpecies species);

    // True when one ball hangs directly on the other; false for balls outside the tree.
    bool CanAttach(int a, int b) const;
    const Node* GetNode(int ball) const;
    int GetRoot() const { return mRoot; }
    ESpecies GetSpecies() const { return mSpecies; }

private:
    ESpecies mSpecies;
    std::vector<Node> mNodes;
    int32_t mBallCount = XSpeciesInfo::kSpeciesBalls;
    int32_t mRoot = -1;
};
