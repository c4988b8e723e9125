// A pet looking around: the pets, mice, toys and the held sprite that come near are reported as events and
// remembered by the frame they were noticed, and the pet may turn its head to one for a moment. Touching pets
// pass on sickness and fleas.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Oberon.h"

namespace {

// Scans the surroundings of a pet, reports what comes near as events and sometimes turns the head
// to it for a moment. HandleSocialAwareness first ends a diversion that has run out, then looks at
// other pets, then at toys or at mice and the held sprite, depending on the frame. A table of
// sprite ids and frames, shared by the scan and the diversion, limits repeated reports and times
// the head turn. StopAnySocialDiversion ends a turn early and blocks new ones while its flag stays
// false. InfectOthers stands apart and works on touching pets.
long ShellFrame()
{
    const CShlGlobals* shell = Get_ShlGlobals();
    return shell ? long(shell->mFrameCount) : 0;
}

XRect Grown(const XRect& r, int by) { return XRect(r.left - by, r.top - by, r.right + by, r.bottom + by); }

// A sprite already marked for deletion counts as gone, so its table entry can be reused.
bool SpriteLives(int16_t id)
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite && sprite->GetSessionID() == id && !sprite->GetShouldIBeDeleted()) return true;
    return false;
}

// Frames between sightings of the held sprite, whatever the renotice interval.
constexpr long kHeldSpriteQuiet = 99;

} // namespace

// Must run before the first scan: it empties the table, whose free entries are recognised by id 0,
// and sets the margins the scan grows its rectangles by.
SocialAwareness& SocialAwareness::Init()
{
    noticeMargin = 300;
    nearMargin = 150;
    renoticeBase = 100;
    renoticeInterval = 100;
    diversionLength = 0;
    for (Noticed& entry : noticed) entry = Noticed();
    grabbedFrame = 0;
    grabbed = nullptr;
    diversionTarget = nullptr;
    previousHeadTarget = nullptr;
    return *this;
}

void PetSprite::HandleSocialAwareness()
{
    SocialAwareness& social = GetInternals().social;
    const long frame = ShellFrame();
    auto* headTarget = dynamic_cast<VrelSprite*>(mTrackedSprite.get());

    if (VrelSprite* target = social.diversionTarget.get()) {
        // Something else has taken the head since, so the diversion is dropped without restoring
        // the earlier target.
        if (headTarget && headTarget != target) {
            social.diversionTarget = nullptr;
        } else if (frame - GetFrameLastNoticed(target->GetSessionID()) > social.diversionLength) {
            social.diversionTarget = nullptr;
            SetHeadTracking(true, social.previousHeadTarget.get(), eHeadTrackPlain, 2500, false);
        }
    }

    const XRect drawn = GetSpriteDrawRect1(this);
    const XRect notice = Grown(drawn, social.noticeMargin);
    const XRect near = Grown(drawn, social.nearMargin);
    // Grown from the notice rectangle, so with the initial margin of 300 it reaches 800 beyond a
    // Chrz 0 pet and 500 beyond another.
    const XRect far = Grown(notice, GetAdjValue(eAdjChrz) == 0 ? 500 : 200);

    // Starts one diversion at a time; the event has been pushed whether or not the head turns.
    // Pets are noticed across the wider rectangle but must touch the near one to draw a look.
    const auto divert = [&](VrelSprite* s, bool nearTest) {
        if (!mResumeSocialDiversion || social.diversionTarget.get()) return;
        if (nearTest && !GetSpriteDrawRect1(s).Intersects(near)) return;
        social.diversionTarget = s;
        social.diversionLength = rand2(10, 30);
        // Saved before SetHeadTracking replaces it, since this is what the head returns to
        // afterwards.
        social.previousHeadTarget = dynamic_cast<VrelSprite*>(mTrackedSprite.get());
        SetHeadTracking(true, s, eHeadTrackPlain, 2500, false);
        social.renoticeInterval = social.renoticeBase + rand2(-1, 4);
    };

    const int state = GetCurrentState();
    tlvector<XTSmartPtr<CharacterSprite>> pets;
    GetOtherPetSprites(pets, -1);
    for (const XTSmartPtr<CharacterSprite>& entry : pets) {
        auto* other = dynamic_cast<PetSprite*>(entry.get());
        if (!other || other == this) continue;
        const int otherState = other->GetCurrentState();
        if (state == eStatePreExitPetDoor || otherState == eStatePreExitPetDoor || otherState == eStateExitPetDoor)
            continue;
        if (!GetSpriteDrawRect1(other).Intersects(notice)) continue;
        if (frame - GetFrameLastNoticed(other->GetSessionID()) <= social.renoticeInterval) continue;
        PushEvent(eEventNoticedPet, Get_EmptySprite(), other);
        SetFrameLastNoticed(other->GetSessionID(), frame);
        divert(other, true);
    }

    tlvector<XTSmartPtr<VrelSprite>> look;
    EventName event = eEventNoticedPet;
    // Every sixtieth frame, or while the dropped flag is set, all toys are examined. Otherwise
    // each fifth frame covers the held sprite and the mice, so frames 5 to 55 look at those and
    // frame 60 at toys.
    if (!mPerception.droppedFlag && mFrameCounter % 60 != 0) {
        if (mFrameCounter % 5 == 0) {
            event = eEventPresented;
            VrelSprite* held = VrelSprite::s_UserGrab.get();
            if (held && !IsThisAPet(held)) look.Append(XTSmartPtr<VrelSprite>(held));
            const XRect play = Get_ShlGlobals() ? Get_ShlGlobals()->mShlRect : XRect();
            for (const XTSmartPtr<MouseSprite>& mouse : g_MouseSprite) {
                MouseSprite* m = mouse.get();
                if (!m || m->GetShouldIBeDeleted() || m->GetCurState() == eMouseWaitInHole) continue;
                if (GetSpriteDrawRect1(m).Intersects(play)) look.Append(XTSmartPtr<VrelSprite>(m));
            }
        }
    } else {
        GetAllToys(false, nullptr, look, false, false);
        event = state == eStateDropped ? eEventUsedSprite : eEventNoticedPet;
    }

    for (int i = 0; i < look.GetCount(); ++i) {
        VrelSprite* s = look[i].get();
        if (!s || IsSpriteInShelf1(s)) continue;
        if (IsSpriteInStrongContainer1(s) && !s->GetRooted()) continue;
        const XPoint at = GetSpriteLocation1(s);
        const bool mouselike = IsThisAMouse(s) || s->GetAdjValue(eAdjMouselike) > 50;
        // Mouselike things are spotted from the far rectangle, others from the near one, judged by
        // their location point rather than their outline.
        if (!(mouselike ? far : near).Contains(at)) continue;
        const bool overdue = frame - GetFrameLastNoticed(s->GetSessionID()) > social.renoticeInterval;
        // Presented and used sprites are reported even when seen recently; the renotice interval
        // holds back plain sightings.
        if (!overdue && event != eEventPresented && event != eEventUsedSprite) continue;
        const bool held = s == VrelSprite::s_UserGrab.get();
        // Stops the held sprite from being reported on every fifth frame. Reported at frame 1000,
        // it stays quiet through 1099, while a different sprite picked up meanwhile is reported at
        // once.
        if (held && social.grabbed.get() == s && frame - social.grabbedFrame <= kHeldSpriteQuiet) continue;
        PushEvent(event, s, VrelSprite::s_CursorSprite.get());
        if (held) {
            social.grabbed = s;
            social.grabbedFrame = int32_t(frame);
        }
        SetFrameLastNoticed(s->GetSessionID(), frame);
        divert(s, false);
    }
}

