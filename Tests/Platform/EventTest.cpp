/*
 * Checks which event a wait returns, what the wait leaves signalled, and that settling holds the
 * caller until a woken worker is waiting again.
 */
#include "Platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::Event;

TEST(Event, AutoResetIsTakenManualResetStays)
{
    Event autoEvent(Event::kAutoReset);
    Event manual(Event::kManualReset, true);
    Event* both[] = {&autoEvent, &manual};

    EXPECT_EQ(Event::WaitAny(both, 0), 1);
    EXPECT_EQ(Event::WaitAny(both, 0), 1) << "manual reset stays signalled";
    manual.Reset();
    EXPECT_EQ(Event::WaitAny(both, 10), -1);
    autoEvent.Set();
    EXPECT_EQ(Event::WaitAny(both, 0), 0);
    EXPECT_FALSE(autoEvent.IsSet()) << "auto reset is taken by its waiter";
    EXPECT_FALSE(autoEvent.Wait(0));
}

TEST(Event, WakesAnotherThreadAndSettlesAfterItsWork)
{
    Event go(Event::kAutoReset);
    Event quit(Event::kManualReset);
    std::atomic<int> work{0};
    std::thread worker = platform::StartEventThread([&] {
        Event* waits[] = {&go, &quit};
        // WaitAny returns the index of the signalled event, so quit, at index 1, ends the loop.
        while (Event::WaitAny(waits, Event::kInfinite) == 0) {
            // The pause makes a settle that returned too early see the old count.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++work;
        }
    });
    for (int i = 1; i <= 3; ++i) {
        go.Set();
        ASSERT_TRUE(platform::SettleEventWaiters(5000));
        EXPECT_EQ(work.load(), i) << "settling waits until the woken thread waits again";
    }
    quit.Set();
    worker.join();
    EXPECT_TRUE(platform::SettleEventWaiters(1000)) << "an ended thread is not busy";
}
