#pragma once
// Counts that one thread raises as its work goes on and other threads wait for: how many element
// matrices are formed, how many leading columns of the stiffness are final. What the raiser wrote
// before a Raise is seen by a waiter once its Await returns. Stop ends the waits for good, so that a
// thread left waiting on a failed partner comes home.
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kelo {

// Thrown by a worker whose Await was stopped: its partner has failed and raises its own failure.
struct ProgressStopped {};

// The count both kinds below share, raised by one thread: a raise wakes the waiters only when it
// reaches `wanted_`, the least count any of them waits for. A waiter sleeps only after it has published
// its count, and checks the count again under the lock: a raise either sees it or is seen by it. Every
// waiter that leaves sets `wanted_` again from the counts still waited for, so that one waking first
// cannot hide the others from the raises to come.
class RaisedCount {
public:
    // Raises the count to `count`; a lower one is ignored. One thread raises.
    void Raise(int count)
    {
        if (count <= count_.load(std::memory_order_relaxed)) return;
        count_.store(count);
        if (count >= wanted_.load()) {
            const std::lock_guard<std::mutex> lock(mutex_);
            changed_.notify_all();
        }
    }
    int Count() const { return count_.load(std::memory_order_acquire); }

protected:
    // Blocks until the count reaches `count` or `stopped()` holds (called with the lock held).
    template <class Stopped>
    void Sleep(std::unique_lock<std::mutex>& lock, int count, Stopped stopped)
    {
        waiting_.push_back(count);
        wanted_.store(*std::min_element(waiting_.begin(), waiting_.end()));
        changed_.wait(lock, [&] { return count_.load() >= count || stopped(); });
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), count));
        wanted_.store(waiting_.empty() ? INT_MAX : *std::min_element(waiting_.begin(), waiting_.end()));
    }

    std::atomic<int> count_{0};
    std::atomic<int> wanted_{INT_MAX};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> waiting_; // the counts waited for (the lock held)
};

class Progress : public RaisedCount {
public:
    // Waits until the count reaches `count`: true then, false once stopped (whatever the count). Any
    // number of threads may wait; each is woken once the count reaches what it waits for.
    bool Await(int count)
    {
        for (int spin = 0; spin < 200; ++spin) {
            if (stopped_.load(std::memory_order_acquire)) return false;
            if (count_.load(std::memory_order_acquire) >= count) return true;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        Sleep(lock, count, [&] { return stopped_.load(); });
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
    std::atomic<bool> stopped_{false};
};

// A count that one thread raises and any number of threads wait for (the final columns of a
// stiffness still being assembled, say). Stop ends every wait not yet reached for good.
class SharedProgress : public RaisedCount {
public:
    // Waits until the count reaches `count`: true then, false once stopped first.
    bool Await(int count)
    {
        if (count_.load(std::memory_order_acquire) >= count) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        Sleep(lock, count, [&] { return stopped_; });
        return count_.load() >= count;
    }
    void Stop()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    bool stopped_ = false; // (the lock held)
};

} // namespace kelo
