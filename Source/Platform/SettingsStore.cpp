/*
 * Keeps a tree of keys and named values in a text file that other processes may change too. A call
 * checks the key, takes the lock and lets Refresh bring the tree up to date; a change then goes
 * through ApplyChange, which commits a changed copy at once or, with deferred writes, queues it
 * for Flush. Refresh skips the file while a folder watch reports nothing, and otherwise compares
 * file stamps before parsing. A write formats the whole tree into a temporary file and renames it
 * over the old one, after setting a damaged file's contents aside.
 */
#include "Platform/SettingsStore.h"

#include "Platform/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Files of layout 2 close with the end line; those of layout 1 (written before it existed) have none.
constexpr std::string_view kSignature = "kovi5-settings 2";
// Still read, but FormatSettingsText writes layout 2 only, so the first write moves such a file to
// the new layout.
constexpr std::string_view kSignatureWithoutEnd = "kovi5-settings 1";
// A first line with this start but an unknown number is reported as a newer layout, not as a
// foreign file.
constexpr std::string_view kSignaturePrefix = "kovi5-settings ";
constexpr std::string_view kEndLine = "end";

// Folds ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97), and bytes from 0x80 up
// stay as they are. The sort order of the tree rests on this, so it must not vary between runs.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool EqualNames(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The key is a strict descendant of parent.
bool IsBelow(std::string_view key, std::string_view parent)
{
    // The backslash test keeps siblings apart: for parent "a", the key "a\b" is below it, while
    // "ab" has 'b' at index 1 and is not. The size test comes first so that the index is in range.
    return key.size() > parent.size() && key[parent.size()] == '\\' &&
           EqualNames(key.substr(0, parent.size()), parent);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The caller must have checked the character with IsHex; the last line takes whatever is left for
// an upper-case digit, so 'B' gives 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

void AppendHex(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// The result is plain printable ASCII on one line: quotes, backslashes and bytes outside 0x20 to
// 0x7E are escaped, so a newline in a value cannot split its line. Text in UTF-8 is escaped byte
// by byte, 0xE9 becoming \xe9. ParseQuoted turns it back into the same bytes.
void AppendQuoted(std::string& out, const unsigned char* bytes, size_t size)
{
    out += '"';
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = bytes[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                AppendHex(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Reads one quoted text at text[pos] (the opening quote) and leaves pos after the closing quote.
bool ParseQuoted(std::string_view text, size_t& pos, std::string& out, std::string& why)
{
    out.clear();
    if (pos >= text.size() || text[pos] != '"') {
        why = "expected '\"'";
        return false;
    }
    ++pos;
    while (pos < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[pos++]);
        if (c == '"') return true;
        if (c == '\\') {
            if (pos >= text.size()) break;
            char e = text[pos++];
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x':
                // Exactly two digits are taken, so text may follow directly: \x412 is the byte 4 *
                // 16 + 1 = 65, 'A', and then the character 2. The length is tested first to keep
                // both reads inside the text.
                if (pos + 2 > text.size() || !IsHex(text[pos]) || !IsHex(text[pos + 1])) {
                    why = "bad \\x escape";
                    return false;
                }
                out += static_cast<char>(HexValue(text[pos]) * 16 + HexValue(text[pos + 1]));
                pos += 2;
                break;
            default: why = "unknown escape"; return false;
            }
        } else if (c < 0x20 && c != '\t') {
            why = "control character inside quotes";
            return false;
        } else {
            out += static_cast<char>(c);
        }
    }
    why = "unterminated quotes";
    return false;
}

// Blanks may stand between bytes but not inside one: "01 ff" gives two bytes, "0 1" is refused.
// Empty text is a value of no bytes and succeeds. On failure, out may hold the bytes read so far.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out, std::string& why)
{
    out.clear();
    // The first digit of a pair waits here; -1 means that none is waiting.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (high >= 0) {
                why = "odd number of hex digits";
                return false;
            }
            continue;
        }
        if (!IsHex(c)) {
            why = "bad hex digit";
            return false;
        }
        if (high < 0) {
            high = HexValue(c);
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + HexValue(c)));
            high = -1;
        }
    }
    if (high >= 0) {
        why = "odd number of hex digits";
        return false;
    }
    return true;
}

bool ParseUnsigned32(std::string_view text, uint32_t& out)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; 9999999999 gets
    // through the loop and is refused by the range check. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The value's data after its type word.
