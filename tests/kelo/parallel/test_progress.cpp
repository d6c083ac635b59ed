// Counts raised by one thread and waited for by others: every waiter must come home once the count
// reaches what it waits for, however many wait and in whatever order they wake, and a stop must end
// every wait.
#include "kelo/parallel/Progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A waiter on its own thread: `Home` says whether it returned within `limit`.
template <class Count>
struct Waiter {
    Waiter(Count& c, int count) : done(std::async(std::launch::async, [&c, count] { return c.Await(count); })) {}
    bool Home(std::chrono::milliseconds limit) { return done.wait_for(limit) == std::future_status::ready; }
    std::future<bool> done;
};

// Two waiters asleep (past their spin) for different counts; the lower one wakes and leaves first. The
// higher one must still be woken by the raise it waits for.
template <class Count>
void ExpectBothWokenInTurn()
{
    Count c;
    Waiter<Count> high(c, 20);
    std::this_thread::sleep_for(50ms);
    Waiter<Count> low(c, 10);
    std::this_thread::sleep_for(50ms);
    c.Raise(10);
    ASSERT_TRUE(low.Home(5s));
    EXPECT_TRUE(low.done.get());
    EXPECT_FALSE(high.Home(50ms)) << "woken before its count";
    c.Raise(20);
    const bool home = high.Home(5s);
    c.Stop(); // lets a lost waiter go, so that a failure does not hang the test
    EXPECT_TRUE(home) << "the higher waiter was not woken by the raise it waited for";
    EXPECT_TRUE(high.done.get());
}

TEST(Progress, EveryWaiterIsWokenByTheRaiseItWaitsFor)
{
    ExpectBothWokenInTurn<kelo::Progress>();
    ExpectBothWokenInTurn<kelo::SharedProgress>();
}

TEST(Progress, StopEndsEveryWait)
{
    kelo::Progress p;
    kelo::SharedProgress s;
    p.Raise(3);
    s.Raise(3);
    Waiter<kelo::Progress> a(p, 5), b(p, 7);
    Waiter<kelo::SharedProgress> c(s, 5), d(s, 2);
    std::this_thread::sleep_for(50ms);
    p.Stop();
    s.Stop();
    ASSERT_TRUE(a.Home(5s) && b.Home(5s) && c.Home(5s) && d.Home(5s));
    // A stopped Progress fails every wait; a stopped SharedProgress still passes a count it reached.
    EXPECT_FALSE(a.done.get());
    EXPECT_FALSE(b.done.get());
    EXPECT_FALSE(c.done.get());
    EXPECT_TRUE(d.done.get());
    EXPECT_FALSE(p.Await(1));
}

} // namespace
