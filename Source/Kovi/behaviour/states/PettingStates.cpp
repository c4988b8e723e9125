/*
 * Runs petting by hand, choosing a pet's actions, sounds and looks by how far the hand moves,
 * which region it strokes and how intimate the petting has become. The four states share the pet's
 * mPetting record, whose modes[0] is the current mode and selects the reactions. After entry, a
 * step first pops the script and picks a new action only once the stack has run out. When the user
 * stops, the stroking state hands over by state number, and the mode can then sink step by step
 * until the petting ends or the hand returns.
 */
#include "Kovi/behaviour/states/PettingStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/MMouseDevice.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

namespace {

// The pet another pet is told it may come and watch.
constexpr EventName kEventPettingSeen = static_cast<EventName>(43);
// The hand's force while it pets, and at rest.
constexpr float kPettingForce = 0.6f;

bool LeftDown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mLeftButtonHistory[0];
}

// The cursor sprite's own draw point comes first; the raw cursor history serves only when there is
// no such sprite.
XPoint HandLocation()
{
    if (CursorSprite* cursor = Get_g_CursorSprite()) return cursor->GetDrawPoint();
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mCursorHistory[0] : XPoint();
}

void SetLastPetted(PetSprite* pet)
{
    if (CShlGlobals* g = Get_ShlGlobals()) g->mLastPettedPet = pet;
}

// The tactile mouse pushes back softly while it pets and lets go when the button is up.
void UpdateTactileForce(bool down)
{
    CShlGlobals* g = Get_ShlGlobals();
    MMouseDevice* mouse = g ? g->mTactileMouse.get() : nullptr;
    if (!mouse) return;
    if (!down) {
        // The last force doubles as the record of whether petting is pushing the mouse, so one
        // left at another force is not touched here. It also keeps SetForce from being repeated on
        // every step of a long stroke.
        if (mouse->GetLastForce() == kPettingForce) {
            mouse->SetForce(1.0f);
            mouse->Disable();
        }
    } else if (mouse->GetLastForce() != kPettingForce) {
        mouse->SetForce(kPettingForce);
    }
}

bool IsOneOfNeutrals(PetSprite& pet, std::initializer_list<UNeutral> neutrals)
{
    // The current position is in the pet's own numbering, so each neutral is mapped for this pet
    // before comparing.
    const int now = pet.GetCurrentPosition();
    for (UNeutral n : neutrals)
        if (pet.MapFromUNeutral(n) == now) return true;
    return false;
}

// The sounds, looks and eyes of a stroke in progress; false when the pet went to sleep instead.
bool Mood(PetSprite& pet)
{
    PettingRecord& p = pet.mPetting;
    const bool dog = pet.GetAdjValue(eAdjChrz) != 0;
    const bool newborn = pet.GetIsNewborn();
    // Grown cats toggle their purring on a rare draw: a silent one starts at level 2 with
    // playfulness 50 or more, else at 1, while a purring one stops only on a second draw of 25.
    // Such a step skips the mode's own sounds and looks.
    if (!dog && !newborn && pet.percentChance(1)) {
        if (pet.GetPurrLevel() == 0)
            pet.SetPurring(pet.GetTraitValue2(&pet, eTraitPlayfulness) >= 50 ? 2 : 1);
        else if (pet.percentChance(25))
            pet.SetPurring(0);
        return true;
    }
    if (newborn) {
        if (pet.percentChance(20)) pet.MapAndPlayPetSound(PickFrom2(13, 14));
        return true;
    }
    switch (p.modes[0]) {
    case 2:
        // Sounds wait until the purring is off. The wider choice needs three strokes and a
        // position outside the five listed neutrals; otherwise only 26 or 15 can play.
        if (pet.percentChance(dog ? 10 : 2) && pet.GetPurrLevel() == 0) {
            if (!IsOneOfNeutrals(pet, {23, 22, 2, 4, 12}) && p.strokes >= 3)
                pet.MapAndPlayPetSound(PickFrom4(dog ? 39 : 27, dog ? 52 : 28, 26, 15));
            else
                pet.MapAndPlayPetSound(PickFrom2(26, 15));
        }
        if (pet.percentChance(5)) {
            if (PickFrom2(0, 1) == 0)
                pet.LookAtUser();
            else
                pet.LookForward();
        }
        if (pet.percentChance(5)) {
            if (PickFrom2(0, 1) == 0)
                pet.EyesNormal();
            else
                pet.EyesPleased();
        }
        return true;
    case 3:
        if (pet.percentChance(dog ? 20 : 5)) pet.MapAndPlayPetSound(PickFrom4(dog ? 45 : 31, dog ? 52 : 31, 29, 15));
        if (pet.percentChance(5)) {
            switch (PickFrom3(0, 1, 2)) {
            case 0: pet.LookAtUser(); break;
            case 1: pet.LookAtRandomPoint(); break;
            default: pet.LookForward(); break;
            }
        }
        if (pet.percentChance(5)) {
            switch (PickFrom3(0, 1, 2)) {
            case 0: pet.EyesNormal(); break;
            case 1: pet.EyesClosed(); break;
            default: pet.EyesPleased(); break;
            }
        }
        return true;
    case 4:
        if (pet.percentChance(30)) {
            if (dog)
                pet.MapAndPlayPetSound(PickFrom5(52, 29, 45, 52, 15));
            else if (pet.percentChance(20))
                pet.MapAndPlayPetSound(PickFrom2(31, 15));
        }
        // CanGoToSleepAfterPetting comes last because it may put the pet to sleep, so it must be
        // reached only after 400 steps and a lucky draw. Mode 5 works alike, with a longer wait of
        // 900 steps and a likelier draw.
        return !(p.frames > 400 && pet.percentChance(3) && pet.CanGoToSleepAfterPetting());
    case 5:
        if (pet.percentChance(30))
            pet.MapAndPlayPetSound(PickFrom5(9, dog ? 52 : 31, dog ? 52 : 31, dog ? 45 : 31, 15));
        return !(p.frames > 900 && pet.percentChance(10) && pet.CanGoToSleepAfterPetting());
    default: return true;
    }
}

