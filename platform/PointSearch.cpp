#include "platform/PointSearch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {
// Cells four times the tolerance wide, centred on the multiples of their width: two points closer than
// the tolerance lie in the same or in neighbouring cells even after rounding, and a point on a round
// value (a multiple of a hundredth, as model coordinates mostly are) lies in the middle half of its
// cell, so that only its own cell can hold its same points.
constexpr double kCellSize = 4 * kSamePointTolerance;
// From 2^39 on, neighbouring doubles are more than the tolerance apart (their spacing is 2^-13, about
// 1.2e-4): two coordinates there are the same only when they are equal. Each value then gets a cell of
// its own, its magnitude's bit pattern (negated for negative values), which lies far outside the cell numbers below
// 2^40 (about +-2.7e15), so far-out points spread over cells as near ones do instead of piling up in one.
constexpr double kExactFrom = 1099511627776.0; // 2^40

long long CellOf(double v)
{
    if (std::abs(v) < kExactFrom) return static_cast<long long>(std::floor(v / kCellSize + 0.5));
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

std::uint64_t PointIndex::Hash(const Key& key)
{
    std::uint64_t h = Mix(static_cast<std::uint64_t>(key.i));
    h = Mix(h ^ static_cast<std::uint64_t>(key.j));
    return Mix(h ^ static_cast<std::uint64_t>(key.k));
}

std::size_t PointIndex::SlotOf(const Key& key, std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = static_cast<std::size_t>(hash) & mask;
    for (;; s = (s + 1) & mask) {
        const Slot& slot = slots_[s];
        if (slot.first < 0) return s;
        if (slot.hash == hash) {
            const Point& p = points_[static_cast<std::size_t>(slot.first)];
            if (Cell(p.x, p.y, p.z) == key) return s;
        }
    }
}

void PointIndex::Grow()
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, -1, -1});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
        if (o.first < 0) continue;
        std::size_t s = static_cast<std::size_t>(o.hash) & mask;
        while (slots_[s].first >= 0) s = (s + 1) & mask; // the cells are distinct
        slots_[s] = o;
    }
}

void PointIndex::Add(double x, double y, double z)
{
    if (2 * (usedSlots_ + 1) > slots_.size()) Grow();
    const int position = static_cast<int>(points_.size());
    const Key key = Cell(x, y, z);
    const std::uint64_t hash = Hash(key);
    Slot& slot = slots_[SlotOf(key, hash)];
    if (slot.first < 0) {
        slot = {hash, position, position};
        ++usedSlots_;
    } else {
        next_[static_cast<std::size_t>(slot.last)] = position;
        slot.last = position;
    }
    points_.push_back({x, y, z});
    next_.push_back(-1);
}

namespace {
// Below 2^30 the cell number of a coordinate is off by far less than a hundredth of a cell. Its same
// points lie within a quarter of a cell of it: in its own cell only when it lies in the middle half of
// the cell (a hundredth of a cell kept as margin), else also in the neighbour on its side.
constexpr double kNarrowBelow = 1073741824.0; // 2^30
constexpr double kMargin = 0.01;              // cells

// The cells along one axis that may hold a point within the tolerance of `v`, whose cell is `c`:
// their offsets from c in from .. to.
void Neighbours(double v, long long c, int& from, int& to)
{
    if (std::abs(v) >= kExactFrom) {
        from = to = 0; // same only when equal: its own cell
    } else if (std::abs(v) < kNarrowBelow) {
        const double frac = v / kCellSize + 0.5 - static_cast<double>(c); // 0 .. 1 within the cell
        from = frac < 0.25 + kMargin ? -1 : 0;
        to = frac > 0.75 - kMargin ? 1 : 0;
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
    if (slots_.empty()) {
        if (compared) *compared = 0;
        return best;
    }
    for (long long di = fromI; di <= toI; ++di)
        for (long long dj = fromJ; dj <= toJ; ++dj)
            for (long long dk = fromK; dk <= toK; ++dk) {
                const Key key{c.i + di, c.j + dj, c.k + dk};
                const Slot& slot = slots_[SlotOf(key, Hash(key))];
                for (int p = slot.first; p >= 0; p = next_[static_cast<std::size_t>(p)]) {
                    if (best >= 0 && p >= best) break; // a cell's positions are chained in increasing order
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
    next_.clear();
    slots_.clear();
    usedSlots_ = 0;
}

} // namespace platform
