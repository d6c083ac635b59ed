#pragma once
// What two threads sharing one job hand each other (a skyline factorisation whose early block parts a
// second thread does ahead): the parts either may do, and the count of parts done that the other
// sleeps on. Every wait spins a little and then blocks, as in Threads.h.
#include "kelo/parallel/Threads.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace kelo::parallel {

// Parts of a job that either of two threads may do: the first to claim a part does it. A part claimed
// by one thread may be awaited by the other, which then learns whether it was done.
class Claims {
public:
    explicit Claims(int count) : state_(new std::atomic<int>[static_cast<std::size_t>(count)])
    {
        for (int k = 0; k < count; ++k) At(k).store(kFree, std::memory_order_relaxed);
    }
    // True when part k was free: it is the calling thread's now.
    bool Claim(int k)
    {
        int expected = kFree;
        return At(k).compare_exchange_strong(expected, kClaimed);
    }
    // The part claimed is done (`ok`) or failed; wakes the thread that awaits it.
    void Finish(int k, bool ok)
    {
        At(k).store(ok ? kDone : kFailed, std::memory_order_release);
        At(k).notify_all();
    }
    // Waits until the other thread has finished part k, which it claimed; false when it failed.
    bool AwaitFinished(int k)
    {
        const std::atomic<int>& s = At(k);
        SpinThenBlock(s, [&] { return s.load(std::memory_order_acquire) != kClaimed; });
        return s.load(std::memory_order_acquire) != kFailed;
    }

private:
    enum : int { kFree, kClaimed, kDone, kFailed };
    std::atomic<int>& At(int k) { return state_[static_cast<std::size_t>(k)]; }
    std::unique_ptr<std::atomic<int>[]> state_;
};

// A count one thread raises and one other thread reads, going to sleep on it when it must wait long.
class RaisedTurn {
public:
    int Get() const { return value_.load(std::memory_order_acquire); }
    // Raises the count, waking the other thread if it sleeps.
    void Raise(int value)
    {
        value_.store(value);
        if (asleep_.load()) value_.notify_one();
    }
    // Raises the count for the last time, waking the other thread whatever it does.
    void RaiseLast(int value)
    {
        value_.store(value);
        value_.notify_all();
    }
    // Sleeps while the count is still `seen` and `stay()` holds.
    template <class Stay>
    void Sleep(int seen, Stay stay)
    {
        asleep_.store(true);
        if (value_.load() == seen && stay()) value_.wait(seen);
        asleep_.store(false);
    }

private:
    std::atomic<int> value_{0};
    std::atomic<bool> asleep_{false};
};

} // namespace kelo::parallel
