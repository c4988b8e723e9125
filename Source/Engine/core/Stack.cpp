/*
 * Holds 32-bit numbers in a buffer of fixed capacity: values are appended at the count and
 * consumed at a separate read position, so reading removes nothing until Compress slides the
 * unread part down. InitStack has to run before the first Push, because a new stack has capacity 0
 * and refuses every value. The methods keep 0 <= readPos <= count <= capacity, with the buffer
 * sized to the capacity, and index it on that basis. A mark remembers only a read position, while
 * a snapshot holds the registers, marks included, and the elements in use.
 */
#include "Engine/core/Stack.h"

#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>

Stack::Stack() : mRegs{} {}

Stack::~Stack()
{
    if (mRegs.markDepth != 0) platform::Trace(platform::kTraceWarning, "Stack destroyed with %d marks in use", mRegs.markDepth);
}

void Stack::InitStack(int capacity)
{
    if (capacity < 0) {
        platform::Trace(platform::kTraceError, "###ERROR: stack capacity %d refused", capacity);
        capacity = 0;
    }
    // Sized to the full capacity at once, so Push and InsertElement can write by index and the
    // buffer does not grow later.
    mElements.assign(static_cast<size_t>(capacity), 0);
    mRegs = Registers{};
    mRegs.capacity = capacity;
    for (Snapshot& s : mSnapshots)
        s = Snapshot{};
    mSnapshotCount = 0;
}

bool Stack::Push(int32_t value)
{
    if (mRegs.count >= mRegs.capacity) {
        platform::Trace(platform::kTraceError, "###ERROR: stack full (%d elements), 0x%X dropped", mRegs.capacity,
                        static_cast<unsigned>(value));
        return false;
    }
    mElements[mRegs.count++] = value;
    return true;
}

int32_t Stack::Pop()
{
    if (IsUsedUp()) {
        platform::Trace(platform::kTraceError, "###ERROR: read past the end of the stack");
        return 0;
    }
    return mElements[mRegs.readPos++];
}

int32_t Stack::Peek() const { return IsUsedUp() ? 0 : mElements[mRegs.readPos]; }

int32_t Stack::GetElement(int index) const
{
    if (index < 0 || index >= mRegs.count) {
        platform::Trace(platform::kTraceError, "###ERROR: stack element %d of %d", index, mRegs.count);
        return 0;
    }
    return mElements[index];
}

int32_t Stack::TakeNumber()
{
    // A used-up stack falls through to Pop, which traces the error and returns 0.
    if (!IsUsedUp() && mElements[mRegs.readPos] == kRand2) return ResolveRand();
    return Pop();
}

void Stack::Skip(int n)
{
    // With 5, rand2, 1, 6, 7 and the read position at 0, Skip(2) passes the 5 and then the token
    // with both bounds, and stops at index 4. A negative n moves nothing.
    for (int i = 0; i < n; ++i) {
        if (IsUsedUp()) {
            platform::Trace(platform::kTraceError, "###ERROR: skipped past the end of the stack");
            return;
        }
        int32_t element = mElements[mRegs.readPos++];
        if (element == kRand2) {
            // The token itself is already passed here, so two more words are enough; ResolveRand
            // still stands on the token and asks for three.
            if (GetRemaining() < 2) {
                platform::Trace(platform::kTraceError, "###ERROR: rand2 without its bounds at the end of the stack");
                // Jumping to the end keeps a leftover bound from being read as an ordinary number.
                mRegs.readPos = mRegs.count;
                return;
            }
            mRegs.readPos += 2;
        }
    }
}

int32_t Stack::ResolveRand()
{
    if (GetRemaining() < 3) {
        platform::Trace(platform::kTraceError, "###ERROR: rand2 without its bounds at the end of the stack");
        mRegs.readPos = mRegs.count;
        return 0;
    }
    // Widened to 64 bits because high - low + 1 can exceed the int32 range.
    int64_t low = mElements[mRegs.readPos + 1];
    int64_t high = mElements[mRegs.readPos + 2];
    mRegs.readPos += 3;
    int64_t draw = platform::GlobalRandom().Next() >> 2;
    // For low 3 and high 6, n is 4 and the remainder 0 to 3 gives 3 to 6.
    int64_t n = high - low + 1;
    // A reversed pair draws upward from high (the remainder keeps the dividend's sign, so it is 0 to -n-1).
    if (n < 0) return static_cast<int32_t>(high + draw % n);
    // n is 0 when high lies exactly one below low; the floor of 1 then avoids a division by zero
    // and the result is low.
    return static_cast<int32_t>(low + draw % std::max<int64_t>(n, 1));
}

