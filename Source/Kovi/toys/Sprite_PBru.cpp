/*
 * Implements the brush and, in namespace paint, the painting and colour-keeping helpers it shares
 * with the paint can. A stroke goes from RunUpdate or SetUsed to Paint, which asks PaintAt to
 * recolour the character under the tip and then sets mUsed, the countdown that holds back the next
 * stroke. The colour is read back in InitToyExtraCode, changed through SetColor and handed to
 * KeepColour by the destructor.
 */
#include "Kovi/toys/Sprite_PBru.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"

namespace {

// Seven minutes of an untouched mouse: nobody is there to paint.
constexpr int kAwayFrames = 8400;
constexpr int kPaintedEvent = 14;
constexpr int kMouseBodyBall = 9;

} // namespace

namespace paint {

int ValidColour(int colour) { return colour >= 0 && colour < Sprite_PBru::kColours ? colour : Sprite_PBru::kNewColour; }

// Each colour owns ten palette entries: 0 maps to 10-19 and 13 to 140-149. The default, 7, maps to
// 80-89, the ramp the art is drawn in, so a new toy keeps its original look.
void Recolour(Kovi5Filmstrip* art, Kovi5Filmstrip* away, int colour)
{
    const int ramp = 10 * colour + 10;
    if (art) art->RemapColor(Sprite_PBru::kArtRamp, ramp, 10);
    if (away) away->RemapColor(Sprite_PBru::kArtRamp, ramp, 10);
}

bool PaintAt(VrelSprite& toy, XPoint point, int colour)
{
    const bool saver = furniture::ScreenSaverShown();
    if (auto* hand = dynamic_cast<CursorSprite*>(VrelSprite::s_CursorSprite.get()))
        if (hand->GetStillFrames() > kAwayFrames && !saver) return false;
    const tlvector<VrelSprite*>& all = g_Oberon.GetAllSprites();
    VrelSprite* under = nullptr;
    // Searched from the end of the list, so where characters overlap only the last one is tried;
    // if the point misses its colour groups, nothing behind it is painted.
    for (int i = all.GetCount() - 1; i >= 0 && !under; --i) {
        VrelSprite* s = all[i];
        if (s && s != &toy && s->GetIsChrz() && s->GetDrawRect().Contains(point)) under = s;
    }
    if (!under) return false;
    // The case covers what stands behind it.
    if (Sprite_Case* box = Get_g_Case())
        if (under->GetIsBehind(*box, true) && box->GetDrawRect().Contains(point)) return false;
    bool painted = false;
    if (auto* pet = dynamic_cast<PetSprite*>(under)) {
        XGlomz* model = pet->GetGlomz();
        const int group = model ? model->HitColorGroupTest(pet->GetDrawRect(), pet->GetShownBallState(), point) : -1;
        // While the screen saver shows, only pets flagged kDontSaveInDestructor may be painted, so
        // the others keep their colours.
        if (group >= 0 && !(saver && !(pet->mPetFlags & PetSprite::kDontSaveInDestructor))) {
            model->SetGroupColor(group, colour);
            // The pet is told who painted it: the sprite holding the toy or, when there is none,
            // the cursor.
            VrelSprite* painter = GetSpriteHoldingThis(&toy);
            if (!painter) painter = VrelSprite::s_CursorSprite;
            pet->PushEvent(EventName(kPaintedEvent), &toy, painter);
            if (!saver) pet->CreateHeadShot(ColorTypes(243));
            painted = true;
        }
    } else if (under->GetIsMice()) {
        if (XGlomz* model = static_cast<CharacterSprite*>(under)->GetGlomz()) {
            model->SetGroupBallColor(kMouseBodyBall, colour);
            painted = true;
        }
    }
    return painted;
}

// Writes the stored colour only while shutting down; a toy destroyed earlier deletes its key, so
// no entry outlives it. Nothing is touched when pets are not being saved.
void KeepColour(const VrelSprite& toy, int colour)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || !g->mSavePets || !furniture::MayTouchInstanceData(toy)) return;
    const std::string key = furniture::InstanceKey(toy, "Paint Color");
    if (g->mShuttingDown)
        furniture::WriteInt(key, colour);
    else
        furniture::Delete(key);
}

// Starts from the default colour, and ValidColour turns an out-of-range stored value back into it.
int ReadColour(const VrelSprite& toy)
{
    int32_t stored = Sprite_PBru::kNewColour;
    furniture::ReadInt(furniture::InstanceKey(toy, "Paint Color"), stored);
    return ValidColour(stored);
}

} // namespace paint

Sprite_PBru::Sprite_PBru()
{
    mBaskable = mCaseable = mHoleable = mPCanable = mPresable = true;
    mContainerValues[0] = kToyzCan;
}

Sprite_PBru::~Sprite_PBru() { paint::KeepColour(*this, mColour); }

void Sprite_PBru::SetColor(int colour)
{
    mColour = paint::ValidColour(colour);
    paint::Recolour(mFilmstrip, mAwayFilmstrip, mColour);
    SetDirty(true);
}

void Sprite_PBru::InitToyExtraCode(bool isNew, Host* host)
{
    ToySprite::InitToyExtraCode(isNew, host);
    SetColor(paint::ReadColour(*this));
}

bool Sprite_PBru::Paint()
{
    if (!paint::PaintAt(*this, GetDrawPoint() + kTip, mColour)) return false;
    const int used = mFilmstrip ? mFilmstrip->GetCommentIndex("UsedA") : -1;
    // The stroke lasts as many updates as "UsedA" has frames. Without that group mUsed stays 0,
    // and a held brush tries again on every update.
    mUsed = used >= 0 ? mFilmstrip->GetCommentCount(short(used)) : 0;
    if (GetGrabbing() && mFilmstrip && used >= 0 && furniture::PlayedOut(mFilmstrip)) mFilmstrip->PushGroup("UsedA");
    PlayFoleySound(8, -1);
    return true;
}

void Sprite_PBru::RunUpdate()
{
    VrelSprite::RunUpdate();
    // Counted down before the test, so the update that ends one stroke can begin the next. A miss
    // leaves mUsed at 0, so a held brush paints as soon as it reaches a character.
    if (mUsed > 0) --mUsed;
    // A held brush paints what it is over, once per stroke.
    if (GetGrabbing() && mUsed == 0) Paint();
    UpdateFilmstripAndRect();
}

void Sprite_PBru::SetUsed(VrelSprite* user)
{
    if (mUsed == 0) Paint();
    ToySprite::SetUsed(user);
}

void Sprite_PBru::AddInHostExtraCode(Host& host)
{
    ToySprite::AddInHostExtraCode(host);
    // Covers a brush entering a can; a can that changes colour later passes it on through its own
    // SetColor.
    if (auto* can = dynamic_cast<VrelSprite*>(&host))
        if (can->GetAdjValue(eAdjToyz) == kToyzCan) SetColor(can->GetColor());
}
