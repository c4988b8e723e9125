/*
 * Drives the queue through Post, Peek and Remove to pin down which ids it takes, the order in
 * which messages come out and what happens when it is full.
 */
#include "Platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

TEST(PrivateMessageQueue, TakesOnlyPrivateIdsWithTheirParameters)
{
    PrivateMessageQueue q;
    // The ids just outside both ends of the private range are tried.
    EXPECT_FALSE(q.Post(1, kMsgPrivateFirst - 1, 0, 0));
    EXPECT_FALSE(q.Post(1, kMsgPrivateLast + 1, 0, 0));
    EXPECT_FALSE(q.Post(1, kMsgTimer, 0, 0));
    ASSERT_TRUE(q.Post(1, kMsgComeForward, kPrivateMarker, -7));
    Message m;
    ASSERT_TRUE(q.Peek(m, {}, true));
    EXPECT_EQ(m.window, 1u);
    EXPECT_EQ(m.id, kMsgComeForward);
    EXPECT_EQ(m.first, kPrivateMarker);
    EXPECT_EQ(m.second, -7);
    EXPECT_TRUE(q.Empty());
}

TEST(PrivateMessageQueue, ManyPostingThreadsKeepEachThreadsOrderAndWake)
{
    PrivateMessageQueue q;
    std::atomic<int> wakes{0};
    q.SetWakeup([&] { ++wakes; });
    // All 6 * 300 = 1800 messages wait until the threads are joined, so kCapacity must be at least
    // 1800 or posts would be refused.
    constexpr int kThreads = 6, kEach = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) q.Post(static_cast<WindowHandle>(t + 1), kMsgFolderChanged, kPrivateMarker, i);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wakes.load(), kThreads * kEach);
    std::vector<int> next(kThreads, 0);
    uint64_t lastSequence = 0;
    Message m;
    while (q.Peek(m, {}, true)) {
        // Window 3 uses next[2] and must yield 0, 1, 2 and so on; threads may interleave freely.
        EXPECT_EQ(m.second, next[m.window - 1]++);
        EXPECT_GT(m.sequence, lastSequence);
        lastSequence = m.sequence;
    }
    for (int n : next) EXPECT_EQ(n, kEach);
}

TEST(PrivateMessageQueue, FullQueueRefusesInsteadOfGrowing)
{
    PrivateMessageQueue q;
    for (size_t i = 0; i < MessageQueue::kCapacity; ++i) ASSERT_TRUE(q.Post(1, kMsgFolderChanged, kPrivateMarker, 0));
    EXPECT_FALSE(q.Post(1, kMsgFolderChanged, kPrivateMarker, 0));
    // Remove returns how many messages it took out, and the room it frees lets the next Post
    // succeed.
    EXPECT_EQ(q.Remove(1, kMsgFolderChanged), MessageQueue::kCapacity);
    EXPECT_TRUE(q.Post(1, kMsgFolderChanged, kPrivateMarker, 0));
}
