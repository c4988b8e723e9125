/*
 * Tests the script stack, a fixed-size array of 32-bit words that is filled at the end and read
 * from a position moving forward. Reading removes nothing: elements stay until Compress, Truncate
 * or Empty drops them. Marks remember read positions, and snapshots save the whole state, both
 * nested and limited in depth. A random token followed by two bounds counts as one number. Refused
 * calls return false or 0 and leave error traces, which several tests count, so an added or
 * dropped trace shows up here.
 */
#include "Engine/core/Stack.h"

#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The token that opens a random number; the low and the high bound follow it as the next two
// elements.
constexpr int32_t R = Stack::kRand2;

// Collects the error lines traced while it lives.
struct ErrorTraces {
    std::vector<std::string> lines;
    ErrorTraces()
    {
        // The sink holds a pointer to this object, so the destructor has to take it out again
        // before the lines are gone. Warnings are collected along with errors.
        platform::SetTraceSink([this](unsigned, const char* line) { lines.emplace_back(line); },
                               platform::kTraceError | platform::kTraceWarning);
    }
    ~ErrorTraces() { platform::SetTraceSink({}); }
};

// A failed ASSERT leaves only this helper; the calling test goes on with a partly filled stack.
void Fill(Stack& s, std::initializer_list<int32_t> values)
{
    for (int32_t v : values)
        ASSERT_TRUE(s.Push(v));
}

// Copies what is still to be read by index, so the read position stays where it was.
std::vector<int32_t> Unread(const Stack& s)
{
    std::vector<int32_t> out;
    for (int i = s.GetReadPosition(); i < s.GetCount(); ++i)
        out.push_back(s.GetElement(i));
    return out;
}

} // namespace

TEST(StackTest, PushPopPeekInOrder)
{
    Stack s;
    s.InitStack(8);
    EXPECT_TRUE(s.IsUsedUp());
    Fill(s, {7, 0x40000002, 12, 9});
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(s.Peek(), 7);
    EXPECT_EQ(s.Pop(), 7);
    EXPECT_EQ(s.Peek(), 0x40000002);
    EXPECT_EQ(s.Pop(), 0x40000002);
    EXPECT_EQ(s.GetRemaining(), 2);
    EXPECT_EQ(s.Pop(), 12);
    EXPECT_EQ(s.Pop(), 9);
    EXPECT_TRUE(s.IsUsedUp());
    EXPECT_EQ(s.GetCount(), 4); // reading does not remove
}

TEST(StackTest, MarksNestAndComeBack)
{
    Stack s;
    s.InitStack(16);
    Fill(s, {1, 2, 3, 4, 5, 6});
    s.Pop();
    ASSERT_TRUE(s.PushMark()); // at 1
    s.Pop();
    s.Pop();
    ASSERT_TRUE(s.PushMark()); // at 3
    s.Skip(3);
    EXPECT_TRUE(s.IsUsedUp());
    EXPECT_EQ(s.GetMarkDepth(), 2);
    ASSERT_TRUE(s.PopMark());
    EXPECT_EQ(s.GetReadPosition(), 3);
    ASSERT_TRUE(s.PopMark());
    EXPECT_EQ(s.GetReadPosition(), 1);
    EXPECT_EQ(s.GetMarkDepth(), 0);

    // A mark made before the stack was cut comes back no further than the new end.
    s.Skip(4);
    // The mark is made at 5, the cut leaves two elements, and coming back therefore ends at 2.
    ASSERT_TRUE(s.PushMark());
    ASSERT_TRUE(s.Truncate(2));
    ASSERT_TRUE(s.PopMark());
    EXPECT_EQ(s.GetReadPosition(), 2);
}

TEST(StackTest, MarkLimitsAreRefused)
{
    ErrorTraces traces;
    Stack s;
    s.InitStack(4);
    Fill(s, {1, 2});
    EXPECT_FALSE(s.PopMark());
    for (int d = 1; d <= Stack::kMaxMarkDepth; ++d)
        ASSERT_TRUE(s.PushMark()) << d;
    // Moves off position 0, where all the marks were made, so that coming back to 0 at the end is
    // a real move.
    s.Pop();
    EXPECT_FALSE(s.PushMark());
    EXPECT_EQ(s.GetMarkDepth(), Stack::kMaxMarkDepth);
    // One line for the PopMark without a mark, one for the PushMark beyond the limit.
    EXPECT_EQ(traces.lines.size(), 2u);
    for (int d = 1; d <= Stack::kMaxMarkDepth; ++d)
        ASSERT_TRUE(s.PopMark());
    EXPECT_EQ(s.GetReadPosition(), 0);
}

