// Module content: resource packs from a folder, packs as C byte arrays for code modules, and item tables.
//
// Naming rule of a pack folder (top level only; names starting with '.' are skipped, subfolders are an error):
//   NAME.TYPE      named resource NAME of type TYPE (split at the last dot: "a.b.bmp" is "a.b" of type "bmp")
//   #NUMBER.TYPE   numbered resource NUMBER (decimal, 0 to 65535) of type TYPE, e.g. "#1003.RCDATA"
//   strings.txt    the string table: lines "NUMBER<TAB>text", escapes \n \r \t \\, blank lines skipped
// A name made only of digits is refused (it would read as a number: write "#1003"). Names and types that differ
// only in letter case are the same key and refused as duplicates. A resource holds the file's bytes unchanged.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/files/ResourcePack.h"
#include "Engine/ui/XDialogLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using L = ResourcePackLayout;

// Turns files or arguments into the bytes that code modules use, through three commands that share
// the helpers here. For a pack, the folder's files become resources and strings, both are sorted,
// BuildPack lays them out, Verify reads the result back and WriteAll puts it on disk. Embedding
// starts from a pack that already exists and writes C text; an item table is built from the
// arguments alone. Errors found on the way are thrown as Failure, and each command catches it,
// prints the reason and returns 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot open " + path.string());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, not an error.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Failure("cannot read " + path.string());
    return bytes;
}

// Written beside the target and renamed over it, so a failed run leaves any old output whole.
void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::string temp = path.string() + ".XXXXXX";
    // mkstemp replaces the six X in place, so from here on temp holds the real name that rename
    // and remove need. Being in the target's folder also keeps the rename within one file system.
    int fd = mkstemp(temp.data());
    if (fd < 0) throw Failure("cannot create " + temp + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so done moves on by what was taken and the
        // rest is offered again. A call interrupted by a signal is simply repeated.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Leaves done short of the size, which the check after the loop turns into a failure.
        if (n <= 0) break;
        done += size_t(n);
    }
    // mkstemp makes the file readable by its owner only; the mode is widened so that others can
    // read the output.
    bool ok = done == bytes.size() && fchmod(fd, 0644) == 0;
    // close stands first so that the descriptor is released even when the writing failed, and an
    // error reported only at close still counts.
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        // The reason is copied before remove, which may change errno.
        std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        throw Failure("cannot write " + path.string() + ": " + why);
    }
}

// Takes plain decimal digits only, without sign or spaces, and leaves out untouched when it
// returns false. Leading zeros are allowed, so "01003" gives 1003.
bool ParseNumber(std::string_view text, uint32_t max, uint32_t& out)
{
    // Ten digits stay far below the 64-bit limit, so v cannot wrap and the comparison with max
    // sees the true value.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > max) return false;
    out = uint32_t(v);
    return true;
}

// One file of the folder on its way into the pack. A numbered resource leaves name empty, a named
// one leaves number at 0; file serves the error messages and is not stored in the pack.
struct Resource {
    std::string file;
    std::string name;
    std::string type;
    bool numbered = false;
    uint32_t number = 0;
    std::vector<uint8_t> data;

    ResourceKey Key() const { return {type, numbered, number, name}; }
};

struct StringEntry {
    uint32_t number;
    std::string text;
};

