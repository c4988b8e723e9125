/*
 * Looks up built-in message texts by id with a linear search, and gives null for an unknown id.
 */
#include "Engine/KoviStrings.h"

namespace {

struct Entry {
    int id;
    const char* text;
};

constexpr Entry kTable[] = {
    {5600, "Out Of Memory\n\r\n\rTrying to allocate %s bytes. This could be caused by lack of hard disk space."},
};

} // namespace

const char* KoviStringTableLookup(int id)
{
    for (const Entry& e : kTable)
        if (e.id == id) return e.text;
    return nullptr;
}
