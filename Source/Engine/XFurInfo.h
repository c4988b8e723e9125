// The fur of a body description: colour areas, pattern balls and markings. For now no description has any:
// the fur sections stay in the description's cache until the fur code reads them.
#pragma once
#include <iosfwd>

class Zavev;
class ZavevCache;

class XFurInfo {
public:
    // Replaces the description's fur information by what its sections hold (nothing yet).
    static void DoParse(XFurInfo*& fur, Zavev& owner, ZavevCache& cache);

    void Init() {}
    void StreamOut(std::ostream&) const {}
    // Whether an added ball carries the fur pattern.
    bool IsFurPatternBall(int) const { return false; }
};
