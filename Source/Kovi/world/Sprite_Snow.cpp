/*
 * A press followed by a quick pull becomes a new toy in the hand. RunClicks carries the gesture
 * from frame to frame in mPressed: a fresh press inside the drawing rectangle sets it, a release
 * or a fast enough move clears it. RoomForSnowball counts the current area's snowballs for both
 * the press and the scoop, and Scoop builds the toy, places it in the world and hands it to the
 * cursor sprite.
 */
#include "Kovi/world/Sprite_Snow.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/Sprite_WeatherParticle.h"

Sprite_Snow::Sprite_Snow()
{
    mClassID = Sprite_WeatherParticle::kClassID;
    mPhysical = false;
    mGrabable = false;
    mClipable = false;
    mSaveable = false;
}

void Sprite_Snow::InitSnow(int16_t id)
{
    InitVrelSprite(LoadInfo(id, "Snow"), 4);
    SetDepth(-60000);
    SetHeldMarker(true);
    SetDrawRect(XRect(0, 300, 1024, 768));
    g_Oberon.AddVrel(*this);
}

bool Sprite_Snow::RoomForSnowball() const
{
    // Without a current area the answer is no, so neither a press nor a scoop goes ahead.
    const Area* area = g_Oberon.GetCurrentArea();
    if (!area) return false;
    tlvector<VrelSprite*> held;
    area->GetHostList(held, Match(eMatchAll), kHostUpdating | kHostClearFirst);
    int snowballs = 0;
    for (VrelSprite* sprite : held)
        if (sprite && sprite->GetAdjValue(eAdjToyz) == kSnowballToyz) ++snowballs;
    return snowballs < kMaxSnowballs;
}

void Sprite_Snow::RunClicks()
{
    VrelSprite::RunClicks();
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const bool down = g->mLeftButtonHistory[0];
    const bool newlyDown = down && !g->mLeftButtonHistory[1];
    const XPoint cursor = g->mCursorHistory[0];
    if (mPressed && !down) mPressed = false;
    if (!GetGrabbing() && !s_UserGrab && !s_UserStop && newlyDown && GetDrawRect().Contains(cursor) &&
        RoomForSnowball()) {
        if (GetIsInHere() && s_UserStop.get() != this) s_UserStop = this;
        mPressed = true;
    }
    if (!mPressed) return;
    const XPoint last = g->mCursorHistory[1];
    const int dx = cursor.x - last.x, dy = cursor.y - last.y;
    // Squared lengths are compared, and the limit itself is not enough: a move of 12 by 16 gives
    // 400 and keeps the press, 15 by 15 gives 450 and scoops.
    if (dx * dx + dy * dy <= kScoopDistance * kScoopDistance) return;
    mPressed = false;
    // The limit holds at the scoop as well: a snowball may have arrived since the press.
    if (RoomForSnowball()) Scoop(cursor);
}

void Sprite_Snow::Scoop(XPoint cursor)
{
    if (XCursor::theirCursor) XCursor::theirCursor->PushTransitionToNeutral(5);
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, kSnowballModule, 0);
    auto* toy = dynamic_cast<ToySprite*>(built);
    // Whatever was built that is not a toy is deleted here; a null result is harmless to delete.
    if (!toy) {
        delete built;
        return;
    }
    toy->InitToy(true, nullptr);
    toy->SetDrawPoint(cursor);
    g_Oberon.MoveVrelToHere(*toy, -1);
    toy->SetGrabbing(s_CursorSprite.get(), nullptr);
}
