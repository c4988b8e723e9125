/*
 * Keeps null-terminated lists of module handles and decides when a module may go. Small lists made
 * from one another form a ring, and the last one destroyed queues its handles; large lists own
 * clones of other lists and so keep those rings alive. Queued modules stay loaded until s_FreeDLLs
 * runs.
 */
#include "Engine/files/XLibraryList.h"

#include <algorithm>
#include <memory>

tlvector<HINSTANCE> XLibraryList::s_DLLsToFree;

void XLibraryList::QueueToFree(HINSTANCE module)
{
    if (!module) return;
    // Two lists made apart from the same handle must not free it twice.
    if (std::find(s_DLLsToFree.begin(), s_DLLsToFree.end(), module) != s_DLLsToFree.end()) return;
    s_DLLsToFree.Append(module);
}

void XLibraryList::s_FreeDLLs()
{
    // The loop walks a list of its own, so a module queued while another is being freed cannot
    // disturb it.
    tlvector<HINSTANCE> queued(std::move(s_DLLsToFree));
    for (HINSTANCE module : queued) LoadedModule::Free(module);
}

// The third slot stays null as the end mark. (null, B) is stored as B, null, null.
XLibraryListSmall::XLibraryListSmall(HINSTANCE first, HINSTANCE second)
{
    mInstances[0] = first;
    // A list never holds a module after a gap: the search stops at the first null.
    mInstances[1] = first ? second : nullptr;
    if (!first) mInstances[0] = second;
}

// Joining the ring changes the original's links, hence the const_cast.
XLibraryListSmall::XLibraryListSmall(const XLibraryListSmall& other)
    : XLibraryList(), XDLink(), DebugInfo()
{
    std::copy(std::begin(other.mInstances), std::end(other.mInstances), mInstances);
    AttachTo(const_cast<XLibraryListSmall&>(other));
}

XLibraryListSmall::~XLibraryListSmall()
{
    // The ring must be tested before Unlink; afterwards this list would always look like the last
    // one.
    if (!IsLinked())
        for (HINSTANCE module : mInstances) QueueToFree(module);
    Unlink();
}

XLibraryList* XLibraryListSmall::Clone() const { return new XLibraryListSmall(*this); }

XLibraryListLarge::XLibraryListLarge(XLibraryList const* list, int n)
{
    mLists.SetCapacity(std::max(n, 1));
    // Room for two modules per list and the end mark: n = 3 gives 7.
    mInstances.SetCapacity(2 * std::max(n, 1) + 1);
    mInstances.Append(nullptr);
    Append(list);
}

XLibraryListLarge::XLibraryListLarge(const XLibraryListLarge& other) : XLibraryList(), mInstances(other.mInstances)
{
    mLists.SetCapacity(other.mLists.GetCount());
    try {
        for (XLibraryList* list : other.mLists) {
            std::unique_ptr<XLibraryList> clone(list->Clone());
            mLists.Append(clone.get());
            clone.release();
        }
    } catch (...) {
        // The destructor does not run for a half-built object, so the clones made so far are
        // deleted here.
        for (XLibraryList* list : mLists) delete list;
        throw;
    }
}

XLibraryListLarge::~XLibraryListLarge()
{
    for (XLibraryList* list : mLists) delete list;
}

XLibraryList* XLibraryListLarge::Clone() const { return new XLibraryListLarge(*this); }

XLibraryListLarge& XLibraryListLarge::Append(XLibraryList const* list)
{
    if (!list) return *this;
    std::unique_ptr<XLibraryList> clone(list->Clone());
    // The handles come from the clone: the argument may be this very list.
    HINSTANCE const* handles = clone->GetInstanceList();
    mLists.Append(clone.get());
    clone.release();
    // Drops the old end mark before joining: A, null and B, C, null become A, B, C, null.
    mInstances.SetSize(mInstances.GetCount() - 1);
    for (; handles && *handles; ++handles) mInstances.Append(*handles);
    mInstances.Append(nullptr);
    return *this;
}
