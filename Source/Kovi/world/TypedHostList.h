// A host's sprites that pass a match, collected into a list of a derived sprite type.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/VrelSprite.h"

#include <algorithm>

// Appends the host's sprites that pass `match` (Host::GetHostList with `flags`), each as a T*; kHostClearFirst in
// `flags` empties `out` first. Answers how many were appended. The caller's match must pass only sprites of T.
template <class T>
int GetTypedHostList(const Host& host, tlvector<T*>& out, const Match& match, int flags)
{
    if (flags & kHostClearFirst) {
        flags &= ~kHostClearFirst;
        out.Clear();
    }
    tlvector<VrelSprite*> found;
    host.GetHostList(found, match, flags);
    const int first = out.GetCount(), need = first + found.GetCount();
    if (need > out.GetCapacity()) out.SetCapacity(std::max(first * 2, need));
    for (VrelSprite* sprite : found) out.Append(static_cast<T*>(sprite));
    return out.GetCount() - first;
}
