// The user's hand on the screen: the window's cursor, animated. Resting poses are joined by sequences of
// in-between images; stored actions (strokes, scratches) play a sequence a number of times. Images wait on a
// frame queue and are shown one per frame (or slower) by Update, which the cursor sprite calls every frame.
#pragma once
#include "Engine/core/Stack.h"
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// An image: poses 0 to 7, in-betweens 20 to 385, the system's own -100 (arrow) to -95; any other n >= 0 is
// cursor resource n + 1000 of the program's own module.
using CursorType = int32_t;
// An index into the sequence table.
using CursorSequence = int32_t;
// 0 empties the queue; anything else only ends a stored action's repeats.
using ResetCursorType = int32_t;

namespace platform {
class WindowSystem;
struct CursorPicture;
}

class XCursor {
public:
    static constexpr int kSequenceCount = 23;
    // Entries of one sequence, its end mark included.
    static constexpr int kSequenceSize = 30;
    static constexpr CursorType kEndMark = -1;
    static constexpr int kQueueSize = 4096;
    static constexpr int kPoseCount = 8;
    // Picture cursors are resources of this number plus the type, of this resource type.
    static constexpr CursorType kResourceBase = 1000;
    static constexpr const char* kResourceType = "CURSOR";
    static constexpr CursorType kArrow = -100;
    static constexpr CursorType kWait = -99;
    static constexpr CursorType kSizeWestEast = -98;
    static constexpr CursorType kSizeNorthSouth = -97;
    static constexpr CursorType kSizeNorthWestSouthEast = -96;
    static constexpr CursorType kSizeNorthEastSouthWest = -95;

    // Frame 0 of art in the cursors' format (multi-frame art) as blue, green, red, alpha rows, its hot spot
    // where the frame's origin lies; false for art that does not read. The program's icon is drawn the same way.
    static bool DecodeArt(const uint8_t* bytes, size_t size, platform::CursorPicture& out);

    // Each starts at a pose and ends at one, kEndMark after its last entry.
    static const CursorType kSequences[kSequenceCount][kSequenceSize];
    // How far the shown image's hand sits from the pointer.
    static XPoint HotSpotOffset(CursorType shown);

    XCursor();
    XCursor(const XCursor&) = delete;
    XCursor& operator=(const XCursor&) = delete;
    // Shows the arrow again.
    virtual ~XCursor();

    // Sets up the queue and the table's lengths and end poses; the queue then ends at pose 0.
    void InitCursor();
    // Queues the way from where the queue ends to a pose, through at most three sequences.
    void PushTransitionToNeutral(CursorType pose);
    // Queues one sequence, its first entry left out.
    void Push(CursorSequence sequence);
    // Moves to the sequence's first pose, then plays the sequence `times` times in all.
    void PushStoredAction(CursorSequence sequence, int times);
    void ResetStack(ResetCursorType kind);
    // Shows the type at once; `forget` shows it even when it is shown already.
    void JumpCutToCursor(CursorType type, bool forget = false);
    // Shows a type the animation cannot change until Restore.
    void Override(CursorType type);
    void Restore();
    // Frames each queued image stays; at least 1.
    void SetRate(int rate);
    // Once per frame: shows the next queued image when its time has come.
    void Update();
    bool IsCursorStackEmpty() const;
    // Puts the pointer at a stage point; false (traced) while the program is inactive, minimised or a modal box
    // is up.
    bool SetCursorPosition(XPoint point);
    // The point moved by the shown image's hot-spot offset.
    XPoint OffsetPointALittle(XPoint point) const;
    void ChangeCursorImage(CursorType type);

    CursorType GetCurrentType() const { return mCurrentType; }
    CursorType GetShownType() const { return mShownType; }
    CursorType GetEndType() const { return mEndType; }
    int GetHoldCount() const { return mHoldCount; }
    bool IsOverridden() const { return mOverride; }
    int GetSequenceLength(CursorSequence s) const { return s >= 0 && s < kSequenceCount ? mLengths[s] : 0; }
    // The images still queued, in order.
    std::vector<CursorType> QueuedTypes() const;

    // Null until the game's global data makes it.
    static XCursor* theirCursor;

private:
    // Drops the entries already shown, keeping those a stored action will play again.
    void Compact();
    void Append(CursorType type);
    void AppendSequence(CursorSequence s);
    // The platform cursor of a type, loaded once; 0 when there is none.
    uint32_t LoadImage(CursorType type);
    void DropImages();

    bool mOverride = false;
    int mLengths[kSequenceCount] = {};
    CursorType mFirstPose[kSequenceCount] = {};
    CursorType mLastPose[kSequenceCount] = {};
    CursorType mCurrentType = -1;
    CursorType mShownType = -1;
    Stack mQueue;
    CursorType mEndType = -1;
    int mHoldCount = 0;
    int mLoopMark = -1;
    int mRate = 1;
    int mCountdown = 0;

    // Loaded platform cursors by type, and the window layer that made them.
    std::map<CursorType, uint32_t> mImages;
    platform::WindowSystem* mImagesOwner = nullptr;
};