// The next petting action for mode m; false when the pet left the state.
bool PushStroke(PetSprite& pet, int m, int region, int moved, bool stopped)
{
    const bool dog = pet.GetAdjValue(eAdjChrz) != 0;
    PettingRecord& p = pet.mPetting;
    switch (m) {
    case 2: {
        if (region == 0) {
            pet.PushUAction(1);
            return true;
        }
        const bool far = moved >= 10;
        // The first five strokes, counts 0 to 4, suit the neutral the pet is in. A pet in none of
        // these neutrals falls through to the choice by region below.
        if (p.strokes < 5) {
            const int now = pet.GetCurrentPosition();
            const auto is = [&](UNeutral n) { return pet.MapFromUNeutral(n) == now; };
            if (is(23)) return pet.PushUAction(far ? 168 : 167), true;
            if (is(22)) return pet.PushUAction(far ? 170 : 169), true;
            if (is(2) || is(3)) return pet.PushUAction(far ? 172 : 171), true;
            if (is(12)) return pet.PushUAction(173), true;
            if (is(4)) return pet.PushUAction(174), true;
        }
        if (pet.percentChance(pet.MapTraitToRange(eTraitLiveliness, 3, 8))) {
            pet.PushUAction(188);
            return true;
        }
        switch (region) {
        case 1: pet.PushUAction(far ? 176 : 175); return true;
        case 2: pet.PushUAction(far ? 178 : 177); return true;
        case 7: pet.PushUAction(far ? PickFrom3(180, 195, 196) : PickFrom2(179, 194)); return true;
        default: break;
        }
        // Regions without an action of their own go by distance alone: a movement of 9 gives 185,
        // 10 to 30 gives 184, and 31 or more goes on to the draws below.
        if (moved <= 30) {
            pet.PushUAction(moved < 10 ? 185 : 184);
            return true;
        }
        if (pet.percentChance(75)) {
            pet.PushUAction(PickFrom2(182, 183));
            return true;
        }
        // A reaction other than 2, 3 or 4 pushes nothing, yet the stroke still counts because the
        // result stays true.
        const int reaction = pet.GetBadPetReaction();
        if (reaction == 2 || reaction == 3) {
            pet.PushUAction(97);
            pet.SetHeadTracking(true, Get_g_CursorSprite(), eHeadTrackPlain, 2500, false);
            if (dog)
                pet.PushDogAction(219);
            else
                pet.PushCatAction(PickFrom2(108, 599));
        } else if (reaction == 4) {
            pet.PushUAction(181);
        }
        return true;
    }
    case 3:
        if (stopped) {
            pet.LookAtUser();
            pet.PushUAction(164);
        } else {
            pet.PushUAction(moved >= 10 ? 170 : 169);
        }
        return true;
    case 4:
        if (stopped) {
            pet.LookAtUser();
            pet.PushUAction(PickFrom2(165, 200));
        } else {
            pet.PushUAction(PickFrom6(187, 187, 187, 187, 197, 198));
        }
        return true;
    case 5:
        if (stopped) {
            pet.LookAtUser();
            pet.PushUAction(165);
        } else if (pet.percentChance(50)) {
            pet.PushUAction(187);
        } else {
            // A cat's mode 4 plays as mode 5, with its own action.
            pet.PushUAction(p.modes[0] == 5 ? 166 : 186);
        }
        return true;
    // State 54 has been requested, so false makes Execute return at once, without counting a
    // stroke or popping the script.
    case 6: pet.NewState(54); return false;
    default: return true;
    }
}

} // namespace