// Returns the entries sorted by number, with no number twice; any bad line ends the whole run with
// its file and line number.
std::vector<StringEntry> ParseStrings(const fs::path& path)
{
    std::vector<uint8_t> bytes = ReadAll(path);
    std::string all(bytes.begin(), bytes.end());
    std::vector<StringEntry> entries;
    size_t start = 0;
    // The counter also steps on when a blank line is skipped, so messages give the line as an
    // editor shows it.
    for (int line = 1; start < all.size(); ++line) {
        size_t end = all.find('\n', start);
        // A last line without a newline runs to the end of the file; start then lands past the
        // size and the loop stops.
        if (end == std::string::npos) end = all.size();
        std::string_view text(all.data() + start, end - start);
        start = end + 1;
        // Files with Windows line ends would otherwise carry a stray \r at the end of each text.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.empty()) continue;
        auto fail = [&](const std::string& why) {
            throw Failure(path.string() + ":" + std::to_string(line) + ": " + why);
        };
        size_t tab = text.find('\t');
        StringEntry entry;
        // fail throws, so the loop below only sees a real tab position. Only the first tab
        // separates: later ones belong to the text, and "12<TAB>" gives string 12 an empty text.
        if (tab == std::string_view::npos || !ParseNumber(text.substr(0, tab), 65535, entry.number))
            fail("expected NUMBER (0 to 65535), a tab and the text");
        for (size_t i = tab + 1; i < text.size(); ++i) {
            char c = text[i];
            if (c != '\\') {
                entry.text += c;
                continue;
            }
            // A lone backslash at the end of the line gives 0 here, which matches no escape and is
            // refused.
            char e = i + 1 < text.size() ? text[++i] : 0;
            if (e == 'n')
                entry.text += '\n';
            else if (e == 'r')
                entry.text += '\r';
            else if (e == 't')
                entry.text += '\t';
            else if (e == '\\')
                entry.text += '\\';
            else
                fail("unknown escape (use \\n, \\r, \\t or \\\\)");
        }
        // Checked while reading rather than after the sort, because the line number for the
        // message is known only here.
        for (const StringEntry& other : entries)
            if (other.number == entry.number) fail("string " + std::to_string(entry.number) + " given twice");
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const StringEntry& a, const StringEntry& b) { return a.number < b.number; });
    return entries;
}

// Splits the file name into key and type, checks both, then loads the bytes. For "#1003.RCDATA"
// the dot is at 5, base is "#1003", type is "RCDATA" and number becomes 1003.
Resource ParseResource(const fs::path& path)
{
    Resource r;
    r.file = path.filename().string();
    size_t dot = r.file.rfind('.');
    // A dot in front would leave base empty, and base[0] is read below; a dot at the end would
    // leave no type.
    if (dot == std::string::npos || dot == 0 || dot + 1 == r.file.size())
        throw Failure(r.file + ": expected NAME.TYPE or #NUMBER.TYPE");
    std::string base = r.file.substr(0, dot);
    r.type = r.file.substr(dot + 1);
    if (base[0] == '#') {
        // A bare "#" leaves an empty text here, which ParseNumber refuses.
        if (!ParseNumber(std::string_view(base).substr(1), 65535, r.number))
            throw Failure(r.file + ": a number after '#' must be 0 to 65535");
        r.numbered = true;
    } else {
        if (base.find_first_not_of("0123456789") == std::string::npos)
            throw Failure(r.file + ": a name of digits only is ambiguous; write #" + base + " for a number");
        if (base.size() > L::kMaxNameLength) throw Failure(r.file + ": name longer than 255 bytes");
        r.name = base;
    }
    if (r.type.size() > L::kMaxNameLength) throw Failure(r.file + ": type longer than 255 bytes");
    r.data = ReadAll(path);
    // A layout the program would refuse is caught here, not when a developer opens the box.
    if (strcasecmp(r.type.c_str(), kResourceTypeDialog) == 0) {
        // The parsed layout is used for the check only and then dropped; the pack stores the
        // file's own bytes.
        XDialogTemplate layout;
        std::string error;
        if (!ParseDialogLayout(std::string_view(reinterpret_cast<const char*>(r.data.data()), r.data.size()), layout,
                               error))
            throw Failure(r.file + ": " + error);
    }
    return r;
}

