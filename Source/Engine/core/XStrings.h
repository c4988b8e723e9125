// String and file-name helpers on terminated buffers that the caller provides. Folder separators are
// backslashes, as in every path the program's data carries.
#pragma once
#include "Engine/core/mystring.h"

#include <cstddef>
#include <string>

// At most n bytes with the terminator; a longer source is cut to n - 1 characters. n = 0 writes nothing.
void SafeStringCopy(char* dst, const char* src, size_t n);

void ReplaceExtension(char* dst, const char* src, const char* ext); // ext carries its own dot
void RemoveExtension(char* s);
void GetExtension(char* dst, const char* path);
void GetFilename(char* dst, const char* path);
void GetFilenameWOExtension(char* dst, const char* path);
void GetPenultimateDirectory(char* dst, const char* path);
void RemoveFilename(char* s);
void RemoveNewline(char* s);
void StripTrailingBlanks(char* s);

// Entry id of the program's own string table; an empty text when there is none. Returns the length copied.
int GetKoviString(int id, char* buffer, size_t size);
// The same entry as a string (up to 1023 characters).
std::string KoviString(int id);

struct stat;

class XSystem {
public:
    // Trailing blanks go, then every character that a file name cannot hold.
    static void StripTrailingBlanksAndNonLegalChars(char* s);
    // The text after the last backslash (the whole path when it ends in one), cut at the last ch unless ch is -1.
    static mystring basename(const char* path, int ch = -1);

    // The status of a program path (see platform::PathResolver), a trailing backslash ignored.
    static bool Stat(const char* path, struct stat& info);
    static bool DoesDirectoryExist(const char* path);
    static bool DoesFileExist(const char* path);
    // The key (a key code of the window layer) is down now and a window of the program has the focus.
    static bool NonTestingKeyIsPressed(int key);
    // Whether start-up may go on as far as sound decoding goes. Our own decoder handles every sound format we
    // ship, so the answer is always yes.
    static bool CheckACMAvail();
};