void StatePetting::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PettingRecord& p = pet->mPetting;
    const bool dog = pet->GetAdjValue(eAdjChrz) != 0;
    const bool newborn = pet->GetIsNewborn();
    if (entering) {
        SetLastPetted(pet);
        p.cursorSampled = false;
        // The point (-1, -1) means that no hand position has been taken yet; StateMayEndPetting
        // tests for exactly this value.
        p.previousCursor = XPoint(-1, -1);
        p.frames = 0;
        p.strokes = 0;
        if (pet->percentChance(50)) {
            if (newborn)
                pet->MapAndPlayPetSound(PickFrom2(13, 14));
            else if (dog)
                pet->MapAndPlayPetSound(PickFrom5(47, 47, 47, 30, 30));
            else
                pet->MapAndPlayPetSound(PickFrom5(31, 31, 31, 30, 30));
        }
        if (newborn) {
            pet->EyesClosed();
        } else {
            pet->LookAtUser();
            pet->EyesNormal();
        }
        return;
    }
    if (leaving) {
        // Purring carries over only into state 52; a switch to any other state silences it.
        if (pet->GetStateMachine().GetNextState() != 52) pet->SetPurring(0);
        return;
    }
    int ready = 0;
    // While PopScript returns true nothing below runs, so frames counts only the steps that get
    // past this line.
    if (pet->PopScript(&ready)) return;
    ++p.frames;
    const bool down = LeftDown();
    UpdateTactileForce(down);
    // A false result means the pet has gone to sleep, so nothing more may be pushed for this
    // state.
    if (down && !Mood(*pet)) return;
    // The flag is set when a stroke is chosen and cleared here, so the hand's position is taken
    // once per stroke, when fewer than five entries remain on the stack. The next choice then has
    // a recent point to go by.
    if (pet->GetStackRemaining() < 5 && p.cursorSampled) {
        p.previousCursor = HandLocation();
        p.cursorSampled = false;
    }
    // The counter was raised above, so 1 is the first counted step: another pet is told right
    // away, and later only on rare draws.
    if (p.frames == 1 || pet->percentChance(1)) {
        XTSmartPtr<CharacterSprite> other;
        if (pet->GetOtherSuitablePet(other, -1) && other)
            if (auto* otherPet = dynamic_cast<PetSprite*>(other.get()))
                otherPet->PushEvent(kEventPettingSeen, Get_EmptySprite(), pet);
    }
    if (!(ready & kStepStackRanOut)) return;

    const int moved = pet->GetCursorMovement();
    const int region = pet->WhichRegionBeingPet();
    // Regions 3 to 5 can divert a grown pet in mode 2 to the region switch. When the draw fails,
    // the stroke goes on and PushStroke treats them by distance.
    if (!newborn && p.modes[0] == 2 && region >= 3 && region <= 5 && pet->percentChance(30)) {
        pet->PetRegionSwitch(region);
        return;
    }
    const bool stopped = pet->HasUserStoppedPetting();
    // A stopped hand does not end the petting at once: each time the stack runs out there is one
    // draw of 20, and until it succeeds the pet keeps playing actions.
    if (stopped && pet->percentChance(20)) {
        if (newborn)
            pet->CleanUpAfterPetting();
        else
            pet->NewState(53);
        return;
    }
    p.cursorSampled = true;
    if (newborn) {
        pet->PushUAction(428);
    } else {
        if (pet->IsPetGettingMoreIntimate() && !stopped) {
            const int raised = p.modes[0] + 1;
            pet->SetPettingMode(raised);
            // A dog rising from mode 2 may skip a step: it reaches 3, and half the time goes
            // straight on to 4.
            if (raised == 3 && dog && pet->percentChance(50)) pet->SetPettingMode(raised + 1);
            pet->LookForward();
        } else {
            pet->SetPettingMode(p.modes[0]);
        }
        // The brush overrides any rise just made, so this must follow the block above and precede
        // the reading of m.
        if (pet->IsUserHoldingBrush()) pet->SetPettingMode(2);
        int m = p.modes[0];
        // Only the local m changes. The record keeps 4, which is how PushStroke tells this case
        // from a true mode 5 and picks 186 instead of 166.
        if (!dog && m == 4) m = 5;
        if (!PushStroke(*pet, m, region, moved, stopped)) return;
    }
    // Counted after the choice, so the first stroke is chosen with a count of 0. Newborns count
    // theirs too.
    ++p.strokes;
    if (!pet->PopScript(&ready)) SetLastPetted(pet);
}

