#pragma once
// Waits of threaded tests with a deadline. A wait that is not over in time fails the test naming what
// it waited for and ends the process at once: a thread stuck in a lost wake-up can neither be joined
// nor left to a destructor (std::thread, std::future of std::async, a pool's) without hanging the
// program until the test driver's timeout. A program that includes this header also has a deadline on
// every test as a whole (kTestDeadline), for the waits inside the solver that no test names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kelotest {

// The sanitizers slow threaded code down several times: their builds get this many times the limits.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kDeadlineSlowdown = 8;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kDeadlineSlowdown = 3;
#else
inline constexpr int kDeadlineSlowdown = 1;
#endif

// Fails the running test: `what` was not over within `limit`; the process ends with status 1.
[[noreturn]] inline void FailWait(const std::string& what, std::chrono::milliseconds limit)
{
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n[  FAILED  ] %s.%s: waited %.1f s for %s; ending the test program (a thread is stuck)\n",
                 t ? t->test_suite_name() : "?", t ? t->name() : "?", static_cast<double>(limit.count()) / 1000.0,
                 what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The scope it lives in must be left within `limit` (times kDeadlineSlowdown); else FailWait(what).
class Deadline {
public:
    Deadline(std::chrono::milliseconds limit, std::string what)
        : limit_(limit * kDeadlineSlowdown), what_(std::move(what)), watcher_([this] { Watch(); })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            left_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, limit_, [this] { return left_; })) FailWait(what_, limit_);
    }
    const std::chrono::milliseconds limit_;
    const std::string what_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool left_ = false;
    std::thread watcher_;
};

// The result of `future` once it is ready, waiting at most `limit` (times kDeadlineSlowdown); else
// FailWait(what).
template <class T>
T Await(std::future<T>& future, std::chrono::milliseconds limit, const std::string& what)
{
    if (future.wait_for(limit * kDeadlineSlowdown) != std::future_status::ready)
        FailWait(what, limit * kDeadlineSlowdown);
    return future.get();
}

// Every test of a program that includes this header ends within this (times kDeadlineSlowdown, and
// below the test driver's timeout of 90 s).
inline constexpr std::chrono::milliseconds kTestDeadline =
    std::min<std::chrono::milliseconds>(std::chrono::seconds(20 * kDeadlineSlowdown), std::chrono::seconds(80));

class TestDeadlines : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        current_ = std::make_unique<Deadline>(kTestDeadline / kDeadlineSlowdown,
                                              "the test to end (a thread of the solver still waiting?)");
    }
    void OnTestEnd(const testing::TestInfo&) override { current_.reset(); }
    std::unique_ptr<Deadline> current_;
};

inline const bool kTestDeadlinesListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TestDeadlines);
    return true;
}();

} // namespace kelotest
