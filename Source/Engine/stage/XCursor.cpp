/*
 * Turns requested hand poses and actions into a queue of image numbers and puts those images up as
 * the window's cursor. Requests look up sequences in a fixed table and append their images; Update
 * later takes one at a time and passes it to ChangeCursorImage, which loads it and hands it to the
 * window system. InitCursor has to run before anything is queued, because it sizes the queue and
 * measures the table. Three types are tracked apart: mEndType is the pose planned for the end of
 * the queue, mCurrentType the image last taken or jumped to, and mShownType the one recorded as
 * shown on the stage.
 */
#include "Engine/stage/XCursor.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/FilmstripData.h"
#include "Engine/draw/FilmstripRuns.h"
#include "Engine/draw/XAbstractDraw.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cstring>

XCursor* XCursor::theirCursor = nullptr;

// clang-format off
const CursorType XCursor::kSequences[kSequenceCount][kSequenceSize] = {
    {0, 40, 41, 42, 43, 44, 5, -1},
    {5, 60, 61, 62, 0, -1},
    {0, 80, 81, 82, 4, -1},
    {4, 82, 81, 80, 0, -1},
    {0, 200, 201, 202, 203, 204, 6, -1},
    {6, 204, 203, 202, 201, 200, 0, -1},
    {0, 160, 160, 161, 161, 162, 162, 1, -1},
    {1, 180, 181, 182, 0, -1},
    {0, 120, 121, 122, 123, 2, -1},
    {2, 123, 122, 121, 120, 0, -1},
    {2, 140, 141, 142, 143, 144, 145, 146, 145, 144, 143, 142, 141, 140, 2, -1},
    {2, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 228, 227, 226, 225, 224, 223, 222, 221, 220, 2, -1},
    {2, 240, 241, 242, 243, 3, -1},
    {3, 243, 242, 241, 240, 2, -1},
    {3, 260, 261, 262, 263, 262, 261, 260, 3, -1},
    {0, 20, 21, 22, 22, 23, 23, 24, 24, 25, 25, 24, 24, 23, 22, 21, 0, -1},
    {0, 280, 281, 282, 283, 284, 285, 284, 283, 282, 281, 0, -1},
    {4, 82, 300, 301, 302, 303, 302, 301, 300, 301, 302, 303, 302, 301, 300, 82, 4, -1},
    {4, 320, 321, 322, 323, 324, 325, 324, 323, 322, 321, 322, 323, 324, 325, 324, 323, 322, 321, 320, 82, 4, -1},
    {4, 82, 340, 341, 342, 343, 344, 345, 344, 343, 342, 341, 340, 341, 342, 343, 344, 345, 344, 343, 342, 341,
     340, 82, 4, -1},
    {4, 82, 360, 361, 362, 363, 364, 363, 362, 361, 360, 361, 362, 363, 364, 363, 362, 361, 360, 4, -1},
    {0, 380, 381, 382, 383, 384, 385, 7, -1},
    {7, 385, 384, 383, 382, 381, 380, 0, -1},
};
// clang-format on

