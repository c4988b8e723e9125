/*
 * Keeps one item ready in the opening of a box and replaces it when it is taken. The shared
 * template calls the concrete box's GiveOutItem, which asks that box's factory and passes the
 * result to GiveOut, once when the host is set up and again whenever RemVrelExtraCode finds the
 * host empty. FixRects derives mOpening from the box's rectangle, and the drop test and the item's
 * position both depend on it.
 */
#include "Kovi/toys/Sprite_SBox.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"

template <class Box, int ItemKind>
void ItemBox<Box, ItemKind>::InitToyHostStuff()
{
    // The host must be set up before the first item is given out, because GiveOut puts that item
    // into it.
    InitHost(EOpen(1), false, 0);
    static_cast<Box*>(this)->GiveOutItem();
}

template <class Box, int ItemKind>
ToySprite* ItemBox<Box, ItemKind>::GiveOut(ToySprite* item)
{
    if (!item) return nullptr;
    item->InitToy(true, nullptr);
    // The box's own item goes in by the plain host rule: the box's rule would take it for one dropped back.
    Host::MoveVrelInside(*item, nullptr);
    // Forced, because the box itself has not moved and the new item would otherwise not be placed
    // in the opening.
    FixRects(true);
    return item;
}

template <class Box, int ItemKind>
ToySprite* ItemBox<Box, ItemKind>::HeldItem() const
{
    const tlvector<VrelSprite*>& held = GetHostSprites();
    for (int i = held.GetCount() - 1; i >= 0; --i)
        if (auto* item = dynamic_cast<ToySprite*>(held[i])) return item;
    return nullptr;
}

template <class Box, int ItemKind>
EDrop ItemBox<Box, ItemKind>::GetDropTest(const VrelSprite& dropped) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    auto& sprite = const_cast<VrelSprite&>(dropped);
    // Either the sprite's own point or the cursor may hit the opening. A miss on both is eDropNo;
    // a hit the box will not take is refused only while the box stands in an Area.
    const bool atPoint = mOpening.Contains(sprite.GetDrawPoint());
    const bool atCursor = g && mOpening.Contains(g->mCursorHistory[0]);
    if (!atPoint && !atCursor) return eDropNo;
    if (sprite.GetSBoxable() && const_cast<ItemBox*>(this)->CanBeBasketLike()) return eDropTake;
    return dynamic_cast<Area*>(GetInHost()) ? eDropRefuse : eDropNo;
}

template <class Box, int ItemKind>
bool ItemBox<Box, ItemKind>::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    if (sprite.GetAdjValue(eAdjToyz) == ItemKind) {
        // The box already holds one of these.
        sprite.SetShouldIBeDeleted(true);
        return true;
    }
    const XPoint centre = GetDrawRect().GetCenter();
    sprite.SetDrawPoint(centre);
    sprite.SetGrabRect(GetDrawRect());
    return Host::MoveVrelInside(sprite, from);
}

template <class Box, int ItemKind>
void ItemBox<Box, ItemKind>::RemVrelExtraCode(VrelSprite& sprite)
{
    // The last item taken out: the next one at once (not while the box itself goes away).
    if (GetHostInitialized() && !GetShouldIBeDeleted() && GetHostSize(0) == 0) static_cast<Box*>(this)->GiveOutItem();
    ToySprite::RemVrelExtraCode(sprite);
}

template <class Box, int ItemKind>
void ItemBox<Box, ItemKind>::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    ToySprite::Draw(clip, where, port, e);
    for (VrelSprite* item : GetHostSprites())
        if (item) {
            XRect at = item->GetDrawRect();
            item->Draw(clip, &at, port, e);
        }
}

template <class Box, int ItemKind>
void ItemBox<Box, ItemKind>::FixRects(bool force)
{
    tlvector<VrelSprite*> held;
    GetHostList(held, Match(), kHostClearFirst);
    if (GetMoved() || force) {
        SetMoved(false);
        const XRect r = GetDrawRect();
        const bool inCase = GetInHost() && GetInHost() == static_cast<Host*>(Get_g_Case());
        // For a box whose top is at 100 the opening runs from 100 to 115 in the case and from 100
        // to 120 elsewhere.
        mOpening = XRect(r.left, r.top, r.right, r.top + (inCase ? kOpeningInCase : kOpeningElsewhere));
        for (VrelSprite* item : held)
            if (item) item->SetDrawPoint(mOpening.GetCenter());
    }
    // Done on every call, moved or not, because MoveVrelInside gives an item the whole box as its
    // grab rectangle.
    if (held.GetCount() > 0 && held[held.GetCount() - 1]) held[held.GetCount() - 1]->SetGrabRect(mOpening);
}

// The template's bodies exist only in this .cpp, so a further kind of box needs its own line here
// and a matching extern declaration in the header.
template class ItemBox<Sprite_SBox, 31>;
template class ItemBox<Sprite_TBox, 33>;
