// Whole solver runs on a generated frame building (6 x 6 bays of 6 m x 6 m, 40 storeys of 3.5 m,
// with a rigid floor per storey tied to a master node, and the same without), against a reference
// pipeline in the same run, with one BLAS thread; the run writes its scratch files on a thread of its
// own and shares some of its work among threads of its own (see the note printed with the ratios),
// so the whole-run ratios are taken on the wall clock:
//  - ours: the input read, numbered, assembled, factorised and solved for 3 load cases (and 12 modes),
//    every file written, as the batch program runs it;
//  - reference: the same input read by our reader, K and M assembled from our element matrices into
//    sparse matrices, CHOLMOD's supernodal Cholesky (Debian's SuiteSparse), the 3 load cases solved and
//    12 modes found by Spectra's shift-invert Lanczos on that factor; nothing written.
// Stage figures of our run (the rigid-floor building) are printed with their targets.
#include "RatioReport.h"
#include "SpectraReference.h"
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"
#include "tests/kelo/FrameBuilding.h"

#include <Eigen/CholmodSupport>
#include <Eigen/SparseCore>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBays = 6, kStoreys = 40, kModes = 12, kCases = 3;

// The input text: control line `control`, rigid floors when `rigid`.
std::string BuildingInput(bool rigid, const char* control)
{
    kelotest::FrameBuilding b;
    b.bays = kBays;
    b.storeys = kStoreys;
    b.rigidFloors = rigid;
    b.control = control;
    b.loadCases = kCases;
    return kelotest::FrameBuildingInput(b);
}

// A scratch working directory holding the input; the working directory while it lives.
struct Folder {
    std::filesystem::path old, dir;
    Folder(const std::string& name, const std::string& input)
    {
        old = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream("building.txt", std::ios::binary) << input;
    }
    ~Folder()
    {
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

double Hertz(double eigenvalue) { return std::sqrt(eigenvalue) / (2 * 3.141592653589793); }

const char* Control(bool modes) { return modes ? "1\t0\tCM\tTON\t12" : "0\t0\tCM\tTON\t1"; }

// Each side makes one untimed run before its timed ones: the first run in the process grows the
// allocator's heap and meets every page of it for the first time, and the side that happened to run
// first would pay for that alone.

// Our whole run, as the batch program makes it.
void BM_Run(benchmark::State& state, bool rigid, bool modes)
{
    OursOnOneBlasThread();
    Folder folder(std::string("kelo_bench_run_") + (rigid ? "r" : "f") + (modes ? "m" : "s"),
                  BuildingInput(rigid, Control(modes)));
    int equations = 0;
    double first = 0, last = 0;
    auto run = [&] {
        platform::ScriptedMessages messages;
        CAnalysis a("building.txt", messages);
        if (!a.Run()) state.SkipWithError("run refused");
        equations = a.nf;
        if (modes) first = a.eigenValues.At(1, 1), last = a.eigenValues.At(kModes, 1);
    };
    run(); // untimed
    for (auto _ : state) run();
    state.counters["equations"] = equations;
    if (modes) state.counters["f1_Hz"] = Hertz(first), state.counters["f12_Hz"] = Hertz(last);
}

// The reference's shift-invert operator on a factor computed once (shift 0).
class FactorOp {
public:
    using Scalar = double;
    using Factor = Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>, Eigen::Lower>;
    explicit FactorOp(const Factor& llt) : llt_(llt) {}
    Eigen::Index rows() const { return llt_.rows(); }
    Eigen::Index cols() const { return llt_.cols(); }
    void set_shift(double sigma)
    {
        if (sigma != 0.0) throw std::runtime_error("the factor is of K alone");
    }
    void perform_op(const double* x, double* y) const
    {
        Eigen::Map<const Eigen::VectorXd> xv(x, rows());
        Eigen::Map<Eigen::VectorXd> yv(y, rows());
        yv.noalias() = llt_.solve(xv);
    }

private:
    const Factor& llt_;
};

void BM_Reference(benchmark::State& state, bool rigid, bool modes)
{
    ReferenceOnItsThreads();
    Folder folder(std::string("kelo_bench_ref_") + (rigid ? "r" : "f") + (modes ? "m" : "s"),
                  BuildingInput(rigid, Control(modes)));
    double first = 0, last = 0;
    auto run = [&] {
        platform::ScriptedMessages messages;
        CAnalysis a("building.txt", messages);
        a.CalMemberPropMatrix();
        const int n = a.nf;
        std::vector<Eigen::Triplet<double>> kt, mt;
        kt.reserve(a.members.size() * 144);
        if (modes) mt.reserve(a.members.size() * 144);
        for (const CMember& m : a.members) {
            const std::vector<int> codes = a.ElementDofs({m.n1, m.n2});
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j) {
                    // Retained equations carry negative codes; the lower triangle is kept.
                    const int r = -codes[static_cast<size_t>(i)], c = -codes[static_cast<size_t>(j)];
                    if (r <= 0 || c <= 0 || r < c || r > n || c > n) continue;
                    kt.emplace_back(r - 1, c - 1, m.K.At(i + 1, j + 1));
                    if (modes && !m.M.Empty()) mt.emplace_back(r - 1, c - 1, m.M.At(i + 1, j + 1));
                }
        }
        Eigen::SparseMatrix<double> K(n, n), M(n, n);
        K.setFromTriplets(kt.begin(), kt.end());
        FactorOp::Factor llt(K);
        if (llt.info() != Eigen::Success) state.SkipWithError("sparse Cholesky failed");
        Eigen::VectorXd x;
        for (int c = 1; c <= kCases; ++c) {
            a.CalStaticLoadVector(c);
            x = llt.solve(Eigen::Map<const Eigen::VectorXd>(a.Pf.Data(), n));
            benchmark::DoNotOptimize(x.data());
        }
        if (modes) {
            M.setFromTriplets(mt.begin(), mt.end());
            Eigen::SparseMatrix<double> Mfull = M.selfadjointView<Eigen::Lower>();
            FactorOp op(llt);
            const Eigen::VectorXd values = SpectraLowestModes(op, Mfull, kModes, state);
            first = values(0);
            last = values(kModes - 1);
        }
    };
    run(); // untimed
    for (auto _ : state) run();
    if (modes) state.counters["f1_Hz"] = Hertz(first), state.counters["f12_Hz"] = Hertz(last);
    state.counters["threads"] = ProcessThreads();
}

// Stage figures of our 12-mode run on the rigid-floor building, the stages called in the run's order:
// the median of kStageRuns runs of each, as the whole runs are compared by their medians.
constexpr int kStageRuns = 3;
struct Stages {
    std::vector<double> dumpNsPerEntry, resultMsPerCase, eigenSeconds;
    bool taken = false;
} stages;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_Stages(benchmark::State& state)
{
    Folder folder("kelo_bench_run_stages", BuildingInput(true, Control(true)));
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    for (auto _ : state) {
        platform::ScriptedMessages messages;
        CAnalysis a("building.txt", messages);
        a.CalMemberPropMatrix();
        a.CalGlobalStiffMassMatrix();
        const double entries = a.MAXA.At(a.nf, 1);
        auto t = Clock::now();
        {
            std::FILE* f = std::fopen("000003", "w");
            if (!f) state.SkipWithError("cannot write 000003");
            a.K.Print(f);
            std::fclose(f);
        }
        stages.dumpNsPerEntry.push_back(since(t) * 1e9 / entries);
        a.K.WriteBinary("000ttt");
        if (a.SKY_FAC(a.nf, a.K, a.MAXA, 0) == 0) state.SkipWithError("factorisation failed");
        double results = 0;
        for (int c = 1; c <= kCases; ++c) {
            a.CalStaticLoadVector(c);
            a.LoadMatCondense();
            a.SkySolve(a.nf, a.K, a.Rf, a.Df, a.MAXA);
            t = Clock::now();
            a.WriteStaticResults(c);
            results += since(t);
        }
        stages.resultMsPerCase.push_back(results * 1e3 / kCases);
        t = Clock::now();
        a.RestoreStiffness();
        a.SkylineEigen();
        a.SkylineMassParticipation();
        stages.eigenSeconds.push_back(since(t));
        stages.taken = true;
        state.counters["stored_terms"] = entries;
    }
}

void PrintStage(const char* what, double value, const char* unit, double target)
{
    std::printf("  %-40s %9.3f %-3s target <= %-6g %s\n", what, value, unit, target,
                value <= target ? "MET" : "MISSED");
}

} // namespace

