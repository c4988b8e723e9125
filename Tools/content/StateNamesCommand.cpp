// kovi5-content stbl LIST.txt OUTDIR: the state-name tables of the program's state machines, one "#NUMBER.STBL"
// resource per table (a run of zero-terminated names), read back through the engine's own reader.
// The list: "table NUMBER" starts a table; every other line is a name ("" stands for an empty one); "#" starts
// a comment line.
#include "ContentCommand.h"

#include "Model/script/StateMachine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Turns a text list into binary name tables, one output file per table. ReadList checks the whole
// list before Run writes anything, so a bad line produces no files. Run then packs, checks and
// writes the tables one at a time, which means a failure at a later table leaves the earlier files
// in place. A list without tables succeeds and writes nothing.
struct Table {
    long number = 0;
    std::vector<std::string> names;
    int line = 0;
};

// Stripping the carriage return lets lists with Windows line ends read the same. For "  Idle " the
// first kept index is 2 and the last 5, so 5 - 2 + 1 = 4 characters are copied.
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool ReadList(const std::string& path, std::vector<Table>& tables)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kovi5-content stbl: cannot read %s\n", path.c_str());
        return false;
    }
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string text = Trim(raw);
        if (text.empty() || text[0] == '#') continue;
        // The test needs the blank after the word, so a line holding just "table" is taken as a
        // name.
        if (text.rfind("table ", 0) == 0) {
            char* end = nullptr;
            const std::string n = Trim(text.substr(6));
            const long number = std::strtol(n.c_str(), &end, 10);
            // Text left after the digits is refused, so "12x" fails. A number too big for long is
            // clamped by strtol and fails the range test.
            if (n.empty() || *end || number < 0 || number > 65535) {
                std::fprintf(stderr, "%s:%d: a table number from 0 to 65535, not \"%s\"\n", path.c_str(), line,
                             n.c_str());
                return false;
            }
            for (const Table& t : tables)
                if (t.number == number) {
                    std::fprintf(stderr, "%s:%d: table %ld given twice\n", path.c_str(), line, number);
                    return false;
                }
            tables.push_back({number, {}, line});
            continue;
        }
        if (tables.empty()) {
            std::fprintf(stderr, "%s:%d: a name before the first \"table\" line\n", path.c_str(), line);
            return false;
        }
        // Blank lines were skipped above, so the quote pair is the way to list an empty name.
        tables.back().names.push_back(text == "\"\"" ? std::string() : text);
    }
    return true;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kovi5-content stbl LIST.txt OUTDIR\n");
        return 2;
    }
    std::vector<Table> tables;
    if (!ReadList(args[0], tables)) return 1;
    for (const Table& t : tables) {
        std::vector<uint8_t> bytes;
        for (const std::string& name : t.names) {
            bytes.insert(bytes.end(), name.begin(), name.end());
            // The zero ends the name: "Idle" and "Run" give 5 + 4 = 9 bytes, with offsets 0 and 5.
            bytes.push_back(0);
        }
        // Read back: every name up to the first empty one must be found where it was written.
        std::vector<int32_t> offsets;
        const int count = int(t.names.size());
        if (StateMachine::ParseStateNames(bytes.data(), bytes.size(), count, offsets) != kErrNone) {
            std::fprintf(stderr, "kovi5-content stbl: table %ld does not read back\n", t.number);
            return 1;
        }
        size_t at = 0;
        for (int i = 0; i < count; ++i) {
            if (offsets[size_t(i)] != int32_t(at)) {
                std::fprintf(stderr, "kovi5-content stbl: name %d of table %ld reads back at %d, not %zu\n", i,
                             t.number, offsets[size_t(i)], at);
                return 1;
            }
            // The empty name's own offset has been compared by now; those after it are not.
            if (t.names[size_t(i)].empty()) break;
            at += t.names[size_t(i)].size() + 1;
        }
        const std::string out = args[1] + "/#" + std::to_string(t.number) + ".STBL";
        FILE* f = std::fopen(out.c_str(), "wb");
        bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Buffered bytes may reach the disk only at fclose, so its result counts as part of the
        // write.
        if (f && std::fclose(f) != 0) written = false;
        if (!written) {
            std::fprintf(stderr, "kovi5-content stbl: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}

const ContentCommand kStbl("stbl", "LIST.txt OUTDIR  the state-name tables (#NUMBER.STBL) of a name list", Run);

} // namespace