bool ParseValueData(std::string_view typeWord, std::string_view data, SettingValue& value, std::string& why)
{
    if (typeWord == "string") {
        size_t pos = 0;
        std::string text;
        if (!ParseQuoted(data, pos, text, why)) return false;
        if (!TrimBlanks(data.substr(pos)).empty()) {
            why = "text after the closing quote";
            return false;
        }
        value.type = kSettingString;
        value.bytes.assign(text.begin(), text.end());
        // A string is held with its closing zero, which the file does not show: "ab" in the file
        // becomes the three bytes 61 62 00. FormatSettingsText takes the zero off again.
        value.bytes.push_back(0);
        return true;
    }
    if (typeWord == "number") {
        uint32_t n = 0;
        if (!ParseUnsigned32(data, n)) {
            why = "bad number";
            return false;
        }
        value.type = kSettingNumber;
        // Lowest byte first on any machine, so 258 is stored as 02 01 00 00. FormatSettingsText
        // puts the number together in the same order.
        value.bytes = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                       static_cast<uint8_t>(n >> 24)};
        return true;
    }
    if (typeWord == "binary") {
        value.type = kSettingBinary;
        return ParseHexBytes(data, value.bytes, why);
    }
    // The shortest form is one like hex(7): six characters, of which substr(4, 1) is the number.
    // The size test shuts out hex() with nothing between the brackets.
    if (typeWord.size() > 5 && typeWord.substr(0, 4) == "hex(" && typeWord.back() == ')') {
        if (!ParseUnsigned32(typeWord.substr(4, typeWord.size() - 5), value.type)) {
            why = "bad type number";
            return false;
        }
        // The type number may also be that of a string or a number. FormatSettingsText writes them
        // this way when their bytes do not have the usual shape, so they come back unchanged.
        return ParseHexBytes(data, value.bytes, why);
    }
    why = "unknown value type";
    return false;
}

void AddKeyWithParents(SettingsTree& tree, std::string_view path)
{
    // The loop goes one past the end so that the full path is handled like its parents: "a\b" adds
    // "a" at i = 1 and "a\b" at i = 3. Keys already there keep their values and their spelling.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            std::string_view prefix = path.substr(0, i);
            if (tree.keys.find(prefix) == tree.keys.end()) tree.keys.emplace(std::string(prefix), SettingValues{});
        }
    }
}

// Reads errno, so call it straight after the failing call, before a close or unlink can overwrite
// the reason.
std::string ErrnoText(const char* what, const std::filesystem::path& path)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // A write may take fewer bytes than asked, so the rest is offered again until nothing is
        // left. An interrupted call wrote nothing and is simply repeated.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Orders names without regard to ASCII case, so two names that differ only in case count as equal.
// When one name is the beginning of the other, the shorter comes first.
bool SettingNameLess::operator()(std::string_view a, std::string_view b) const
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool SettingKeyLess::operator()(std::string_view a, std::string_view b) const
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // A backslash counts as 0, below any character a valid key may hold, so that a key's
        // subkeys follow it without a gap. In plain byte order "a b" would stand between "a" and
        // "a\b", since a space is 0x20 and a backslash 0x5C. DeleteKeyIn and FormatSettingsText
        // depend on this.
        unsigned char x = a[i] == '\\' ? 0 : Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = b[i] == '\\' ? 0 : Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool IsValidSettingsKey(std::string_view path)
{
    if (path.empty()) return false;
    size_t componentLength = 0;
    // Going one past the end closes the last component as a backslash would. An empty component is
    // refused, and with it a leading, trailing or doubled backslash; 255 characters pass, 256 do
    // not.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            if (componentLength == 0 || componentLength > 255) return false;
            componentLength = 0;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(path[i]);
        // Printable ASCII keeps the key lines of the file plain.
        if (c < 0x20 || c > 0x7E) return false;
        ++componentLength;
    }
    return true;
}

