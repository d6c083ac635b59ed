// The contour engine cutting shell faces as the post-processor does: one engine over the value range,
// one ContourRectangle per face, the caller's arrays emptied after each face. Reported in quads per
// second; there is no reference to compare with yet, so this is the base for later work.
#include "vint/GlPostTools.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct Face {
    CHomo3DP p[4];
    double s[4];
};

// A seeded mesh-like set of faces: convex quadrilaterals of one size scattered over the model.
std::vector<Face> MakeFaces(int count, double lo, double hi)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Face> faces(static_cast<std::size_t>(count));
    const double span = hi - lo;
    for (Face& f : faces) {
        const double cx = 1000 * unit(rng), cy = 1000 * unit(rng);
        for (int i = 0; i < 4; ++i) {
            const double angle = (i + 0.3 * unit(rng)) * M_PI / 2;
            f.p[i] = CHomo3DP(cx + 10 * std::cos(angle), cy + 10 * std::sin(angle), 0);
        }
        // A smooth stress field over the model, slightly beyond the scale at its peaks; one corner in
        // ten snapped to a knot.
        for (int i = 0; i < 4; ++i) {
            const double x = f.p[i].x, y = f.p[i].y;
            f.s[i] = lo + span * (0.5 + 0.55 * std::sin(x / 150.0) * std::cos(y / 100.0));
            if (unit(rng) < 0.1) f.s[i] = lo + std::round((f.s[i] - lo) / span * 23) * span / 23;
        }
    }
    return faces;
}

void BM_ContourRectangle(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<Face> faces = MakeFaces(count, -350.0, 1200.0);
    std::vector<int> sizes;
    std::vector<GlVtxInfo> vertices;
    std::size_t polygons = 0;
    for (auto _ : state) {
        CGlContourEngine engine(-350.0, 1200.0);
        for (const Face& f : faces) {
            engine.ContourRectangle(f.s[0], f.s[1], f.s[2], f.s[3], f.p[0], f.p[1], f.p[2], f.p[3], 0, 0, 0, 0, sizes,
                                    vertices);
            polygons += sizes.size();
            sizes.clear();
            vertices.clear();
        }
        benchmark::DoNotOptimize(polygons);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.counters["polygons/quad"] = static_cast<double>(polygons) / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_ContourRectangle)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
