/*
 * Writes frame sets to disk as a .bhd header and numbered .bdt group files, damages them in chosen
 * ways and reads them back through XGlomzData and XGlomz. The header is read and checked first; a
 * group is read and checked when one of its frames is first asked for, and then stays in memory.
 * Getting a frame locks its group and releasing it unlocks it, so each successful get needs its
 * release before the group can be purged. The group master is global and shared by all sets, so a
 * test that changes its limit has to put it back.
 */
#include "Support/BallTestSupport.h"

#include <filesystem>
#include <functional>

using namespace balltest;
namespace fs = std::filesystem;

namespace {

class FrameDataTest : public BallTest {
protected:
    // mData is assigned before the header is loaded, so when loading throws a test can still look
    // at the object left behind. Calling it again discards the previous object and its groups.
    XGlomzData& Open()
    {
        mData = std::make_unique<XGlomzData>();
        mData->InitGlomzData("\\Frames\\", "Test", nullptr);
        mData->_LoadGlomzHeader();
        return *mData;
    }

    // Frames 100-104 of four balls in groups of 2, 1 and 2; frame 101 grows ball 2.
    static Set FiveFrames()
    {
        // The third argument lists where each group ends, counted from the start of the set: 2, 3
        // and 5 put frames 100-101, 102 and 103-104 together.
        Set set = Row(4, 5, {2, 3, 5});
        set.sizes = {10, 11, 12, 13};
        set.firstFrame = 100;
        // A size change belongs to the one frame that carries it, here 5 for ball 2.
        set.frames[1].changes = {{2, 5}};
        return set;
    }