void PetSprite::StopAnySocialDiversion()
{
    mResumeSocialDiversion = false;
    SocialAwareness& social = GetInternals().social;
    VrelSprite* target = social.diversionTarget.get();
    if (!target) return;
    social.diversionTarget = nullptr;
    XSprite* head = mTrackedSprite.get();
    // The head has already moved to another target, which must not be overridden.
    if (head && head != target) return;
    if (VrelSprite* previous = social.previousHeadTarget.get())
        SetHeadTracking(true, previous, eHeadTrackPlain, 2500, false);
    else
        LookForward();
}

long PetSprite::GetFrameLastNoticed(short int id)
{
    for (const SocialAwareness::Noticed& entry : GetInternals().social.noticed) {
        // Entries fill from the front and are replaced in place, never emptied singly, so the
        // first free one ends the search.
        if (entry.id == 0) break;
        if (entry.id == id) return entry.frame;
    }
    return SocialAwareness::kNeverNoticed;
}

// A full table gives up the entry of a sprite that is gone, else the one noticed longest ago: a table that only
// grew would leave every later sprite unnoticed for ever, and reported on every frame.
void PetSprite::SetFrameLastNoticed(short int id, long int frame)
{
    SocialAwareness::Noticed* table = GetInternals().social.noticed;
    for (int i = 0; i < SocialAwareness::kNoticedEntries; ++i) {
        if (table[i].id == id || table[i].id == 0) {
            table[i] = {id, frame};
            return;
        }
    }
    SocialAwareness::Noticed* reuse = nullptr;
    for (int i = 0; i < SocialAwareness::kNoticedEntries && !reuse; ++i)
        if (!SpriteLives(table[i].id)) reuse = &table[i];
    // Every remembered sprite still lives, so the smallest frame gives way; on a tie the earlier
    // entry goes.
    if (!reuse) {
        reuse = &table[0];
        for (int i = 1; i < SocialAwareness::kNoticedEntries; ++i)
            if (table[i].frame < reuse->frame) reuse = &table[i];
    }
    *reuse = {id, frame};
}

// Affects at most one other pet per call, and only if the two draw rectangles meet.
void PetSprite::InfectOthers(bool strong)
{
    XTSmartPtr<CharacterSprite> found;
    GetOtherSuitablePet(found, -1);
    auto* other = dynamic_cast<PetSprite*>(found.get());
    if (!other || !GetSpriteDrawRect1(other).Intersects(GetSpriteDrawRect1(this))) return;
    for (PetBiorhythm which : {eBioSickness, eBioFleas}) {
        // Rolled separately for sickness and fleas. A strong call succeeds about 20.8 percent of
        // the time, 20 plus 1 percent of the remaining 80, and a weak one 1 percent.
        const bool takes = (strong && percentChance(20)) || percentChance(1);
        if (takes) IncrementPetBiorhythm3(other, which, strong ? 5 : 1);
    }
}