namespace {

struct Offset {
    CursorType type;
    int dx, dy;
};

// Added to a stage point by OffsetPointALittle: with type 300 shown, (100, 100) becomes (90, 117).
// A type without an entry gets no offset.
constexpr Offset kHotSpots[] = {
    {300, -10, 17}, {301, -10, 19}, {302, -10, 21}, {303, -10, 23},
    {320, -14, -3}, {321, -17, -3}, {322, -18, -3}, {323, -21, -3}, {324, -23, -3}, {325, -24, -3},
    {340, -10, 0},  {341, -9, -2},  {342, -8, -4},  {343, -8, -7},  {344, -8, -8},  {345, -8, -10},
    {360, -14, -2}, {361, -10, -3}, {362, -7, -4},  {363, -5, -5},  {364, -3, -5},
};

// Palette index whose pixels stay transparent.
constexpr uint8_t kSeeThrough = 253;
constexpr int kMaxCursorSide = 256;

// Frame 0 of a cursor's art as blue, green, red, alpha rows, its hot spot where the frame's origin lies.
bool DecodeCursorArt(const uint8_t* bytes, size_t size, platform::CursorPicture& out)
{
    FilmstripData data;
    try {
        data.Parse(bytes, size, "cursor");
    } catch (ErrorType) {
        // Parse reports bad art by raising an error; it is cleared here, and the caller learns of
        // the failure from the false result alone.
        XApex::ClearError();
        return false;
    }
    int index = 0;
    const FilmstripGroup* group = data.FindGroup(0, &index);
    if (!group) return false;
    const FilmstripFrame& f = group->frames[size_t(index)];
    // Bounds the picture buffer as well: at most 256 x 256 x 4 = 262144 bytes.
    if (f.width == 0 || f.height == 0 || f.width > kMaxCursorSide || f.height > kMaxCursorSide) return false;
    out.width = f.width;
    out.height = f.height;
    // left and top place the frame relative to its origin, so the origin inside the picture is
    // their negative: left -5 and top -3 give the hot spot (5, 3).
    out.hotSpot = XPoint(-f.left, -f.top);
    // Zero alpha everywhere to begin with, so skipped pixels, see-through indices and pixels the
    // runs do not reach all stay transparent.
    out.bgra.assign(size_t(f.width) * f.height * 4, 0);
    const size_t pixels = size_t(f.width) * f.height;
    size_t at = 0;
    auto put = [&](const uint8_t* bgr) {
        std::memcpy(&out.bgra[at * 4], bgr, 3);
        out.bgra[at * 4 + 3] = 255;
    };
    auto putIndex = [&](uint8_t i) {
        if (i == kSeeThrough) return;
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[i];
        const uint8_t bgr[3] = {q.blue, q.green, q.red};
        put(bgr);
    };
    // Index runs carry one byte per pixel, a fill one byte for the whole run, and the remaining
    // kinds three bytes per pixel. `at` advances for skipped pixels too, and its limit keeps an
    // overlong run from writing past the picture.
    sprrun::Walk(f.encoding, group->Coded(f), group->CodedEnd(f), [&](sprrun::Op op, unsigned n, const uint8_t* src) {
        for (unsigned k = 0; k < n && at < pixels; ++k, ++at) {
            switch (op) {
            case sprrun::Op::Skip: break;
            case sprrun::Op::Index:
            case sprrun::Op::IndexKeyed: putIndex(src[k]); break;
            case sprrun::Op::Fill: putIndex(src[0]); break;
            default: put(src + 3 * k); break;
            }
        }
        return at < pixels;
    });
    return true;
}

} // namespace

bool XCursor::DecodeArt(const uint8_t* bytes, size_t size, platform::CursorPicture& out)
{
    return DecodeCursorArt(bytes, size, out);
}

XPoint XCursor::HotSpotOffset(CursorType shown)
{
    for (const Offset& o : kHotSpots)
        if (o.type == shown) return {o.dx, o.dy};
    return {};
}

XCursor::XCursor() = default;

XCursor::~XCursor()
{
    // An override would make ChangeCursorImage return at once. The arrow is requested before
    // DropImages destroys the cursors made here.
    mOverride = false;
    ChangeCursorImage(kArrow);
    DropImages();
}

void XCursor::InitCursor()
{
    mQueue.InitStack(kQueueSize);
    for (int s = 0; s < kSequenceCount; ++s) {
        // Counts the entries before the end mark: {5, 60, 61, 62, 0, -1} has length 5, first pose
        // 5 and last pose 0.
        int n = 0;
        while (n < kSequenceSize && kSequences[s][n] != kEndMark) ++n;
        mLengths[s] = n;
        mFirstPose[s] = kSequences[s][0];
        mLastPose[s] = kSequences[s][n - 1];
    }
    mHoldCount = 0;
    mEndType = 0;
    mLoopMark = -1;
}

void XCursor::Compact()
{
    // A mark is needed only while the action still has a pass to play after the current one.
    if (mHoldCount < 2) mLoopMark = -1;
    // Positions count from the start of the queue, so the read position and the mark both move
    // down by what is dropped: with read position 9 and mark 4, four entries go, leaving 5 and 0.
    int drop = mQueue.GetReadPosition();
    if (mLoopMark >= 0) drop = std::min(drop, mLoopMark);
    if (drop <= 0) return;
    const int read = mQueue.GetReadPosition() - drop;
    mQueue.SetReadPosition(drop);
    mQueue.Compress();
    mQueue.SetReadPosition(read);
    if (mLoopMark >= 0) mLoopMark -= drop;
}

void XCursor::Append(CursorType type)
{
    // The count includes entries already shown but not yet compacted, which is why callers run
    // Compact first. An image that does not fit is left out.
    if (mQueue.GetCount() >= kQueueSize || !mQueue.Push(type)) {
        platform::Trace(platform::kTraceWarning, "###WARNING:  Exceeding cursor push stack size");
    }
}

