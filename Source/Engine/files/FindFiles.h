// Lists the files of a folder that match a wildcard pattern, optionally down through subfolders, and keeps the
// list. Subclasses watch the search folder by folder and accept or refuse each file through the two hooks.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class FindFiles {
public:
    struct FoundFile {
        char name[260];
        char relativePath[260]; // ends in a backslash when not empty
    };

    FindFiles();

    // Called on entering each folder; false stops the whole search and empties the list.
    virtual bool FoundFileProgress(const char* folder);
    // Called for each matching file; true keeps it in the list.
    virtual bool FoundAFile(const char* relativeFolder, const char* fileName);
    virtual ~FindFiles();

    // Depth 0 searches the folder alone, depth n also n levels of subfolders. The folder is a program path
    // ("\Resource\Area", found under its root whatever the letter case) or a native absolute one. Answers false
    // when the search was stopped (or the folder or pattern does not fit). The process's current folder is never
    // changed.
    bool Find(const char* folder, const char* pattern, int depth);

    // Each copies into out (outSize bytes, always terminated) and answers false for a bad index or a text that
    // does not fit.
    bool GetFoundFile(int index, char* out, size_t outSize) const;
    bool GetFoundFileName(int index, char* out, size_t outSize) const;
    bool GetFoundFileRelativePath(int index, char* out, size_t outSize) const;

    // The original platform's wildcard rules, letter case ignored: "*" and "*.*" match every name, "?" one
    // character (or none at the end of the name or before a dot), "name.*" also matches "name", "*." names
    // without a dot.
    static bool NameMatches(const char* pattern, const char* name);

    int m_FoundCount = 0;

private:
    bool SearchFolder(const std::string& base, const std::string& relative, int depth);

    std::vector<FoundFile> m_Found;
    char m_Folder[260] = {};
    char m_Pattern[260] = {};
};
