/*
 * Finds art by name through its own clone of the library list; a success is remembered, while a
 * failed load can be tried again.
 */
#include "Engine/Kovi5Filmstrip.h"

#include "Engine/XLibraryList.h"
#include "Engine/XMemory.h"

Kovi5Filmstrip::Kovi5Filmstrip(XLibraryList const* list)
{
    mLibraryList = list ? list->Clone() : nullptr;
}

Kovi5Filmstrip::~Kovi5Filmstrip() = default;

bool Kovi5Filmstrip::LoadFilmstrip(char const* name)
{
    if (mLoaded) return true;
    if (!name) return false;
    XMemory data(mLibraryList);
    mLoaded = data.XLoadFromFile(name, "rb", 0, false) == kErrNone;
    return mLoaded;
}

void Kovi5Filmstrip::FreeLibraryList()
{
    delete mLibraryList;
    // Nulled so that a second call deletes nothing.
    mLibraryList = nullptr;
}