TEST(StackTest, DestroyedWithMarksTraces)
{
    ErrorTraces traces;
    {
        Stack s;
        s.InitStack(2);
        s.PushMark();
    }
    ASSERT_EQ(traces.lines.size(), 1u);
    {
        Stack s;
        s.InitStack(2);
    }
    // Still the one line from the first block: a stack destroyed without marks adds none.
    EXPECT_EQ(traces.lines.size(), 1u);
}

TEST(StackTest, SkipCountsRand2AsOneArgument)
{
    struct Case {
        std::vector<int32_t> elements;
        int n;
        int expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 0, 0},
        {{1, 2, 3, 4}, 3, 3},
        {{R, 5, 9, 4}, 1, 3},
        {{R, 5, 9, 4}, 2, 4},
        {{1, R, 5, 9, R, 0, 1, 7}, 3, 7},
        {{R, R, R, 8}, 1, 3}, // bounds are taken as they stand, even when they look like the token
    };
    for (const Case& c : cases) {
        Stack s;
        s.InitStack(16);
        for (int32_t v : c.elements)
            s.Push(v);
        // In the fifth case, skipping three passes the 1, then two tokens with their bounds: 1 + 3
        // + 3 = 7.
        s.Skip(c.n);
        EXPECT_EQ(s.GetReadPosition(), c.expected) << "skip " << c.n;
    }
}

TEST(StackTest, SkipAndResolveRandStopAtTheEnd)
{
    ErrorTraces traces;
    struct Case {
        std::vector<int32_t> elements;
        int skip;
    };
    for (const Case& c : {Case{{1, 2}, 5}, Case{{1, R, 4}, 2}, Case{{R}, 1}}) {
        Stack s;
        s.InitStack(8);
        for (int32_t v : c.elements)
            s.Push(v);
        s.Skip(c.skip);
        EXPECT_EQ(s.GetReadPosition(), s.GetCount());
    }
    // One line per case: too few elements, a token with one bound, and a token with none.
    EXPECT_EQ(traces.lines.size(), 3u);

    // A token whose bounds were never pushed draws nothing and uses the stack up.
    Stack s;
    s.InitStack(8);
    Fill(s, {3, R, 4});
    // Reads the 3, so that the token is next; one bound follows it where two are needed.
    s.Pop();
    EXPECT_EQ(s.ResolveRand(), 0);
    EXPECT_TRUE(s.IsUsedUp());
    EXPECT_EQ(traces.lines.size(), 4u);
}

TEST(StackTest, ResolveRandDrawsThe15BitNumberShiftedByTwo)
{
    struct Case {
        int32_t low, high;
    };
    const Case cases[] = {{3, 3}, {5, 4}, {10, 5}, {0, 9}, {-50, 50}, {100, -100}, {0, 20000}};
    for (const Case& c : cases) {
        platform::GlobalRandom().Seed(4321);
        // A second generator with the same seed predicts every draw. The two stay in step only if
        // ResolveRand draws exactly once per call, even when the bounds are equal.
        platform::Random mirror(4321);
        Stack s;
        s.InitStack(3);
        for (int i = 0; i < 200; ++i) {
            s.Empty();
            Fill(s, {R, c.low, c.high});
            int64_t draw = mirror.Next() >> 2;
            int64_t n = int64_t(c.high) - c.low + 1;
            // For {10, 5} n is -4, and the remainder of a draw by -4 is 0 to 3, giving 5 to 8. For
            // {5, 4} n is 0, which is replaced by 1 to avoid dividing by zero, giving 5. The
            // 64-bit type keeps the span from overflowing.
            int64_t expected = n < 0 ? c.high + draw % n : c.low + draw % (n < 1 ? 1 : n);
            ASSERT_EQ(s.ResolveRand(), expected) << c.low << ".." << c.high << " draw " << i;
            ASSERT_EQ(s.GetReadPosition(), 3);
        }
    }
}

