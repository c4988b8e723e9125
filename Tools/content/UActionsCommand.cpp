// kovi5-content uactions MANIFEST OUT.h: the header of the species-neutral action tables, from our manifest.
// The rows every pet relies on (the substitutes, the locomotion gaits, the actions no species has) are checked
// against the values the action layer is built around.
#include "ContentCommand.h"
#include "UActionManifest.h"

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

using uactionmanifest::Constant;
using uactionmanifest::kMappedUActions;
using uactionmanifest::kUActionCount;
using uactionmanifest::ReadManifest;
using uactionmanifest::Row;

// Builds the text of one array, indexed by UAction number. The text names kUActionCount, so Header
// has to write that constant before it adds the tables.
std::string Table(const char* name, const std::map<int, Row>& rows, bool cat)
{
    std::string out = "inline constexpr int32_t " + std::string(name) + "[kUActionCount] = {";
    for (int u = 0; u < kUActionCount; ++u) {
        const auto it = rows.find(u);
        // The order of the tests matters: entries from 620 up give 0 before the lookup counts, and
        // only lower numbers without a row give -1.
        const int v = u >= kMappedUActions ? 0 : it == rows.end() ? -1 : cat ? it->second.cat : it->second.dog;
        // A new line starts at every multiple of 16, so 728 entries make 45 full lines and one of
        // 8.
        out += (u % 16 ? " " : "\n    ") + std::to_string(v) + ",";
    }
    return out + "\n};\n";
}

// The counts 728 and 620 are spelled out in the text below, so they must be changed together with
// kUActionCount and kMappedUActions.
std::string Header(const std::string& manifest, const std::map<int, Row>& rows, const std::vector<Constant>& constants)
{
    std::string out = "// The species-neutral actions and what our cat and dog play for each, and the species actions that\n"
                      "// behaviour code pushes by number. Written by kovi5-content uactions from " + manifest + ".\n"
                      "#pragma once\n#include <cstdint>\n\n"
                      "// Entries 620 to 727 are the voice actions, mapped by the breed; they hold 0 here.\n"
                      "inline constexpr int kUActionCount = 728;\n"
                      "inline constexpr int kFirstVoiceUAction = 620;\n\n"
                      "enum UAction : int32_t {\n";
    // The map is sorted by number, so the enumerators come out ascending whatever the order of the
    // manifest.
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
    // Any folder is replaced by a fixed one, so the header's text does not depend on where the
    // manifest lies: "/a/b/UActions.txt" is shown as "Content/Scripts/UActions.txt". A bare file
    // name stays as given.
    const std::string shown = slash == std::string::npos ? args[0] : "Content/Scripts/" + args[0].substr(slash + 1);
    const std::string text = Header(shown, rows, constants);
    // The text goes to a temporary file beside the target first, so a failed write leaves an
    // existing header untouched.
    const std::string temp = args[1] + ".tmp";
    {
        // The inner block closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings out write errors that the destructor would swallow.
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