// Reads the text line by line into a tree of its own and hands it over only when the whole text
// was good. At the first bad line it stops, error names that line, and out stays as it was.
bool ParseSettingsText(std::string_view text, SettingsTree& out, std::string& error)
{
    SettingsTree tree;
    std::string currentKey;
    bool haveKey = false;
    bool haveSignature = false;
    bool needEnd = false, haveEnd = false;
    size_t lineNumber = 0;
    size_t start = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline; start then lands one past the end of the text and
        // the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Lets files with CR LF line ends be read as well.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;

        if (!haveSignature) {
            if (line == kSignature || line == kSignatureWithoutEnd) {
                haveSignature = true;
                // Only layout 2 promises an end line. In a layout 1 file the word has no meaning
                // and is refused as an unknown line.
                needEnd = line == kSignature;
                continue;
            }
            if (line.substr(0, kSignaturePrefix.size()) == kSignaturePrefix)
                return fail("settings written by a newer version");
            return fail("not a settings file");
        }

        // Blank lines and comments after the end line were already skipped above; anything else
        // there is an error.
        if (haveEnd) return fail("text after the end line");
        if (needEnd && line == kEndLine) {
            haveEnd = true;
            continue;
        }
        if (line.front() == '[') {
            // Three characters are the least, as in [a]. Only the outer brackets are taken off, so
            // a key may itself contain a closing bracket: [a]b] names the key a]b.
            if (line.back() != ']' || line.size() < 3) return fail("bad key line");
            std::string_view path = line.substr(1, line.size() - 2);
            if (!IsValidSettingsKey(path)) return fail("bad key name");
            AddKeyWithParents(tree, path);
            // Takes the spelling already in the tree, which may differ in case from this line. A
            // key line that occurs twice goes on filling the same key.
            currentKey = tree.keys.find(path)->first;
            haveKey = true;
            continue;
        }

        if (line.front() == '"') {
            if (!haveKey) return fail("value outside a key");
            std::string why;
            size_t pos = 0;
            std::string name;
            if (!ParseQuoted(line, pos, name, why)) return fail(why);
            std::string_view rest = TrimBlanks(line.substr(pos));
            if (rest.empty() || rest.front() != '=') return fail("expected '='");
            rest = TrimBlanks(rest.substr(1));
            // With no blank after the type word, split is npos: the whole rest is the type and the
            // data is empty. That is how a binary value of no bytes is read.
            size_t split = rest.find_first_of(" \t");
            std::string_view typeWord = rest.substr(0, split);
            std::string_view data = split == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(split));
            SettingValue value;
            if (!ParseValueData(typeWord, data, value, why)) return fail(why);
            // An oversized value costs only itself: the line is skipped and the other settings are
            // still read, where a failure would mark the whole file as damaged.
            if (value.bytes.size() > kMostSettingBytes) {
                Trace(kTraceError, "setting \"%s\" left out: %zu bytes, more than a setting may hold", name.c_str(),
                      value.bytes.size());
                continue;
            }
            // A repeated name: the later line wins, as a later write would.
            tree.keys[currentKey][name] = std::move(value);
            continue;
        }
        return fail("expected a key, a value or a comment");
    }
    // Without its end line the file was cut short: what stood after the cut is lost, whatever the rest reads as.
    if (needEnd && !haveEnd) {
        // Names the line after the last one read, where the end line was expected.
        ++lineNumber;
        return fail("the file ends before its end line: it was cut short");
    }
    out = std::move(tree);
    error.clear();
    return true;
}

// Writes the tree in its sorted order, so equal trees give equal text, and always in layout 2.
// ParseSettingsText must be able to read back whatever is written here.
std::string FormatSettingsText(const SettingsTree& tree)
{
    std::string out;
    out += kSignature;
    out += "\n# Kovi 5 settings. Values: string \"text\", number N, binary HEX, or hex(TYPE) HEX.\n";
    for (auto it = tree.keys.begin(); it != tree.keys.end(); ++it) {
        auto next = std::next(it);
        // A key without values is left to the line of its first subkey, when that line names it in the same case.
        bool implied = next != tree.keys.end() && next->first.size() > it->first.size() &&
                       next->first.compare(0, it->first.size(), it->first) == 0 &&
                       next->first[it->first.size()] == '\\';
        // With "a" empty and "a\b" next, the line for "a\b" is enough, because AddKeyWithParents
        // makes "a" again on reading. An empty key without subkeys still gets its line, or it
        // would be lost.
        if (it->second.empty() && implied) continue;
        out += "\n[";
        out += it->first;
        out += "]\n";
        for (const auto& [name, value] : it->second) {
            AppendQuoted(out, reinterpret_cast<const unsigned char*>(name.data()), name.size());
            out += " = ";
            const std::vector<uint8_t>& b = value.bytes;
            // The plain form is used only when reading it gives back the same bytes. A string
            // without its closing zero goes out as hex; zeros before the last one are kept as
            // \x00.
            if (value.type == kSettingString && !b.empty() && b.back() == 0) {
                out += "string ";
                AppendQuoted(out, b.data(), b.size() - 1);
            } else if (value.type == kSettingNumber && b.size() == 4) {
                // The top byte is made unsigned before the shift: as an int, a byte of 0x80 or
                // more would be moved into the sign bit.
                uint32_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
                out += "number " + std::to_string(n);
            } else {
                out += value.type == kSettingBinary ? std::string("binary")
                                                    : "hex(" + std::to_string(value.type) + ")";
                if (!b.empty()) out += ' ';
                for (uint8_t c : b) AppendHex(out, c);
            }
            out += '\n';
        }
    }
    out += '\n';
    out += kEndLine;
    out += '\n';
    return out;
}

