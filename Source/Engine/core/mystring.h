// The program's string class: one owned, exactly sized, terminated buffer (null for the default string).
#pragma once
#include <iosfwd>

class XDialog;
class LoadedModule;

class mystring {
public:
    mystring() = default;
    mystring(const char* text);
    mystring(const mystring& other);
    mystring(mystring&& other) noexcept;
    // Entry id of the program's string table (at most 511 characters) used as a printf format.
    explicit mystring(int id, ...);
    ~mystring();

    mystring& operator=(const char* text);
    mystring& operator=(const mystring& other);
    mystring& operator=(mystring&& other) noexcept;
    mystring& operator+=(const char* text);

    // Keeps the formatted text, cut to 2095 characters.
    void sprintf_unsafe(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Length as a 4-byte little-endian integer, then the characters without terminator.
    void StreamOut(std::ostream& out) const;
    // Reads that form; a length the stream cannot supply raises error 9 and leaves the string unchanged.
    void StreamIn(std::istream& in);

    // The text of control id of a dialog; nothing changes when the dialog or control does not exist.
    void GetDlgItemText(const XDialog* dialog, int id);
    // String-table entry id of the module (the program's own when null); false, and unchanged, when missing.
    bool Load(int id, const LoadedModule* module);

    // May be null.
    operator const char*() const { return mText; }

private:
    void Adopt(char* text);

    char* mText = nullptr;
};
