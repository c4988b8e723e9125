// kovi5-content uactions MANIFEST OUT.h: the header of the species-neutral action tables, from our manifest.
// A manifest row is "UACTION NAME CAT DOG" (UAction 0 to 619, -1 where the species has no such action); a row
// "cat NAME N" or "dog NAME N" names a species action that behaviour code pushes by number. "#" starts a comment.
// The rows every pet relies on (the substitutes, the locomotion gaits, the actions no species has) are checked
// against the values the action layer is built around.
#include "ContentCommand.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMappedUActions = 620;
constexpr int kUActionCount = 728;

struct Row {
    int cat = -1;
    int dog = -1;
    std::string name;
};

struct Constant {
    std::string species;
    std::string name;
    int action;
};

// The rows the action layer is built around (UAction: cat, dog).
constexpr int kFixedRows[][3] = {
    {0, -1, -1},     {1, 210, 305},     {68, 330, 273},    {102, 419, 962},   {103, 416, 539},
    {104, 417, 963}, {105, 418, 1371},  {106, 414, 1372},  {107, 415, 1373},  {108, -1, 1005},
    {109, -1, 294},  {110, -1, 1006},   {111, -1, 310},    {112, -1, 1007},   {113, -1, 1008},
    {605, -1, -1},   {606, -1, -1},
};

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool ParseInt(const std::string& s, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < -1 || v > 999999) return false;
    out = static_cast<int>(v);
    return true;
}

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
            if (w.size() != 3 || !IsIdentifier(c.name) || !ParseInt(w[2], c.action) || c.action < 0) {
                error = at + "expected \"" + w[0] + " Name ACTION\"";
                return false;
            }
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
        const int cat = it == rows.end() ? -1 : it->second.cat, dog = it == rows.end() ? -1 : it->second.dog;
        if (cat != f[1] || dog != f[2]) {
            error = path + ": UAction " + std::to_string(f[0]) + " must be " + std::to_string(f[1]) + ", " +
                    std::to_string(f[2]);
            return false;
        }
    }
    return true;
}

std::string Table(const char* name, const std::map<int, Row>& rows, bool cat)
{
    std::string out = "inline constexpr int32_t " + std::string(name) + "[kUActionCount] = {";
    for (int u = 0; u < kUActionCount; ++u) {
        const auto it = rows.find(u);
        const int v = u >= kMappedUActions ? 0 : it == rows.end() ? -1 : cat ? it->second.cat : it->second.dog;
        out += (u % 16 ? " " : "\n    ") + std::to_string(v) + ",";
    }
    return out + "\n};\n";
}

std::string Header(const std::string& manifest, const std::map<int, Row>& rows, const std::vector<Constant>& constants)
{
    std::string out = "// The species-neutral actions and what our cat and dog play for each, and the species actions that\n"
                      "// behaviour code pushes by number. Written by kovi5-content uactions from " + manifest + ".\n"
                      "#pragma once\n#include <cstdint>\n\n"
                      "// Entries 620 to 727 are the voice actions, mapped by the breed; they hold 0 here.\n"
                      "inline constexpr int kUActionCount = 728;\n"
                      "inline constexpr int kFirstVoiceUAction = 620;\n\n"
                      "enum UAction : int32_t {\n";
    for (const auto& [u, r] : rows) out += "    eUAction" + r.name + " = " + std::to_string(u) + ",\n";
    out += "};\n\n";
    out += Table("kCatUActionTable", rows, true) + "\n" + Table("kDogUActionTable", rows, false);
    for (const char* species : {"cat", "dog"}) {
        out += std::string("\n// Actions of our ") + species + "'s scripts.\n";
        for (const Constant& c : constants)
            if (c.species == species)
                out += std::string("inline constexpr int32_t k") + (species[0] == 'c' ? "Cat" : "Dog") + "Action" +
                       c.name + " = " + std::to_string(c.action) + ";\n";
    }
    return out;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kovi5-content uactions MANIFEST OUT.h\n");
        return 1;
    }
    std::map<int, Row> rows;
    std::vector<Constant> constants;
    std::string error;
    if (!ReadManifest(args[0], rows, constants, error)) {
        std::fprintf(stderr, "kovi5-content uactions: %s\n", error.c_str());
        return 1;
    }
    const size_t slash = args[0].find_last_of("/\\");
    const std::string shown = slash == std::string::npos ? args[0] : "Content/Scripts/" + args[0].substr(slash + 1);
    const std::string text = Header(shown, rows, constants);
    const std::string temp = args[1] + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "kovi5-content uactions: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), args[1].c_str()) != 0) {
        std::fprintf(stderr, "kovi5-content uactions: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

} // namespace

ContentCommand g_uactions("uactions", "MANIFEST OUT.h  write the header of the UAction tables from our manifest", Run);