// Puts the new contents in place in one step: they are written and flushed under a temporary name,
// then renamed over the path. Another process opening the path meets the old file or the new one,
// never half of one. On failure the old file is left alone; error may be null.
bool ReplaceSettingsFile(const std::filesystem::path& path, std::string_view bytes, std::string* error)
{
    std::string why;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // The temporary file is in the target's own folder because rename cannot cross file systems.
    // mkstemp replaces the six X with a free name, directly in this string, and opens the file for
    // its owner only.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error) *error = ErrnoText("cannot create a temporary file in", folder);
        return false;
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    if (!ok) why = ErrnoText("cannot write", temp);
    // The data must be on disk before the rename; otherwise a crash could leave the new name on a
    // file whose contents never arrived.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = ErrnoText("cannot flush", temp);
    }
    // The close stands first in the condition so that it runs after a failed write too, while the
    // test of ok keeps the earlier reason from being replaced.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = ErrnoText("cannot close", temp);
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = ErrnoText("cannot replace", path);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (error) *error = why;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The outcome is not reported: by now the new file is in place under its name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The file is not touched here; the first call that needs it reads it through Refresh.
SettingsStore::SettingsStore(std::filesystem::path file) : m_path(std::move(file)) {}

SettingsStore::~SettingsStore()
{
    // Deferred changes still waiting get their last chance here. Nobody is left to receive the
    // status, so a failed write shows only in the trace.
    Flush();
    DropWatch();
}

// Tries XDG_CONFIG_HOME, then HOME, then the user's entry in the password database. With
// XDG_CONFIG_HOME=/cfg the file is /cfg/kovi5/settings; with HOME=/h it is
// /h/.config/kovi5/settings. If no home is found, the path is relative to the working directory.
std::filesystem::path SettingsStore::DefaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG folder is to be ignored.
    if (config && config[0] == '/') return std::filesystem::path(config) / "kovi5" / "settings";
    const char* home = std::getenv("HOME");
    std::string homeFolder = home && home[0] ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeFolder = pw->pw_dir;
    }
    return std::filesystem::path(homeFolder) / ".config" / "kovi5" / "settings";
}

// Closing the inotify descriptor also removes its watch and any events still queued. With
// m_watchTrusted off, the next Refresh has to look at the file itself, and it sets up a new watch.
void SettingsStore::DropWatch() const
{
    if (m_watch >= 0) ::close(m_watch);
    m_watch = -1;
    m_watchTrusted = false;
}

