/*
 * Computes the size text, projection extent and turning angle for one wall from its values and
 * corners alone, keeping no state.
 */
#include "pradel/views/ELEScene.h"

#include <charconv>
#include <cmath>

namespace ele {
namespace {

// printf's %g of a float, without the user's decimal separator.
std::string FormatG(float value)
{
    // Six significant digits also hide float rounding: 2.8f widens to 2.79999995 and prints as
    // 2.8.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

} // namespace

std::string WallSizeText(float height, float width)
{
    return "Height:" + FormatG(height) + "  Width:" + FormatG(width);
}

float HalfDiagonal(const WallEditRecord& wall)
{
    const PlanPoint& a = wall.corner[0];
    const PlanPoint& c = wall.corner[2];
    // A wall 4 wide and 3 high has a diagonal of 5 and gives 2.5.
    const float dx = c.x - a.x, dy = c.y - a.y, dz = c.z - a.z;
    return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

double FacingRotZ(const WallEditRecord& wall)
{
    const PlanPoint& a = wall.corner[0];
    const PlanPoint& d = wall.corner[3];
    // Negated to undo the line's own angle: a base line towards +y lies at 90 degrees and gives
    // -90.
    return -std::atan2(static_cast<double>(d.y - a.y), static_cast<double>(d.x - a.x)) * 57.29577951308232;
}

} // namespace ele
