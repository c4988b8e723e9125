#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Model/balls/XGlomz.h"
#include "Platform/Trace.h"

// A pounce starts from the crouch; the half-crouch gets there first, anything else leaps as it stands.
void PetSprite::SetupPounce()
{
    if (!IsCat() || GetCurrentPosition() == MapFromUNeutral(UNeutral(12))) return;
    if (GetCurrentPosition() == MapFromUNeutral(UNeutral(13))) PushCatAction(851);
    else
        platform::Trace(platform::kTraceBehaviour, "### WARNING: JUST ENTERED A POUNCE WITHOUT BEING AT CROUCH NEUTRAL!");
}

// The hanging ball sits just under the cursor point, whatever the swing did to the rest of the body.
void PetSprite::SnagHangDraw()
{
    const int ball = MapFromUBall(UBall(IsCat() ? 6 : 3));
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || ball < 0) return;
    const XPoint cursor = g->mCursorHistory[0];
    const int size = mGlomz ? mGlomz->GetBallSize(GetShownBallState(), ball) : 0;
    const XPoint offset = GetBallPoint(ball);
    XRect r = GetDrawRect();
    r.Offset(XPoint(cursor.x - offset.x, cursor.y + size / 2 - offset.y));
    SetDrawRect(r);
}