// Watches the file's folder, so that a read need not look at the file while nothing happened there. A file or
// folder reached through a symbolic link changes where no watch of ours sees it: it is looked at every time.
void SettingsStore::WatchFolder() const
{
    if (m_watch >= 0) return;
    std::filesystem::path folder = m_path.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = m_path.filename().string();
    struct stat st{};
    // A folder not made yet (a first run) is watched for in the nearest one there.
    while (::lstat(folder.c_str(), &st) != 0) {
        // With any other error, or once the root is reached, there is no watch: m_watch stays -1
        // and each Refresh looks at the file.
        if (errno != ENOENT || !folder.has_relative_path()) return;
        // The name waited for moves up along with the folder: if .config exists but kovi5 in it
        // does not, .config is watched for an entry named kovi5.
        name = folder.filename().string();
        folder = folder.parent_path();
        if (folder.empty()) folder = ".";
    }
    if (!S_ISDIR(st.st_mode)) return;
    if (::lstat(m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return;
    // Must not block: UnchangedSinceLastLook reads until the queue is empty, while the store's
    // lock is held.
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    // The last two are conditions, not events: adding the watch fails if the folder has meanwhile
    // become a link or something other than a folder.
    constexpr uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                 IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR;
    if (::inotify_add_watch(fd, folder.c_str(), kEvents) < 0) {
        ::close(fd);
        return;
    }
    // Set only once the watch works, so m_watch >= 0 means a live one. It is not trusted yet;
    // Refresh does that after it has looked at the file.
    m_watch = fd;
    m_watchedName = name;
}

bool SettingsStore::UnchangedSinceLastLook() const
{
    // An untrusted watch says nothing about the time before it was set up, so the answer must be
    // no until a look has succeeded.
    if (m_watch < 0 || !m_watchTrusted) return false;
    const std::string& name = m_watchedName;
    bool changed = false;
    // The events are read in place, hence the alignment. One read can return several of them.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = ::read(m_watch, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // The queue is empty. It has to be drained completely, or an event left over would be
        // reported as a new change later.
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            // The watch itself failed: trust nothing it says from now on, and read the file again.
            DropWatch();
            m_sawChange = true;
            return false;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The name's length differs from event to event: a 16-byte header with len 16 puts the
            // next event 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Either events were lost because the queue ran over, or the watched folder itself was
            // removed, moved or unmounted. The watch can no longer vouch for the path, so it is
            // dropped.
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                DropWatch();
                m_sawChange = true;
                return false;
            }
            // An event on the folder itself (its permissions, say) or on the file.
            if (event->len == 0 || name == event->name) changed = true;
        }
    }
    // m_sawChange outlives this call: it tells Refresh to read the file even if its stamp looks
    // the same. Events for other names in the folder do not count, such as the temporary file of a
    // write.
    if (changed) {
        m_watchTrusted = false;
        m_sawChange = true;
        // A folder on the way to the file appeared: the watch moves down to it.
        if (name != m_path.filename().string()) DropWatch();
    }
    return !changed;
}

// Reloads the file when it changed since it was last seen; the caller holds the lock. Changes not yet written
// are applied again over a file read anew.
SettingsStatus SettingsStore::Refresh() const
{
    // Counts calls, while m_looks counts those that went on to open the file; the difference is
    // what the watch saved.
    ++m_refreshes;
    if (m_loaded && !m_unreadable && UnchangedSinceLastLook()) return SettingsStatus::kOk;
    // Something happened to the file: it is read again even when it looks the same (same size and times).
    const bool sawChange = m_sawChange;
    // Taken over and cleared before the look, so that a change noticed later is kept for the next
    // call.
    m_sawChange = false;
    // Armed before the look, so that whatever happens after it is seen.
    WatchFolder();
    // Trust is given only after a successful look. Events that arrive between arming the watch and
    // that point stay queued and are found by the next call.
    const bool watched = m_watch >= 0;
    // Replays the deferred changes in the order they were made on a tree fresh from the file. The
    // result of each is ignored: a delete that finds its target already gone has nothing left to
    // do.
    auto reapply = [this] {
        for (const PendingChange& c : m_pending) c.apply(m_tree, c.key, c.name, c.value);
    };
    ++m_looks;
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file (or no folder for it): an empty store.
        if (errno == ENOENT || errno == ENOTDIR) {
            // A default stamp stands for "no file". If the file was missing at the last look too,
            // the tree is left alone, as it already holds the deferred changes.
            FileStamp missing;
            if (!m_loaded || !(m_stamp == missing)) {
                m_tree = {};
                reapply();
                m_stamp = missing;
                m_damaged = m_unreadable = false;
                m_loaded = true;
            }
            m_watchTrusted = watched;
            return SettingsStatus::kOk;
        }
        // m_unreadable makes ApplyChange and Commit refuse, so contents that could not be read are
        // not overwritten. Clearing m_loaded makes the next call try again.
        m_unreadable = true;
        m_loaded = false;
        m_error = ErrnoText("cannot open", m_path);
        return SettingsStatus::kUnreadable;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_unreadable = true;
        m_loaded = false;
        m_error = "cannot read " + m_path.string() + ": not a regular file";
        return SettingsStatus::kUnreadable;
    }
    FileStamp stamp;
    // Device and inode reveal a file swapped in by a rename, even with equal size and times. The
    // change time is kept as well because a program can set the modification time back. Both times
    // are in nanoseconds: 2 s and 5 ns give 2000000005.
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    if (m_loaded && stamp == m_stamp && !sawChange) {
        ::close(fd);
        m_watchTrusted = watched;
        return SettingsStatus::kOk;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_error = ErrnoText("cannot read", m_path);
            ::close(fd);
            m_unreadable = true;
            m_loaded = false;
            return SettingsStatus::kUnreadable;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // This stamp was taken before the contents were read. If someone writes during the read, the
    // next look finds a different stamp and reads again; a stamp taken afterwards would hide that
    // change.
    m_stamp = stamp;
    m_loaded = true;
    m_unreadable = false;
    SettingsTree tree;
    std::string why;
    if (ParseSettingsText(text, tree, why)) {
        m_tree = std::move(tree);
        m_damaged = false;
    } else {
        // Defaults apply until the next write, which first keeps the damaged file aside.
        m_tree = {};
        m_damaged = true;
        m_error = "settings file " + m_path.string() + " is damaged: " + why;
        Trace(kTraceError, "%s", m_error.c_str());
    }
    reapply();
    m_watchTrusted = watched;
    // A damaged file ends here with kOk as well, with only the deferred changes in the tree.
    // Callers learn of the damage from IsDamaged and LastError.
    return SettingsStatus::kOk;
}

