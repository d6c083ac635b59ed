#pragma once
// Runs the registered benchmarks with one BLAS thread and prints, for each pair, our time over the
// reference's time from the same run, with its target and the clock it was taken on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

inline int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& ratios)
{
    openblas_set_num_threads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nratio = ours / reference (one BLAS thread, same run; the clock of each ratio is named)\n");
    int oursWidth = 0, referenceWidth = 0;
    for (const RatioSpec& s : ratios) {
        oursWidth = std::max(oursWidth, static_cast<int>(s.ours.size()));
        referenceWidth = std::max(referenceWidth, static_cast<int>(s.reference.size()));
    }
    for (const RatioSpec& s : ratios) {
        const double* o = reporter.Seconds(s.ours, s.wallClock);
        const double* r = reporter.Seconds(s.reference, s.wallClock);
        if (!o || !r || *r <= 0.0) continue;
        const double ratio = *o / *r;
        std::printf("  %-*s / %-*s %6.2f   target %.1f  %s  %s%s%s\n", oursWidth, s.ours.c_str(), referenceWidth,
                    s.reference.c_str(), ratio,
                    s.target, ratio <= s.target ? "met" : "MISSED", s.wallClock ? "wall clock" : "CPU time",
                    s.calls.empty() ? "" : "  (ours calls ", s.calls.empty() ? "" : (s.calls + ")").c_str());
    }
    return 0;
}
