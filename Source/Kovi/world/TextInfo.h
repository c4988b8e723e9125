// A small owned text with its length, kept in pet records and streamed as a length-prefixed block; CommentInfo
// adds the time the text was written.
#pragma once
#include "Engine/core/XTimestamp.h"

#include <cstdint>
#include <iosfwd>

class TextInfo {
public:
    // Far longer than any name or comment; a longer stored text is not ours.
    static constexpr int32_t kMostText = 1 << 20;

    TextInfo() = default;
    // Empty for a null text or length 0; a length below 0 takes the whole text, else its first length characters.
    TextInfo(const char* text, int length);
    TextInfo(const TextInfo& other);
    TextInfo& operator=(const TextInfo& other);
    virtual ~TextInfo();

    // The text, or "" when there is none.
    const char* GetText() const { return mText ? mText : ""; }
    int32_t GetLength() const { return mLength; }
    // Frees the old text, then takes the new one as the constructor does.
    void AdoptText(const char* text, int length);

    // The length, then the characters without terminator.
    virtual void StreamOut(std::ostream& out) const;
    // A length past the cap or beyond the data raises 9 and leaves the text as it was.
    virtual void StreamIn(std::istream& in);

protected:
    void Free();
    // Keeps a text read from a stream (owned, or null).
    void Take(char* text);

    char* mText = nullptr;
    int32_t mLength = 0;
};

class CommentInfo : public TextInfo {
public:
    // Written now.
    CommentInfo();
    CommentInfo(const char* text, int length);
    CommentInfo(const XTimestamp& when, const char* text, int length);
    CommentInfo(const CommentInfo& other) = default;
    CommentInfo& operator=(const CommentInfo& other) = default;

    const XTimestamp& GetTime() const { return mTime; }

    // The text's form, then the time.
    void StreamOut(std::ostream& out) const override;
    void StreamIn(std::istream& in) override;

private:
    XTimestamp mTime;
};