// Copies the bytes as they are instead of renaming the file, so the settings file stays under its
// name until its replacement is ready. False makes Commit give up the write.
bool SettingsStore::KeepDamagedCopy()
{
    int in = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        // Gone meanwhile: nothing left to keep.
        return errno == ENOENT;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_error = ErrnoText("cannot read", m_path);
            ::close(in);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(in);
    // Never over an earlier copy: take the first free name.
    for (int i = 1; i <= 1000; ++i) {
        // The names run settings.damaged, settings.damaged.2 and so on up to .1000, for a file
        // called settings.
        std::string name = m_path.string() + ".damaged";
        if (i > 1) name += "." + std::to_string(i);
        // O_EXCL makes the test for a free name and its creation one step, so a copy made by
        // another process at the same moment is not overwritten.
        int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            if (errno == EEXIST) continue;
            m_error = ErrnoText("cannot keep a copy of the damaged settings in", name);
            return false;
        }
        bool ok = WriteAll(out, bytes.data(), bytes.size()) && ::fsync(out) == 0;
        // The close comes before ok in the condition so that the descriptor is released even after
        // a failed write.
        ok = ::close(out) == 0 && ok;
        if (!ok) {
            m_error = ErrnoText("cannot write", name);
            ::unlink(name.c_str());
            return false;
        }
        Trace(kTraceWarning, "damaged settings file kept as %s", name.c_str());
        return true;
    }
    m_error = "too many damaged copies beside " + m_path.string();
    return false;
}

// Writes next as the whole file; the store changes only when the file did. The caller holds the lock.
SettingsStatus SettingsStore::Commit(SettingsTree next)
{
    if (m_unreadable) return SettingsStatus::kUnreadable;
    // One copy per damaged file, even when writes after it keep failing.
    if (m_damaged && !(m_keptAside && m_keptStamp == m_stamp)) {
        if (!KeepDamagedCopy()) {
            Trace(kTraceError, "settings not written: %s", m_error.c_str());
            return SettingsStatus::kWriteFailed;
        }
        // The stamp records which damaged file was copied. A retry for the same file makes no
        // second copy; another damaged file has another stamp and gets its own.
        m_keptAside = true;
        m_keptStamp = m_stamp;
    }
    std::string why;
    if (!ReplaceSettingsFile(m_path, FormatSettingsText(next), &why)) {
        m_error = why;
        Trace(kTraceError, "settings not written: %s", why.c_str());
        return SettingsStatus::kWriteFailed;
    }
    // From here on memory and file agree. The failure paths above return before this, with m_tree
    // untouched.
    m_tree = std::move(next);
    m_damaged = false;
    // Take the new file's stamp so that the next call does not read back what was just written.
    struct stat st{};
    if (::stat(m_path.c_str(), &st) == 0) {
        m_stamp.exists = true;
        m_stamp.device = st.st_dev;
        m_stamp.inode = st.st_ino;
        m_stamp.size = static_cast<uint64_t>(st.st_size);
        m_stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        m_stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        m_loaded = true;
    } else {
        // Without a stamp there is nothing to compare against, so the next call reads the file
        // again.
        m_loaded = false;
    }
    return SettingsStatus::kOk;
}

