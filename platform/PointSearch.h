#pragma once
// The suite's one rule for "the same point" in model coordinates, and a spatial index that applies it.
// The solver uses it when shifted copies look for existing nodes, the post-processor when it repeats
// that reading and when it matches result points; both must find the same node for the same point.
// Plain code, no Qt.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Two points are the same point when they differ by less than this on every axis (model units, cm).
constexpr double kSamePointTolerance = 0.0001;

// |a - b| < kSamePointTolerance on x, y and z.
bool SamePoint(double ax, double ay, double az, double bx, double by, double bz);

// Points appended one by one, each known by its 0-based position. Find answers "the first point, in
// append order, that is the same point as (x, y, z)" without scanning every point.
class PointIndex {
public:
    // Appends a point; its position is the number of points before it.
    void Add(double x, double y, double z);
    // Position of the first matching point, -1 when none. `compared`, when given, receives how many
    // points were compared on the way.
    int Find(double x, double y, double z, std::size_t* compared = nullptr) const;
    std::size_t Size() const { return points_.size(); }
    void Clear();

private:
    struct Key {
        long long i, j, k;
        bool operator==(const Key&) const = default;
    };
    // A cell that holds points: the hash of its key (the key itself is that of its first point), its
    // first and last position; the positions between are chained through next_ in increasing order.
    // first < 0: an empty slot.
    struct Slot {
        std::uint64_t hash;
        int first, last;
    };
    struct Point {
        double x, y, z;
    };
    static Key Cell(double x, double y, double z);
    static std::uint64_t Hash(const Key& key);
    // The slot of `key` (whose hash is `hash`): the one holding it or the empty one where it would go.
    std::size_t SlotOf(const Key& key, std::uint64_t hash) const;
    void Grow();

    std::vector<Point> points_;
    std::vector<int> next_;   // per position: the next position in its cell, -1 after the last
    std::vector<Slot> slots_; // open addressing, linear probing; a power of two, at most half full
    std::size_t usedSlots_ = 0;
};

} // namespace platform
