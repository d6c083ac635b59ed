// Wall openings: checks, construction, undo and the commit to every panel of a wall's line.
#include "pradel/mesh/Openings.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mesh {

namespace {

// Turns the typed position and size of a wall opening into four corner points and copies them to
// the panels of the wall's line. AddOpening checks the values against the wall, builds the corners
// with MakeOpening and appends them to a list, from which UndoOpening removes the latest.
// CommitWallOpenings then mirrors, trims and shifts that list for each usable panel of the line.
// Until the commit the corners are relative to the centre of the wall; afterwards they are model
// coordinates.
float Distance3(const PlanPoint& a, const PlanPoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Text without a leading number gives 0, and anything after the number is ignored, so "12cm" reads
// as 12. Blanks and a plus sign are skipped by hand because from_chars accepts neither.
double ParseOpeningValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    (void)ptr;
    // from_chars also reads "inf" and "nan", which must not get through as sizes.
    return ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

float WallHeight(const WallEditRecord& wall) { return Distance3(wall.corner[0], wall.corner[1]); }
float WallWidth(const WallEditRecord& wall) { return Distance3(wall.corner[0], wall.corner[3]); }

// Returns the message for the first failed check, or nullptr when the opening fits. In a wall 400
// wide, x = 350 with w = 60 ends at 410 and is refused for its width. The negated tests also
// refuse values that are not numbers.
const char* CheckOpening(double x, double y, double h, double w, float width, float height)
{
    if (!(x >= 0) || x > width) return kOpeningXInvalid;
    if (!(y >= 0) || y > height) return kOpeningYInvalid;
    // An opening without width or height (or running backwards) is refused with the size messages.
    if (!(w > 0) || x + w > width) return kOpeningWidthOutOfRange;
    if (!(h > 0) || y + h > height) return kOpeningHeightOutOfRange;
    return nullptr;
}

// The point at distance d from corner 0 towards corner 3, at the height of corner 0. The step is
// first tried towards larger x and reversed if that leaves the wall.
Point3f PointAlongBase(const WallEditRecord& wall, float d)
{
    const PlanPoint& c0 = wall.corner[0];
    const PlanPoint& c3 = wall.corner[3];
    if (c0.x == c3.x) return {c0.x, c0.y <= c3.y ? c0.y + d : c0.y - d, c0.z};
    const float m = (c3.y - c0.y) / (c3.x - c0.x);
    const float dx = std::sqrt(d * d / (1.0f + m * m));
    float x = c0.x + dx;
    if (!(x >= std::min(c0.x, c3.x) && x <= std::max(c0.x, c3.x))) x = c0.x - dx;
    return {x, (x - c0.x) * m + c0.y, c0.z};
}

OpeningRecord MakeOpening(const WallEditRecord& wall, double x, double y, double h, double w)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fh = static_cast<float>(h), fw = static_cast<float>(w);
    const Point3f p = PointAlongBase(wall, fx);
    const Point3f q = PointAlongBase(wall, fx + fw);
    OpeningRecord o;
    // The order is lower start, upper start, upper end, lower end, and the mesh division relies on
    // it. With the base at -150, y = 90 and h = 120 give heights of -60 and 60.
    o.corner = {Point3f{p.x, p.y, p.z + fy}, Point3f{p.x, p.y, p.z + fy + fh}, Point3f{q.x, q.y, q.z + fy + fh},
                Point3f{q.x, q.y, q.z + fy}};
    return o;
}

bool AddOpening(std::vector<OpeningRecord>& openings, const WallEditRecord& wall, double x, double y, double h,
                double w, platform::IMessages& msgs)
{
    if (const char* refusal = CheckOpening(x, y, h, w, WallWidth(wall), WallHeight(wall))) {
        msgs.Info(refusal);
        return false;
    }
    openings.push_back(MakeOpening(wall, x, y, h, w));
    return true;
}

bool UndoOpening(std::vector<OpeningRecord>& openings)
{
    if (openings.empty()) return false;
    openings.pop_back();
    return true;
}

// The result depends on the mode: 1 adds and returns n, 0 subtracts and returns the new total, and
// other modes change nothing and return mode - 1.
int AdjustOpeningCount(EstViewState& state, int mode, int n)
{
    if (mode == 1) {
        state.m_nOpeningCount += n;
        return n;
    }
    if (mode == 0) {
        state.m_nOpeningCount -= n;
        return state.m_nOpeningCount;
    }
    return mode - 1;
}

Point3f PanelCentre(const CPradelDoc& doc, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= doc.m_unitPlanesIdx.size()) return {};
    const UnitPlane& p = doc.m_unitPlanesIdx[static_cast<size_t>(index)];
    Point3f sum;
    for (int k = 0; k < 4; ++k) {
        const PlanPoint* c = doc.PanelCorner(p, k);
        if (!c) return {};
        sum.x += c->x;
        sum.y += c->y;
        sum.z += c->z;
    }
    return {sum.x / 4.0f, sum.y / 4.0f, sum.z / 4.0f};
}

void CommitWallOpenings(CPradelDoc& doc, EstViewState& state, const WallEditRecord& wall)
{
    // Counted once for the wall, not once per panel that receives the openings.
    AdjustOpeningCount(state, 1, static_cast<int>(wall.openings.size()));
    const float bottom = wall.corner[0].z; // the wall's bottom, relative to its centre
    const int line = std::abs(wall.sourceLine);
    for (size_t i = 0; i < doc.m_unitPlanesIdx.size(); ++i) {
        const UnitPlane& p = doc.m_unitPlanesIdx[i];
        if (std::abs(p.sourceLine) != line || !p.usable) continue;
        // The product is the mirroring of the panel relative to the edited wall, so equal signs
        // leave the coordinate as it is.
        const float sx = static_cast<float>(p.signX * wall.signX);
        const float sy = static_cast<float>(p.signY * wall.signY);
        auto mapped = [&](OpeningRecord o) {
            for (Point3f& c : o.corner) {
                c.x *= sx;
                c.y *= sy;
            }
            return o;
        };
        std::vector<OpeningRecord> list;
        float top = -INFINITY;
        for (const OpeningRecord& o : wall.openings) {
            list.push_back(mapped(o));
            top = std::max(top, list.back().corner[1].z);
        }
        // Only a panel too low for the highest opening needs the list rebuilt. With a panel height
        // of 250, an opening from 90 to 280 is cut at 249 and one starting at 260 is dropped.
        if (!list.empty() && top - bottom >= p.height) {
            list.clear();
            for (const OpeningRecord& o : wall.openings) {
                if (!(o.corner[0].z - bottom < p.height)) continue;
                OpeningRecord m = mapped(o);
                if (o.corner[1].z - bottom >= p.height) m.corner[1].z = m.corner[2].z = bottom + p.height - 1;
                list.push_back(m);
            }
        }
        Point3f centre = PanelCentre(doc, static_cast<int>(i));
        // Heights are relative to the centre of the edited wall, so half the difference lines up
        // the bottoms. For a wall of 300 and a panel of 250, the panel centre at 125 is raised to
        // 150, and the bottom at -150 lands on 0.
        if (wall.height != p.height) centre.z += (wall.height - p.height) / 2;
        for (OpeningRecord& o : list)
            for (Point3f& c : o.corner) {
                c.x += centre.x;
                c.y += centre.y;
                c.z += centre.z;
            }
        doc.m_unitPlanesIdx[i].openings = list;
        // The list is copied to the first array and moved only here, after its last use.
        if (i < doc.m_unitPlanes.size()) doc.m_unitPlanes[i].openings = std::move(list);
    }
    doc.MarkModified();
}

} // namespace mesh