namespace {

// This and the next three share one signature, so that a PendingChange can hold a pointer to any
// of them and be applied again to another tree. Parameters a change has no use for stay unnamed.
SettingsStatus CreateKeyIn(SettingsTree& tree, const std::string& key, const std::string&, const SettingValue&)
{
    AddKeyWithParents(tree, key);
    return SettingsStatus::kOk;
}

SettingsStatus SetValueIn(SettingsTree& tree, const std::string& key, const std::string& name,
                          const SettingValue& value)
{
    AddKeyWithParents(tree, key);
    // The find cannot fail, as the line before has made sure of the key.
    SettingValues& values = tree.keys.find(key)->second;
    auto v = values.find(name);
    if (v != values.end())
        v->second = value;
    else
        values.emplace(name, value);
    return SettingsStatus::kOk;
}

// Removes the value but leaves its key, even when that was the last value. kNotFound means that
// the tree was not changed.
SettingsStatus DeleteValueIn(SettingsTree& tree, const std::string& key, const std::string& name, const SettingValue&)
{
    auto k = tree.keys.find(key);
    if (k == tree.keys.end()) return SettingsStatus::kNotFound;
    auto v = k->second.find(name);
    if (v == k->second.end()) return SettingsStatus::kNotFound;
    k->second.erase(v);
    return SettingsStatus::kOk;
}

SettingsStatus DeleteKeyIn(SettingsTree& tree, const std::string& key, const std::string&, const SettingValue&)
{
    auto it = tree.keys.find(key);
    if (it == tree.keys.end()) return SettingsStatus::kNotFound;
    // Subkeys sort directly after their key.
    auto last = std::next(it);
    while (last != tree.keys.end() && IsBelow(last->first, it->first)) ++last;
    // Takes the key and its whole run of subkeys: deleting "a" from a, a\b, a\b\c, ab stops at ab.
    // Parents stay.
    tree.keys.erase(it, last);
    return SettingsStatus::kOk;
}

} // namespace

// The caller holds the lock and has just called Refresh, so the change meets the current tree.
SettingsStatus SettingsStore::ApplyChange(PendingChange change)
{
    if (m_unreadable) return SettingsStatus::kUnreadable;
    if (!m_deferred) {
        // Worked out on a copy: if the change or the write fails, m_tree still matches the file.
        SettingsTree next = m_tree;
        if (SettingsStatus s = change.apply(next, change.key, change.name, change.value); s != SettingsStatus::kOk)
            return s;
        return Commit(std::move(next));
    }
    // Deferred changes act on m_tree at once, so reads see them before they are written. Only a
    // change that succeeded is queued, since Refresh may replay the queue.
    if (SettingsStatus s = change.apply(m_tree, change.key, change.name, change.value); s != SettingsStatus::kOk)
        return s;
    m_pending.push_back(std::move(change));
    return SettingsStatus::kOk;
}

void SettingsStore::SetDeferredWrites(bool deferred)
{
    // Flush takes the lock itself, so it has to run before the guard below; std::mutex cannot be
    // locked twice by one thread.
    if (!deferred) Flush();
    std::lock_guard<std::mutex> guard(m_lock);
    m_deferred = deferred;
}

SettingsStatus SettingsStore::Flush()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // With nothing pending the file is neither read nor written.
    if (m_pending.empty()) return SettingsStatus::kOk;
    // Over what the file holds now: another copy's changes since our last look stay, ours go on top.
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    // m_tree already contains the pending changes, either from ApplyChange or replayed by Refresh.
    // It goes in as a copy, so a failed write leaves it whole.
    SettingsStatus s = Commit(m_tree);
    // A failed write is traced; the changes stay pending and are tried again at the next flush.
    if (s == SettingsStatus::kOk) m_pending.clear();
    return s;
}

// Also true after a Flush that failed, since the queue is emptied only by a successful one.
bool SettingsStore::HasUnwrittenChanges() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_pending.empty();
}

