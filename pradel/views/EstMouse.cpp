/*
 * Turns mouse events on the structure view into changes to the view state and the document's
 * selections. The handlers at the end switch on m_nToolMode: a press records an anchor in
 * m_ptDown, moves rotate, zoom, pan or stretch a rectangle from it, and a release applies the
 * selection. They rest on the column-major matrices at the top, which carry plan points to window
 * pixels and back. ProjectPoint and BeginUnproject both overwrite the matrices and viewport kept
 * in the state, so UnprojectWindowPoint must follow the call whose matrices it needs.
 */
#include "pradel/views/EstMouse.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstPlanCommands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// ---- Matrices ----

Mat4 Mat4::Identity()
{
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

// Column-major storage puts the offset in elements 12 to 14, the fourth column, where the vector
// product multiplies it by w.
Mat4 Mat4::Translation(double x, double y, double z)
{
    Mat4 r = Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// Counter-clockwise about the axis seen from its tip: 90 degrees about z takes (1, 0, 0) to (0, 1,
// 0). The axis need not have unit length.
Mat4 Mat4::Rotation(double degrees, double ax, double ay, double az)
{
    Mat4 r = Identity();
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    // A zero axis has no direction to normalise, so it gives no rotation instead of a division by
    // zero.
    if (len == 0.0) return r;
    const double x = ax / len, y = ay / len, z = az / len;
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    // Column by column.
    r.m[0] = x * x * t + c;
    r.m[1] = y * x * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    return r;
}

Mat4 Mat4::Scaling(double sx, double sy, double sz)
{
    Mat4 r = Identity();
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

// Maps the box l..r, b..t to -1..1 on x and y, and eye z from -n to -f onto -1 to 1. Bounds that
// coincide divide by zero; the infinite entries then make Inverse return nothing.
Mat4 Mat4::Ortho(double l, double r, double b, double t, double n, double f)
{
    Mat4 o = Identity();
    o.m[0] = 2.0 / (r - l);
    o.m[5] = 2.0 / (t - b);
    o.m[10] = -2.0 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

// In a product the right-hand matrix acts on a point first, so a chain of transforms reads from
// right to left.
Mat4 Mat4::operator*(const Mat4& b) const
{
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m[static_cast<size_t>(k * 4 + row)] * b.m[static_cast<size_t>(col * 4 + k)];
            r.m[static_cast<size_t>(col * 4 + row)] = sum;
        }
    return r;
}

std::array<double, 4> Mat4::operator*(const std::array<double, 4>& v) const
{
    std::array<double, 4> r{};
    for (size_t row = 0; row < 4; ++row)
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    return r;
}

// Returns nothing for a singular matrix or one with non-finite results. Only an exact zero pivot
// counts as singular; nearly singular matrices are still inverted.
std::optional<Mat4> Mat4::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting on [A | I], rows of A read from the columns.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            a[row][col] = m[static_cast<size_t>(col * 4 + row)];
            a[row][col + 4] = row == col ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        // Written as a negated comparison so that a NaN pivot is refused along with zero.
        if (!(std::fabs(a[pivot][col]) > 0.0) || !std::isfinite(a[pivot][col])) return std::nullopt;
        if (pivot != col)
            for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[col][k]);
        const double d = a[col][col];
        for (int k = 0; k < 8; ++k) a[col][k] /= d;
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            const double f = a[row][col];
            if (f == 0.0) continue;
            for (int k = 0; k < 8; ++k) a[row][k] -= f * a[col][k];
        }
    }
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const double v = a[row][col + 4];
            // A NaN or overflow outside the pivots can pass the test above, so the result is
            // checked too.
            if (!std::isfinite(v)) return std::nullopt;
            r.m[static_cast<size_t>(col * 4 + row)] = v;
        }
    return r;
}

