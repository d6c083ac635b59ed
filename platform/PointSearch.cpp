#include "platform/PointSearch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {
// Cells twice the tolerance wide: two points closer than the tolerance lie in the same or in
// neighbouring cells even after rounding.
constexpr double kCellSize = 2 * kSamePointTolerance;
// From 2^39 on, neighbouring doubles are more than the tolerance apart (their spacing is 2^-13, about
// 1.2e-4): two coordinates there are the same only when they are equal. Each value then gets a cell of
// its own, its magnitude's bit pattern (negated for negative values), which lies far outside the cell numbers below
// 2^40 (about +-5.5e15), so far-out points spread over cells as near ones do instead of piling up in one.
constexpr double kExactFrom = 1099511627776.0; // 2^40

long long CellOf(double v)
{
    if (std::abs(v) < kExactFrom) return static_cast<long long>(std::floor(v / kCellSize));
    if (!std::isfinite(v)) return 0; // never the same point as anything
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    const auto magnitude = static_cast<long long>(bits & 0x7fffffffffffffffULL); // at least 0x4270... here
    return v < 0 ? -magnitude : magnitude;
}
} // namespace

bool SamePoint(double ax, double ay, double az, double bx, double by, double bz)
{
    return std::abs(ax - bx) < kSamePointTolerance && std::abs(ay - by) < kSamePointTolerance &&
           std::abs(az - bz) < kSamePointTolerance;
}

PointIndex::Key PointIndex::Cell(double x, double y, double z) { return {CellOf(x), CellOf(y), CellOf(z)}; }

namespace {
// The finaliser of splitmix64: every input bit moves every output bit, so that cell numbers with
// common low bits (regular grids, bit patterns of far-out coordinates) still spread over the buckets.
std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}
} // namespace

std::size_t PointIndex::KeyHash::operator()(const Key& key) const
{
    std::uint64_t h = Mix(static_cast<std::uint64_t>(key.i));
    h = Mix(h ^ static_cast<std::uint64_t>(key.j));
    h = Mix(h ^ static_cast<std::uint64_t>(key.k));
    return static_cast<std::size_t>(h);
}

void PointIndex::Add(double x, double y, double z)
{
    cells_[Cell(x, y, z)].push_back(static_cast<int>(points_.size()));
    points_.push_back({x, y, z});
}

namespace {
// Below 2^30 the cell number of a coordinate is off by far less than a hundredth of a cell, so a point
// that is not within a hundredth of a cell of its cell's middle has its same points in its own cell
// and the neighbour on its side only.
constexpr double kNarrowBelow = 1073741824.0; // 2^30
constexpr double kMargin = 0.01;              // cells

// The cells along one axis that may hold a point within the tolerance of `v`, whose cell is `c`:
// their offsets from c in from .. to.
void Neighbours(double v, long long c, int& from, int& to)
{
    if (std::abs(v) >= kExactFrom) {
        from = to = 0; // same only when equal: its own cell
    } else if (std::abs(v) < kNarrowBelow) {
        const double frac = v / kCellSize - static_cast<double>(c); // 0 .. 1 within the cell
        from = frac < 0.5 + kMargin ? -1 : 0;
        to = frac > 0.5 - kMargin ? 1 : 0;
    } else {
        from = -1;
        to = 1;
    }
}
} // namespace

int PointIndex::Find(double x, double y, double z, std::size_t* compared) const
{
    std::size_t count = 0;
    const Key c = Cell(x, y, z);
    int fromI, toI, fromJ, toJ, fromK, toK;
    Neighbours(x, c.i, fromI, toI);
    Neighbours(y, c.j, fromJ, toJ);
    Neighbours(z, c.k, fromK, toK);
    int best = -1;
    for (long long di = fromI; di <= toI; ++di)
        for (long long dj = fromJ; dj <= toJ; ++dj)
            for (long long dk = fromK; dk <= toK; ++dk) {
                const auto it = cells_.find(Key{c.i + di, c.j + dj, c.k + dk});
                if (it == cells_.end()) continue;
                for (int p : it->second) {
                    if (best >= 0 && p >= best) break; // positions are stored in increasing order
                    const Point& q = points_[static_cast<std::size_t>(p)];
                    ++count;
                    if (SamePoint(q.x, q.y, q.z, x, y, z)) best = p;
                }
            }
    if (compared) *compared = count;
    return best;
}

void PointIndex::Clear()
{
    points_.clear();
    cells_.clear();
}

} // namespace platform
