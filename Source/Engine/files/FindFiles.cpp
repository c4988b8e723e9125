/*
 * Searches a folder on disk for names that fit a DOS-style wildcard pattern and keeps the matches
 * for reading by index. Find copies its arguments into the object, turns the folder into a native
 * path and starts SearchFolder, which calls itself for subfolders. The pattern is cut into tokens
 * that a Matcher runs against a name; NameMatches uses the same pair without touching the disk.
 * Kept paths are relative to the starting folder and use backslashes, while the disk calls use
 * slashes. Find empties the earlier list first, so the getters answer for the last call.
 */
#include "Engine/files/FindFiles.h"

#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

enum TokenKind : unsigned char { kLiteral, kStar, kDosStar, kQuestion, kDosDot };

struct Token {
    TokenKind kind;
    unsigned char c;
};

// Folds ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 letters, must
// match exactly.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The pattern as the original platform reads it: every '?' may stop short at a dot or the end of the name, a '.'
// before a wildcard or at the end may match the end of the name, and a '*' before a '.' stops at the last dot.
std::vector<Token> Tokenize(std::string_view p)
{
    std::vector<Token> tokens;
    if (p == "*.*") p = "*";
    for (size_t i = 0; i < p.size(); ++i) {
        char next = i + 1 < p.size() ? p[i + 1] : '\0';
        switch (p[i]) {
        case '?': tokens.push_back({kQuestion, 0}); break;
        case '*': tokens.push_back({next == '.' ? kDosStar : kStar, 0}); break;
        case '.':
            // "name.*" becomes four literals, kDosDot and kStar. On "name" the literals use up the
            // text, kDosDot accepts the end without taking a character, and kStar matches nothing,
            // so the name fits.
            tokens.push_back(next == '?' || next == '*' || next == '\0' ? Token{kDosDot, 0} : Token{kLiteral, '.'});
            break;
        default: tokens.push_back({kLiteral, Fold(static_cast<unsigned char>(p[i]))});
        }
    }
    return tokens;
}

// Backtracking match of one name. It holds a reference to the tokens and a view of the name, so
// both must outlive it, and the marks in m_tried make it good for one match from (0, 0).
class Matcher {
public:
    Matcher(const std::vector<Token>& tokens, std::string_view name)
        : m_tokens(tokens), m_name(name), m_lastDot(name.rfind('.')),
          m_tried((tokens.size() + 1) * (name.size() + 1), false)
    {
    }

    bool Match(size_t t, size_t n)
    {
        if (t == m_tokens.size()) return n == m_name.size();
        size_t slot = t * (m_name.size() + 1) + n;
        // Each step moves on to a later token, so a marked slot met again has finished, and it
        // failed, since a success would have ended the match. This keeps patterns with several
        // stars from trying the same tail repeatedly.
        if (m_tried[slot]) return false; // already known to fail from here
        m_tried[slot] = true;
        bool atEnd = n == m_name.size();
        const Token& tk = m_tokens[t];
        switch (tk.kind) {
        case kLiteral: return !atEnd && Fold(static_cast<unsigned char>(m_name[n])) == tk.c && Match(t + 1, n + 1);
        case kStar:
            for (size_t k = n; k <= m_name.size(); ++k)
                if (Match(t + 1, k)) return true;
            return false;
        case kDosStar: {
            // For "*.txt" on "a.b.txt" the last dot is at 3, so the star may take up to "a.b" and
            // the literals match ".txt". With no dot left ahead it may run to the end of the name.
            size_t limit = (m_lastDot != std::string_view::npos && m_lastDot >= n) ? m_lastDot : m_name.size();
            for (size_t k = n; k <= limit; ++k)
                if (Match(t + 1, k)) return true;
            return false;
        }
        case kQuestion:
            if (atEnd || m_name[n] == '.') return Match(t + 1, n);
            return Match(t + 1, n + 1);
        case kDosDot:
            if (atEnd) return Match(t + 1, n);
            return m_name[n] == '.' && Match(t + 1, n + 1);
        }
        return false;
    }

private:
    const std::vector<Token>& m_tokens;
    std::string_view m_name;
    size_t m_lastDot;
    std::vector<bool> m_tried;
};

std::string NativeSeparators(std::string s)
{
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    });
}

bool CopyOut(const char* text, char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    int n = std::snprintf(out, outSize, "%s", text);
    // snprintf returns the length it wanted to write: "abc" into 3 bytes gives 3, which is not
    // below 3, so the answer is false and the buffer holds "ab".
    return n >= 0 && static_cast<size_t>(n) < outSize;
}

} // namespace

FindFiles::FindFiles() = default;
FindFiles::~FindFiles() = default;

bool FindFiles::FoundFileProgress(const char*) { return true; }
bool FindFiles::FoundAFile(const char*, const char*) { return true; }

bool FindFiles::NameMatches(const char* pattern, const char* name)
{
    if (!pattern || !name) return false;
    std::vector<Token> tokens = Tokenize(pattern);
    Matcher m(tokens, name);
    return m.Match(0, 0);
}