TEST(StackTest, Rand2StaysWithinItsBounds)
{
    struct Case {
        int32_t low, high, min, max;
    };
    // Equal bounds give that bound; a pair one apart the wrong way gives the low bound; a reversed pair draws
    // upward from the high bound.
    const Case cases[] = {{3, 3, 3, 3}, {5, 4, 5, 5}, {10, 5, 5, 8}, {0, 9, 0, 9}, {-4, 4, -4, 4}, {7, 0, 0, 5}};
    platform::GlobalRandom().Seed(99);
    for (const Case& c : cases) {
        Stack s;
        s.InitStack(3);
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            s.Empty();
            Fill(s, {R, c.low, c.high});
            seen.insert(s.TakeNumber());
        }
        EXPECT_EQ(*seen.begin(), c.min) << c.low << ".." << c.high;
        EXPECT_EQ(*seen.rbegin(), c.max) << c.low << ".." << c.high;
        // Together with the smallest and largest value, the number of distinct ones proves that
        // every value between them came up.
        EXPECT_EQ(seen.size(), size_t(c.max - c.min + 1)) << c.low << ".." << c.high;
    }
}

TEST(StackTest, TakeNumberResolvesTokensInline)
{
    platform::GlobalRandom().Seed(1);
    Stack s;
    s.InitStack(8);
    // Equal bounds make the random number certain: the token and both its bounds are read as a
    // single 6.
    Fill(s, {4, R, 6, 6, 9});
    EXPECT_EQ(s.TakeNumber(), 4);
    EXPECT_EQ(s.TakeNumber(), 6);
    EXPECT_EQ(s.TakeNumber(), 9);
    EXPECT_TRUE(s.IsUsedUp());
}

TEST(StackTest, CompressDropsWhatWasRead)
{
    Stack s;
    s.InitStack(8);
    Fill(s, {1, 2, 3, 4, 5});
    s.Compress(); // nothing read: unchanged
    EXPECT_EQ(Unread(s), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    s.Skip(2);
    s.Compress();
    EXPECT_EQ(s.GetReadPosition(), 0);
    EXPECT_EQ(Unread(s), (std::vector<int32_t>{3, 4, 5}));
    // Three elements are left in a stack of eight, so these five fit only if Compress really moved
    // them to the front.
    Fill(s, {6, 7, 8, 9, 10}); // the room freed is usable again
    EXPECT_EQ(s.GetCount(), 8);
    s.Skip(8);
    s.Compress();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetReadPosition(), 0);
}

TEST(StackTest, SnapshotRoundTrip)
{
    Stack s;
    s.InitStack(32);
    Fill(s, {10, 11, R, 1, 2, 13, 14});
    s.Pop();
    s.PushMark();
    s.Pop();
    // Saved with the read position at 2, on the token, and one mark at 1.
    ASSERT_TRUE(s.SaveState());
    EXPECT_EQ(s.GetSnapshotCount(), 1);

    // Everything a step can do to the stack.
    platform::GlobalRandom().Seed(5);
    // Takes the token and its bounds, then the mark leads back to 1 and Compress drops the 10. By
    // the end the count, the read position, the mark and the first elements all differ from what
    // was saved.
    s.TakeNumber();
    s.PopMark();
    s.Compress();
    s.InsertElement(77, 0);
    Fill(s, {20, 21, 22});
    s.Truncate(3);
    s.PushMark();

    ASSERT_TRUE(s.RestoreState());
    EXPECT_EQ(s.GetSnapshotCount(), 0);
    EXPECT_EQ(s.GetCount(), 7);
    EXPECT_EQ(s.GetReadPosition(), 2);
    EXPECT_EQ(s.GetMarkDepth(), 1);
    EXPECT_EQ(Unread(s), (std::vector<int32_t>{R, 1, 2, 13, 14}));
    // The mark comes back with its own position, and the 10 that Compress had dropped is at the
    // front again.
    ASSERT_TRUE(s.PopMark());
    EXPECT_EQ(s.GetReadPosition(), 1);
    EXPECT_EQ(s.GetElement(0), 10);
    EXPECT_EQ(s.GetElement(1), 11);
}