// A plan point is scaled about the origin, turned about z, tilted about x and moved last. The
// translation is therefore in eye units, unaffected by scale or angles, which is what lets PanView
// add its differences directly.
Mat4 ModelViewMatrix(const EstViewState& s)
{
    return Mat4::Translation(s.m_transX, s.m_transY, s.m_transZ) * Mat4::Rotation(s.m_rotX, 1, 0, 0) *
           Mat4::Rotation(s.m_rotZ, 0, 0, 1) * Mat4::Scaling(s.m_scale, s.m_scale, s.m_scale);
}

Mat4 ProjectionMatrix(const Projection& p) { return Mat4::Ortho(p.left, p.right, p.bottom, p.top, p.zNear, p.zFar); }

// The window result has y growing upwards from the viewport's bottom and depth from 0 at the near
// plane to 1 at the far plane. With an 800 pixel wide viewport at 0, a clip x of 0 lands on 400.
// On false, win must not be used.
bool ProjectToWindow(const std::array<double, 3>& obj, const Mat4& model, const Mat4& proj,
                     const std::array<int, 4>& vp, std::array<double, 3>& win)
{
    const std::array<double, 4> eye = model * std::array<double, 4>{obj[0], obj[1], obj[2], 1.0};
    const std::array<double, 4> clip = proj * eye;
    if (clip[3] == 0.0) return false;
    const double x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    win = {vp[0] + vp[2] * (x + 1.0) / 2.0, vp[1] + vp[3] * (y + 1.0) / 2.0, (z + 1.0) / 2.0};
    return std::isfinite(win[0]) && std::isfinite(win[1]) && std::isfinite(win[2]);
}

