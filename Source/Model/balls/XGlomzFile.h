// The stored layouts of ball frame data: the header file (.bhd), the numbered group files (.bdt) and one frame.
// Shared by the engine's readers and the content tool that writes our own frames.
#pragma once
#include "Engine/core/XRotation.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

static_assert(std::endian::native == std::endian::little, "frames are used in their stored little-endian layout");

namespace glomzfile {

constexpr int kHeaderSize = 3174;
constexpr int kFrameHeaderSize = 14;
constexpr int kVersion = 15;
// The header has room for this many base sizes.
constexpr int kMaxBaseBalls = 67;
// The number of groups must stay below this.
constexpr int kMaxGroups = 500;

// Header fields (byte offsets).
constexpr int kHeaderSizeAt = 0;      // u16
constexpr int kFrameHeaderSizeAt = 2; // u16
constexpr int kVersionAt = 4;         // u16
constexpr int kNumBallsAt = 6;        // i16
constexpr int kFirstFrameAt = 8;      // i32
constexpr int kNumFramesAt = 12;      // i32
constexpr int kStandFrameAt = 16;     // i32, negative: none
constexpr int kBaseSizesAt = 38;      // i16 per ball
constexpr int kNumGroupsAt = 172;     // i16
constexpr int kGroupEndsAt = 174;     // i16 per group: one past its last frame index
constexpr int kGroupSlotsAt = 1174;   // 4 bytes per group, unused in the file
constexpr int kFrameOffsetsAt = 3174; // u32 per frame: where the frame lies in its group file

// Group file fields.
constexpr int kGroupSizeAt = 0;    // i32: bytes of data, at most the file's size
constexpr int kGroupVersionAt = 4; // u16
constexpr int kSignatureAt = 6;
constexpr int kSignatureSize = 78;
constexpr int kGroupDataAt = kSignatureAt + kSignatureSize;

// Every group file carries this text, zero included, at kSignatureAt.
inline constexpr char kSignature[kSignatureSize] =
    "Kovi 5 ball frames: poses of our own cats and dogs, written by kovi5-content.";
static_assert(sizeof kSignature == kSignatureSize);

// The bytes one frame of n balls with k size changes takes.
constexpr size_t FrameBytes(int numBalls, int numSizeChanges)
{
    return size_t(kFrameHeaderSize) + 10 * size_t(numBalls) + 2 + 4 * size_t(numSizeChanges);
}

} // namespace glomzfile

struct BallSizeChange {
    int16_t ball;
    int16_t delta;
};

// One stored frame, used in place: a 14-byte head, one record per ball, the count of size changes and the
// size changes. The number of balls comes from the header.
struct BallFrame {
    uint8_t opaque[12];
    // Marks the script engine looks for (paws in the air and the like).
    uint16_t flags;

    XPointRot3_16* Balls() { return reinterpret_cast<XPointRot3_16*>(reinterpret_cast<uint8_t*>(this) + 14); }
    const XPointRot3_16* Balls() const
    {
        return reinterpret_cast<const XPointRot3_16*>(reinterpret_cast<const uint8_t*>(this) + 14);
    }
    int16_t& SizeChangeCount(int numBalls)
    {
        return *reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(this) + 14 + 10 * numBalls);
    }
    int16_t SizeChangeCount(int numBalls) const
    {
        return *reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(this) + 14 + 10 * numBalls);
    }
    BallSizeChange* SizeChanges(int numBalls)
    {
        return reinterpret_cast<BallSizeChange*>(reinterpret_cast<uint8_t*>(this) + 16 + 10 * numBalls);
    }
    const BallSizeChange* SizeChanges(int numBalls) const
    {
        return reinterpret_cast<const BallSizeChange*>(reinterpret_cast<const uint8_t*>(this) + 16 + 10 * numBalls);
    }
};
static_assert(sizeof(BallFrame) == glomzfile::kFrameHeaderSize && alignof(BallFrame) == 2);

namespace glomzfile {

struct FrameRecord {
    std::vector<XPointRot3_16> balls;
    std::vector<BallSizeChange> changes;
};

struct SetRecord {
    std::vector<int16_t> sizes; // one per base ball
    std::vector<FrameRecord> frames;
    std::vector<int> groupEnds; // the frame after the last of each group
    int firstFrame = 0;
    int stand = 0;
    int NumBalls() const { return int(sizes.size()); }
};

struct SetFiles {
    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> groups;
};

// The header and group files of a set, in the layouts the readers check. Writes what it is given, also sets the
// readers refuse, so tests can make damaged files with it.
SetFiles WriteSet(const SetRecord& set);
// One frame as it stands in a group file.
std::vector<uint8_t> WriteFrame(int numBalls, const FrameRecord& frame);

} // namespace glomzfile
