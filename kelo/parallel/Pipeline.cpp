/*
 * Each helper waits until its slot's previous item is taken, forms its item outside the lock and
 * publishes the number in held_. Take waits for that number, hands the item over and advances
 * taken_, which frees the slot. While helpers run, the shared state changes under mutex_ and a
 * notify_all on changed_ follows, since both sides wait on that one condition variable.
 */
#include "kelo/parallel/Pipeline.h"

#include "kelo/parallel/Threads.h"

#include <algorithm>
#include <system_error>

namespace kelo::parallel {

OrderedPipeline::OrderedPipeline(long items, long slots, long helpers, Form form)
    : items_(std::max(0L, items)), slots_(std::max(1L, slots)), form_(std::move(form))
{
    held_.assign(static_cast<size_t>(slots_), -1);
    helpers_ = std::min({helpers, items_, static_cast<long>(Cores()) - 1});
    try {
        // A helper steps by helpers_, so with 3 of them helper 1 forms items 1, 4, 7; were one
        // thread absent, its items would never come.
        for (long h = 0; h < helpers_; ++h) threads_.emplace_back([this, h] { Help(h); });
    } catch (const std::system_error&) {
        // No helper to be had (or too few to share the items as planned): the caller forms them.
        EndAll();
        JoinAll();
        stop_ = false;
    }
}

OrderedPipeline::~OrderedPipeline()
{
    EndAll();
    JoinAll();
}

void OrderedPipeline::EndAll()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void OrderedPipeline::JoinAll()
{
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void OrderedPipeline::Help(long helper)
{
    for (long item = helper; item < items_; item += helpers_) {
        const long slot = item % slots_;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // With 4 slots, item 6 shares slot 2 with item 2 and waits for taken_ to reach 3;
            // items 0 to 3 pass at once.
            changed_.wait(lock, [&] { return stop_ || taken_ > item - slots_; }); // the slot is free
            if (stop_) return;
        }
        bool ready = false;
        try {
            ready = form_(item, slot);
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
            }
            // Called after the lock's scope ends, because EndAll locks mutex_ itself.
            EndAll();
            return;
        }
        if (!ready) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                unready_ = true;
            }
            EndAll();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_[static_cast<size_t>(slot)] = item;
        }
        changed_.notify_all();
    }
}

bool OrderedPipeline::Take(const TakeItem& take)
{
    if (!Started()) {
        for (long item = 0; item < items_; ++item)
            if (!form_(item, item % slots_) || !take(item, item % slots_)) return false;
        return true;
    }
    bool all = true;
    for (long item = 0; item < items_; ++item) {
        const long slot = item % slots_;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || held_[static_cast<size_t>(slot)] == item; });
            // Tests the slot, not stop_: an item already formed is still taken after a stop.
            if (held_[static_cast<size_t>(slot)] != item) {
                all = false;
                break;
            }
        }
        if (!take(item, slot)) {
            all = false;
            break;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            taken_ = item + 1;
        }
        changed_.notify_all();
    }
    // If take throws, the destructor does this instead.
    EndAll();
    JoinAll();
    // The helpers are joined, so their results are read without the lock.
    if (failure_) std::rethrow_exception(failure_);
    return all && !unready_;
}

} // namespace kelo::parallel