void XCursor::AppendSequence(CursorSequence s)
{
    if (s < 0 || s >= kSequenceCount) return;
    // Starts at 1 because entry 0 is the pose the previous sequence ended on; queueing it again
    // would hold that pose for an extra step.
    for (int i = 1; i < mLengths[s]; ++i) Append(kSequences[s][i]);
}

void XCursor::PushTransitionToNeutral(CursorType pose)
{
    // With no known end pose there is nothing to travel from, so the pose is shown directly.
    if (mEndType == -1) {
        mQueue.Empty();
        mHoldCount = 0;
        mLoopMark = -1;
        mEndType = mCurrentType = pose;
        ChangeCursorImage(pose);
        return;
    }
    // Returning here leaves a stored action that ends at this pose with its remaining repeats.
    if (pose == mEndType) return;

    // The first way found in table order: one sequence, else two, else three.
    int route[3] = {-1, -1, -1};
    int steps = 0;
    const CursorType from = mEndType;
    for (int i = 0; i < kSequenceCount && !steps; ++i)
        if (mFirstPose[i] == from && mLastPose[i] == pose) route[0] = i, steps = 1;
    for (int i = 0; i < kSequenceCount && !steps; ++i) {
        if (mFirstPose[i] != from) continue;
        for (int j = 0; j < kSequenceCount && !steps; ++j)
            if (mFirstPose[j] == mLastPose[i] && mLastPose[j] == pose) route[0] = i, route[1] = j, steps = 2;
    }
    // From 5 to 3, for example, no shorter way exists: sequences 1, 8 and 12 lead through poses 0
    // and 2.
    for (int i = 0; i < kSequenceCount && !steps; ++i) {
        if (mFirstPose[i] != from) continue;
        for (int j = 0; j < kSequenceCount && !steps; ++j) {
            if (mFirstPose[j] != mLastPose[i]) continue;
            for (int k = 0; k < kSequenceCount && !steps; ++k)
                if (mFirstPose[k] == mLastPose[j] && mLastPose[k] == pose)
                    route[0] = i, route[1] = j, route[2] = k, steps = 3;
        }
    }
    Compact();
    for (int i = 0; i < steps; ++i) AppendSequence(route[i]);
    mEndType = pose;
    // Ends the repeats of an earlier action; rewinding to its mark would replay the move queued
    // after it as well.
    mHoldCount = 0;
    // A full countdown makes the next Update take an image without waiting.
    mCountdown = mRate;
}

void XCursor::Push(CursorSequence sequence)
{
    // No route is sought to the sequence's first pose, and mEndType keeps its value.
    Compact();
    AppendSequence(sequence);
}

void XCursor::PushStoredAction(CursorSequence sequence, int times)
{
    if (sequence < 0 || sequence >= kSequenceCount) return;
    PushTransitionToNeutral(mFirstPose[sequence]);
    Compact();
    // Must follow Compact, which shifts positions. The mark lies behind the transition, so repeats
    // replay only the action itself.
    mLoopMark = mQueue.GetCount();
    AppendSequence(sequence);
    mHoldCount = times;
    mEndType = mLastPose[sequence];
    mCountdown = mRate;
}

void XCursor::ResetStack(ResetCursorType kind)
{
    mHoldCount = 0;
    if (kind != 0) return;
    mQueue.Empty();
    mLoopMark = -1;
    // Makes the next PushTransitionToNeutral show its pose at once instead of animating towards
    // it.
    mEndType = -1;
}

void XCursor::JumpCutToCursor(CursorType type, bool forget)
{
    mQueue.Empty();
    mLoopMark = -1;
    mHoldCount = 0;
    mEndType = mCurrentType = type;
    // Otherwise ChangeCursorImage would skip a type it has recorded as shown.
    if (forget) mShownType = -1;
    ChangeCursorImage(type);
}

void XCursor::Override(CursorType type)
{
    // Lifted for the one call so that a new override can replace an earlier one. mCurrentType is
    // untouched: Update goes on advancing it underneath, and Restore shows where the animation has
    // got to.
    mOverride = false;
    ChangeCursorImage(type);
    mOverride = true;
}

void XCursor::Restore()
{
    mOverride = false;
    ChangeCursorImage(mCurrentType);
}

void XCursor::SetRate(int rate) { mRate = std::max(rate, 1); }

