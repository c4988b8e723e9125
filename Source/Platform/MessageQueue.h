// Thread-safe queues of posted messages. Any thread may post; the main thread peeks and removes.
// PrivateMessageQueue takes only the program's private messages (2141 to 2152), which folder watchers and the
// single-instance listener post from their own threads.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "Platform/WindowMessages.h"

namespace platform {

// Which messages a peek looks at: window kNoWindow means every window (and messages for no window);
// first = last = 0 means every id.
struct MessageFilter {
    WindowHandle window = kNoWindow;
    uint32_t first = 0;
    uint32_t last = 0;

    bool Matches(const Message& m) const
    {
        if (window != kNoWindow && m.window != window) return false;
        if (first == 0 && last == 0) return true;
        return m.id >= first && m.id <= last;
    }
};

class MessageQueue {
public:
    // Ids outside [firstId, lastId] are refused by Post.
    explicit MessageQueue(uint32_t firstId = 0, uint32_t lastId = UINT32_MAX) : m_firstId(firstId), m_lastId(lastId) {}
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // A queue that nobody drains stops taking messages here instead of growing without end.
    static constexpr size_t kCapacity = 10000;

    // Appends a message stamped with the process-wide posting order; false (nothing queued) for an id out of
    // range or a full queue.
    bool Post(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second, uint32_t time = 0);

    // The oldest message the filter matches, removed when asked.
    bool Peek(Message& out, const MessageFilter& filter = {}, bool remove = false);
    // Removes every waiting message with this id (for the window, or for every window); answers how many.
    size_t Remove(WindowHandle window, uint32_t id);

    size_t Size() const;
    bool Empty() const { return Size() == 0; }

    // Called on the posting thread, under the queue's lock, after each post: it must be quick and must not
    // touch this queue. The window layer uses it to wake a waiting pump.
    void SetWakeup(std::function<void()> wakeup);

    // The next posting order number; shared by every queue so that two queues can be merged in order.
    static uint64_t NextSequence();

private:
    mutable std::mutex m_lock;
    std::deque<Message> m_messages;
    std::function<void()> m_wakeup;
    uint32_t m_firstId;
    uint32_t m_lastId;
};

class PrivateMessageQueue : public MessageQueue {
public:
    PrivateMessageQueue() : MessageQueue(kMsgPrivateFirst, kMsgPrivateLast) {}
    static constexpr bool IsPrivate(uint32_t id) { return id >= kMsgPrivateFirst && id <= kMsgPrivateLast; }
};

} // namespace platform