void StateMayEndPetting::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PettingRecord& p = pet->mPetting;
    const bool dog = pet->GetAdjValue(eAdjChrz) != 0;
    if (entering) {
        // The mode may sink while this state lasts, so the one at entry is kept to choose the
        // waiting action.
        p.modeAtMayEnd = p.modes[0];
        pet->LookAtUser();
        switch (platform::GameDraw() % 4) {
        case 0: pet->EyesNormal(); break;
        case 1: pet->EyesWideOpen(); break;
        default: pet->EyesSad(); break;
        }
        return;
    }
    if (leaving) {
        pet->LookForward();
        return;
    }
    int ready = 0;
    if (pet->PopScript(&ready)) return;
    if (pet->percentChance(5)) pet->MapAndPlayPetSound(PickFrom4(3, 26, dog ? 47 : 31, 28));
    if (!(ready & kStepStackRanOut)) return;
    pet->LookAtUser();
    // Without an earlier hand position there is nothing to measure from, so the movement counts as
    // 0 and petting cannot resume on this pass.
    const int moved = p.previousCursor == XPoint(-1, -1) ? 0 : pet->GetCursorMovement();
    const int region = pet->WhichRegionBeingPet();
    // Petting resumes only with the hand on a region, moving, and the button down; a resting hand
    // is not enough.
    if (region != 0 && moved != 0 && LeftDown()) {
        pet->PetRegionSwitch(region);
        return;
    }
    const int m = p.modes[0];
    if (m <= 1) {
        pet->CleanUpAfterPetting();
        return;
    }
    // Independence sets the chance of sinking one mode per round, from 20 to 50. With c at 30,
    // mode 4 sinks to 3 and 3 to 2 on draws of 30, but 2 sinks to 1 on a draw of 15. Mode 1 then
    // ends the petting the next time the stack runs out.
    const int c = pet->MapTraitToRange(eTraitIndependence, 20, 50);
    if (m != 2) {
        if (pet->percentChance(c)) pet->SetPettingMode(m - 1);
    } else if (pet->percentChance(c / 2)) {
        pet->SetPettingMode(1);
    }
    switch (p.modeAtMayEnd) {
    case 2: pet->PushUAction(1); break;
    case 3: pet->PushUAction(164); break;
    case 4:
    case 5:
    case 6: pet->PushUAction(165); break;
    default: break;
    }
    pet->PopScript(&ready);
}

void StateAfterPetting::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (entering) {
        pet->ResetStack(eResetSoft, 5);
        // On half the entries the pet may fall asleep and no action is pushed here; otherwise
        // action 189 plays. If the pet stays in this state, the clean-up follows once the stack
        // has run out.
        if (pet->percentChance(50)) {
            pet->CanGoToSleepAfterPetting();
            return;
        }
        pet->PushUAction(189);
        return;
    }
    if (leaving) {
        pet->ResetEyelids();
        return;
    }
    int ready = 0;
    if (!pet->PopScript(&ready) && (ready & kStepStackRanOut)) pet->CleanUpAfterPetting();
}

void StateUpsetPetting::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    // Entry pushes nothing: the state waits for whatever is already on the stack to play out.
    if (!pet || entering) return;
    if (leaving) {
        pet->ResetEyelids();
        return;
    }
    int ready = 0;
    if (pet->PopScript(&ready) || !(ready & kStepStackRanOut)) return;
    // A mode of 3 or more returns the pet to state 52, while 2 or less ends the petting.
    if (pet->mPetting.modes[0] > 2)
        pet->NewState(52);
    else
        pet->CleanUpAfterPetting();
}
