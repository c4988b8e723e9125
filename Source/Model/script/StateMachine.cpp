/*
 * Runs a machine of numbered states whose behaviour lies in overrides of Dispatch. A switch calls
 * it once to leave the old state and once to enter the new one, and updates call it with the flags
 * as they stand. An entry may itself switch state, so switches nest up to a fixed depth. State
 * names come separately, as a copied block of text with a table of offsets into it.
 */
#include "Model/script/StateMachine.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XMemory.h"
#include "Platform/Clock.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>

StateMachine::~StateMachine() = default;

void StateMachine::Dispatch(bool, bool) {}

void StateMachine::UpdateState()
{
    Dispatch(mEntering, mLeaving);
}

void StateMachine::BaseNewState(int32_t state)
{
    if (mSwitchDepth >= kMaxSwitchDepth) {
        platform::Trace(1, "###ERROR: state %d switched to from inside %d nested entries; ignored", state,
                        mSwitchDepth);
        return;
    }
    ++mSwitchDepth;
    const bool duringEntry = mEntering;
    if (duringEntry) mEntering = false;
    mLeaving = true;
    mNextState = state;
    // The state being left still sees itself as current here, with the new one already readable as
    // next.
    Dispatch(false, true);
    mLeaving = false;
    // Copies from the oldest end, so no entry is overwritten before it has moved.
    for (int i = kHistory - 1; i > 0; --i) mHistory[i] = mHistory[i - 1];
    mHistory[0] = state;
    // A switch during an entry keeps the entry time of the state just entered.
    if (!duringEntry) mEntryTime = platform::MillisecondClock() / 17;
    mCurState = state;
    mEntering = true;
    Dispatch(true, false);
    mEntering = false;
    --mSwitchDepth;
}

ErrorType StateMachine::ParseStateNames(const uint8_t* bytes, size_t size, int count, std::vector<int32_t>& table)
{
    table.clear();
    if (size > 0 && !bytes) return kErrDataCorruption;
    // This final zero is what keeps strlen below inside the block.
    if (size > 0 && bytes[size - 1] != 0) return kErrDataCorruption;
    // Every name takes at least its terminator, so no more names fit than there are bytes.
    const size_t entries = std::min<size_t>(count > 0 ? size_t(count) : 0, size);
    table.assign(entries, -1);
    size_t at = 0;
    for (size_t i = 0; i < entries && at < size; ++i) {
        // For "Sit", "Run" and a count of 3 the table becomes 0, 4, -1.
        table[i] = int32_t(at);
        const size_t length = std::strlen(reinterpret_cast<const char*>(bytes) + at);
        if (length == 0) break;
        at += length + 1;
    }
    return kErrNone;
}

void StateMachine::LoadStateNames(int resource, int count)
{
    XMemory block;
    const ErrorType e = block.XLoadResource("STBL", resource, 0);
    if (e != kErrNone) KoviRaiseNumber(e, resource);
    const auto* bytes = static_cast<const uint8_t*>(block.XLock());
    const size_t size = bytes ? size_t(block.size) : 0;
    std::vector<int32_t> table;
    const ErrorType parsed = ParseStateNames(bytes, size, count, table);
    if (parsed != kErrNone) {
        block.XUnlock();
        KoviRaiseNumber(parsed, resource);
    }
    // The names are copied before the unlock, as the offsets must outlive the resource block.
    mNames.assign(bytes, bytes + size);
    block.XUnlock();
    mNameTable = std::move(table);
}

const char* StateMachine::GetStateName(int32_t state) const
{
    if (state < 0 || state >= static_cast<int32_t>(mNameTable.size()) || mNameTable[state] < 0) return nullptr;
    return mNames.data() + mNameTable[state];
}