bool UnprojectFromWindow(const std::array<double, 3>& win, const Mat4& model, const Mat4& proj,
                         const std::array<int, 4>& vp, std::array<double, 3>& obj)
{
    // An empty viewport, as with a minimised window, would divide by zero below.
    if (vp[2] == 0 || vp[3] == 0) return false;
    // The product is formed in the order used for projecting, model first, so one inverse undoes
    // both steps.
    const std::optional<Mat4> inv = (proj * model).Inverse();
    if (!inv) return false;
    const std::array<double, 4> in{2.0 * (win[0] - vp[0]) / vp[2] - 1.0, 2.0 * (win[1] - vp[1]) / vp[3] - 1.0,
                                   2.0 * win[2] - 1.0, 1.0};
    const std::array<double, 4> out = *inv * in;
    if (out[3] == 0.0) return false;
    obj = {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    return std::isfinite(obj[0]) && std::isfinite(obj[1]) && std::isfinite(obj[2]);
}

namespace {

std::array<int, 4> Viewport(const Projection& p) { return {0, 0, p.width, p.height}; }

// A window coordinate truncated to an int; far or undefined values are pinned well outside any window.
int TruncatePixel(double v)
{
    constexpr double kFar = 1e9;
    if (!(v > -kFar)) return static_cast<int>(-kFar);
    if (!(v < kFar)) return static_cast<int>(kFar);
    return static_cast<int>(v);
}

// The three values describe one projection and are replaced together, so that an unprojection
// cannot mix parts of two.
void Store(EstViewState& s, const Mat4& model, const Mat4& proj, const std::array<int, 4>& vp)
{
    s.m_modelMatrix = model.m;
    s.m_projMatrix = proj.m;
    s.m_viewport = vp;
}

} // namespace

// Returns client pixels with y growing downwards, and leaves its matrices in the state. Truncation
// comes before the flip: a height of 600 and a window y of 100.7 give 500. A point that cannot be
// projected lands far outside the window.
WinPoint ProjectPoint(EstViewState& s, const Projection& p, float x, float y, float z)
{
    const Mat4 model = ModelViewMatrix(s), proj = ProjectionMatrix(p);
    const std::array<int, 4> vp = Viewport(p);
    Store(s, model, proj, vp);
    std::array<double, 3> win{};
    if (!ProjectToWindow({x, y, z}, model, proj, vp, win)) win = {-1e10, -1e10, 0};
    return {TruncatePixel(win[0]), p.height - TruncatePixel(win[1])};
}

// With an identity model matrix the unprojected points are in eye space, the space of m_transX and
// m_transY, not in plan coordinates.
void BeginUnproject(EstViewState& s, const Projection& p)
{
    Store(s, Mat4::Identity(), ProjectionMatrix(p), Viewport(p));
}

// Uses whatever matrices were stored last. Depth 0 puts the result on the near plane, so only its
// x and y are of use for a view without perspective.
std::optional<std::array<double, 3>> UnprojectWindowPoint(const EstViewState& s, WinPoint pt)
{
    Mat4 model, proj;
    model.m = s.m_modelMatrix;
    proj.m = s.m_projMatrix;
    const std::array<int, 4>& vp = s.m_viewport;
    std::array<double, 3> obj{};
    const double y = static_cast<double>(vp[3]) - pt.y; // the client height is the viewport's
    if (!UnprojectFromWindow({static_cast<double>(pt.x), y, 0.0}, model, proj, vp, obj)) return std::nullopt;
    return obj;
}

std::optional<std::array<double, 3>> UnprojectPoint(EstViewState& s, const Projection& p, WinPoint pt)
{
    BeginUnproject(s, p);
    return UnprojectWindowPoint(s, pt);
}

// Finds the grid node at level 0 that appears closest to the cursor in pixels, whatever the
// rotation. There is no distance limit, so the result is empty only when a grid direction has no
// lines.
std::optional<Point3f> SnapToGrid(EstViewState& s, const Projection& p, WinPoint pt)
{
    std::optional<Point3f> best;
    double bestDistance = 0.0;
    // Copies: ProjectPoint writes into the state.
    const std::vector<float> gx = s.m_gridX, gy = s.m_gridY;
    for (float x : gx)
        for (float y : gy) {
            const WinPoint q = ProjectPoint(s, p, x, y, 0.0f);
            const double dx = static_cast<double>(q.x) - pt.x, dy = static_cast<double>(q.y) - pt.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            // On equal distances the later node wins, which settles nodes that fall on the same
            // pixel in a tilted view.
            if (!best || d <= bestDistance) {
                best = Point3f{x, y, 0.0f};
                bestDistance = d;
            }
        }
    return best;
}

// ---- Navigation ----

void RotateAngles(double& rotX, double& rotZ, WinPoint& last, WinPoint pt)
{
    const int dy = (last.y - pt.y) / 5;
    const int dx = (last.x - pt.x) / 5;
    rotX = std::fmod(std::trunc(rotX - dy), 360.0);
    rotZ = std::fmod(std::trunc(rotZ - dx), 360.0);
    last = pt;
}

// Moving up enlarges by 0.1; any other move, a purely horizontal one included, reduces by shrink.
void ZoomScale(double& scale, WinPoint& last, WinPoint pt, double shrink)
{
    if (last.y - pt.y > 0) {
        scale += 0.1;
    } else {
        scale -= shrink;
        // Keeps the scale positive, since at 0 the model would collapse to a point and below it
        // would be mirrored. From 0.12 a step of 0.03 gives 0.09, raised to 0.1.
        if (scale < 0.1) scale = 0.1;
    }
    last = pt;
}

void RotateStep(EstViewState& s, WinPoint pt) { RotateAngles(s.m_rotX, s.m_rotZ, s.m_ptDown, pt); }

void ZoomStep(EstViewState& s, WinPoint pt) { ZoomScale(s.m_scale, s.m_ptDown, pt, 0.03); }

void PanView(EstViewState& s, const Projection& p, WinPoint from, WinPoint to)
{
    // No movement means no change, and the stored matrices stay as they were.
    if (from == to) return;
    // Both points through the projection in use now: the one last stored may be from another window
    // size, or never have been set at all.
    BeginUnproject(s, p);
    const std::optional<std::array<double, 3>> a = UnprojectWindowPoint(s, from);
    const std::optional<std::array<double, 3>> b = UnprojectWindowPoint(s, to);
    if (!a || !b) return;
    s.m_transX += (*b)[0] - (*a)[0];
    s.m_transY += (*b)[1] - (*a)[1];
}

// ---- Rectangle selection ----

WinRect WinRect::Of(WinPoint a, WinPoint b)
{
    // Orders the corners, so a drag in any direction gives the same rectangle.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace {

// Adds an id at most once and keeps the order of selection; removing an absent id does nothing.
void ApplyToSelection(std::vector<int>& selection, int id, bool select)
{
    const auto it = std::find(selection.begin(), selection.end(), id);
    if (select) {
        if (it == selection.end()) selection.push_back(id);
    } else if (it != selection.end()) {
        selection.erase(it);
    }
}

} // namespace

// A line is taken only when both its ends lie in the rectangle; one that merely crosses it is left
// alone. In tools other than the two rectangle ones the selection is unchanged.
void SelectLinesInRect(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint a, WinPoint b)
{
    const WinRect r = WinRect::Of(a, b);
    const bool select = s.m_nToolMode == esttool::SelectRect;
    if (!select && s.m_nToolMode != esttool::UnselectRect) return;
    for (const PlanLine& l : doc.m_planLines) {
        if (!r.Contains(ProjectPoint(s, p, l.start.x, l.start.y, l.start.z))) continue;
        if (!r.Contains(ProjectPoint(s, p, l.end.x, l.end.y, l.end.z))) continue;
        ApplyToSelection(doc.m_selLines, l.id, select);
    }
}

void SelectPointsInRect(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint a, WinPoint b)
{
    const WinRect r = WinRect::Of(a, b);
    const bool select = s.m_nToolMode == esttool::SelectRect;
    if (!select && s.m_nToolMode != esttool::UnselectRect) return;
    for (const PlanPoint& q : doc.m_planPoints)
        if (r.Contains(ProjectPoint(s, p, q.x, q.y, q.z))) ApplyToSelection(doc.m_selPoints, q.id, select);
}

// ---- Picking ----

int SelectHit(const unsigned* buffer, std::size_t size, int hits, bool reversePick)
{
    bool taken = false;
    unsigned takenDepth = 0;
    int name = 0;
    std::size_t at = 0;
    for (int k = 0; k < hits && at + 3 <= size; ++k) {
        const std::size_t names = buffer[at];
        const unsigned minDepth = buffer[at + 1];
        const std::size_t first = at + 3;
        // The loop condition keeps first within size, so this subtraction cannot wrap, whereas
        // first + names might.
        if (names > size - first) break; // a record cut off by the end of the buffer
        // Advances before the empty record is skipped, or the next pass would read the same record
        // again.
        at = first + names;
        if (names == 0) continue;
        const bool replace = !taken || (reversePick ? minDepth <= takenDepth : minDepth >= takenDepth);
        if (replace) {
            taken = true;
            takenDepth = minDepth;
            name = static_cast<int>(buffer[first + names - 1]);
        }
    }
    return name;
}

// ---- Dispatch ----

void OnLButtonDown(CPradelDoc& doc, EstViewState& s, const Projection& p, IEstViewHost& host, WinPoint pt)
{
    switch (s.m_nToolMode) {
    case esttool::Rotate:
    case esttool::Zoom:
    case esttool::Pan: s.m_ptDown = pt; break;
    case esttool::DrawLines:
        PlaceLinePoint(doc, s, p, pt);
        host.Invalidate();
        break;
    case esttool::SelectRect:
    case esttool::UnselectRect:
        // Both corners start at the press, so a click without a move selects with this point and
        // not with the end of an earlier drag.
        s.m_ptDown = s.m_ptMove = pt;
        host.DrawDragRect(s.m_ptDown, s.m_ptMove);
        break;
    case esttool::MoveCopy:
        // The base point must be known before the copy is made relative to it.
        s.m_basePoint = NearestSelectedPoint(doc, s, p, pt);
        MakeCopyRelative(s, s.m_basePoint);
        break;
    case esttool::Mirror:
        if (const std::optional<Point3f> node = SnapToGrid(s, p, pt)) {
            s.m_mirrorPoint = *node;
            s.m_bMirrorPicked = 1;
            if (s.m_pMirrorDlg) s.m_pMirrorDlg->SetMirrorNode(node->x, node->y);
        }
        host.Invalidate();
        break;
    case esttool::SuperElement:
        if (!s.IsPostMode() && !host.IsWallEditorOpen()) PickWallForEditor(doc, s, host, pt);
        break;
    default: break;
    }
}

void OnMouseMove(CPradelDoc& doc, EstViewState& s, const Projection& p, IEstViewHost& host, WinPoint pt, bool leftOnly)
{
    (void)doc;
    // Navigation, rectangle and copy drags need leftOnly, while the rubber band, mirror cursor and
    // object picking follow the mouse with no button held.
    const int tool = s.m_nToolMode;
    if (tool == esttool::Rotate && leftOnly) {
        RotateStep(s, pt);
        host.Invalidate();
    }
    if (tool == esttool::Zoom && leftOnly) {
        ZoomStep(s, pt);
        host.Invalidate();
    }
    if (tool == esttool::Pan && leftOnly) {
        PanView(s, p, s.m_ptDown, pt);
        // PanView leaves the anchor alone; without this step each move would add the whole drag so
        // far again.
        s.m_ptDown = pt;
        host.Invalidate();
    }
    if (s.m_bRubberBand && MoveRubberBand(s, p, pt)) host.Invalidate();
    if ((tool == esttool::SelectRect || tool == esttool::UnselectRect) && leftOnly) {
        s.m_ptMove = pt;
        host.DrawDragRect(s.m_ptDown, s.m_ptMove);
    }
    if (tool == esttool::MoveCopy && leftOnly) {
        MoveCopyPreview(s, p, pt);
        host.Invalidate();
    }
    if (tool == esttool::Mirror) {
        if (const std::optional<Point3f> node = SnapToGrid(s, p, pt)) {
            s.m_cursorPoint = *node;
            if (s.m_pMirrorDlg) s.m_pMirrorDlg->ShowCursorNode(node->x, node->y);
            host.Invalidate();
        }
    }
    if (tool == esttool::SuperElement && !host.IsWallEditorOpen()) {
        s.m_bShowArrow = 0;
        // Cleared before the pick so that a name from an earlier position is not carried over.
        s.m_nPickedName = 0;
        host.PickObject(pt);
        host.Invalidate();
    }
    if (s.IsPostMode() && s.m_nDisplayKind == estdisplay::SuperElement) {
        s.m_nPickedName = 0;
        host.PickObject(pt);
        host.Invalidate();
    }
}

void OnLButtonUp(CPradelDoc& doc, EstViewState& s, const Projection& p, IEstViewHost& host, WinPoint pt)
{
    switch (s.m_nToolMode) {
    case esttool::SelectRect:
    case esttool::UnselectRect:
        host.HideDragRect();
        // The rectangle ends at the last recorded move, the one last drawn, not at the release
        // point.
        SelectLinesInRect(doc, s, p, s.m_ptDown, s.m_ptMove);
        SelectPointsInRect(doc, s, p, s.m_ptDown, s.m_ptMove);
        host.Invalidate();
        break;
    case esttool::MoveCopy:
        FinishMoveCopy(doc, s, p, pt);
        host.Invalidate();
        break;
    default: break;
    }
}

void OnRButtonDown(CPradelDoc&, EstViewState& s, IEstViewHost& host)
{
    // The right button ends a chain of lines and has no effect in the other tools.
    if (s.m_nToolMode != esttool::DrawLines) return;
    EndLineChain(s);
    host.Invalidate();
}