    std::unique_ptr<XGlomzData> mData;
};

TEST_F(FrameDataTest, EveryFrameReadsBackFromItsGroup)
{
    const Set set = FiveFrames();
    PutSet(Write(set));
    XGlomzData& data = Open();
    EXPECT_EQ(data.GetNumBalls(), 4);
    EXPECT_EQ(data.GetNumFrames(), 5);
    EXPECT_EQ(data.GetNumGroups(), 3);
    EXPECT_EQ(data.GetFirstFrame(), 100);
    const int groups[5] = {0, 0, 1, 2, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(data.GetGroupOfFrame(100 + i), groups[i]);
        const std::vector<uint8_t> meant = FrameBytes(4, set.frames[size_t(i)]);
        // The pointer leads into the group's own storage, in the layout of the file, so the bytes
        // can be compared directly with those written.
        const BallFrame* frame = data.GetRawFramePtr(100 + i);
        EXPECT_EQ(std::memcmp(frame, meant.data(), meant.size()), 0) << "frame " << 100 + i;
        // One lock per get: the group stays locked until the matching release.
        EXPECT_EQ(data.GetGroup(groups[i])->GetLockCount(), 1);
        data.ReleaseRawFramePtr(100 + i);
        EXPECT_EQ(data.GetGroup(groups[i])->GetLockCount(), 0);
    }
    int32_t sizes[4] = {};
    // These are the sizes from the header. Ball 2 is 12 here, without the change that frame 101
    // makes.
    data.InitBallSize(sizes);
    EXPECT_EQ(std::vector<int32_t>(sizes, sizes + 4), (std::vector<int32_t>{10, 11, 12, 13}));
}

TEST_F(FrameDataTest, MissingHeaderIsError14)
{
    // Open always uses the name Test, so the object for a set without files is made by hand.
    mData = std::make_unique<XGlomzData>();
    mData->InitGlomzData("\\Frames\\", "Nothing", nullptr);
    EXPECT_EQ(Raised([&] { mData->_LoadGlomzHeader(); }), kErrAssetNotFound);
    // The number of balls is -1 until a header has been accepted, which tells an unloaded set from
    // a loaded one.
    EXPECT_EQ(mData->GetNumBalls(), -1);
}

TEST_F(FrameDataTest, EveryHeaderFieldIsChecked)
{
    using namespace glomzfile;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        ErrorType expected;
        const char* trace;
    };
    // Each entry breaks one rule of a good header, apart from the first, which breaks two, and the
    // 499 groups, which must pass. There the ends are all filled with 5, so they never fall and
    // the last one equals the number of frames. The set has five frames with ends 2, 3 and 5, so a
    // first end of 4 is out of order, a last end of 4 leaves a frame over, and a stand frame of 5
    // is one past the last.
    const Case cases[] = {
        {"version 14, also too many groups", [](auto& h) { Put16(h, kVersionAt, 14), Put16(h, kNumGroupsAt, 600); },
         kErrDataCorruption, "Verison number is 14 and should be 15"},
        {"499 groups", [](auto& h) { Put16(h, kNumGroupsAt, 499); for (int g = 0; g < 499; ++g) Put16(h, size_t(kGroupEndsAt + 2 * g), 5); },
         kErrNone, nullptr},
        {"500 groups", [](auto& h) { Put16(h, kNumGroupsAt, 500); }, kErrDataCorruption, "You have 500 groups -- TOO MANY"},
        {"header size", [](auto& h) { Put16(h, kHeaderSizeAt, 3178); }, kErrDataCorruption, "headerSize (3178)"},
        {"frame header size", [](auto& h) { Put16(h, kFrameHeaderSizeAt, 24); }, kErrDataCorruption, "BallFrameHeaderSize (24)"},
        {"more balls than a frame holds", [](auto& h) { Put16(h, kNumBallsAt, 68); }, kErrDataCorruption, nullptr},
        {"no balls", [](auto& h) { Put16(h, kNumBallsAt, 0); }, kErrDataCorruption, nullptr},
        {"negative group count", [](auto& h) { Put16(h, kNumGroupsAt, -1); }, kErrDataCorruption, nullptr},
        {"more frames than offsets", [](auto& h) { Put32(h, kNumFramesAt, 6); }, kErrDataCorruption, nullptr},
        {"negative first frame", [](auto& h) { Put32(h, kFirstFrameAt, -1); }, kErrDataCorruption, nullptr},
        {"group ends out of order", [](auto& h) { Put16(h, kGroupEndsAt, 4); }, kErrDataCorruption, nullptr},
        {"frames after the last group", [](auto& h) { Put16(h, kGroupEndsAt + 4, 4); }, kErrDataCorruption, nullptr},
        {"stand frame past the end", [](auto& h) { Put32(h, kStandFrameAt, 5); }, kErrDataCorruption, nullptr},
        {"odd frame offset", [](auto& h) { Put32(h, kFrameOffsetsAt + 4, 85); }, kErrDataCorruption, nullptr},
        {"frame offset inside the signature", [](auto& h) { Put32(h, kFrameOffsetsAt, 40); }, kErrDataCorruption, nullptr},
        {"cut short", [](auto& h) { h.resize(100); }, kErrDataCorruption, nullptr},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that one case's damage does not carry over into the next.
        Files files = Write(FiveFrames());
        c.change(files.header);
        PutSet(files);
        // Cleared so that a message from an earlier case cannot satisfy this one.
        mTrace.clear();
        EXPECT_EQ(Raised([&] { Open(); }), c.expected) << c.what;
        if (c.trace) {
            EXPECT_TRUE(Traced(c.trace)) << c.what;
        }
        if (c.expected != kErrNone) {
            // A refused header leaves the set as if nothing had been loaded, and the error names
            // the file at fault.
            EXPECT_EQ(mData->GetNumBalls(), -1) << c.what;
            EXPECT_STREQ(XApex::theirErrorParamString1, "\\Frames\\Test.bhd") << c.what;
        }
    }
    // The version is checked before anything else.
    Files files = Write(FiveFrames());
    Put16(files.header, kVersionAt, 14);
    Put16(files.header, kNumGroupsAt, 600);
    PutSet(files);
    mTrace.clear();
    Raised([&] { Open(); });
    EXPECT_FALSE(Traced("TOO MANY"));
}

