/*
 * Turns grid texts, clicks and drags in the structure view into grid lines, plan points and plan
 * lines, and a picked panel into a record for the wall editor. New lines take their ends from
 * FindOrAddPlanPoint and are appended by AddLine, so lines that meet at exactly equal coordinates
 * share a plan point. What must last from one mouse message to the next is kept in EstViewState:
 * the chain's stage and base point, the copy source and its preview, the picked name. A move copy
 * runs NearestSelectedPoint, MakeCopyRelative, MoveCopyPreview for the movements and
 * FinishMoveCopy, which reads m_basePoint, so the caller must have stored the base there.
 */
#include "pradel/views/EstPlanCommands.h"

#include "pradel/doc/PradelDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// ---- Grid ----

namespace {

// Line breaks do not count as blanks here; LeadingNumber skips those itself, and only at the start
// of an item.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The decimal number at the start of an item (after blanks), 0 when there is none or it is not a
// finite float. The longest prefix that reads as a number counts, as a C library conversion reads it.
float LeadingNumber(const std::string& item)
{
    size_t at = 0;
    while (at < item.size() &&
           (IsBlank(item[at]) || item[at] == '\n' || item[at] == '\r' || item[at] == '\v' || item[at] == '\f'))
        ++at;
    if (at < item.size() && item[at] == '+') ++at; // from_chars takes no plus sign
    // With the plus skipped, from_chars would accept the minus and read "+-5" as -5; two signs are
    // no number, so the item gives 0.
    if (at < item.size() && item[at] == '-' && at > 0 && item[at - 1] == '+') return 0.0f;
    float value = 0.0f;
    const char* first = item.data() + at;
    const char* last = item.data() + item.size();
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan" without an error, hence the separate test for a finite
    // value. Text left over is no error: "12x" gives 12.
    if (r.ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return value;
}

} // namespace

std::vector<float> ParseNumberList(const std::string& text)
{
    std::string t = text;
    // Removing blanks joins digits: "1 2,3" becomes "12,3" and gives 12 and 3, while "1 2" without
    // a comma keeps its blank and gives 1.
    if (t.find(',') != std::string::npos) t.erase(std::remove_if(t.begin(), t.end(), IsBlank), t.end());
    std::vector<float> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = t.find(',', start);
        // Each comma yields an item on both sides, even an empty one: "3,,4," gives 3, 0, 4, 0,
        // and an empty text gives a single 0.
        out.push_back(LeadingNumber(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string GridTextProblem(const std::string& text, int mode, const std::string& label)
{
    if (text.empty()) return {};
    std::string t = text;
    // The same blank removal as in ParseNumberList, so that the items checked here are the ones
    // converted later.
    if (t.find(',') != std::string::npos) t.erase(std::remove_if(t.begin(), t.end(), IsBlank), t.end());
    size_t start = 0;
    for (;;) {
        const size_t comma = t.find(',', start);
        std::string item = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!item.empty() && IsBlank(item.front())) item.erase(item.begin());
        while (!item.empty() && IsBlank(item.back())) item.pop_back();
        float value = 0.0f;
        // A plus is skipped only when something other than a minus follows. A lone "+" or "+-5"
        // keeps its plus, which from_chars rejects, so both are refused.
        const char* first = item.data() + (item.size() > 1 && item[0] == '+' && item[1] != '-' ? 1 : 0);
        const char* last = item.data() + item.size();
        const auto r = std::from_chars(first, last, value, std::chars_format::general);
        // The end pointer must reach the end of the item; this is what refuses "12x" and "1 2",
        // whose first digits convert without an error.
        if (item.empty() || r.ec != std::errc() || r.ptr != last || !std::isfinite(value))
            return label + " \"" + item + "\"은(는) 숫자가 아닙니다. 간격을 쉼표로 나누어 숫자로 입력하십시오.";
        if (mode == 1 && !(value > 0.0f))
            return label + " 간격 " + item + "은(는) 0보다 커야 합니다 (그리드가 되돌아갑니다).";
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
}

namespace {

// Centres the lines on 0: spacings 2 and 4 have the sum 6 and give the lines -3, -1 and 3.
std::vector<float> GridLinesOf(const std::vector<float>& spacings)
{
    float sum = 0.0f;
    for (float v : spacings) sum += v;
    std::vector<float> lines;
    lines.reserve(spacings.size() + 1);
    lines.push_back(-sum / 2.0f);
    for (float v : spacings) lines.push_back(lines.back() + v);
    return lines;
}

} // namespace

void BuildGridLines(EstViewState& s)
{
    s.m_gridX.clear();
    s.m_gridY.clear();
    if (s.m_nGridMode != 1) return;
    s.m_gridX = GridLinesOf(s.m_gridSpacingX);
    s.m_gridY = GridLinesOf(s.m_gridSpacingY);
}

bool ApplyGridLines(CPradelDoc& doc, EstViewState& s, int mode, const std::string& xText, const std::string& yText)
{
    s.m_nGridMode = mode;
    s.m_strGridX = xText;
    s.m_strGridY = yText;
    s.m_gridSpacingX.clear();
    s.m_gridSpacingY.clear();
    doc.MarkModified();
    if (s.m_strGridX.empty() || s.m_strGridY.empty()) return false;
    s.m_gridSpacingX = ParseNumberList(s.m_strGridX);
    s.m_gridSpacingY = ParseNumberList(s.m_strGridY);
    s.m_strGridX.clear();
    s.m_strGridY.clear();
    // Reads the mode and the spacings from the view state, so both must be stored before this
    // call.
    BuildGridLines(s);
    return true;
}

// ---- Plan points and lines ----

bool FindPlanPoint(const CPradelDoc& doc, EstViewState& s, float x, float y, float z)
{
    // A miss leaves m_foundPoint as an earlier search set it, so the field may be used only after
    // a true result.
    const int at = doc.FindPlanPointAt(x, y, z);
    if (at < 0) return false;
    s.m_foundPoint = doc.m_planPoints[static_cast<size_t>(at)];
    return true;
}

// The id is not reserved: until the point is appended, a second call hands out the same id.
PlanPoint MakePlanPoint(const CPradelDoc& doc, float x, float y, float z)
{
    PlanPoint p;
    p.id = NextId(doc.m_planPoints);
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

PlanPoint FindOrAddPlanPoint(CPradelDoc& doc, EstViewState& s, const Point3f& at)
{
    if (FindPlanPoint(doc, s, at.x, at.y, at.z)) return s.m_foundPoint;
    const PlanPoint p = MakePlanPoint(doc, at.x, at.y, at.z);
    doc.m_planPoints.push_back(p);
    doc.MarkModified();
    return p;
}

// Compares coordinates, not ids, so two different points at one place make no line. A vertical
// line passes, since z differs.
bool IsLineAcceptable(const PlanLine& line)
{
    return !(line.start.x == line.end.x && line.start.y == line.end.y && line.start.z == line.end.z);
}

namespace {

// Appends a line from a to b with the next id when it is acceptable.
void AddLine(CPradelDoc& doc, const PlanPoint& a, const PlanPoint& b, int sourceLine, int drawn, int signX, int signY,
             bool ownSource = false)
{
    PlanLine l;
    l.id = NextId(doc.m_planLines);
    l.start = a;
    l.end = b;
    // A line drawn by hand is its own source; the copy commands pass on the source number of the
    // original, negated for a mirror copy.
    l.sourceLine = ownSource ? l.id : sourceLine;
    l.drawn = drawn;
    l.signX = signX;
    l.signY = signY;
    if (!IsLineAcceptable(l)) return;
    doc.m_planLines.push_back(l);
    doc.MarkModified();
}

// The first plan line with this id, null when none has it.
const PlanLine* FindLine(const CPradelDoc& doc, int id)
{
    const auto it =
        std::find_if(doc.m_planLines.begin(), doc.m_planLines.end(), [id](const PlanLine& l) { return l.id == id; });
    // The pointer leads into m_planLines, so a caller that appends lines must copy the record
    // first, as both copy commands do.
    return it == doc.m_planLines.end() ? nullptr : &*it;
}

} // namespace

// ---- Line tool ----

bool PlaceLinePoint(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint pt)
{
    const std::optional<Point3f> g = SnapToGrid(s, p, pt);
    if (!g) return false;
    const PlanPoint q = FindOrAddPlanPoint(doc, s, *g);
    // A click does not advance the stage; MoveRubberBand does. A second click without a movement
    // in between therefore just sets the base point anew. Once the stage is kLineStageEndLine it
    // stays there, so each further click can add a line until EndLineChain.
    if (s.m_nLineStage == kLineStageFirstPoint) {
        s.m_basePoint = q;
        s.m_cursorPoint = *g;
        s.m_bRubberBand = 1;
    } else if (s.m_nLineStage == kLineStageEndLine) {
        PlanLine l;
        l.start = s.m_basePoint;
        l.end = q;
        // AddLine does not report a refusal, so the test is made here as well: a click on the base
        // point's own node adds nothing and leaves the chain where it was.
        if (IsLineAcceptable(l)) {
            AddLine(doc, s.m_basePoint, q, 0, 1, 1, 1, true);
            s.m_basePoint = q;
        }
    }
    return true;
}

bool MoveRubberBand(EstViewState& s, const Projection& p, WinPoint pt)
{
    const std::optional<Point3f> g = SnapToGrid(s, p, pt);
    if (!g) return false;
    s.m_cursorPoint = *g;
    s.m_nLineStage = kLineStageEndLine;
    return true;
}

void EndLineChain(EstViewState& s)
{
    s.m_bRubberBand = 0;
    s.m_nLineStage = kLineStageFirstPoint;
}

// ---- Move copy ----

PlanPoint NearestSelectedPoint(const CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint pt)
{
    s.m_copySource.clear();
    PlanPoint best;
    double bestDistance = 0.0;
    bool any = false;
    for (int id : doc.m_selPoints) {
        const int at = doc.FindPlanPointIndex(id);
        if (at < 0) continue;
        const PlanPoint& q = doc.m_planPoints[static_cast<size_t>(at)];
        s.m_copySource.push_back(q);
        const WinPoint w = ProjectPoint(s, p, q.x, q.y, q.z);
        const double dx = static_cast<double>(w.x) - pt.x, dy = static_cast<double>(w.y) - pt.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The first point found is taken at whatever distance; after it, "less or equal" lets the
        // later of two equally near points win.
        if (!any || d <= bestDistance) {
            best = q;
            bestDistance = d;
            any = true;
        }
    }
    return best;
}

void MakeCopyRelative(EstViewState& s, const PlanPoint& base)
{
    // The source now holds offsets, so this may run once per drag; a second run would subtract the
    // base again. z stays absolute: with the base at (2, 1), a point (5, 1, 3) becomes (3, 0, 3).
    for (PlanPoint& q : s.m_copySource) {
        q.x -= base.x;
        q.y -= base.y;
    }
    s.m_copyPreview = s.m_copySource;
}

void MoveCopyPreview(EstViewState& s, const Projection& p, WinPoint pt)
{
    const std::optional<std::array<double, 3>> u = UnprojectPoint(s, p, pt);
    if (!u) return;
    const size_t n = std::min(s.m_copyPreview.size(), s.m_copySource.size());
    for (size_t k = 0; k < n; ++k) {
        // Computed from the source offsets each time, not from the last preview, so no rounding
        // builds up over a drag. An offset of (3, 0) with the cursor at (10, 4) gives (13, 4).
        s.m_copyPreview[k].x = static_cast<float>((*u)[0] + s.m_copySource[k].x);
        s.m_copyPreview[k].y = static_cast<float>((*u)[1] + s.m_copySource[k].y);
    }
}

void FinishMoveCopy(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint pt)
{
    // Cleared before snapping, so the preview ends even when there is no grid node to copy to.
    s.m_copySource.clear();
    s.m_copyPreview.clear();
    const std::optional<Point3f> g = SnapToGrid(s, p, pt);
    if (!g) return;
    s.m_cursorPoint = *g;
    // In the plane: a raised point taken as the base must not carry the copies below the ground.
    MoveCopySelection(doc, s, g->x - s.m_basePoint.x, g->y - s.m_basePoint.y, 0.0f);
}

void MoveCopySelection(CPradelDoc& doc, EstViewState& s, float dx, float dy, float dz)
{
    const std::vector<int> ids = doc.m_selLines;
    for (int id : ids) {
        const PlanLine* found = FindLine(doc, id);
        if (!found) continue;
        const PlanLine l = *found; // the list grows below
        // Two selected lines that meet stay joined: the shared end gets the same sum both times,
        // so the second line finds the point the first one added.
        const PlanPoint a = FindOrAddPlanPoint(doc, s, {l.start.x + dx, l.start.y + dy, l.start.z + dz});
        const PlanPoint b = FindOrAddPlanPoint(doc, s, {l.end.x + dx, l.end.y + dy, l.end.z + dz});
        AddLine(doc, a, b, l.sourceLine, 0, l.signX, l.signY);
    }
}

// ---- Mirror copy ----

void MirrorCopySelection(CPradelDoc& doc, EstViewState& s, int axis, float c, float offset,
                         platform::IMessages& messages)
{
    if (doc.m_selLines.empty() && doc.m_selPoints.empty()) {
        messages.Info(kNothingSelected);
        return;
    }
    // Half the offset moves the mirror line, so the copy moves by the whole of it. With c = 10 and
    // offset = 4, t is 12 and x = 7 goes to 24 - 7 = 17, which is 4 beyond its image 13 about c.
    const float t = c + offset / 2.0f;
    const bool aboutX = axis == 1; // the mirror line x = t
    auto mirror = [&](const PlanPoint& q) {
        return aboutX ? Point3f{2.0f * t - q.x, q.y, q.z} : Point3f{q.x, 2.0f * t - q.y, q.z};
    };
    const std::vector<int> ids = doc.m_selLines;
    for (int id : ids) {
        const PlanLine* found = FindLine(doc, id);
        if (!found) continue;
        const PlanLine l = *found;
        // Without an offset, a line on the mirror line is its own image and would be appended a
        // second time on top of itself.
        if (offset == 0.0f) {
            if (aboutX && l.start.x == c && l.end.x == c) continue;
            if (!aboutX && l.start.y == c && l.end.y == c) continue;
        }
        const PlanPoint a = FindOrAddPlanPoint(doc, s, mirror(l.start));
        const PlanPoint b = FindOrAddPlanPoint(doc, s, mirror(l.end));
        AddLine(doc, a, b, -l.sourceLine, 0, aboutX ? -l.signX : l.signX, aboutX ? l.signY : -l.signY);
    }
    doc.m_selLines.clear();
    doc.m_selPoints.clear();
}

// ---- Super-element tool ----

UnitPlane FindPickedUnitPlane(const CPradelDoc& doc, const EstViewState& s)
{
    for (const UnitPlane& u : doc.m_unitPlanesIdx)
        if (u.id == s.m_nPickedName) return u;
    return UnitPlane{};
}

WallEditRecord BuildPickedPlane(const CPradelDoc& doc, const EstViewState& s)
{
    WallEditRecord r;
    const UnitPlane u = FindPickedUnitPlane(doc, s);
    if (u.id == 0 || !u.usable) return r;
    // All four corners are fetched before the record is filled, so a missing corner returns it
    // with id 0, which PickWallForEditor takes as no wall.
    std::array<PlanPoint, 4> corners{};
    for (int k = 0; k < 4; ++k) {
        const PlanPoint* c = doc.PanelCorner(u, k);
        if (!c) return r;
        corners[static_cast<size_t>(k)] = *c;
    }
    r.id = u.id;
    r.sourceLine = u.sourceLine;
    r.height = u.height;
    r.firstOfHeight = u.firstOfHeight;
    r.baseWall = u.baseWall;
    r.meshNumber = u.meshNumber;
    r.signX = u.signX;
    r.signY = u.signY;
    r.openings = u.openings;
    for (const PlanPoint& c : corners) {
        r.centre.x += c.x / 4.0f;
        r.centre.y += c.y / 4.0f;
        r.centre.z += c.z / 4.0f;
    }
    // Needs the finished centre, hence a second loop. Corners at x = 0, 4, 4, 0 have the centre 2
    // and become -2, 2, 2, -2.
    for (size_t k = 0; k < 4; ++k) {
        PlanPoint& out = r.corner[k];
        out.id = corners[k].id;
        out.x = corners[k].x - r.centre.x;
        out.y = corners[k].y - r.centre.y;
        out.z = corners[k].z - r.centre.z;
    }
    return r;
}

// The order of the points sets the direction: (0,0,0), (1,0,0), (1,1,0), counter-clockwise seen
// from above, gives (0, 0, 1).
Point3f TriangleNormal(const Point3f& p0, const Point3f& p1, const Point3f& p2)
{
    const double ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
    const double bx = p1.x - p2.x, by = p1.y - p2.y, bz = p1.z - p2.z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Points that coincide or lie on one line have no normal; the negated test also catches a
    // length that is not a number.
    if (!(len > 0.0) || !std::isfinite(len)) return {};
    return {static_cast<float>(nx / len), static_cast<float>(ny / len), static_cast<float>(nz / len)};
}

void PointAtPlane(EstViewState& s, const WallEditRecord& r)
{
    auto pos = [](const PlanPoint& q) { return Point3f{q.x, q.y, q.z}; };
    // The corners are relative to the centre, which does not matter here: the normal depends on
    // differences alone.
    const Point3f n = TriangleNormal(pos(r.corner[0]), pos(r.corner[1]), pos(r.corner[2]));
    const Point3f m = r.centre;
    const double a = std::atan2(n.y, n.x);
    const double d = s.m_labelOffset;
    const double b = 15.0 * d;
    const float z = static_cast<float>(m.z - 15.0 * d * n.z);
    // The tip is the centre; the two other corners lie 15 label offsets back against the normal's
    // heading, 0.1 radian to either side. For the normal (1, 0, 0) and an offset of 0.2 they are
    // at about x - 2.99 and y -/+ 0.30, at the centre's height.
    s.m_arrow = {m.x,
                 m.y,
                 m.z,
                 static_cast<float>(m.x - b * std::cos(a + 0.1)),
                 static_cast<float>(m.y - b * std::sin(a + 0.1)),
                 z,
                 static_cast<float>(m.x - b * std::cos(a - 0.1)),
                 static_cast<float>(m.y - b * std::sin(a - 0.1)),
                 z};
    s.m_bShowArrow = 1;
}

void PickWallForEditor(CPradelDoc& doc, EstViewState& s, IEstViewHost& host, WinPoint pt)
{
    // PickObject leaves the name alone when it hits nothing, so without this reset a miss would
    // reopen the wall picked before.
    s.m_nPickedName = 0;
    host.PickObject(pt);
    if (s.m_nPickedName == 0) return;
    const WallEditRecord record = BuildPickedPlane(doc, s);
    // The opening count and the pointer change only once the editor has taken the record; a
    // refusal leaves both as they were.
    if (record.id != 0 && host.OpenWallEditor(record)) {
        s.m_nOpeningCount -= static_cast<int>(record.openings.size());
        PointAtPlane(s, record);
    }
    host.Invalidate();
}
