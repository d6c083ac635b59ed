/*
 * Settles how many threads a run may use and keeps a team that sleeps between jobs. Run stores the
 * job and raises round_; each Loop wakes on that, does its share and raises finished_, for which
 * Run waits after doing share 0 itself. The destructor wakes the threads the same way, with stop_
 * set.
 */
#include "kelo/parallel/Threads.h"

#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace kelo::parallel {

int CoresFrom(const char* setting, int affinityCores)
{
    if (setting) {
        int value = 0;
        const char* end = setting + std::strlen(setting);
        const auto [at, ec] = std::from_chars(setting, end, value);
        // The whole text must be a number in range: "8" gives 8, while "8x", "0" and "300" fall
        // back to the affinity count.
        if (ec == std::errc() && at == end && value >= 1 && value <= 256) return value;
    }
    return std::max(1, affinityCores);
}

int Cores()
{
    static const int cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int affinity = sched_getaffinity(0, sizeof set, &set) == 0
                                 ? CPU_COUNT(&set)
                                 : static_cast<int>(std::thread::hardware_concurrency());
        return CoresFrom(std::getenv(kThreadsVariable), affinity);
    }();
    return cores;
}

void Nap() { std::this_thread::sleep_for(std::chrono::microseconds(20)); }

// No level of parallel regions is active: each runs on the thread that meets it.
void HoldLibraryThreads() { omp_set_max_active_levels(0); }

SolveTeam::SolveTeam(int runs) : wanted_(runs)
{
    const int most = std::min(runs, Cores());
    for (int r = 1; r < most; ++r) {
        try {
            threads_.emplace_back([this, r] { Loop(r); });
        } catch (const std::system_error&) {
            break; // the threads that started share the work
        }
    }
    // The barrier must count only threads that started, or it would never open. Loop reads neither
    // member before the first Run raises round_.
    runs_ = static_cast<int>(threads_.size()) + 1;
    meet_.emplace(runs_);
}

SolveTeam::~SolveTeam()
{
    stop_.store(true, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void SolveTeam::Run(const Job& job)
{
    job_ = &job;
    // Reset before round_ is raised, or a quick thread's count could be wiped out.
    finished_.store(0, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    job(0, runs_, *meet_);
    // The threads use the caller's job through a pointer, so Run cannot return earlier.
    SpinThenBlock(finished_, [&] { return finished_.load(std::memory_order_acquire) == runs_ - 1; });
}

void SolveTeam::Loop(int run)
{
    // Matches the initial round_, so a thread that starts late still sees the first job.
    unsigned seen = 0;
    for (;;) {
        round_.wait(seen, std::memory_order_acquire);
        const unsigned round = round_.load(std::memory_order_acquire);
        if (round == seen) continue;
        seen = round;
        if (stop_.load(std::memory_order_relaxed)) return;
        (*job_)(run, runs_, *meet_);
        finished_.fetch_add(1, std::memory_order_release);
        finished_.notify_all();
    }
}

} // namespace kelo::parallel