TEST_F(FrameDataTest, EveryGroupFieldIsCheckedWhenTheGroupLoads)
{
    using namespace glomzfile;
    // Frame 103 is the first of group 2, at offset 84; frame 104 follows it.
    const size_t frameBytes = FrameBytes(4, Frame{std::vector<XPointRot3_16>(4), {}}).size();
    // Where the first frame of a group keeps its number of size changes: behind the frame header
    // and four balls of 10 bytes each. The same place in the second frame is frameBytes further
    // on.
    const size_t countAt = kGroupDataAt + kFrameHeaderSize + 40;
    struct Case {
        const char* what;
        std::function<void(Files&)> change;
        ErrorType expected;
    };
    // The cases damage group 2, through its file or through the header's offset of frame 104.
    // Moving that offset on by 2 makes the frame end 2 bytes past the data. A change count of 1 in
    // frame 104 fails because it is the last frame and no bytes follow it.
    const Case cases[] = {
        {"signature differs in its last byte", [](Files& f) { f.groups[2][kSignatureAt + 77] = 'x'; }, kErrDataCorruption},
        {"signature differs in its first byte", [](Files& f) { f.groups[2][kSignatureAt] ^= 1; }, kErrDataCorruption},
        {"version 14", [](Files& f) { Put16(f.groups[2], kGroupVersionAt, 14); }, kErrIncompatibleVersion},
        {"size past the file", [](Files& f) { Put32(f.groups[2], kGroupSizeAt, int64_t(f.groups[2].size()) + 1); }, kErrDataCorruption},
        {"size below the signature", [](Files& f) { Put32(f.groups[2], kGroupSizeAt, 10); }, kErrDataCorruption},
        {"shorter than its signature", [](Files& f) { f.groups[2].resize(50); }, kErrDataCorruption},
        {"frame past the data",
         [&](Files& f) { Put32(f.header, kFrameOffsetsAt + 4 * 4, int64_t(kGroupDataAt + frameBytes + 2)); }, kErrDataCorruption},
        {"more size changes than balls", [&](Files& f) { Put16(f.groups[2], countAt, 5); }, kErrDataCorruption},
        {"negative size-change count", [&](Files& f) { Put16(f.groups[2], countAt, -1); }, kErrDataCorruption},
        {"size changes past the data", [&](Files& f) { Put16(f.groups[2], countAt + frameBytes, 1); }, kErrDataCorruption},
        {"size change of a ball the frame lacks",
         [&](Files& f) {
             Put16(f.groups[2], countAt, 1);
             // Adds one change, for ball 4 of a frame whose balls are 0 to 3. The group size and
             // the offset of frame 104 are then moved on by the same 4 bytes, so that the ball
             // number is the only thing wrong.
             f.groups[2].insert(f.groups[2].begin() + long(countAt + 2), {4, 0, 1, 0});
             Put32(f.groups[2], kGroupSizeAt, int64_t(f.groups[2].size()));
             Put32(f.header, kFrameOffsetsAt + 4 * 4, int64_t(kGroupDataAt + frameBytes + 4));
         },
         kErrDataCorruption},
    };
    for (const Case& c : cases) {
        Files files = Write(FiveFrames());
        c.change(files);
        PutSet(files);
        // Opening succeeds in each case: damage to a group, or an offset that does not fit its
        // file, comes to light only when the group is loaded.
        XGlomzData& data = Open();
        EXPECT_EQ(Raised([&] { data.GetRawFramePtr(103); }), c.expected) << c.what;
        EXPECT_STREQ(XApex::theirErrorParamString1, "\\Frames\\Test2.bdt") << c.what;
        // A group that failed is never used: the next get checks it again.
        EXPECT_EQ(Raised([&] { data.GetRawFramePtr(104); }), c.expected) << c.what;
        // A get that throws must leave no lock, since its caller has no frame to release.
        EXPECT_EQ(data.GetGroup(2)->GetLockCount(), 0) << c.what;
        // The other groups are not affected.
        data.GetRawFramePtr(100);
        data.ReleaseRawFramePtr(100);
    }
    // The trace is not cleared between the cases, so this looks for the message from any of them.
    EXPECT_TRUE(Traced("has bad copywright string"));
}

TEST_F(FrameDataTest, AFrameOutsideEverySetIsError36)
{
    PutSet(Write(FiveFrames()));
    XGlomzData& data = Open();
    // 99 and 105 lie directly outside the set's 100 to 104. The error text is the frame number
    // itself, as there is no file to name.
    for (int frame : {99, 105, -1}) {
        EXPECT_EQ(Raised([&] { data.GetRawFramePtr(frame); }), kErrBadFrame) << frame;
        EXPECT_EQ(std::to_string(frame), XApex::theirErrorParamString1);
    }
    // With false, the search stays within this set and answers null for a frame it lacks, where
    // GetRawFramePtr raises an error.
    EXPECT_EQ(data._GetRealData(99, false), nullptr);
}

