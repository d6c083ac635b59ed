#pragma once
// Results handed from one thread to any number of others: a Promise sets (or fails) its value once,
// each Shared taken from it waits for that and reads it. Launch runs a job beside the caller and hands
// its result over the same way. Where no thread can be had (or the run has one core), Launch runs
// the job on the thread that first waits for it, or, with kHere, at once on the caller.
#include "kelo/parallel/Threads.h"

#include <chrono>
#include <exception>
#include <future>
#include <system_error>
#include <utility>

namespace kelo::parallel {

template <class T>
class Shared {
public:
    Shared() = default;
    explicit Shared(std::shared_future<T> f) : f_(std::move(f)) {}
    bool Valid() const { return f_.valid(); }
    void Wait() const { f_.wait(); }
    // Whether the value (or failure) is there; a job left to its first waiter never is.
    bool Ready() const { return f_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // The value, once there (raises the failure).
    decltype(auto) Get() const { return f_.get(); }

private:
    std::shared_future<T> f_;
};

template <class T>
class Promise {
public:
    Shared<T> Take() { return Shared<T>(p_.get_future().share()); }
    void Set(T value) { p_.set_value(std::move(value)); }
    // Hands `failure` over unless a value or failure was handed already.
    void Fail(std::exception_ptr failure) noexcept
    {
        try {
            p_.set_exception(failure);
        } catch (const std::future_error&) {
        }
    }

private:
    std::promise<T> p_;
};

// Runs `job` on a thread of its own. Without one (or with one core): on the first waiter, or at once
// on the caller when `hereWithoutThread`. The Shared's last copy waits for the thread.
template <class Job>
auto Launch(Job job, bool hereWithoutThread = false)
{
    using T = decltype(job());
    if (Cores() >= 2) {
        try {
            return Shared<T>(std::async(std::launch::async, job).share());
        } catch (const std::system_error&) {
        }
    }
    if (hereWithoutThread) {
        auto ran = std::async(std::launch::deferred, job).share();
        ran.wait(); // a deferred job runs here, now
        return Shared<T>(std::move(ran));
    }
    return Shared<T>(std::async(std::launch::deferred, job).share());
}

} // namespace kelo::parallel