BENCHMARK_CAPTURE(BM_Run, rigid_static, true, false)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference, rigid_static, true, false)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, free_static, false, false)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference, free_static, false, false)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, rigid_modes, true, true)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference, rigid_modes, true, true)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, free_modes, false, true)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_Reference, free_modes, false, true)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Stages)->Unit(benchmark::kMillisecond)->Iterations(kStageRuns);

int main(int argc, char** argv)
{
    auto wholeRun = [](const char* name, double target) {
        const std::string run = std::string("BM_Run/") + name + "/iterations:2/real_time";
        const std::string reference = std::string("BM_Reference/") + name + "/iterations:2/real_time";
        return RatioSpec{run, reference, target, {}, true};
    };
    const int rc =
        RunWithRatios(argc, argv,
                      {wholeRun("rigid_static", 1.0), wholeRun("free_static", 1.0), wholeRun("rigid_modes", 1.5),
                       wholeRun("free_modes", 1.5)},
                      "  (ours uses threads of its own beside the BLAS one, as many as the cores it may use: it\n"
                      "   assembles the stiffness beside its factorisation, shares a large factorisation with a\n"
                      "   second thread and writes its files (the stiffness dump's text formatted by helpers); the\n"
                      "   reference runs on one thread)\n");
    if (stages.taken) {
        std::printf("\nstages of our 12-mode run, rigid floors (wall clock, median of %d runs)\n", kStageRuns);
        PrintStage("\"000003\" per stored entry", Median(stages.dumpNsPerEntry), "ns", 40);
        PrintStage("result files per load case", Median(stages.resultMsPerCase), "ms", 10);
        PrintStage("12-mode eigen stage (with participation)", Median(stages.eigenSeconds), "s", 0.10);
    }
    return rc;
}
