#include "Kovi/pet/MouseSprite.h"

#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstring>

tlvector<XTSmartPtr<MouseSprite>> g_MouseSprite;

namespace {

int Roll() { return platform::GlobalRandom().Next() >> 2; }

} // namespace

void GlobalMouseStateMachine::InitMouseGlobalState(MouseSprite* mouse) { mMouse = mouse; }

void GlobalMouseStateMachine::Dispatch(bool entering, bool leaving)
{
    if (!mMouse) return;
    switch (GetCurState()) {
    case 1: mMouse->DoGSInMouseHole(entering, leaving); break;
    case 2: mMouse->DoGSMouseExplore(entering, leaving); break;
    case 3: mMouse->DoGSMouseFlee(entering, leaving); break;
    default: break;
    }
}

MouseSprite::MouseSprite() = default;

MouseSprite::~MouseSprite() = default;

void MouseSprite::InitMouseSprite(int16_t sessionID)
{
    // Entries 0 and 1 are the two mice; every other mouse is a cockroach.
    mCockroach = true;
    for (int i = 0; i < 2 && i < g_MouseSprite.GetCount(); ++i)
        if (g_MouseSprite[i].get() == this) mCockroach = false;
    InitVrelSprite(LoadInfo(sessionID, mCockroach ? "Cockroach" : "Mouse"), 0);
    InitHost(eOpenAll, false, 0);
    SetAdjValue(eAdjChrz, 2);
    SetAdjValue(eAdjMouselike, 100);
    SetAdjValue(eAdjSize, 40 + Roll() % 11);
    SetAdjValue(eAdjMass, 40 + Roll() % 11);
    SetAdjValue(eAdjFriction, 45 + Roll() % 11);
    SetSaveable(false);
    // Without a body the mouse cannot be seen or caught: it stays in the crib, out of every scene.
    SetPhysical(false);
    SetGrabable(false);
    mGlobalMachine = std::make_unique<GlobalMouseStateMachine>();
    mGlobalMachine->InitMouseGlobalState(this);
    g_Oberon.AddVrel(*this);
}
