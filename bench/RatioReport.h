#pragma once
// Runs the registered benchmarks single-threaded and prints, for each pair, our time over the
// reference's time from the same run, with its target.
#include <benchmark/benchmark.h>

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
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const double t = r.cpu_accumulated_time / static_cast<double>(r.iterations);
            if (r.run_type == Run::RT_Iteration) lastRun[r.run_name.str()] = t;
            else if (r.aggregate_name == "median") median[r.run_name.str()] = t;
        }
    }
    // With --benchmark_repetitions the median of the repetitions, otherwise the one run.
    const double* Seconds(const std::string& name) const
    {
        if (auto m = median.find(name); m != median.end()) return &m->second;
        if (auto l = lastRun.find(name); l != lastRun.end()) return &l->second;
        return nullptr;
    }

private:
    std::map<std::string, double> lastRun, median;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& ratios)
{
    openblas_set_num_threads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nratio = ours / reference (CPU time, single-threaded, same run)\n");
    for (const RatioSpec& s : ratios) {
        const double* o = reporter.Seconds(s.ours);
        const double* r = reporter.Seconds(s.reference);
        if (!o || !r || *r <= 0.0) continue;
        const double ratio = *o / *r;
        std::printf("  %-34s / %-28s %6.2f   target %.1f  %s%s%s\n", s.ours.c_str(), s.reference.c_str(), ratio,
                    s.target, ratio <= s.target ? "met" : "MISSED",
                    s.calls.empty() ? "" : "  (ours calls ", s.calls.empty() ? "" : (s.calls + ")").c_str());
    }
    return 0;
}
