// The thread layer's counts and loops: the thread count taken from the setting or the affinity mask,
// every part of a loop run once whatever the cores, and work beside the caller handing back its
// result or its failure.
#include "kelo/parallel/Threads.h"
#include "tests/kelo/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

TEST(Threads, CountFromTheSettingOrTheAffinityMask)
{
    struct Case {
        const char* setting;
        int affinity, expected;
    } cases[] = {
        {nullptr, 4, 4}, {nullptr, 0, 1}, {"1", 8, 1},  {"3", 1, 3}, {"256", 2, 256}, {"0", 4, 4},
        {"-2", 4, 4},    {"x", 4, 4},     {"2x", 4, 4}, {"", 4, 4},  {"257", 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelo::parallel::CoresFrom(c.setting, c.affinity), c.expected)
            << "setting " << (c.setting ? c.setting : "(unset)") << ", affinity " << c.affinity;
}

TEST(Threads, TeamMeetsAtItsBarrierRoundAfterRound)
{
    kelo::parallel::SolveTeam team(4);
    ASSERT_GE(team.Runs(), 1);
    std::vector<int> seen(static_cast<size_t>(team.Runs()) * 3, 0);
    std::atomic<int> step{0};
    const kelotest::Deadline deadline(std::chrono::seconds(5), "50 rounds of the team meeting at its barrier");
    for (int round = 0; round < 50; ++round) {
        const kelo::parallel::SolveTeam::Job job = [&](int run, int runs, kelo::parallel::SpinBarrier& meet) {
            for (int s = 0; s < 3; ++s) {
                if (run == 0) step.store(s);
                meet.Wait();
                seen[static_cast<size_t>(s * runs + run)] = step.load(); // every run sees this step
                meet.Wait();
            }
        };
        team.Run(job);
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < team.Runs(); ++r) ASSERT_EQ(seen[static_cast<size_t>(s * team.Runs() + r)], s);
    }
}

TEST(Threads, WorkBesideGivesItsResultOrItsFailure)
{
    const kelotest::Deadline deadline(std::chrono::seconds(5), "the work beside the caller to end");
    kelo::parallel::Beside<int> value([] { return 42; });
    EXPECT_EQ(value.Get(), 42);
    kelo::parallel::Beside<void> failing([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(failing.Get(), std::runtime_error);
}

} // namespace
