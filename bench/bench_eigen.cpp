// Natural modes against reference libraries, with one BLAS thread, in one run (the note printed with
// the ratios names the work of ours that runs on threads of its own):
//  - band path, all modes of a dense pencil of order 1000, against LAPACK's dsygv;
//  - skyline path, the lowest 12 modes of a generated building frame (34 storeys of 10 x 10 columns,
//    slab strips stiff in plane, 20400 equations, numbered storey by storey), against Spectra's shift-invert Lanczos on
//    Eigen's supernodal sparse Cholesky (CHOLMOD through Eigen's wrapper, its own fill-reducing order).
// The skyline stage is timed whole (scratch files included) and its iteration alone.
#include "RatioReport.h"
#include "SpectraReference.h"
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"
#include "tests/kelo/MemberStiffness.h"

#include <Eigen/CholmodSupport>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

// The two trailing sizes are the hidden Fortran lengths of `jobz` and `uplo`; the calls below pass
// 1 for each.
extern "C" void dsygv_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* b, const int* ldb, double* w, double* work, const int* lwork, int* info, std::size_t,
                       std::size_t);

namespace {

// An analysis object on an empty input in a scratch working directory.
struct Scratch {
    // `old` is the working directory to go back to, `dir` the scratch one.
    std::filesystem::path old, dir;
    platform::ScriptedMessages messages;
    // Declared after `messages`, so the messages exist before they are handed to the analysis and
    // are destroyed after it.
    std::unique_ptr<CAnalysis> a;
    explicit Scratch(const char* name)
    {
        old = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir);
        // The working directory belongs to the whole process. From here relative names such as
        // model.txt and model.eig land in `dir`, so two Scratch objects must not be alive at once.
        std::filesystem::current_path(dir);
        std::ofstream("model.txt").close();
        a = std::make_unique<CAnalysis>("model.txt", messages);
        a->analysisType = 1;
    }
    ~Scratch()
    {
        // The analysis goes first, while its directory still exists and is still the current one.
        a.reset();
        std::filesystem::current_path(old);
        // With an error code, a failed removal is ignored instead of throwing a filesystem error
        // out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// ---------------------------------------------------------------- band path

constexpr int kDense = 1000;

// Both matrices are symmetric, so the same arrays serve as row-major or column-major and can go to
// LAPACK without a transpose.
struct DensePencil {
    std::vector<double> k, m; // row-major, symmetric
    DensePencil()
    {
        // The fixed seed gives the same pencil in every run.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1, 1);
        const int n = kDense;
        std::vector<double> b(static_cast<size_t>(n) * n);
        for (double& x : b) x = u(rng);
        k.assign(static_cast<size_t>(n) * n, 0.0);
        // K = B^T B / n + I (symmetric positive definite), M diagonal.
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                // Only j >= i is computed, then mirrored, which makes K symmetric to the last bit.
                double s = 0;
                for (int r = 0; r < n; ++r) s += b[static_cast<size_t>(r) * n + i] * b[static_cast<size_t>(r) * n + j];
                s = s / n + (i == j ? 1.0 : 0.0);
                k[static_cast<size_t>(i) * n + j] = k[static_cast<size_t>(j) * n + i] = s;
            }
        m.assign(static_cast<size_t>(n) * n, 0.0);
        // The diagonal cycles through 1, 8/7, ... 13/7, so M is positive definite, as dsygv
        // requires.
        for (int i = 0; i < n; ++i) m[static_cast<size_t>(i) * n + i] = 1.0 + (i % 7) / 7.0;
    }
};

// Built on the first call, about 500 million multiply-adds, then shared. Both benchmarks call it
// ahead of their loops, which keeps that cost out of the timings.
const DensePencil& Pencil()
{
    static const DensePencil p;
    return p;
}

void BM_BandEigen(benchmark::State& state)
{
    const DensePencil& p = Pencil();
    Scratch s("kelo_bench_band_eigen");
    CAnalysis& a = *s.a;
    a.nf = kDense;
    a.dofTable.assign(kDense, DofRow{0, 0, 0, 0, 0, 0});
    // One equation per node, in the first freedom: node 0 gets code -1, node 999 gets -1000.
    for (int i = 0; i < kDense; ++i) a.dofTable[static_cast<size_t>(i)][0] = -(i + 1);
    a.M.Resize(kDense, kDense);
    std::copy(p.m.begin(), p.m.end(), a.M.Data());
    for (auto _ : state) {
        state.PauseTiming();
        // K is refilled before each pass, outside the timing; M is set once before the loop.
        a.K.Resize(kDense, kDense);
        std::copy(p.k.begin(), p.k.end(), a.K.Data());
        // `release` gives up ownership so that the file is closed once, here. Opening it again
        // with "w" empties it, so each pass starts with an empty result file.
        std::fclose(a.eigFile.release());
        a.eigFile.reset(std::fopen("model.eig", "w"));
        state.ResumeTiming();
        a.BandEigen();
        benchmark::DoNotOptimize(a.Phi.Data());
    }
}

void BM_LapackDsygv(benchmark::State& state)
{
    const DensePencil& p = Pencil();
    const int n = kDense, itype = 1;
    std::vector<double> k, m, w(static_cast<size_t>(n)), work(1);
    // A length of -1 makes the first dsygv call a workspace query: it solves nothing and leaves
    // the best length in work[0].
    int lwork = -1, info = 0;
    k = p.k;
    m = p.m;
    dsygv_(&itype, "V", "U", &n, k.data(), &n, m.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    lwork = static_cast<int>(work[0]);
    work.resize(static_cast<size_t>(lwork));
    for (auto _ : state) {
        state.PauseTiming();
        // dsygv overwrites K with the eigenvectors and M with its Cholesky factor, so both are
        // restored before each solve.
        k = p.k;
        m = p.m;
        state.ResumeTiming();
        dsygv_(&itype, "V", "U", &n, k.data(), &n, m.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
        if (info != 0) state.SkipWithError("dsygv failed");
        benchmark::DoNotOptimize(k.data());
    }
}

// ---------------------------------------------------------------- skyline path: a building frame

constexpr int kGrid = 10, kStoreys = 34, kModes = 12;
// Metres, which with kN/m2 and tonnes give eigenvalues in (rad/s)^2.
constexpr double kSpan = 6.0, kStorey = 3.5;

// The one frame both skyline-path benchmarks solve: element stiffnesses, lumped masses and the
// skyline profile that follows from the numbering.
struct Building {
    int n = 0;                                  // equations
    std::vector<std::array<int, 12>> elements;  // equations (0 = restrained) of the two end nodes
    std::vector<std::array<double, 144>> stiff; // global 12 x 12 stiffness per element
    std::vector<double> mass;                   // lumped mass per equation
    std::vector<long> maxa;                     // skyline diagonal addresses (1-based)

    Building()
    {
        const int perFloor = kGrid * kGrid;
        n = kStoreys * perFloor * 6;
        // Equations count from 1, six per node, and the ground floor gives 0. Floor 2, ix 3, iz 1,
        // k 2 gives (100 + 13) * 6 + 3 = 681.
        auto eq = [&](int floor, int ix, int iz, int k) {
            return floor == 0 ? 0 : ((floor - 1) * perFloor + iz * kGrid + ix) * 6 + k + 1;
        };
        auto add = [&](int f1, int x1, int z1, int f2, int x2, int z2, int axis, double len, double A, double Iy,
                       double Iz, double J) {
            std::array<int, 12> e{};
            for (int k = 0; k < 6; ++k)
                e[static_cast<size_t>(k)] = eq(f1, x1, z1, k), e[static_cast<size_t>(6 + k)] = eq(f2, x2, z2, k);
            elements.push_back(e);
            stiff.push_back(kelotest::MemberStiffness(axis, len, A, Iy, Iz, J));
        };
        const double Ec = 2.5e7; // kN/m2
        // Each node adds the column below it and the beams towards higher ix and iz, so no member
        // is added twice: 34 * (100 + 90 + 90) = 9520 elements.
        for (int f = 1; f <= kStoreys; ++f)
            for (int iz = 0; iz < kGrid; ++iz)
                for (int ix = 0; ix < kGrid; ++ix) {
                    add(f - 1, ix, iz, f, ix, iz, 1, kStorey, 0.36 * Ec, 0.0108 * Ec, 0.0108 * Ec, 0.018 * Ec * 0.4);
                    // Beams with a slab strip (6 m x 0.2 m) acting in plane: a nearly rigid floor.
                    if (ix + 1 < kGrid)
                        add(f, ix, iz, f, ix + 1, iz, 0, kSpan, 1.2 * Ec, 3.6 * Ec, 0.0072 * Ec, 0.005 * Ec * 0.4);
                    // The two inertias change places compared with the beams along x, so that the
                    // large one, 3.6, again acts in the floor plane.
                    if (iz + 1 < kGrid)
                        add(f, ix, iz, f, ix, iz + 1, 2, kSpan, 1.2 * Ec, 0.0072 * Ec, 3.6 * Ec, 0.005 * Ec * 0.4);
                }
        mass.assign(static_cast<size_t>(n), 0.0);
        // Floor mass in the horizontal directions (t), a little vertical mass and rotational inertia.
        const double nodal[6] = {36.0, 0.36, 36.0, 0.5, 0.5, 0.5};
        for (int e = 0; e < n; ++e) mass[static_cast<size_t>(e)] = nodal[e % 6];
        // top[j] is the first row stored in column j; it starts at the diagonal.
        std::vector<long> top(static_cast<size_t>(n) + 1);
        for (int j = 1; j <= n; ++j) top[static_cast<size_t>(j)] = j;
        // An element couples all its free equations, so each of their columns must reach up to the
        // lowest of them. Restrained ends, equation 0, take no part.
        for (const auto& e : elements) {
            int lo = n + 1;
            for (int q : e)
                if (q > 0) lo = std::min(lo, q);
            for (int q : e)
                if (q > 0) top[static_cast<size_t>(q)] = std::min<long>(top[static_cast<size_t>(q)], lo);
        }
        maxa.assign(static_cast<size_t>(n), 0);
        long sum = 0;
        // Column heights are summed, so each address is that of the column's last stored term, its
        // diagonal. Columns 1 to 6 have heights 1 to 6 and give 1, 3, 6, 10, 15, 21. The last
        // address is also the number of stored terms.
        for (int j = 1; j <= n; ++j) maxa[static_cast<size_t>(j - 1)] = sum += j - top[static_cast<size_t>(j)] + 1;
    }
};

const Building& TheBuilding()
{
    static const Building b;
    return b;
}

// Loads the building into the analysis: equation codes, diagonal addresses, then stiffness and
// mass in skyline form. MAXA must be set before terms are placed by row and column.
void FillSkyline(CAnalysis& a, const Building& b)
{
    a.nf = b.n;
    a.nMode = kModes;
    a.dofTable.assign(static_cast<size_t>(b.n / 6), DofRow{});
    for (int e = 0; e < b.n; ++e) a.dofTable[static_cast<size_t>(e / 6)][static_cast<size_t>(e % 6)] = -(e + 1);
    a.MAXA.Resize(b.n, 1);
    for (int j = 0; j < b.n; ++j) a.MAXA.Data()[j] = static_cast<double>(b.maxa[static_cast<size_t>(j)]);
    // A column is at most 606 terms high, so the total stays below 12.4 million and fits an int.
    const int stored = static_cast<int>(b.maxa.back());
    a.K.Resize(stored, 1);
    a.M.Resize(stored, 1);
    for (size_t e = 0; e < b.elements.size(); ++e)
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                const int r = b.elements[e][static_cast<size_t>(i)], c = b.elements[e][static_cast<size_t>(j)];
                // Only the upper triangle is stored. Passing both (r, c) and (c, r) of the
                // symmetric element matrix would enter each coupling twice.
                if (r > 0 && c > 0 && r <= c) a.SKY_CAL_GSTIFF(r, c, b.stiff[e][static_cast<size_t>(i * 12 + j)]);
            }
    for (int j = 1; j <= b.n; ++j) a.SkyAddMass(j, j, b.mass[static_cast<size_t>(j - 1)]);
}

void BM_SkylineEigen(benchmark::State& state)
{
    OursOnOneBlasThread();
    const Building& b = TheBuilding();
    Scratch s("kelo_bench_skyline_eigen");
    CAnalysis& a = *s.a;
    FillSkyline(a, b);
    // Written once, before the loop: unlike the band benchmark, the passes below do not refill K.
    a.K.WriteBinary("000ttt");
    double first = 0, last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::fclose(a.eigFile.release());
        a.eigFile.reset(std::fopen("model.eig", "w"));
        state.ResumeTiming();
        a.SkylineEigen();
        first = a.eigenValues.At(1, 1);
        last = a.eigenValues.At(kModes, 1);
    }
    state.counters["equations"] = b.n;
    state.counters["stored_terms"] = static_cast<double>(b.maxa.back());
    // The circular frequency is the root of the eigenvalue. The reference reports the same two
    // counters, so a difference in the modes found shows up beside the times.
    state.counters["f1_Hz"] = std::sqrt(first) / (2 * 3.141592653589793);
    state.counters["f12_Hz"] = std::sqrt(last) / (2 * 3.141592653589793);
}

// The same problem, Spectra's shift-invert Lanczos on CHOLMOD's supernodal Cholesky of K - sigma M.
class CholeskyShiftInvert {
public:
    using Scalar = double;
    explicit CholeskyShiftInvert(const Eigen::SparseMatrix<double>& k, const Eigen::SparseMatrix<double>& m)
        : k_(k), m_(m)
    {
    }
    Eigen::Index rows() const { return k_.rows(); }
    Eigen::Index cols() const { return k_.cols(); }
    // Spectra's solver calls this from its constructor, here with shift 0, so the factor exists
    // before the first perform_op. Cholesky needs K - sigma M positive definite, hence a shift
    // below the lowest eigenvalue.
    void set_shift(double sigma)
    {
        Eigen::SparseMatrix<double> s = k_ - sigma * m_;
        llt_.compute(s);
        if (llt_.info() != Eigen::Success) throw std::runtime_error("sparse Cholesky failed");
    }
    // Solves (K - sigma M) y = x with the stored factor. The raw arrays are mapped in place and
    // must not overlap.
    void perform_op(const double* x, double* y) const
    {
        Eigen::Map<const Eigen::VectorXd> xv(x, k_.rows());
        Eigen::Map<Eigen::VectorXd> yv(y, k_.rows());
        yv.noalias() = llt_.solve(xv);
    }

private:
    // References, not copies: both matrices must outlive this operator.
    const Eigen::SparseMatrix<double>& k_;
    const Eigen::SparseMatrix<double>& m_;
    Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>, Eigen::Lower> llt_;
};

void BM_SpectraShiftInvert(benchmark::State& state)
{
    ReferenceOnItsThreads();
    const Building& b = TheBuilding();
    std::vector<Eigen::Triplet<double>> kt, mt;
    for (size_t e = 0; e < b.elements.size(); ++e)
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                const int r = b.elements[e][static_cast<size_t>(i)], c = b.elements[e][static_cast<size_t>(j)];
                // Both triangles are entered here, unlike in the skyline, and indices drop by one
                // because Eigen counts from 0.
                if (r > 0 && c > 0) kt.emplace_back(r - 1, c - 1, b.stiff[e][static_cast<size_t>(i * 12 + j)]);
            }
    for (int j = 0; j < b.n; ++j) mt.emplace_back(j, j, b.mass[static_cast<size_t>(j)]);
    Eigen::SparseMatrix<double> K(b.n, b.n), M(b.n, b.n);
    // Triplets at the same position are summed, which is what assembles the elements.
    K.setFromTriplets(kt.begin(), kt.end());
    M.setFromTriplets(mt.begin(), mt.end());
    double first = 0, last = 0;
    for (auto _ : state) {
        // Created inside the loop so that each pass pays for its own factorization, as part of the
        // timed work; the assembly above is not timed.
        CholeskyShiftInvert op(K, M);
        const Eigen::VectorXd values = SpectraLowestModes(op, M, kModes, state);
        first = values(0);
        last = values(kModes - 1);
    }
    state.counters["f1_Hz"] = std::sqrt(first) / (2 * 3.141592653589793);
    state.counters["f12_Hz"] = std::sqrt(last) / (2 * 3.141592653589793);
    state.counters["threads"] = ProcessThreads();
}

} // namespace

// A fixed iteration count becomes part of the registered name, as "/iterations:3", and UseRealTime
// below appends "/real_time".
BENCHMARK(BM_BandEigen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LapackDsygv)->Unit(benchmark::kMillisecond)->Iterations(3);
// The skyline eigen stage writes its scratch files from a second thread: both sides on the wall clock.
BENCHMARK(BM_SkylineEigen)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SpectraShiftInvert)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    // The names must match the registered ones exactly, suffixes included; a pair with a name not
    // found is left out of the report without a message. Only the second pair is on the wall
    // clock, so only it is run again on equal cores.
    const int rc = RunWithRatios(
        argc, argv,
        {{"BM_BandEigen/iterations:3", "BM_LapackDsygv/iterations:3", 2.0},
         {"BM_SkylineEigen/iterations:2/real_time", "BM_SpectraShiftInvert/iterations:2/real_time", 2.0, {}, true}},
        "  (our skyline stage writes its scratch files on a thread of its own; the reference runs on one\n"
        "   thread)\n");
    // Nonzero for unrecognized arguments; a missed target is printed but does not change the exit
    // code.
    return rc;
}
