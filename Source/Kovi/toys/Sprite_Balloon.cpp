/*
 * Moves a balloon through its states: empty at the machine, inflating, full, then bursting, or
 * floating down until it lands. DoInflate and the grab and drop handlers start a step by queuing
 * an animation group, and RunUpdate finishes it once that group has played out. Tell reports
 * events to the machine through mMachine, which is null once the balloon is taken off or the
 * machine detaches.
 */
#include "Kovi/toys/Sprite_Balloon.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

Sprite_Balloon::Sprite_Balloon()
{
    SetGrabable(false);
    SetPhysical(false);
    SetClipable(false);
    SetSaveable(false);
    mCaseable = false;
    SetAdjValue(eAdjSize, 5);
}

Sprite_Balloon::~Sprite_Balloon()
{
    if (mMachine) Tell(BalloonMachineInterface::kDestroyed);
}

void Sprite_Balloon::Tell(int code)
{
    if (mMachine) mMachine->BalloonNotify(*this, code);
}

void Sprite_Balloon::InitToyResources()
{
    // A balloon never goes into a container: it has no away art.
    const std::string name = GetToyFileName();
    LoadToyResources(name.c_str(), name.c_str());
    delete mAwayFilmstrip;
    mAwayFilmstrip = nullptr;
}

void Sprite_Balloon::AttachToMachineAt(const XPoint& point, BalloonMachineInterface* machine)
{
    mMachine = machine;
    mState = kEmpty;
    SetPhysical(false);
    QueueGroups(false, "RestingB");
    SetHoldPoint(point);
}

void Sprite_Balloon::MachineDetached()
{
    mMachine = nullptr;
    SetPhysical(true);
}

void Sprite_Balloon::DoInflate()
{
    // The same call fills an empty balloon and bursts a full one; in the other states it does
    // nothing, so repeated calls while it inflates are harmless.
    if (mState == kEmpty) {
        if (mFilmstrip) mFilmstrip->PushGroup("InflateA");
        mState = kInflating;
        PlayFoleySound(22, -1);
    } else if (mState == kFull) {
        mState = kBursting;
        Tell(BalloonMachineInterface::kBurst);
        if (mFilmstrip) mFilmstrip->PushGroup("BurstA");
        PlayFoleySound(23, -1);
        PushEventToAllKovi(9, this, nullptr, nullptr);
    }
}

void Sprite_Balloon::PlayFoleySound(EFoleySound sound, EFlavor flavour)
{
    if (sound == 4) return;
    ToySprite::PlayFoleySound(sound, flavour);
}

void Sprite_Balloon::RunClicksGrabbed(const char* group)
{
    if (mState == kFull && mMachine) {
        SetPhysical(true);
        // The machine must be told before mMachine is cleared, since Tell is silent without one.
        // Later grabs then take the ordinary path below.
        Tell(BalloonMachineInterface::kTakenOff);
        mMachine = nullptr;
        ToySprite::RunClicksGrabbed("GrabbedB");
        return;
    }
    ToySprite::RunClicksGrabbed(group);
}

bool Sprite_Balloon::AtFloor() const
{
    const Area* area = g_Oberon.GetCurrentArea();
    const XRect r = GetDrawRect();
    // With no current area the balloon counts as landed, so it cannot float on without a floor to
    // reach.
    return !area || r.bottom >= area->GetLowestHorizonAt(r.left, r.right);
}

void Sprite_Balloon::RunClicksDropped(const char* group, const char* resting)
{
    if (AtFloor()) {
        ToySprite::RunClicksDropped(group, resting);
        return;
    }
    QueueGroups(false, "FloatA");
    mState = kFloating;
}

void Sprite_Balloon::RunUpdate()
{
    ToySprite::RunUpdate();
    if (!furniture::PlayedOut(mFilmstrip)) return;
    switch (mState) {
    case kInflating:
        mState = kFull;
        SetGrabable(true);
        break;
    case kFloating:
        if (AtFloor()) {
            QueueGroups(false, "DroppedA", "RestingA");
            mState = kLanded;
        } else if (mFilmstrip) {
            // Still above the horizon: another round of FloatA is queued, and the floor is tested
            // again when it ends.
            mFilmstrip->PushGroup("FloatA");
        }
        break;
    case kBursting: SetShouldIBeDeleted(true); break;
    default: break;
    }
}
