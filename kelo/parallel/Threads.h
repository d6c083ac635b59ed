#pragma once
// The solver's thread layer: every thread of a run is started, met and joined here, so that the
// kernels and the analysis stages hold no thread, future, promise or condition variable of their own.
// - Cores: how many threads a run keeps busy at most (the cores the process may use).
// - SpinBarrier and SolveTeam: threads kept for work that meets many times (a large skyline
//   factorisation shared by two threads).
// - Thread: work that must run beside the caller (the assembly following the element matrices, the
//   factorisation following the assembly).
// - Beside: one piece of work on a thread of its own, its result taken later (the equation order
//   sought beside the assembly).
// - Lock and Hold: state a few threads share for short stretches (the order handed to the assembly).
// The run's other threads: the scratch writer (BackgroundWriter.h) and the helpers that format the
// stiffness text (Pipeline.h).
// A thread that cannot be started never fails the work: it runs on the calling thread instead. Every
// wait spins a little (partners are due within microseconds) and then blocks.
// Plain standard library and POSIX; no solver types.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelo::parallel {

// The name of the environment variable that sets how many threads a run keeps busy at most
// (a whole number from 1; 1 runs everything on the calling thread).
inline constexpr const char* kThreadsVariable = "KELO_THREADS";

// Threads a run keeps busy at most: kThreadsVariable when it holds a whole number from 1 to 256, else
// the cores the process may run on (its affinity mask, as taskset sets it), at least 1. Read once.
int Cores();
// The count Cores() takes from the variable's text `setting` (null when unset) and the cores of the
// affinity mask.
int CoresFrom(const char* setting, int affinityCores);

// Spins `spins` times for `done()` to hold, then blocks on `word` (an atomic the partner changes and
// notifies after making done() true) until it does.
template <class Word, class Done>
void SpinThenBlock(const std::atomic<Word>& word, Done done)
{
    constexpr int kSpins = 1 << 12;
    for (int s = 0; s < kSpins; ++s)
        if (done()) return;
    for (Word seen = word.load(std::memory_order_acquire); !done(); seen = word.load(std::memory_order_acquire))
        word.wait(seen, std::memory_order_acquire);
}

// Gives the core away for a moment: for a wait on work slower than a spin that has nothing to block on.
void Nap();

// Has the OpenMP regions of the libraries the solver calls (the sparse Cholesky factorisation's) run
// on their calling thread alone, as a team of one: they would start threads of their own, outside the
// run's count. Holds for the calling thread from now on.
void HoldLibraryThreads();

// A lock over state that a few threads share for short stretches, held by a Hold for its scope:
//     const parallel::Hold hold(lock);
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    friend class Hold;
    std::mutex mutex_;
};

class Hold {
public:
    explicit Hold(Lock& lock) : guard_(lock.mutex_) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
};

// A meeting point for the threads of one solve: each waits until all have arrived.
class SpinBarrier {
public:
    explicit SpinBarrier(int count) : count_(count) {}
    void Wait()
    {
        if (count_ <= 1) return;
        const unsigned round = round_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
            arrived_.store(0, std::memory_order_relaxed);
            round_.store(round + 1, std::memory_order_release);
            round_.notify_all();
            return;
        }
        SpinThenBlock(round_, [&] { return round_.load(std::memory_order_acquire) != round; });
    }

private:
    const int count_;
    std::atomic<int> arrived_{0};
    std::atomic<unsigned> round_{0};
};

// Threads kept for work that runs many times (the solves of a subspace iteration, a large
// factorisation shared by two threads). Between jobs they sleep.
class SolveTeam {
public:
    using Job = std::function<void(int run, int runs, SpinBarrier& meet)>;
    // Up to `runs` threads in all, the calling one among them, and no more than Cores().
    explicit SolveTeam(int runs);
    SolveTeam(const SolveTeam&) = delete;
    SolveTeam& operator=(const SolveTeam&) = delete;
    ~SolveTeam();
    int Runs() const { return runs_; }
    // The threads asked for (Runs() is fewer when some could not be started or the cores are fewer).
    int Wanted() const { return wanted_; }
    // job(run, Runs(), meet) on every thread of the team, the calling one as run 0; returns once all
    // are done. The job must not throw.
    void Run(const Job& job);

private:
    void Loop(int run);
    std::vector<std::thread> threads_;
    const int wanted_;
    int runs_ = 1;
    std::optional<SpinBarrier> meet_;
    const Job* job_ = nullptr;
    std::atomic<unsigned> round_{0};
    std::atomic<int> finished_{0};
    std::atomic<bool> stop_{false};
};

// A thread for work that must run beside the caller (it waits for what the caller does next, so it
// cannot run on the caller instead): joined by Join or the destructor. Starting it raises
// std::system_error when no thread can be had; the caller then leaves the way it came.
class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> work) : thread_(std::move(work)) {}
    Thread(Thread&&) = default;
    Thread& operator=(Thread&& other)
    {
        Join();
        thread_ = std::move(other.thread_);
        return *this;
    }
    ~Thread() { Join(); }
    void Join()
    {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// One piece of work on a thread of its own (or, when none can be started or Cores() is 1, run by the
// first Get; with kOwnThread not at all, and the object is not Valid; with kOnGet always by Get). Get,
// once, returns its result or raises its failure; the destructor waits for the thread.
template <class T>
class Beside {
public:
    enum Where { kOrCaller, kOwnThread, kOnGet };
    Beside() = default;
    explicit Beside(std::function<T()> work, Where where = kOrCaller) : state_(std::make_shared<State>())
    {
        state_->work = std::move(work);
        if (where != kOnGet && Cores() >= 2) {
            try {
                thread_ = std::thread([s = state_] { s->Do(); });
            } catch (const std::system_error&) {
            }
        }
        if (!thread_.joinable() && where == kOwnThread) state_.reset();
    }
    Beside(Beside&&) = default;
    Beside& operator=(Beside&& other)
    {
        Join();
        state_ = std::move(other.state_);
        thread_ = std::move(other.thread_);
        return *this;
    }
    ~Beside() { Join(); }
    bool Valid() const { return state_ != nullptr; }
    // Not Valid afterwards.
    T Get()
    {
        if (thread_.joinable()) thread_.join();
        const std::shared_ptr<State> s = std::move(state_);
        if (!s->done) s->Do();
        if (s->failure) std::rethrow_exception(s->failure);
        if constexpr (!std::is_void_v<T>) return std::move(*s->value);
    }

private:
    struct State {
        std::function<T()> work;
        std::optional<std::conditional_t<std::is_void_v<T>, char, T>> value;
        std::exception_ptr failure;
        bool done = false;
        void Do()
        {
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                } else {
                    value.emplace(work());
                }
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        }
    };
    void Join()
    {
        if (thread_.joinable()) thread_.join();
    }
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace kelo::parallel