TEST(StackTest, SnapshotsNestTenDeep)
{
    ErrorTraces traces;
    Stack s;
    s.InitStack(16);
    EXPECT_FALSE(s.RestoreState());
    for (int level = 0; level < Stack::kMaxSnapshots; ++level) {
        s.Push(100 + level);
        // Reading one element at every third level gives the snapshots different read positions:
        // (level + 1) / 3.
        if (level % 3 == 2) s.Pop();
        ASSERT_TRUE(s.SaveState()) << level;
    }
    // Belongs to no snapshot, so the first restore has to remove it.
    s.Push(999);
    EXPECT_FALSE(s.SaveState());
    EXPECT_EQ(s.GetSnapshotCount(), Stack::kMaxSnapshots);

    for (int level = Stack::kMaxSnapshots - 1; level >= 0; --level) {
        ASSERT_TRUE(s.RestoreState()) << level;
        ASSERT_EQ(s.GetCount(), level + 1);
        EXPECT_EQ(s.GetReadPosition(), (level + 1) / 3);
        for (int i = 0; i <= level; ++i)
            EXPECT_EQ(s.GetElement(i), 100 + i);
    }
    EXPECT_FALSE(s.RestoreState());
    EXPECT_EQ(s.GetSnapshotCount(), 0);
    // The refused restore changes nothing: the state of the oldest snapshot, with its single
    // element, stays.
    EXPECT_EQ(s.GetCount(), 1);
    // The restore before any save, the eleventh save and the restore after the last one.
    EXPECT_EQ(traces.lines.size(), 3u);

    // Snapshots still held when the stack goes are freed with it (the leak checker watches).
    s.SaveState();
    s.SaveState();
}

TEST(StackTest, InsertElementMovesTheRestBack)
{
    struct Case {
        int index;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {3, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        Stack s;
        // Room for exactly one more, so the insertion fills the stack. An index equal to the count
        // appends.
        s.InitStack(4);
        Fill(s, {1, 2, 3});
        ASSERT_TRUE(s.InsertElement(9, c.index));
        EXPECT_EQ(Unread(s), c.expected) << "at " << c.index;
    }
}

TEST(StackTest, OverflowsAreRefusedAndLeaveTheStackAlone)
{
    ErrorTraces traces;
    Stack s;
    s.InitStack(3);
    Fill(s, {1, 2, 3});
    EXPECT_FALSE(s.Push(4));
    EXPECT_FALSE(s.InsertElement(4, 0));
    // Reading frees no room, so the insertion after it is still refused.
    s.Pop();
    EXPECT_FALSE(s.InsertElement(4, 1));
    EXPECT_EQ(Unread(s), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(s.GetCount(), 3);

    // Now there is room, with two elements left, so the refusals that follow are due to the index
    // or position alone.
    s.Compress();
    EXPECT_FALSE(s.InsertElement(5, -1));
    EXPECT_FALSE(s.InsertElement(5, 3));
    EXPECT_FALSE(s.SetReadPosition(3));
    EXPECT_FALSE(s.SetReadPosition(-1));
    EXPECT_FALSE(s.Truncate(3));
    EXPECT_EQ(s.GetElement(5), 0);
    EXPECT_EQ(Unread(s), (std::vector<int32_t>{2, 3}));

    s.Skip(2);
    EXPECT_EQ(s.Pop(), 0);
    EXPECT_EQ(s.Peek(), 0);
    // Eleven calls above are refused or reach outside the elements, so one of them answers without
    // a trace.
    EXPECT_EQ(traces.lines.size(), 10u);

    // A stack never given a buffer refuses everything.
    Stack bare;
    EXPECT_FALSE(bare.Push(1));
    EXPECT_FALSE(bare.InsertElement(1, 0));
    EXPECT_TRUE(bare.IsUsedUp());
}

TEST(StackTest, CutAndJump)
{
    Stack s;
    s.InitStack(8);
    Fill(s, {1, 2, 3, 4, 5});
    s.Skip(4);
    ASSERT_TRUE(s.Truncate(2));
    // The cut pulls the read position back from 4 to the new end.
    EXPECT_EQ(s.GetReadPosition(), 2);
    EXPECT_TRUE(s.IsUsedUp());
    // Moving back makes elements already read available again.
    ASSERT_TRUE(s.SetReadPosition(1));
    EXPECT_EQ(s.Pop(), 2);
    s.Empty();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_TRUE(s.IsUsedUp());
}
