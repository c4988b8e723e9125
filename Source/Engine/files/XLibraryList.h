// The ordered lists of modules an object searches for its resources. Copies of a list share its modules; the
// last copy to go queues them, and they are freed between frames, never while a frame may still run their code.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadedModule.h"

class XLibraryList {
public:
    virtual ~XLibraryList() = default;
    // The modules in search order, ended by a null entry.
    virtual HINSTANCE const* GetInstanceList() const = 0;
    // A new list that the caller owns.
    virtual XLibraryList* Clone() const = 0;

    // Frees every queued module, in order. Called once per frame after the sprites marked for deletion are gone,
    // and at shutdown.
    static void s_FreeDLLs();
    static tlvector<HINSTANCE> s_DLLsToFree;

protected:
    static void QueueToFree(HINSTANCE module);
};

class DebugInfo {};

// One or two modules. All copies of one list are linked in one ring; the last to die queues the modules.
class XLibraryListSmall : public XLibraryList, public XDLink, public DebugInfo {
public:
    explicit XLibraryListSmall(HINSTANCE first, HINSTANCE second = nullptr);
    // A copy joins the ring of the original.
    XLibraryListSmall(const XLibraryListSmall& other);
    XLibraryListSmall& operator=(const XLibraryListSmall&) = delete;
    ~XLibraryListSmall() override;

    HINSTANCE const* GetInstanceList() const override { return mInstances; }
    XLibraryList* Clone() const override;

private:
    HINSTANCE mInstances[3] = {nullptr, nullptr, nullptr};
};

// The concatenation of other lists: it keeps a clone of each (so their modules stay loaded) and the joined
// search order, duplicates included.
class XLibraryListLarge : public XLibraryList {
public:
    // Room for n lists; a non-null list is appended.
    explicit XLibraryListLarge(XLibraryList const* list = nullptr, int n = 1);
    XLibraryListLarge(const XLibraryListLarge& other);
    XLibraryListLarge& operator=(const XLibraryListLarge&) = delete;
    ~XLibraryListLarge() override;

    HINSTANCE const* GetInstanceList() const override { return mInstances.GetData(); }
    XLibraryList* Clone() const override;

    // Null changes nothing.
    XLibraryListLarge& Append(XLibraryList const* list);

private:
    tlvector<XLibraryList*> mLists;
    tlvector<HINSTANCE> mInstances;
};