// Stores the value low byte first at a place that must already exist in out. It takes 64 bits so
// that an offset or size beyond 32 bits is refused instead of being cut short.
void PutU32(std::vector<uint8_t>& out, size_t at, uint64_t value)
{
    if (value > UINT32_MAX) throw Failure("the pack would be larger than 4 GiB");
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// Returns where the bytes begin, counted from the start of the pack, which is the form the entries
// store. The vector may move when it grows, so callers keep offsets and no pointers.
size_t Append(std::vector<uint8_t>& out, std::string_view bytes)
{
    size_t at = out.size();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return at;
}

// Lays the pack out as header, resource entries, string entries, then names, types and texts, and
// last the resource data. Entries follow the order of the two lists, so the caller must sort them
// first.
std::vector<uint8_t> BuildPack(const std::vector<Resource>& resources, const std::vector<StringEntry>& strings)
{
    size_t directory = L::kHeaderSize + resources.size() * L::kResourceEntrySize;
    // The fixed part is made at full size and zero-filled, so entries can be filled in while
    // variable data is appended behind them.
    std::vector<uint8_t> out(directory + strings.size() * L::kStringEntrySize);
    std::memcpy(out.data(), L::kSignature, sizeof L::kSignature);
    PutU32(out, L::kVersionAt, L::kVersion);
    PutU32(out, L::kResourceCountAt, resources.size());
    PutU32(out, L::kStringCountAt, strings.size());

    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        size_t at = L::kHeaderSize + i * L::kResourceEntrySize;
        // Named resources carry a marker in the number field. A numbered one skips the name
        // fields, which stay zero from the allocation.
        PutU32(out, at + L::kNumberAt, r.numbered ? r.number : L::kNamedResource);
        if (!r.numbered) {
            PutU32(out, at + L::kNameOffsetAt, Append(out, r.name));
            PutU32(out, at + L::kNameLengthAt, r.name.size());
        }
        PutU32(out, at + L::kTypeOffsetAt, Append(out, r.type));
        PutU32(out, at + L::kTypeLengthAt, r.type.size());
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        size_t at = directory + i * L::kStringEntrySize;
        PutU32(out, at + L::kStringNumberAt, strings[i].number);
        PutU32(out, at + L::kStringOffsetAt, Append(out, strings[i].text));
        PutU32(out, at + L::kStringLengthAt, strings[i].text.size());
    }
    // Data starts on 4-byte boundaries so readers of stored layouts see aligned fields.
    for (size_t i = 0; i < resources.size(); ++i) {
        // Rounds up to the next multiple of four: 45 becomes 48, and 48 stays 48. The gap is
        // filled with zeros; nothing is added after the last resource.
        out.resize((out.size() + 3) & ~size_t(3));
        size_t at = L::kHeaderSize + i * L::kResourceEntrySize;
        const std::vector<uint8_t>& data = resources[i].data;
        PutU32(out, at + L::kDataOffsetAt, out.size());
        PutU32(out, at + L::kDataLengthAt, data.size());
        out.insert(out.end(), data.begin(), data.end());
    }
    // The header's total can be filled in only now, when nothing more is appended.
    PutU32(out, L::kTotalSizeAt, out.size());
    return out;
}

// Reads the pack back through the engine's reader and compares every entry with its source.
void Verify(const std::vector<uint8_t>& bytes, const std::vector<Resource>& resources,
            const std::vector<StringEntry>& strings)
{
    ResourcePack pack = ResourcePack::OpenView(bytes, "new pack");
    if (pack.ResourceCount() != resources.size() || pack.StringCount() != strings.size())
        throw Failure("read back: wrong entry count");
    for (const Resource& r : resources) {
        // Goes through the key lookup instead of the index, so an entry that Find cannot reach
        // fails here even if its bytes are present.
        auto found = r.numbered ? pack.Find(r.number, r.type) : pack.Find(r.name, r.type);
        // This form of std::equal also compares the lengths, so a shortened or extended entry
        // counts as different.
        if (!found || !std::equal(found->begin(), found->end(), r.data.begin(), r.data.end()))
            throw Failure("read back: " + r.file + " differs");
    }
    for (const StringEntry& s : strings) {
        auto found = pack.FindString(s.number);
        if (!found || *found != s.text) throw Failure("read back: string " + std::to_string(s.number) + " differs");
    }
}

int RunPack(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kovi5-content pack FOLDER OUT\n");
        return 1;
    }
    try {
        fs::path folder = args[0];
        if (!fs::is_directory(folder)) throw Failure(folder.string() + " is not a folder");
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) files.push_back(e.path());
        // A directory iterator gives no fixed order; sorting makes the same folder report the same
        // first error on each run.
        std::sort(files.begin(), files.end());

        std::vector<Resource> resources;
        std::vector<StringEntry> strings;
        for (const fs::path& file : files) {
            std::string name = file.filename().string();
            if (name[0] == '.') continue;
            if (!fs::is_regular_file(file)) throw Failure(file.string() + ": only plain files can be packed");
            // Tested before ParseResource, which would otherwise accept the string table as a
            // resource "strings" of type "txt".
            if (ResourcePack::CompareText(name, "strings.txt") == 0)
                strings = ParseStrings(file);
            else
                resources.push_back(ParseResource(file));
        }
        // Uses the reader's own comparison, so the order written is the order the reader's key
        // rules define.
        std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
            return ResourcePack::Compare(a.Key(), b.Key()) < 0;
        });
        // Sorting has put equal keys side by side, so comparing neighbours finds each clash. With
        // fewer than two resources the loop does not run.
        for (size_t i = 1; i < resources.size(); ++i)
            if (ResourcePack::Compare(resources[i - 1].Key(), resources[i].Key()) == 0)
                throw Failure(resources[i - 1].file + " and " + resources[i].file + " are the same resource");

        std::vector<uint8_t> bytes = BuildPack(resources, strings);
        // Must come before WriteAll: a pack that does not read back then never replaces the old
        // output.
        Verify(bytes, resources, strings);
        WriteAll(args[1], bytes);
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "kovi5-content pack: %s\n", f.what());
    } catch (const fs::filesystem_error& f) {
        std::fprintf(stderr, "kovi5-content pack: %s\n", f.what());
    }
    return 1;
}

