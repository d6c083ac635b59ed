// The bounds of shifted copies in the solver input.
#include "formats/Copies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace formats {

void ShiftPoint(const RecordReader& in, int k, double dx, double dy, double dz, double& x, double& y, double& z)
{
    // The point passed in must be the original one, since the whole of k shifts is added: with k =
    // 3 and dx = 2, x = 1 becomes 7. An overflowing product turns infinite and is caught below.
    x += k * dx;
    y += k * dy;
    z += k * dz;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        in.Fail("copy " + std::to_string(k) + " lies outside the range of coordinates");
}

void CheckCopyIds(const RecordReader& in, int id, int ncopy)
{
    // Widened before adding, since the sum could overflow an int: id 2147483647 passes with no
    // copies and fails with one.
    if (static_cast<long long>(id) + ncopy > std::numeric_limits<int>::max())
        in.Fail("copy ids beyond " + std::to_string(std::numeric_limits<int>::max()));
}

void CheckElementCopies(const RecordReader& in, int id, int ncopy, std::size_t existing)
{
    // The id is widened before its sign is dropped, because the lowest int has no positive
    // counterpart.
    if (static_cast<long long>(ncopy) > kMaxRecordCount - std::abs(static_cast<long long>(id)))
        in.Fail("copy ids beyond the range of ids");
    // The 1 is the record itself. ncopy must not be negative, as the cast would wrap it.
    if (existing + static_cast<std::size_t>(ncopy) + 1 > static_cast<std::size_t>(kMaxRecordCount))
        in.Fail("more than " + std::to_string(kMaxRecordCount) + " elements of this kind");
}

void AddPlacementEntries(const RecordReader& in, long long& entries, int ncopy, int jnum)
{
    // A record with jnum = 0 and two copies still adds 3; with jnum = 4 it adds 12.
    entries += (static_cast<long long>(ncopy) + 1) * std::max(jnum, 1);
    if (entries > kMaxRecordCount)
        in.Fail("placements and their copies exceed " + std::to_string(kMaxRecordCount) + " node entries");
}

void AddOpeningEntries(const RecordReader& in, long long& entries, int ncopy, int nopen)
{
    entries += (static_cast<long long>(ncopy) + 1) * nopen;
    if (entries > kMaxOpeningEntries)
        in.Fail("more than " + std::to_string(kMaxOpeningEntries) + " openings in all shells with openings");
}

} // namespace formats
