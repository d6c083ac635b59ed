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
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.benchmark_name()] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
    }
    std::map<std::string, double> seconds;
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
        auto o = reporter.seconds.find(s.ours);
        auto r = reporter.seconds.find(s.reference);
        if (o == reporter.seconds.end() || r == reporter.seconds.end() || r->second <= 0.0) continue;
        const double ratio = o->second / r->second;
        std::printf("  %-34s / %-28s %6.2f   target %.1f  %s\n", s.ours.c_str(), s.reference.c_str(), ratio,
                    s.target, ratio <= s.target ? "met" : "MISSED");
    }
    return 0;
}
