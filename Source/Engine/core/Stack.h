// The execution stack of 32-bit script numbers: read from the front through a read position, with marks to come
// back to, the rand2 random-choice token, and up to ten saved copies of its whole contents.
#pragma once
#include <cstdint>
#include <vector>

// Room for debugging aids; holds nothing.
struct DebugStackInfo {};

class Stack : public DebugStackInfo {
public:
    // rand2 low high: stands for a number from low to high, drawn when it is read.
    static constexpr int32_t kRand2 = 0x4000002F;
    static constexpr int kMaxSnapshots = 10;
    // Marks are numbered 1 to kMaxMarkDepth.
    static constexpr int kMaxMarkDepth = 9;

    Stack();
    virtual ~Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // Gives the stack an empty buffer of capacity elements; marks and snapshots of an earlier buffer are dropped.
    void InitStack(int capacity);

    int GetCapacity() const { return mRegs.capacity; }
    int GetCount() const { return mRegs.count; }
    int GetReadPosition() const { return mRegs.readPos; }
    int GetRemaining() const { return mRegs.count - mRegs.readPos; }
    bool IsUsedUp() const { return mRegs.readPos >= mRegs.count; }

    // Appends value; a full stack refuses it (false, traced).
    bool Push(int32_t value);
    // The element at the read position, which moves on; 0 (traced) when the stack is used up.
    int32_t Pop();
    // The element at the read position, left in place; 0 when the stack is used up.
    int32_t Peek() const;
    // Any element in use; 0 (traced) outside 0..count-1.
    int32_t GetElement(int index) const;
    // Pop that draws a rand2 token (with its bounds) instead of returning it.
    int32_t TakeNumber();

    // Moves the read position over n arguments; a rand2 argument counts as one of three words.
    void Skip(int n);
    // With the read position on a rand2 token: moves past it and its two bounds and returns the drawn number.
    int32_t ResolveRand();
    // Drops the elements already read.
    void Compress();
    // Count and read position 0; marks and snapshots stay.
    void Empty();
    // Cuts the stack to count elements (0..count); the read position follows when it lay beyond.
    bool Truncate(int count);
    // Moves the read position to 0..count.
    bool SetReadPosition(int position);
    // Puts value at index (0..count), moving the elements from there one place back.
    bool InsertElement(int32_t value, int index);

    // Remembers the read position as the next mark.
    bool PushMark();
    // Goes back to the newest mark and forgets it.
    bool PopMark();
    int GetMarkDepth() const { return mRegs.markDepth; }

    // Saves the registers and the elements in use; at most kMaxSnapshots deep.
    bool SaveState();
    // Brings back the newest snapshot and frees it.
    bool RestoreState();
    int GetSnapshotCount() const { return mSnapshotCount; }

private:
    struct Registers {
        int32_t marks[kMaxMarkDepth + 1]; // mark d is marks[d]; marks[0] unused
        int32_t markDepth;
        int32_t count;
        int32_t capacity;
        int32_t readPos;
    };
    struct Snapshot {
        Registers regs;
        std::vector<int32_t> elements;
    };

    int32_t mSnapshotCount = 0;
    Snapshot mSnapshots[kMaxSnapshots];
    Registers mRegs;
    std::vector<int32_t> mElements;
};
