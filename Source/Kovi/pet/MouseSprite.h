// The mouse: a small animal that lives in a mouse hole and runs from the pets. The first two entries of
// g_MouseSprite are mice, any other is a cockroach. So far only what start-up asks of it: its identity and
// adjectives, and its two state machines; its body, scripts and behaviour come with the mouse's own code.
#pragma once
#include "Kovi/pet/CharacterSprite.h"
#include "Model/script/StateMachine.h"

#include <cstdint>
#include <memory>

class MouseSprite;

// The mouse's life in and out of its hole: 0 none, 1 in the hole, 2 exploring, 3 fleeing.
class GlobalMouseStateMachine : public StateMachine {
public:
    void InitMouseGlobalState(MouseSprite* mouse);
    // The mouse's handler of the current global state.
    void Dispatch(bool entering, bool leaving) override;
    void NewState(int state) { BaseNewState(state); }
    int GetState() const { return GetCurState(); }

private:
    MouseSprite* mMouse = nullptr;
};

class MouseSprite : public CharacterSprite, public StateMachine {
public:
    static constexpr uint16_t kClassID = 300;

    MouseSprite();
    ~MouseSprite() override;

    bool GetIsMice() const override { return true; }
    uint16_t GetClassID() const override { return kClassID; }

    // Identity "Mouse" (or "Cockroach" after the first two of g_MouseSprite), the open host, the adjectives and
    // the global state machine; the mouse is registered with the world and waits in the crib.
    void InitMouseSprite(int16_t sessionID);
    // The mouse's own machine (states 1 to 8), whose handlers come with the mouse's behaviour code.
    void NewState(int state) { BaseNewState(state); }
    void Dispatch(bool, bool) override {}

    // The global states' handlers: the mouse's behaviour code fills them.
    void DoGSInMouseHole(bool, bool) {}
    void DoGSMouseExplore(bool, bool) {}
    void DoGSMouseFlee(bool, bool) {}

    GlobalMouseStateMachine* GetGlobalStateMachine() const { return mGlobalMachine.get(); }
    bool GetIsCockroach() const { return mCockroach; }

private:
    std::unique_ptr<GlobalMouseStateMachine> mGlobalMachine;
    bool mCockroach = false;
};

// The world's mice, exactly five entries while the pet module exists (null until start-up makes them).
extern tlvector<XTSmartPtr<MouseSprite>> g_MouseSprite;
