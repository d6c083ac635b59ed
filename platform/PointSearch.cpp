#include "platform/PointSearch.h"

#include <cmath>
#include <functional>

namespace platform {

namespace {
// Cells twice the tolerance wide: two points closer than the tolerance lie in the same or in
// neighbouring cells even after rounding.
constexpr double kCellSize = 2 * kSamePointTolerance;

long long CellOf(double v)
{
    const double c = std::floor(v / kCellSize);
    // Far-out (or not finite) coordinates share the outermost cells; still correct, only slower.
    if (!(c > -1e15)) return -1000000000000000LL;
    if (c > 1e15) return 1000000000000000LL;
    return static_cast<long long>(c);
}
} // namespace

bool SamePoint(double ax, double ay, double az, double bx, double by, double bz)
{
    return std::abs(ax - bx) < kSamePointTolerance && std::abs(ay - by) < kSamePointTolerance &&
           std::abs(az - bz) < kSamePointTolerance;
}

PointIndex::Key PointIndex::Cell(double x, double y, double z) { return {CellOf(x), CellOf(y), CellOf(z)}; }

std::size_t PointIndex::KeyHash::operator()(const Key& key) const
{
    std::size_t h = std::hash<long long>()(key.i);
    h = h * 1000003u ^ std::hash<long long>()(key.j);
    h = h * 1000003u ^ std::hash<long long>()(key.k);
    return h;
}

void PointIndex::Add(double x, double y, double z)
{
    cells_[Cell(x, y, z)].push_back(static_cast<int>(points_.size()));
    points_.push_back({x, y, z});
}

int PointIndex::Find(double x, double y, double z) const
{
    const Key c = Cell(x, y, z);
    int best = -1;
    for (long long di = -1; di <= 1; ++di)
        for (long long dj = -1; dj <= 1; ++dj)
            for (long long dk = -1; dk <= 1; ++dk) {
                const auto it = cells_.find(Key{c.i + di, c.j + dj, c.k + dk});
                if (it == cells_.end()) continue;
                for (int p : it->second) {
                    if (best >= 0 && p >= best) break; // positions are stored in increasing order
                    const Point& q = points_[static_cast<std::size_t>(p)];
                    if (SamePoint(q.x, q.y, q.z, x, y, z)) best = p;
                }
            }
    return best;
}

void PointIndex::Clear()
{
    points_.clear();
    cells_.clear();
}

} // namespace platform
