/*
 * Turns a set of frames in memory into the bytes of one header and its group files. WriteSet fills
 * the header and, group by group, appends what WriteFrame yields, noting in the header where each
 * frame starts. The buffers begin zeroed and the number fields are stored low byte first, so bytes
 * not written stay zero.
 */
#include "Model/balls/XGlomzFile.h"

#include <algorithm>
#include <cstring>

namespace glomzfile {
namespace {

// Keeps the low 16 bits only: -1 is stored as FF FF, 3174 as 66 0C.
void Put16(std::vector<uint8_t>& out, size_t at, int v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, int64_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> WriteFrame(int numBalls, const FrameRecord& f)
{
    std::vector<uint8_t> out(FrameBytes(numBalls, int(f.changes.size())), 0);
    // Missing balls stay zero and surplus ones are dropped, so the count field keeps its place: 14
    // + 670 = 684 for 67 balls.
    const size_t balls = std::min(f.balls.size(), size_t(numBalls));
    std::memcpy(out.data() + kFrameHeaderSize, f.balls.data(), balls * sizeof(XPointRot3_16));
    const size_t count = size_t(kFrameHeaderSize + 10 * numBalls);
    Put16(out, count, int(f.changes.size()));
    for (size_t k = 0; k < f.changes.size(); ++k) {
        Put16(out, count + 2 + 4 * k, f.changes[k].ball);
        Put16(out, count + 4 + 4 * k, f.changes[k].delta);
    }
    return out;
}

SetFiles WriteSet(const SetRecord& set)
{
    SetFiles files;
    const int frames = int(set.frames.size());
    std::vector<uint8_t>& h = files.header;
    h.assign(size_t(kFrameOffsetsAt + 4 * frames), 0);
    Put16(h, kHeaderSizeAt, kHeaderSize);
    Put16(h, kFrameHeaderSizeAt, kFrameHeaderSize);
    Put16(h, kVersionAt, kVersion);
    Put16(h, kNumBallsAt, set.NumBalls());
    Put32(h, kFirstFrameAt, set.firstFrame);
    Put32(h, kNumFramesAt, frames);
    Put32(h, kStandFrameAt, set.stand);
    // The header holds room for the base sizes of a full species only.
    for (int b = 0; b < set.NumBalls() && b < kMaxBaseBalls; ++b) Put16(h, size_t(kBaseSizesAt + 2 * b), set.sizes[size_t(b)]);
    Put16(h, kNumGroupsAt, int(set.groupEnds.size()));
    int start = 0;
    for (size_t g = 0; g < set.groupEnds.size(); ++g) {
        Put16(h, kGroupEndsAt + 2 * g, set.groupEnds[g]);
        std::vector<uint8_t> group(kGroupDataAt, 0);
        for (int i = start; i < set.groupEnds[g] && i < frames; ++i) {
            // Taken before the append: the first frame lies at 84, the next at 770 if the first
            // has 67 balls and no size changes.
            Put32(h, size_t(kFrameOffsetsAt + 4 * i), int64_t(group.size()));
            const std::vector<uint8_t> bytes = WriteFrame(set.NumBalls(), set.frames[size_t(i)]);
            group.insert(group.end(), bytes.begin(), bytes.end());
        }
        // Known only once the frames are in; it includes the 84 bytes in front of them.
        Put32(group, kGroupSizeAt, int64_t(group.size()));
        Put16(group, kGroupVersionAt, kVersion);
        std::memcpy(group.data() + kSignatureAt, kSignature, kSignatureSize);
        files.groups.push_back(std::move(group));
        start = set.groupEnds[g];
    }
    return files;
}

} // namespace glomzfile
