#pragma once
// Runs the registered benchmarks with one BLAS thread and prints, for each pair, our time over the
// reference's time from the same run, with its target and the clock it was taken on. The wall-clock
// pairs (whole runs, which use threads of their own) are then run again in child processes with both
// sides on the same cores: on one core (every side on one thread), and on four cores (the reference's
// BLAS and OpenMP regions on four threads and again on one, its better time taken; ours with the
// threads it takes from the cores it may use).
#include <benchmark/benchmark.h>

#include <omp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" void openblas_set_num_threads(int);

struct RatioSpec {
    std::string ours;
    std::string reference;
    double target;
    // The library routine our kernel itself calls for the work compared, if any: its ratio near 1 is
    // then expected rather than earned, and the report says so.
    std::string calls = {};
    // Wall-clock time instead of the benchmark thread's CPU time: for work that runs partly on
    // threads of its own (the whole solver run writes its scratch files on a second thread).
    bool wallClock = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const double iterations = static_cast<double>(r.iterations);
            const Times t{r.cpu_accumulated_time / iterations, r.real_accumulated_time / iterations};
            if (r.run_type == Run::RT_Iteration) lastRun[r.run_name.str()] = t;
            else if (r.aggregate_name == "median") median[r.run_name.str()] = t;
        }
    }
    // With --benchmark_repetitions the median of the repetitions, otherwise the one run.
    const double* Seconds(const std::string& name, bool wallClock) const
    {
        const Times* t = nullptr;
        if (auto m = median.find(name); m != median.end()) t = &m->second;
        else if (auto l = lastRun.find(name); l != lastRun.end()) t = &l->second;
        if (!t) return nullptr;
        return wallClock ? &t->real : &t->cpu;
    }

private:
    struct Times {
        double cpu, real;
    };
    std::map<std::string, Times> lastRun, median;
};

// Set in a child run confined to some cores: the number of them.
constexpr const char* kEqualCoresVariable = "SUITE_BENCH_EQUAL_CORES";

// The cores of an equal-cores child run, 0 in the main run.
inline int EqualCores()
{
    const char* cores = std::getenv(kEqualCoresVariable);
    return cores ? std::max(1, std::atoi(cores)) : 0;
}

// Set for the references' second pass of an equal-cores child of several cores: on one thread.
inline bool& ReferenceOnOneThread()
{
    static bool one = false;
    return one;
}

// BLAS and OpenMP threads of the reference side: one, or the cores of an equal-cores child run (and one
// in that run's second pass). Our side sets one BLAS thread itself (it shares its work on threads of its
// own).
inline int ReferenceBlasThreads() { return ReferenceOnOneThread() ? 1 : std::max(1, EqualCores()); }

// Each side sets its threads before its runs, as the sides take turns in one process: ours one BLAS
// thread (it shares its work on threads of its own and holds the OpenMP regions of the libraries it
// calls itself), the reference ReferenceBlasThreads() for BLAS and its OpenMP regions alike.
inline void OursOnOneBlasThread() { openblas_set_num_threads(1); }
inline void ReferenceOnItsThreads()
{
    const int threads = ReferenceBlasThreads();
    openblas_set_num_threads(threads);
    omp_set_max_active_levels(threads > 1 ? 1 : 0);
}

// The threads the process has now (after a reference run: the pools its libraries kept, which shows
// whether CHOLMOD's OpenMP regions ran on one thread).
inline int ProcessThreads()
{
    int count = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Threads: %d", &count) == 1) break;
        std::fclose(f);
    }
    return count;
}

