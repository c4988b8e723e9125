// Session identifiers held back from GetNewSessionID for a while.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// While it lives, GetNewSessionID passes over `ids` too: a host loading its saved items keeps their identifiers
// (which their saved instance data is filed under) from the parts earlier items build for themselves.
class ReservedSessionIDs {
public:
    explicit ReservedSessionIDs(const std::vector<int16_t>& ids);
    ~ReservedSessionIDs();
    ReservedSessionIDs(const ReservedSessionIDs&) = delete;
    ReservedSessionIDs& operator=(const ReservedSessionIDs&) = delete;

private:
    size_t mBefore;
};
