#pragma once
// A count that one thread raises as its work goes on and one other thread waits for: how many element
// matrices are formed, how many leading columns of the stiffness are final. What the raiser wrote
// before a Raise is seen by the waiter once its Await returns. Stop ends every wait for good, so that
// a thread left waiting on a failed partner comes home.
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelo {

// Thrown by a worker whose Await was stopped: its partner has failed and raises its own failure.
struct ProgressStopped {};

class Progress {
public:
    // Raises the count to `count`; a lower one is ignored. One thread raises.
    void Raise(int count)
    {
        if (count <= count_.load(std::memory_order_relaxed)) return;
        count_.store(count);
        // The waiter sleeps only after it has published what it waits for, and checks the count
        // again under the lock: a raise either sees that or is seen by it.
        if (count >= wanted_.load()) {
            const std::lock_guard<std::mutex> lock(mutex_);
            changed_.notify_all();
        }
    }
    int Count() const { return count_.load(std::memory_order_acquire); }

    // Waits until the count reaches `count`: true then, false once stopped (whatever the count). One
    // thread waits at a time; it is woken only when the count reaches what it waits for.
    bool Await(int count)
    {
        for (int spin = 0; spin < 200; ++spin) {
            if (stopped_.load(std::memory_order_acquire)) return false;
            if (count_.load(std::memory_order_acquire) >= count) return true;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        wanted_.store(count);
        changed_.wait(lock, [&] { return count_.load() >= count || stopped_.load(); });
        wanted_.store(INT_MAX);
        return !stopped_.load();
    }

    void Stop()
    {
        stopped_.store(true);
        const std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    }
    bool Stopped() const { return stopped_.load(); }

private:
    std::atomic<int> count_{0};
    std::atomic<int> wanted_{INT_MAX};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace kelo