bool FindFiles::Find(const char* folder, const char* pattern, int depth)
{
    m_Found.clear();
    m_FoundCount = 0;
    m_Folder[0] = m_Pattern[0] = 0;
    // At most 259 characters fit beside the terminator; a longer text is refused rather than cut,
    // since a cut one would search for something else.
    if (!folder || !pattern || std::strlen(folder) >= sizeof m_Folder || std::strlen(pattern) >= sizeof m_Pattern)
        return false;
    std::snprintf(m_Folder, sizeof m_Folder, "%s", folder);
    std::snprintf(m_Pattern, sizeof m_Pattern, "%s", pattern);

    // A native absolute path stands as it is; the program's own names ("\\Resource\\Area", "Adopted Kovi") are
    // found under their root, letter case ignored, like every other path of the program.
    std::filesystem::path base;
    if (folder[0] == '/') {
        base = folder;
    } else {
        const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(m_Folder);
        if (where.Refused()) {
            platform::Trace(platform::kTraceFile, "FindFiles: %s leaves the program's folders, not searched", m_Folder);
            // A refused folder still gets its progress call, and the hook's answer becomes the
            // result, with the list empty.
            return FoundFileProgress(m_Folder);
        }
        base = where.path;
    }
    std::string baseText = base.string();
    // SearchFolder appends relative paths and file names directly, so the base has to end in a
    // slash.
    if (!baseText.empty() && baseText.back() != '/') baseText += '/';

    int levels = depth < 0 ? 0 : depth;
    if (!SearchFolder(baseText, "", levels)) {
        m_Found.clear();
        m_FoundCount = 0;
        return false;
    }
    return true;
}

// Handles the files of one folder before its subfolders. The relative path is empty or ends in a
// backslash: base "/x/Area/" with "Cats\Old\" opens "/x/Area/Cats/Old/". False means only that the
// progress hook stopped the search.
bool FindFiles::SearchFolder(const std::string& base, const std::string& relative, int depth)
{
    std::string folder = base + NativeSeparators(relative);
    if (!FoundFileProgress(folder.c_str())) return false;

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return true; // a folder that cannot be entered is passed over
    // Names are gathered first and the folder is closed before hooks or recursion run, so one
    // directory handle is open at a time however deep the search goes.
    std::vector<std::string> files, folders;
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st{};
        // stat follows symbolic links, so a link counts as the file or folder it points to; an
        // entry that cannot be examined is skipped.
        if (::stat((folder + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(std::move(name));
        else if (S_ISREG(st.st_mode))
            files.push_back(std::move(name));
    }
    ::closedir(dir);
    // Listing order as the original platform gives it: by name, letter case ignored.
    std::sort(files.begin(), files.end(), LessIgnoringCase);
    std::sort(folders.begin(), folders.end(), LessIgnoringCase);

    std::vector<Token> tokens = Tokenize(m_Pattern);
    for (const std::string& name : files) {
        if (name.size() >= sizeof(FoundFile::name)) continue;
        Matcher m(tokens, name);
        if (!m.Match(0, 0)) continue;
        if (!FoundAFile(relative.c_str(), name.c_str())) continue;
        FoundFile f{};
        std::snprintf(f.name, sizeof f.name, "%s", name.c_str());
        std::snprintf(f.relativePath, sizeof f.relativePath, "%s", relative.c_str());
        // Doubles the room when full; the size plus one covers the first file, when the capacity
        // may be zero.
        if (m_Found.size() == m_Found.capacity())
            m_Found.reserve(std::max<size_t>(m_Found.capacity() * 2, m_Found.size() + 1));
        m_Found.push_back(f);
        // Kept in step with the list so that a hook sees how many files have been kept so far.
        m_FoundCount = static_cast<int>(m_Found.size());
    }

    if (depth < 1) return true;
    for (const std::string& name : folders) {
        // Folders whose names begin with a dot are not entered, though files named that way can
        // still match.
        if (name[0] == '.') continue;
        std::string sub = relative + name + "\\";
        if (sub.size() >= sizeof(FoundFile::relativePath)) {
            platform::Trace(platform::kTraceFile, "FindFiles: %s%s is too deep a path, passed over", folder.c_str(),
                            name.c_str());
            continue;
        }
        // A stop in a subfolder goes straight up through each level to Find, which then drops the
        // partial list.
        if (!SearchFolder(base, sub, depth - 1)) return false;
    }
    return true;
}

bool FindFiles::GetFoundFile(int index, char* out, size_t outSize) const
{
    // A bad index still leaves an empty text in out; the "&& false" turns the copy's success into
    // a failure answer.
    if (index < 0 || index >= m_FoundCount) return CopyOut("", out, outSize) && false;
    std::string whole = std::string(m_Found[index].relativePath) + m_Found[index].name;
    return CopyOut(whole.c_str(), out, outSize);
}

bool FindFiles::GetFoundFileName(int index, char* out, size_t outSize) const
{
    if (index < 0 || index >= m_FoundCount) return CopyOut("", out, outSize) && false;
    return CopyOut(m_Found[index].name, out, outSize);
}

bool FindFiles::GetFoundFileRelativePath(int index, char* out, size_t outSize) const
{
    if (index < 0 || index >= m_FoundCount) return CopyOut("", out, outSize) && false;
    return CopyOut(m_Found[index].relativePath, out, outSize);
}
