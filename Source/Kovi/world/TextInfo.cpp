/*
 * Owns a heap copy of a text and its length, and streams both; CommentInfo adds a time. AdoptText
 * copies a caller's text, while Take keeps a buffer already allocated with new[], and both free
 * the old text first or last so that one buffer is owned at a time.
 */
#include "Kovi/world/TextInfo.h"

#include "Engine/core/StreamReader.h"

#include <cstring>
#include <memory>
#include <utility>

TextInfo::TextInfo(const char* text, int length) { AdoptText(text, length); }

// A length below 0 would mean the whole text to AdoptText, so anything not positive is passed as
// 0.
TextInfo::TextInfo(const TextInfo& other) { AdoptText(other.mText, other.mLength > 0 ? other.mLength : 0); }

TextInfo& TextInfo::operator=(const TextInfo& other)
{
    if (this != &other) AdoptText(other.mText, other.mLength > 0 ? other.mLength : 0);
    return *this;
}

TextInfo::~TextInfo() { Free(); }

void TextInfo::Free()
{
    delete[] mText;
    mText = nullptr;
    mLength = 0;
}

void TextInfo::AdoptText(const char* text, int length)
{
    if (!text || length == 0) {
        Free();
        return;
    }
    // A given length never reads past the text's own end.
    const size_t own = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
    // Copied before the old text is freed, because text may point into it and a failed allocation
    // must leave it intact.
    char* copy = new char[own + 1];
    std::memcpy(copy, text, own);
    copy[own] = 0;
    Free();
    mText = copy;
    mLength = int32_t(own);
}

void TextInfo::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    writer.I32(mLength);
    writer.Bytes(mText, size_t(mLength));
}

void TextInfo::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    Take(reader.Text(kMostText));
}

void TextInfo::Take(char* text)
{
    Free();
    mText = text;
    // A stored zero byte ends the text early; the length follows what the text holds.
    mLength = text ? int32_t(std::strlen(text)) : 0;
    // A text that begins with a zero byte is dropped, leaving the same state as no text.
    if (mLength == 0) Free();
}

CommentInfo::CommentInfo() : mTime(XTimestamp::Now()) {}

CommentInfo::CommentInfo(const char* text, int length) : TextInfo(text, length), mTime(XTimestamp::Now()) {}

CommentInfo::CommentInfo(const XTimestamp& when, const char* text, int length) : TextInfo(text, length), mTime(when)
{
}

void CommentInfo::StreamOut(std::ostream& out) const
{
    TextInfo::StreamOut(out);
    // The time is stored in 32 bits, the width StreamIn reads back.
    StreamWriter(out).I32(int32_t(mTime.GetTime()));
}

void CommentInfo::StreamIn(std::istream& in)
{
    // The text and the time are read whole before either is kept.
    StreamReader reader(in);
    char* text = reader.Text(kMostText);
    // Frees the buffer if reading the time fails; Take receives it only once both parts are in.
    std::unique_ptr<char[]> owned(text);
    const XTimestamp when(time_t(reader.I32()));
    Take(owned.release());
    mTime = when;
}
