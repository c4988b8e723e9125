/*
 * Implements the queue as a deque under one mutex: Post appends at the back, Peek and Remove scan
 * from the front, so messages stay in posting order.
 */
#include "Platform/MessageQueue.h"

#include <atomic>

namespace platform {

uint64_t MessageQueue::NextSequence()
{
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough because only the number must be unique; the queue's lock protects
    // the message itself.
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool MessageQueue::Post(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second, uint32_t time)
{
    // Needs no lock, as nothing here changes the range after construction.
    if (id < m_firstId || id > m_lastId) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_messages.size() >= kCapacity) return false;
    Message m;
    m.window = window;
    m.id = id;
    m.first = first;
    m.second = second;
    m.time = time;
    // Taken under the lock so that order within one queue follows the sequence.
    m.sequence = NextSequence();
    m_messages.push_back(m);
    // Runs after the append, so a pump it wakes finds the message once the lock is released.
    if (m_wakeup) m_wakeup();
    return true;
}

bool MessageQueue::Peek(Message& out, const MessageFilter& filter, bool remove)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (!filter.Matches(*it)) continue;
        out = *it;
        // Erasing invalidates the iterator, so the loop must end here.
        if (remove) m_messages.erase(it);
        return true;
    }
    return false;
}

size_t MessageQueue::Remove(WindowHandle window, uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    size_t before = m_messages.size();
    std::erase_if(m_messages, [&](const Message& m) {
        return m.id == id && (window == kNoWindow || m.window == window);
    });
    return before - m_messages.size();
}

size_t MessageQueue::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages.size();
}

void MessageQueue::SetWakeup(std::function<void()> wakeup)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_wakeup = std::move(wakeup);
}

} // namespace platform