SettingsStatus SettingsStore::CreateKey(std::string_view key)
{
    if (!IsValidSettingsKey(key)) return SettingsStatus::kBadName;
    std::lock_guard<std::mutex> guard(m_lock);
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    // A key that exists is a success without a write; its values are not touched.
    if (m_tree.keys.find(key) != m_tree.keys.end()) return SettingsStatus::kOk;
    return ApplyChange({&CreateKeyIn, std::string(key), {}, {}});
}

// Only tests that the key exists; nothing is held open and there is nothing to close. Though
// const, it may read the file again through Refresh.
SettingsStatus SettingsStore::OpenKey(std::string_view key) const
{
    if (!IsValidSettingsKey(key)) return SettingsStatus::kBadName;
    std::lock_guard<std::mutex> guard(m_lock);
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    return m_tree.keys.find(key) != m_tree.keys.end() ? SettingsStatus::kOk : SettingsStatus::kNotFound;
}

SettingsStatus SettingsStore::QueryValue(std::string_view key, std::string_view name, SettingValue& out) const
{
    if (!IsValidSettingsKey(key)) return SettingsStatus::kBadName;
    std::lock_guard<std::mutex> guard(m_lock);
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    auto k = m_tree.keys.find(key);
    if (k == m_tree.keys.end()) return SettingsStatus::kNotFound;
    auto v = k->second.find(name);
    if (v == k->second.end()) return SettingsStatus::kNotFound;
    // A copy, so it stays valid after the lock is released. On any other status out keeps what it
    // had.
    out = v->second;
    return SettingsStatus::kOk;
}

SettingsStatus SettingsStore::SetValue(std::string_view key, std::string_view name, uint32_t type, const void* data,
                                       size_t size)
{
    // Null data is allowed with size 0, which stores a value of no bytes.
    if (!IsValidSettingsKey(key) || (size > 0 && !data)) return SettingsStatus::kBadName;
    // The same limit as in ParseSettingsText, so nothing is written that the next reading would
    // leave out. The lock is taken here only to set m_error.
    if (size > kMostSettingBytes) {
        const std::string n(name);
        Trace(kTraceError, "setting \"%s\" not written: %zu bytes, more than a setting may hold (%zu)", n.c_str(),
              size, kMostSettingBytes);
        std::lock_guard<std::mutex> guard(m_lock);
        m_error = "setting \"" + n + "\" is too large: " + std::to_string(size) + " bytes";
        return SettingsStatus::kWriteFailed;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    SettingValue value;
    value.type = type;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    value.bytes.assign(bytes, bytes + size);
    auto k = m_tree.keys.find(key);
    if (k != m_tree.keys.end()) {
        auto v = k->second.find(name);
        // Storing the value that is already there costs no write. With a damaged file the change
        // goes through all the same, because the write is what replaces that file.
        if (v != k->second.end() && v->second == value && !m_damaged) return SettingsStatus::kOk;
    }
    return ApplyChange({&SetValueIn, std::string(key), std::string(name), std::move(value)});
}

SettingsStatus SettingsStore::DeleteValue(std::string_view key, std::string_view name)
{
    if (!IsValidSettingsKey(key)) return SettingsStatus::kBadName;
    std::lock_guard<std::mutex> guard(m_lock);
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    // A missing key or value comes back as kNotFound from DeleteValueIn, before anything is
    // written or queued.
    return ApplyChange({&DeleteValueIn, std::string(key), std::string(name), {}});
}

SettingsStatus SettingsStore::DeleteKey(std::string_view key)
{
    if (!IsValidSettingsKey(key)) return SettingsStatus::kBadName;
    std::lock_guard<std::mutex> guard(m_lock);
    if (SettingsStatus s = Refresh(); s != SettingsStatus::kOk) return s;
    return ApplyChange({&DeleteKeyIn, std::string(key), {}, {}});
}

// The text of the latest failure. Later successes do not clear it, so it means something only
// after a call has failed or IsDamaged is true.
std::string SettingsStore::LastError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_error;
}

bool SettingsStore::IsDamaged() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The status is not needed: if the file cannot be read now, the answer is that of the last
    // look that succeeded.
    Refresh();
    return m_damaged;
}

SettingsStore& UserSettings()
{
    // Made at the first call and shared by the whole process; the path is worked out once, so
    // later changes to the environment have no effect. It is destroyed at a normal exit, which
    // flushes deferred changes.
    static SettingsStore store(SettingsStore::DefaultPath());
    return store;
}

} // namespace platform
