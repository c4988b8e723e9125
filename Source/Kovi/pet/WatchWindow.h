// A developer window that shows one pet's goal stack, a formatted line per slot. It keeps its lines as text;
// drawing them belongs to the window once it is on screen.
#pragma once
#include <string>
#include <vector>

class WatchWindow {
public:
    // Lines past this are not kept.
    static constexpr int kMostLines = 64;

    virtual ~WatchWindow() = default;
    // Formats line n; the lines before it that were never set stay empty.
    virtual void SetLine(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Empty for a line never set.
    const std::string& GetLine(int line) const;
    int GetLineCount() const { return int(mLines.size()); }

private:
    std::vector<std::string> mLines;
};