void Stack::Compress()
{
    if (mRegs.readPos <= 0) return;
    // The ranges may overlap, which a forward copy allows because the destination starts first.
    // With 5 elements and read position 2, three elements remain and reading resumes at 0.
    std::copy(mElements.begin() + mRegs.readPos, mElements.begin() + mRegs.count, mElements.begin());
    mRegs.count -= mRegs.readPos;
    mRegs.readPos = 0;
}

void Stack::Empty()
{
    mRegs.count = 0;
    mRegs.readPos = 0;
}

bool Stack::Truncate(int count)
{
    if (count < 0 || count > mRegs.count) {
        platform::Trace(platform::kTraceError, "###ERROR: stack cut at %d of %d refused", count, mRegs.count);
        return false;
    }
    mRegs.count = count;
    mRegs.readPos = std::min(mRegs.readPos, count);
    return true;
}

bool Stack::SetReadPosition(int position)
{
    if (position < 0 || position > mRegs.count) {
        platform::Trace(platform::kTraceError, "###ERROR: stack read position %d of %d refused", position, mRegs.count);
        return false;
    }
    mRegs.readPos = position;
    return true;
}

bool Stack::InsertElement(int32_t value, int index)
{
    if (index < 0 || index > mRegs.count || mRegs.count >= mRegs.capacity) {
        platform::Trace(platform::kTraceError, "###ERROR: stack insert at %d of %d (capacity %d) refused", index,
                        mRegs.count, mRegs.capacity);
        return false;
    }
    // Copies from the back because the target range overlaps the source one place higher; going
    // forward would overwrite elements not yet moved. The read position stays, so a value inserted
    // exactly there is the next one read.
    std::copy_backward(mElements.begin() + index, mElements.begin() + mRegs.count,
                       mElements.begin() + mRegs.count + 1);
    mElements[index] = value;
    ++mRegs.count;
    return true;
}

bool Stack::PushMark()
{
    if (mRegs.markDepth >= kMaxMarkDepth) {
        platform::Trace(platform::kTraceError, "###ERROR: stack mark overflow");
        return false;
    }
    // Incremented before use, so the first mark lands in marks[1] and the ninth in the last slot.
    mRegs.marks[++mRegs.markDepth] = mRegs.readPos;
    return true;
}

bool Stack::PopMark()
{
    if (mRegs.markDepth <= 0) {
        platform::Trace(platform::kTraceError, "###ERROR: no stack mark to go back to");
        return false;
    }
    // The stack may have been cut since the mark was made.
    mRegs.readPos = std::min(mRegs.marks[mRegs.markDepth--], mRegs.count);
    return true;
}

bool Stack::SaveState()
{
    if (mSnapshotCount >= kMaxSnapshots) {
        platform::Trace(platform::kTraceError, "###ERROR: stack snapshot overflow");
        return false;
    }
    Snapshot& s = mSnapshots[mSnapshotCount];
    s.regs = mRegs;
    s.elements.assign(mElements.begin(), mElements.begin() + mRegs.count);
    ++mSnapshotCount;
    return true;
}

bool Stack::RestoreState()
{
    if (mSnapshotCount <= 0) {
        platform::Trace(platform::kTraceError, "###ERROR: no stack snapshot to restore");
        return false;
    }
    Snapshot& s = mSnapshots[--mSnapshotCount];
    // InitStack discards snapshots, so this one was taken from the present buffer: its capacity
    // still matches and its elements fit.
    mRegs = s.regs;
    std::copy(s.elements.begin(), s.elements.end(), mElements.begin());
    s = Snapshot{};
    return true;
}
