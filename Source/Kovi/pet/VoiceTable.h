// A breed's voice: for each voice action (UAction 620 to 726) the species action that sounds it, read from a text
// file of "UACTION ACTION" lines ("#" starts a comment). A file with anything else in it is refused whole.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class VoiceTable {
public:
    static constexpr int kFirst = 620;
    static constexpr int kLast = 726;

    // Replaces the table with the text's; false (the table then empty) for a line that is not two numbers, a
    // voice action outside 620..726 or listed twice, or an action below -1.
    bool Parse(const char* text, size_t size);
    // Reads the file through the path resolver (content root, module resources); a missing or bad file leaves
    // the table empty and is traced with error 9.
    bool Load(const char* file);
    // The action of a voice action, -1 for one the table lacks or a number outside the voice actions.
    int Map(int u) const { return u >= kFirst && u <= kLast ? mActions[u - kFirst] : -1; }
    int GetCount() const { return mCount; }

private:
    std::array<int32_t, kLast - kFirst + 1> mActions = Empty();
    int mCount = 0;

    static std::array<int32_t, kLast - kFirst + 1> Empty()
    {
        std::array<int32_t, kLast - kFirst + 1> a;
        a.fill(-1);
        return a;
    }
};
