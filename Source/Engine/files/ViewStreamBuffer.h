// Bytes held elsewhere read as a stream that can seek and tell its size, like a file, without copying them.
// Nothing is ever written through it; the bytes must outlive the stream.
#pragma once
#include <cstddef>
#include <ios>
#include <streambuf>

class ViewStreamBuffer : public std::streambuf {
public:
    ViewStreamBuffer(const char* data, size_t size)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode which) override
    {
        const off_type size = egptr() - eback();
        const off_type base = from == std::ios::beg ? 0 : from == std::ios::cur ? gptr() - eback() : size;
        if (!(which & std::ios::in) || offset < -base || offset > size - base) return pos_type(off_type(-1));
        setg(eback(), eback() + base + offset, egptr());
        return pos_type(base + offset);
    }
    pos_type seekpos(pos_type position, std::ios::openmode which) override
    {
        return seekoff(off_type(position), std::ios::beg, which);
    }
};