void XCursor::Update()
{
    if (!mQueue.IsUsedUp()) {
        if (++mCountdown >= mRate) {
            mCurrentType = mQueue.TakeNumber();
            ChangeCursorImage(mCurrentType);
            mCountdown = 0;
        }
        return;
    }
    // A pass has ended. With `times` 3 the count goes to 2 and rewinds, to 1 and rewinds, then to
    // 0 and stops: three passes. The call that rewinds shows no image.
    mHoldCount = std::max(mHoldCount - 1, 0);
    if (mHoldCount >= 1 && mLoopMark >= 0) mQueue.SetReadPosition(mLoopMark);
}

// Also true between two passes of a stored action, until Update rewinds the queue.
bool XCursor::IsCursorStackEmpty() const { return mQueue.GetCount() <= mQueue.GetReadPosition(); }

std::vector<CursorType> XCursor::QueuedTypes() const
{
    std::vector<CursorType> out;
    for (int i = mQueue.GetReadPosition(); i < mQueue.GetCount(); ++i) out.push_back(mQueue.GetElement(i));
    return out;
}

bool XCursor::SetCursorPosition(XPoint point)
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || !g->mActive || g->mModalBoxCount != 0 || g->mMinimised) {
        platform::Trace(platform::kTraceNote, "&&&&& trying to move cursor w/o being topmost or non-minimzed");
        return false;
    }
    // Stage to window coordinates here, then window to screen below.
    const XPoint inWindow(point.x + g->mStageOrigin.x, point.y + g->mStageOrigin.y);
    windows->SetCursorPos(windows->ClientToScreen(g->mHwndCurrent, inWindow));
    return true;
}

XPoint XCursor::OffsetPointALittle(XPoint point) const
{
    if (mShownType == -1) return point;
    const XPoint o = HotSpotOffset(mShownType);
    return {point.x + o.x, point.y + o.y};
}

void XCursor::ChangeCursorImage(CursorType type)
{
    if (mOverride) return;
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    // In background mode the cursor may change even while the program is inactive or minimised.
    if (g->mShlMode != eShlBackground && (!g->mActive || g->mMinimised)) return;
    if (type == mShownType || g->mScreenSaverRunning) return;
    platform::WindowSystem* windows = platform::Windows();
    const uint32_t cursor = windows ? LoadImage(type) : 0;
    if (!cursor) return;
    // The cursor shows over the program's windows at once; it counts as shown once the pointer is on the stage.
    windows->SetCursor(cursor);
    // Outside the stage mShownType keeps its old value, so a later request for this type is not
    // mistaken for a repeat and sets the cursor again.
    if (!g->mShlRect.Contains(g->mCursorHistory[0])) return;
    g->mCurrentCursor = cursor;
    mShownType = type;
    if (g->mShlMode == eShlBackground) windows->SetCursorPos(windows->CursorPosition());
}

uint32_t XCursor::LoadImage(CursorType type)
{
    platform::WindowSystem* windows = platform::Windows();
    if (windows != mImagesOwner) {
        // Cursors made by a window layer that is gone are gone with it.
        mImages.clear();
        mImagesOwner = windows;
    }
    if (auto it = mImages.find(type); it != mImages.end()) return it->second;
    uint32_t cursor = 0;
    if (type >= kArrow && type <= kSizeNorthEastSouthWest) {
        // The shape number is the distance from the arrow: -98 gives shape 2.
        cursor = windows->SystemCursor(static_cast<platform::SystemCursorShape>(type - kArrow));
    } else if (type >= 0) {
        const CShlGlobals* g = Get_ShlGlobals();
        HINSTANCE module = g && g->mInstance ? g->mInstance : GetProgramModule();
        // Pose 5, for example, is resource 1005.
        const auto bytes = module ? module->FindResource(uint32_t(type + kResourceBase), kResourceType) : std::nullopt;
        platform::CursorPicture picture;
        if (bytes && DecodeCursorArt(bytes->data(), bytes->size(), picture))
            cursor = windows->CreateCursor(picture.bgra.data(), picture.width, picture.height, picture.hotSpot);
    }
    // Failures are not remembered, so a type that did not load is tried again at the next request.
    if (cursor) mImages[type] = cursor;
    return cursor;
}

void XCursor::DropImages()
{
    platform::WindowSystem* windows = platform::Windows();
    // Only picture cursors, types from 0 up, were created here; system cursors are just forgotten,
    // as are handles from a window layer that has since been replaced.
    if (windows && windows == mImagesOwner)
        for (const auto& [type, cursor] : mImages)
            if (type >= 0) windows->DestroyCursor(cursor);
    mImages.clear();
    mImagesOwner = nullptr;
}