TEST_F(FrameDataTest, AMissingGroupFileIsError7AndNamesTheModel)
{
    PutSet(Write(FiveFrames()));
    // Only group 1 loses its file, so the model still opens and frames of the other groups can be
    // read.
    fs::remove(HostPath("\\Frames\\Test1.bdt"));
    XGlomz& model = MakeModel(PlainLnz(4));
    EXPECT_EQ(Raised([&] { model.GetRawFramePtr(102); }), kErrFileNotFound2);
    // The error from the file layer is cleared and replaced by the one the caller sees; the first
    // remains readable in lastClearedError.
    EXPECT_EQ(XApex::lastClearedError, kErrAssetNotFound);
    EXPECT_STREQ(XApex::theirErrorParamString1, "\\Frames\\Test1.bdt");
    // The record is a static pointer to the base class, hence the cast before comparing.
    EXPECT_EQ(XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error, static_cast<XGlomzDataBase*>(&model));
    EXPECT_TRUE(Traced("didnt find BDT file number 1"));
    // The next group that loads clears the record.
    model.GetRawFramePtr(100);
    model.ReleaseRawFramePtr(100);
    EXPECT_EQ(XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error, nullptr);
}

TEST_F(FrameDataTest, LoadedGroupsAreNotReadAgain)
{
    PutSet(Write(FiveFrames()));
    XGlomzData& data = Open();
    const BallFrame* first = data.GetRawFramePtr(100);
    data.ReleaseRawFramePtr(100);
    for (int g = 0; g < 3; ++g) fs::remove(HostPath("\\Frames\\Test" + std::to_string(g) + ".bdt"));
    const auto* second = reinterpret_cast<const uint8_t*>(data.GetRawFramePtr(101));
    // Frame 101 starts right behind frame 100 in the same storage, so the group was neither read
    // again nor moved. Only the address of the released frame is used, not its contents.
    EXPECT_EQ(second, reinterpret_cast<const uint8_t*>(first) + FrameBytes(4, Frame{std::vector<XPointRot3_16>(4), {}}).size());
    data.ReleaseRawFramePtr(101);
    // Group 1 had not been loaded before the files were deleted, so it still needs its file.
    EXPECT_EQ(Raised([&] { data.GetRawFramePtr(102); }), kErrFileNotFound2);
}

TEST_F(FrameDataTest, TheLimitPurgesTheLeastRecentlyUsedGroupButNeverAHeldOne)
{
    PutSet(Write(Row(4, 6, {2, 4, 6})));
    XGlomz& model = MakeModel(PlainLnz(4));
    XBallGroupMaster& master = XBallGroupMaster::Global();
    const long groupBytes = long(Write(Row(4, 6, {2, 4, 6})).groups[0].size());
    // Three groups of equal size with room for two and a little more, so loading the third must
    // push one out.
    master.SetLimit(2 * groupBytes + 10);
    // The master counts the groups of all sets, so the test measures from the total it finds.
    const long before = master.GetTotal();

    const BallFrame* held = model.GetRawFramePtr(0);
    // A copy of the held frame's header and four balls, to show later that purging around it left
    // its memory alone.
    const std::vector<uint8_t> heldBytes(reinterpret_cast<const uint8_t*>(held),
                                         reinterpret_cast<const uint8_t*>(held) + 14 + 40);
    for (int frame : {2, 4}) {
        model.GetRawFramePtr(frame);
        model.ReleaseRawFramePtr(frame);
    }
    // Group 0 is the least recently used but held: group 1 goes instead.
    EXPECT_TRUE(model.GetGroup(0)->HasStorage());
    EXPECT_FALSE(model.GetGroup(1)->HasStorage());
    EXPECT_TRUE(model.GetGroup(2)->HasStorage());
    EXPECT_EQ(std::memcmp(held, heldBytes.data(), heldBytes.size()), 0);
    EXPECT_EQ(master.GetTotal() - before, 2 * groupBytes);

    // Once released it is the first to go.
    model.ReleaseRawFramePtr(0);
    // Loading group 1 again needs room. Group 0 goes and not group 2, so releasing a frame does
    // not count as a new use of its group.
    model.GetRawFramePtr(2);
    model.ReleaseRawFramePtr(2);
    EXPECT_FALSE(model.GetGroup(0)->HasStorage());
    EXPECT_TRUE(model.GetGroup(1)->HasStorage());
    EXPECT_TRUE(model.GetGroup(2)->HasStorage());
    EXPECT_EQ(master.GetTotal() - before, 2 * groupBytes);
    // The limit is global and would otherwise stay small for the tests that follow.
    master.SetLimit(XBallGroupMaster::kDefaultLimit);
}

