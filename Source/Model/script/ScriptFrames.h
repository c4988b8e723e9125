// The frames a script names, read from its words without playing it, and whether an action is a stand-in: every
// script of it names nothing but the standing frame. For the content tool's table and the tests of our scripts.
#pragma once
#include "Model/script/ScriptFile.h"
#include "Model/script/ScriptVerbs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// In order: plain frame words, every frame of a sequence from end to end, both bounds of a frame drawn at random,
// and the frame a sequence runs to its group's end or start from. `at` is the script's length word in the pool.
inline std::vector<int32_t> ScriptFramesNamed(const std::vector<int32_t>& pool, int32_t at)
{
    std::vector<int32_t> frames;
    if (at < 0 || size_t(at) >= pool.size()) return frames;
    const size_t end = std::min(pool.size(), size_t(at) + size_t(std::max<int32_t>(1, pool[size_t(at)])));
    auto arg = [&](size_t& i) {
        if (i < end && pool[i] == eVerbRand2) {
            i += 3;
            return i - 2 < end ? pool[i - 2] : 0;
        }
        return i < end ? pool[i++] : 0;
    };
    for (size_t i = size_t(at) + 1; i < end;) {
        const int32_t w = pool[i++];
        if (!IsScriptVerb(w)) {
            frames.push_back(w);
        } else if (w == eVerbRand2) {
            if (i + 1 < end) frames.insert(frames.end(), {pool[i], pool[i + 1]});
            i += 2;
        } else if (w == eVerbSequence2) {
            const int32_t from = arg(i), to = arg(i);
            const int32_t step = from <= to ? 1 : -1;
            for (int32_t f = from;; f += step) {
                frames.push_back(f);
                if (f == to) break;
            }
        } else if (w == eVerbSequenceToEnd1 || w == eVerbSequenceToStart1) {
            frames.push_back(arg(i));
        } else {
            for (int a = 0; a < ScriptVerbArgCount(w); ++a) arg(i);
        }
    }
    return frames;
}

inline bool IsStandInAction(const ScriptTables& tables, const ActionRecord& r, int32_t stand)
{
    for (int s = 0; s < r.scriptCount; ++s)
        for (int32_t f : ScriptFramesNamed(tables.PoolOf(r), tables.ScriptOffset(r, s)))
            if (f != stand) return false;
    return true;
}
