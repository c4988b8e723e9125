// Multi-frame 2-D art (".spr" files) and single pictures, loaded from loose files or module resources.
// So far only finding the art: its reader and drawing come with the art itself.
#pragma once
#include "Engine/xdownload.h"

class Kovi5Filmstrip : public XDownload {
public:
    // Empty, unloaded, bound to a clone of the list.
    explicit Kovi5Filmstrip(XLibraryList const* list);
    ~Kovi5Filmstrip() override;

    // True when loaded (at once when it already is); false for a null name.
    bool LoadFilmstrip(char const* name);
    bool IsLoaded() const { return mLoaded; }
    // Releases the library list; the data stays.
    void FreeLibraryList();

private:
    bool mLoaded = false;
};