TEST_F(FrameDataTest, PurgingAllKeepsAHeldGroupUntilItsRelease)
{
    PutSet(Write(FiveFrames()));
    XGlomzData& data = Open();
    const BallFrame* frame = data.GetRawFramePtr(100);
    data.GetRawFramePtr(103);
    data.ReleaseRawFramePtr(103);
    // Group 2 is free and goes at once. Group 0 is still locked, so its purge waits, and the frame
    // pointer stays usable until the release carries it out.
    data.PurgeAllBallData();
    EXPECT_FALSE(data.GetGroup(2)->HasStorage());
    ASSERT_TRUE(data.GetGroup(0)->HasStorage());
    EXPECT_EQ(frame->Balls()[3].x, 30);
    data.ReleaseRawFramePtr(100);
    EXPECT_FALSE(data.GetGroup(0)->HasStorage());
    // A purged group is simply read from its file again at the next get. Ball 3 is at x 30 because
    // the balls stand 10 apart.
    EXPECT_EQ(data.GetRawFramePtr(100)->Balls()[3].x, 30);
    data.ReleaseRawFramePtr(100);
}

TEST_F(FrameDataTest, FramesWithoutAModifierHaveNoAlignment)
{
    PutSet(Write(FiveFrames()));
    XGlomz& model = MakeModel(PlainLnz(4));
    EXPECT_EQ(model.GetAlignment(100), 0);
    EXPECT_EQ(model.CheckAlignment(100, 104), 0);
}

TEST_F(FrameDataTest, FurtherSetsJoinTheRingWhenTheirBallsMatch)
{
    PutSet(Write(FiveFrames()));
    Set extra = Row(4, 2, {2});
    extra.firstFrame = 200;
    // Ball 0 would otherwise be at 0, so -7 shows that a frame came from this set.
    extra.frames[1].balls[0] = At(-7, 0, 0);
    PutSet(Write(extra), "Extra");
    // Five balls against the model's four, which is what makes this set unfit to join.
    Set wrong = Row(5, 1, {1});
    wrong.firstFrame = 300;
    PutSet(Write(wrong), "Wrong");
    XGlomz& model = MakeModel(PlainLnz(4, "[Additional Frames]\n\\Frames\\Extra.bhd\n\n"));

    EXPECT_EQ(Raised([&] { model.LoadDownloadedFrames("\\Frames\\Wrong.bhd", nullptr); }), kErrDataCorruption);
    EXPECT_TRUE(Traced("LoadAdditionalFrames failed"));
    // The refused set is not kept, so its frame 300 is as unknown as if the file had never been
    // named.
    EXPECT_EQ(model.GetDownloadedFrames(), nullptr);
    EXPECT_EQ(Raised([&] { model.GetRawFramePtr(300); }), kErrBadFrame);

    model.LoadBreedFrames();
    ASSERT_NE(model.GetBreedFrames(), nullptr);
    // The model is asked for a frame it does not hold itself and finds it in the breed set. The
    // release takes the same way, which is why the lock checked below is that of the breed set's
    // group.
    EXPECT_EQ(model.GetRawFramePtr(201)->Balls()[0].x, -7);
    model.ReleaseRawFramePtr(201);
    EXPECT_EQ(model.GetBreedFrames()->GetGroup(0)->GetLockCount(), 0);
    // Asked of the breed set, the base's frames are found along the ring.
    EXPECT_EQ(model.GetBreedFrames()->_GetRealData(102, true), static_cast<XGlomzData*>(&model));
}

} // namespace
