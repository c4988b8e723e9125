// Reads our UAction manifest (Content/Scripts/UActions.txt); see UActionManifest.h.
#include "UActionManifest.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace uactionmanifest {

namespace {

// The rows the action layer is built around (UAction: cat, dog).
constexpr int kFixedRows[][3] = {
    {0, -1, -1},     {1, 210, 305},     {68, 330, 273},    {102, 419, 962},   {103, 416, 539},
    {104, 417, 963}, {105, 418, 1371},  {106, 414, 1372},  {107, 415, 1373},  {108, -1, 1005},
    {109, -1, 294},  {110, -1, 1006},   {111, -1, 310},    {112, -1, 1007},   {113, -1, 1008},
    {605, -1, -1},   {606, -1, -1},
};

// Accepts ASCII-style names such as "Sit2" and refuses "sit" or "Sit_2", since the name becomes
// the tail of a C++ identifier in the generated header. The cast matters because isupper and
// isalnum are undefined for negative char values.
bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Allows -1 as the mark for no action; callers that need a real number test for negatives
// themselves. On failure out keeps its old value.
bool ParseInt(const std::string& s, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The empty test is needed because strtol on "" stops at the terminator, just as it does after
    // a good number.
    if (s.empty() || *end || v < -1 || v > 999999) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// Adds to rows and constants without clearing them, so pass both in empty. After a false return
// they may hold the rows read before the bad one.
bool ReadManifest(const std::string& path, std::map<int, Row>& rows, std::vector<Constant>& constants,
                  std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::set<std::string> names;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string at = path + ":" + std::to_string(n) + ": ";
        if (w[0] == "cat" || w[0] == "dog") {
            Constant c{w[0], w.size() > 1 ? w[1] : "", 0};
            // The word count is tested first, which keeps w[2] from being read on a short line.
            if (w.size() != 3 || !IsIdentifier(c.name) || !ParseInt(w[2], c.action) || c.action < 0) {
                error = at + "expected \"" + w[0] + " Name ACTION\"";
                return false;
            }
            // The species prefix keeps the keys apart: "catSit", "dogSit" and the UAction name
            // "Sit" can all exist, as UAction names start with a capital.
            if (!names.insert(w[0] + c.name).second) {
                error = at + "the " + w[0] + " action " + c.name + " is named twice";
                return false;
            }
            constants.push_back(c);
            continue;
        }
        int u = 0;
        Row r;
        if (w.size() != 4 || !ParseInt(w[0], u) || u < 0 || u >= kMappedUActions || !IsIdentifier(w[1]) ||
            !ParseInt(w[2], r.cat) || !ParseInt(w[3], r.dog)) {
            error = at + "expected \"UACTION Name CAT DOG\" with UACTION 0 to 619";
            return false;
        }
        r.name = w[1];
        if (rows.count(u) || !names.insert(r.name).second) {
            error = at + "UAction " + w[0] + " or the name " + r.name + " is listed twice";
            return false;
        }
        rows[u] = r;
    }
    for (const auto& f : kFixedRows) {
        const auto it = rows.find(f[0]);
        // A row left out counts as -1, -1. So 0, 605 and 606 may be missing, while 1 must be
        // listed with 210 and 305.
        const int cat = it == rows.end() ? -1 : it->second.cat, dog = it == rows.end() ? -1 : it->second.dog;
        if (cat != f[1] || dog != f[2]) {
            error = path + ": UAction " + std::to_string(f[0]) + " must be " + std::to_string(f[1]) + ", " +
                    std::to_string(f[2]);
            return false;
        }
    }
    return true;
}

} // namespace uactionmanifest