// Runs this program again on the first `cores` cores it may use, with `filter`, the references'
// OpenMP and BLAS threads held to that many; false when there are fewer cores or it cannot run.
inline bool RunOnEqualCores(char** argv, int argc, int cores, const std::string& filter)
{
    cpu_set_t mine, chosen;
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < cores) return false;
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cores; ++c)
        if (CPU_ISSET(c, &mine)) CPU_SET(c, &chosen), ++taken;
    std::vector<std::string> args(argv, argv + argc);
    args.push_back("--benchmark_filter=" + filter);
    std::vector<char*> list;
    for (std::string& a : args) list.push_back(a.data());
    list.push_back(nullptr);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const std::string n = std::to_string(cores);
        setenv(kEqualCoresVariable, n.c_str(), 1);
        setenv("OMP_THREAD_LIMIT", n.c_str(), 1);
        setenv("OMP_NUM_THREADS", n.c_str(), 1);
        // OpenBLAS starts with one thread; the reference raises its count for its own runs.
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
        // Waiting OpenMP threads sleep rather than spin, as ours do: on a busy machine spinning
        // threads would slow the reference by more than its work.
        setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
        if (sched_setaffinity(0, sizeof chosen, &chosen) == 0) execv("/proc/self/exe", list.data());
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `note`, when given, follows the ratios of the main run (the threads each side uses there).
inline int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& ratios, const char* note = nullptr)
{
    openblas_set_num_threads(ReferenceBlasThreads());
    const std::vector<std::string> args(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // On several cores, the references again on one thread: more threads are not always faster (and
    // on a loaded machine seldom), and each ratio takes the reference's better time.
    RatioReporter oneThread;
    if (EqualCores() > 1) {
        std::string references;
        for (const RatioSpec& s : ratios) references += (references.empty() ? "^(" : "|") + s.reference;
        references += ")$";
        std::printf("\nthe references again, on one thread\n");
        ReferenceOnOneThread() = true;
        benchmark::RunSpecifiedBenchmarks(&oneThread, references);
        ReferenceOnOneThread() = false;
    }
    benchmark::Shutdown();

    const char* equalCores = std::getenv(kEqualCoresVariable);
    if (equalCores)
        std::printf("\nratio = ours / reference, both sides on the same %s core(s), the reference on as many "
                    "threads or on one, whichever was faster (same run)\n",
                    equalCores);
    else std::printf("\nratio = ours / reference (one BLAS thread, same run; the clock of each ratio is named)\n");
    int oursWidth = 0, referenceWidth = 0;
    for (const RatioSpec& s : ratios) {
        oursWidth = std::max(oursWidth, static_cast<int>(s.ours.size()));
        referenceWidth = std::max(referenceWidth, static_cast<int>(s.reference.size()));
    }
    for (const RatioSpec& s : ratios) {
        const double* o = reporter.Seconds(s.ours, s.wallClock);
        const double* r = reporter.Seconds(s.reference, s.wallClock);
        const double* r1 = oneThread.Seconds(s.reference, s.wallClock);
        const bool onOne = r1 && (!r || *r1 < *r);
        if (onOne) r = r1;
        if (!o || !r || *r <= 0.0) continue;
        const double ratio = *o / *r;
        std::printf("  %-*s / %-*s %6.2f   target %.1f  %s  %s%s%s%s\n", oursWidth, s.ours.c_str(), referenceWidth,
                    s.reference.c_str(), ratio, s.target, ratio <= s.target ? "met" : "MISSED",
                    s.wallClock ? "wall clock" : "CPU time", s.calls.empty() ? "" : "  (ours calls ",
                    s.calls.empty() ? "" : (s.calls + ")").c_str(),
                    EqualCores() > 1 ? (onOne ? "  (reference on 1 thread)" : "  (reference on its threads)") : "");
    }
    if (note && !equalCores) std::printf("%s", note);
    // The whole runs again with both sides on equal cores, when this run measured them.
    std::string filter;
    for (const RatioSpec& s : ratios)
        if (s.wallClock && reporter.Seconds(s.ours, true) && reporter.Seconds(s.reference, true)) {
            for (const std::string& name : {s.ours, s.reference})
                filter += (filter.empty() ? "^(" : "|") + name.substr(0, name.find('/', name.find('/') + 1)) + "/";
        }
    if (!equalCores && !filter.empty()) {
        filter += ")";
        std::vector<char*> list;
        std::vector<std::string> own = args;
        for (std::string& a : own) list.push_back(a.data());
        for (int cores : {1, 4})
            if (!RunOnEqualCores(list.data(), static_cast<int>(list.size()), cores, filter))
                std::printf("\n(no run on %d equal core(s): fewer cores to use, or the run failed)\n", cores);
    }
    return 0;
}