// Writes the bytes of a checked pack as the body of a C array initialiser, for a code module to include.
int RunEmbed(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kovi5-content embed PACK OUT\n");
        return 1;
    }
    try {
        ResourcePack pack = ResourcePack::OpenFile(args[0]);
        std::string text = "/* " + fs::path(args[0]).filename().string() + ", made by kovi5-content embed */\n";
        char hex[8];
        ResourcePack::Bytes bytes = pack.Data();
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Each byte makes five characters and a terminator, which fits the eight of hex. The
            // comma after the last byte is allowed in a C initialiser.
            std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
            text += hex;
            // Sixteen bytes to a line, and the last byte ends its line too: 20 bytes give lines of
            // 16 and 4.
            text += (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ';
        }
        WriteAll(args[1], std::vector<uint8_t>(text.begin(), text.end()));
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "kovi5-content embed: %s\n", f.what());
    }
    return 1;
}

// A module's item table: a count n and n records of 72 bytes (32 unused, a 32-byte zero-terminated name, the
// item number and the item flags, both little-endian 32-bit).
int RunItemTable(const std::vector<std::string>& args)
{
    // OUT plus whole triples: 4 arguments are one item, 7 are two, 5 are refused. The size test
    // comes first so that the subtraction cannot wrap on an empty list.
    if (args.size() < 4 || (args.size() - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: kovi5-content item-table OUT NAME NUMBER FLAGS [NAME NUMBER FLAGS]...\n");
        return 1;
    }
    try {
        size_t count = (args.size() - 1) / 3;
        // The zero fill supplies the unused bytes of each record and the zeros after each name.
        std::vector<uint8_t> out(4 + 72 * count);
        PutU32(out, 0, count);
        for (size_t k = 0; k < count; ++k) {
            const std::string& name = args[1 + 3 * k];
            // 31 bytes leave room for at least one terminating zero in the 32-byte field.
            if (name.size() > 31) throw Failure("item name '" + name + "' is longer than 31 bytes");
            auto number = [&](const std::string& text, long long low, long long high) {
                char* end = nullptr;
                errno = 0;
                // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is
                // 8. errno is cleared first because strtoll sets it on overflow but does not reset
                // it on success.
                long long v = std::strtoll(text.c_str(), &end, 0);
                if (text.empty() || *end || errno || v < low || v > high) throw Failure("bad number '" + text + "'");
                // Keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF; widened directly to 64
                // bits it would be too large for PutU32.
                return uint64_t(uint32_t(v));
            };
            // Records follow the 4-byte count: the first starts at 4, with its name at 36, number
            // at 68 and flags at 72, and the second starts at 76.
            size_t at = 4 + 72 * k;
            std::memcpy(out.data() + at + 32, name.data(), name.size());
            PutU32(out, at + 64, number(args[2 + 3 * k], INT32_MIN, INT32_MAX));
            PutU32(out, at + 68, number(args[3 + 3 * k], 0, UINT32_MAX));
        }
        WriteAll(args[0], out);
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "kovi5-content item-table: %s\n", f.what());
    }
    return 1;
}

ContentCommand packCommand("pack", "FOLDER OUT          pack a folder of resources (see PackCommand.cpp)", RunPack);
ContentCommand embedCommand("embed", "PACK OUT           write a pack as a C array body", RunEmbed);
ContentCommand itemTableCommand("item-table", "OUT NAME NUMBER FLAGS...  write a module's item table",
                                RunItemTable);

} // namespace
