// Counts raised by one thread and waited for by others: every waiter must come home once the count
// reaches what it waits for, however many wait and in whatever order they wake, and a stop must end
// every wait.
#include "kelo/parallel/Progress.h"
#include "tests/kelo/Deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A waiter on its own thread: `Home` says whether it returned within `limit`; a wait that must end is
// taken with kelotest::Await, which ends the program when it does not.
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
    EXPECT_TRUE(kelotest::Await(low.done, 5s, "the waiter for 10 to come home after the raise to 10"));
    EXPECT_FALSE(high.Home(50ms)) << "woken before its count";
    c.Raise(20);
    EXPECT_TRUE(kelotest::Await(high.done, 5s, "the waiter for 20 to come home after the raise to 20"));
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
    // A stopped Progress fails every wait; a stopped SharedProgress still passes a count it reached.
    EXPECT_FALSE(kelotest::Await(a.done, 5s, "the waiter of Progress for 5 to come home after the stop"));
    EXPECT_FALSE(kelotest::Await(b.done, 5s, "the waiter of Progress for 7 to come home after the stop"));
    EXPECT_FALSE(kelotest::Await(c.done, 5s, "the waiter of SharedProgress for 5 to come home after the stop"));
    EXPECT_TRUE(kelotest::Await(d.done, 5s, "the waiter of SharedProgress for 2 to come home after the stop"));
    EXPECT_FALSE(p.Await(1));
}

} // namespace
