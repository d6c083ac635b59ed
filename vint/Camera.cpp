/*
 * Turns a view state (rotation, translation, scale, clip rectangle, window size) into GL matrices
 * and maps points between model and window with CPU copies of them. LoadProject and ReadyCamera
 * hand the matrices to GL; zooms and pans only change stored numbers, which the next ReadyCamera
 * loads. The mappings use m_Projection, the orthographic frame even while perspective is drawn,
 * and m_ModelView, which ReadyRCToDC and ReadyDCToRC fill differently, so the matching Ready call
 * must come before a mapping. A fit runs from ZoomAll through CalCurClipMxMnPt to ZoomWindow.
 */
#include "vint/Camera.h"

#include "vint/GlMatrix.h"

#include <GL/gl.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// A projected window coordinate truncated toward zero, kept inside int range (a point far off
// screen must not overflow the conversion).
int TruncateToPixel(double v)
{
    constexpr double kLimit = 1.0e9;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

void CopyMatrix(const double from[16], double to[16]) { std::copy(from, from + 16, to); }

} // namespace

CCamera::CCamera()
    : m_dFOV(45.0), m_dNear(15.0), m_dFar(50000.0), m_pDC(nullptr), m_hRC(nullptr),
      m_pNodeGroup(nullptr), m_Viewport{0, 0, 1, 1}, m_nPrjFg(1), m_ClientRect{}, m_dXRot(0.0), m_dZRot(0.0),
      m_dTransX(0.0), m_dTransY(0.0), m_dTransZ(0.0), m_dClipRect{0.0, 0.0, 200.0, 100.0}, m_dOrthoDepth(10000.0),
      m_nWidth(1), m_nHeight(1), m_dMaxZ(0.0), m_dScale(1.0)
{
    vint::MatIdentity(m_ModelView);
    // The frame exists from the start, so a mapping before the first resize reads defined values.
    ComputeProjection();
}

void CCamera::SetContext(vint::IGlSurface* dc, vint::GlContextHandle rc)
{
    m_pDC = dc;
    m_hRC = rc;
}

void CCamera::SetClientRect(const VintRect& rect) { m_ClientRect = rect; }

void CCamera::SetPrjFg(int flag) { m_nPrjFg = flag; }

void CCamera::SetRotate(double xRot, double zRot)
{
    m_dXRot = xRot;
    m_dZRot = zRot;
}

void CCamera::SetParam(double fov, double nearDist, double farDist)
{
    m_dFOV = fov;
    m_dNear = nearDist;
    m_dFar = farDist;
}

// The translation is set up first and so acts last on a point: it stays in eye units, neither
// rotated nor scaled, which is why SetPanForMouse and ZoomWindow can add distances measured on the
// screen plane.
void CCamera::ComputeModelTransform(double m[16]) const
{
    vint::MatIdentity(m);
    vint::MatTranslate(m, m_dTransX, m_dTransY, m_dTransZ);
    vint::MatRotate(m, m_dXRot, 1.0, 0.0, 0.0);
    vint::MatRotate(m, m_dZRot, 0.0, 0.0, 1.0);
    vint::MatScale(m, m_dScale, m_dScale, m_dScale);
}

void CCamera::ReadyCamera() const
{
    // Zooms and pans change only the CPU copy; the frame brings GL in step.
    double projection[16], model[16];
    ComputeLoadedProjection(projection);
    ComputeModelTransform(model);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    // The projection is replaced, but the model transform is multiplied onto the current modelview
    // matrix. The caller has to load the identity or its own base transform before each frame, or
    // the transforms pile up.
    glMultMatrixd(model);
}

void CCamera::SetWindowSize(int cx, int cy)
{
    m_nWidth = cx;
    // FitClipToWindow and ComputePerspective divide by the height.
    m_nHeight = (cy == 0) ? 1 : cy;
}

void CCamera::SetViewport(int cx, int cy)
{
    SetWindowSize(cx, cy);
    glViewport(0, 0, cx, cy);
}

// Grows the clip rectangle to the window's aspect ratio, to the right or upwards only, and returns
// the shift that brings the content back to the middle. Take a 200 by 100 rectangle at the origin
// and an 800 by 600 window: 100 * 800 is not above 200 * 600, so the height grows to 600 * 200 /
// 800 = 150, and shiftY is (150 - 100) / 2 + 100 / 50 = 27, of which the last 2 are a small extra
// lift.
void CCamera::FitClipToWindow(double bounds[4], double& shiftX, double& shiftY) const
{
    const double left = m_dClipRect[0], bottom = m_dClipRect[1], right = m_dClipRect[2], top = m_dClipRect[3];
    const double w = right - left;
    const double h = top - bottom;
    const double width = m_nWidth, height = m_nHeight;
    shiftX = 0.0;
    shiftY = 0.0;
    // h / w > height / width, without dividing by a zero extent.
    if (h * width > w * height) {
        const double grown = width * h / height;
        bounds[0] = left;
        bounds[1] = left + grown;
        bounds[2] = bottom;
        bounds[3] = top;
        shiftX = (grown - w) / 2.0;
    } else {
        const double grown = height * w / width;
        bounds[0] = left;
        bounds[1] = right;
        bounds[2] = bottom;
        bounds[3] = bottom + grown;
        shiftY = (grown - h) / 2.0;
    }
    shiftY += h / 50.0;
}

// Drops the shifts; ZoomWindow alone adds them to the translation.
void CCamera::ComputeProjection()
{
    double bounds[4], shiftX, shiftY;
    FitClipToWindow(bounds, shiftX, shiftY);
    vint::MatIdentity(m_Projection);
    vint::MatOrtho(m_Projection, bounds[0], bounds[1], bounds[2], bounds[3], -m_dOrthoDepth, m_dOrthoDepth);
}

void CCamera::ComputePerspective(double m[16]) const
{
    vint::MatIdentity(m);
    vint::MatPerspective(m, m_dFOV, static_cast<double>(m_nWidth) / m_nHeight, m_dNear, m_dFar);
}

void CCamera::ComputeLoadedProjection(double m[16]) const
{
    if (m_nPrjFg != 0) CopyMatrix(m_Projection, m);
    else ComputePerspective(m);
}

void CCamera::LoadProject()
{
    if (m_nPrjFg != 0) LoadOrtho();
    else LoadPerspective();
}

void CCamera::LoadPerspective()
{
    // The orthographic frame stays current for the mappings.
    ComputeProjection();
    double m[16];
    ComputePerspective(m);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CCamera::LoadOrtho()
{
    // A resize only refits the frame; the translation moves with zooms alone, so resizing never
    // shifts the model.
    ComputeProjection();
    glViewport(0, 0, m_nWidth, m_nHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_Projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CCamera::ReadyRCToDC()
{
    ComputeModelTransform(m_ModelView);
    m_Viewport[0] = 0;
    m_Viewport[1] = 0;
    m_Viewport[2] = m_nWidth;
    m_Viewport[3] = m_nHeight;
}

// The window point keeps its old value when the mapping fails. GL counts y from the bottom edge
// and the window from the top, hence the subtraction.
void CCamera::RCToDC(const DT_Point3D& world, VintPoint& window) const
{
    const double obj[3] = {world.x, world.y, world.z};
    double win[3];
    if (!vint::MapToWindow(obj, m_ModelView, m_Projection, m_Viewport, win)) return;
    window.x = TruncateToPixel(win[0]);
    window.y = m_ClientRect.bottom - TruncateToPixel(win[1]);
}

// Sets the identity instead of the model transform: DCToRC then gives eye coordinates, the units
// of the translation, and not model coordinates.
void CCamera::ReadyDCToRC()
{
    vint::MatIdentity(m_ModelView);
    m_Viewport[0] = 0;
    m_Viewport[1] = 0;
    m_Viewport[2] = m_nWidth;
    m_Viewport[3] = m_nHeight;
}

void CCamera::DCToRC(DT_Point3D& world, const VintPoint& window) const
{
    const double clientHeight = m_ClientRect.bottom - m_ClientRect.top;
    const double win[3] = {static_cast<double>(window.x), clientHeight - window.y, 0.0};
    double obj[3];
    if (!vint::MapFromWindow(win, m_ModelView, m_Projection, m_Viewport, obj)) return;
    world.x = obj[0];
    world.y = obj[1];
    world.z = obj[2];
}

void CCamera::GetCenterOfClient(DT_Point3D& center)
{
    const VintPoint middle{(m_ClientRect.right - m_ClientRect.left) / 2, (m_ClientRect.bottom - m_ClientRect.top) / 2};
    ReadyDCToRC();
    DCToRC(center, middle);
    EndDCToRC();
}

void CCamera::ZoomWindow(VintPoint a, VintPoint b)
{
    // A rectangle without width or height would give an empty volume: nothing to zoom to.
    if (a.x == b.x || a.y == b.y) return;
    DT_Point3D pa, pb;
    ReadyDCToRC();
    DCToRC(pa, a);
    DCToRC(pb, b);
    EndDCToRC();
    const double xmin = std::min(pa.x, pb.x), xmax = std::max(pa.x, pb.x);
    const double ymin = std::min(pa.y, pb.y), ymax = std::max(pa.y, pb.y);
    if (m_nPrjFg != 0) {
        m_dClipRect[0] = xmin;
        m_dClipRect[1] = ymin;
        m_dClipRect[2] = xmax;
        m_dClipRect[3] = ymax;
        // A perspective fit pushes the model far back along z; the orthographic depth range is
        // centred on the eye, so bring it back there.
        m_dTransZ = 0.0;
        ComputeProjection();
        double bounds[4], shiftX, shiftY;
        FitClipToWindow(bounds, shiftX, shiftY);
        m_dTransX += shiftX;
        m_dTransY += shiftY;
    } else {
        m_dTransX -= (xmin + xmax) / 2.0;
        m_dTransY -= (ymin + ymax) / 2.0;
        // With the rectangle's centre on the eye axis, d is the distance at which its larger side
        // fills the viewing angle: for a side of 100 at 45 degrees, 50 / 0.4142 = 120.7.
        const double d = std::max(xmax - xmin, ymax - ymin) / 2.0 / std::tan(m_dFOV / 2.0 * kDegToRad);
        m_dTransZ = -(d + m_dMaxZ);
        ComputeProjection();
    }
}

void CCamera::CalCurClipMxMnPt(VintPoint& min, VintPoint& max)
{
    assert(m_pNodeGroup != nullptr);
    min = VintPoint{};
    max = VintPoint{};
    m_dMaxZ = 0.0;
    if (m_pNodeGroup == nullptr) return;
    bool first = true;
    ReadyRCToDC();
    for (int i = 0; i < m_pNodeGroup->GetListSize(); ++i) {
        const CObjNode* node = m_pNodeGroup->GetDataByIdx(i);
        if (node == nullptr || !node->m_valid) continue;
        const DT_Point3D p(node->m_x, node->m_y, node->m_z);
        VintPoint w;
        RCToDC(p, w);
        // The first valid node sets the bounds; starting from the zero point would pull the
        // window's origin into the box.
        if (first) {
            first = false;
            m_dMaxZ = p.z;
            min = w;
            max = w;
            continue;
        }
        m_dMaxZ = std::max(m_dMaxZ, p.z);
        min.x = std::min(min.x, w.x);
        min.y = std::min(min.y, w.y);
        max.x = std::max(max.x, w.x);
        max.y = std::max(max.y, w.y);
    }
    EndRCToDC();
}

void CCamera::ZoomAll()
{
    VintPoint min, max;
    CalCurClipMxMnPt(min, max);
    // A tenth of the client size goes on each side: 80 and 60 pixels for 800 by 600. The margin
    // also gives a model seen edge-on some width; ZoomWindow ignores a rectangle without any.
    const int dx = (m_ClientRect.right - m_ClientRect.left) / 10;
    const int dy = (m_ClientRect.bottom - m_ClientRect.top) / 10;
    min.x -= dx;
    max.x += dx;
    min.y -= dy;
    max.y += dy;
    ZoomWindow(min, max);
}

void CCamera::ZoomIn() { m_dScale += kZoomStep; }

void CCamera::ZoomOut()
{
    // Never down to zero or below: that would collapse or mirror the model. A scale already below
    // one step stays as it is.
    m_dScale = std::max(m_dScale - kZoomStep, std::min(m_dScale, kZoomStep));
}

// The model follows the pointer: with a frame 200 units wide in a window 800 pixels wide, a drag
// of 40 pixels moves it 10 units.
void CCamera::SetPanForMouse(VintPoint from, VintPoint to)
{
    if (from == to) return;
    DT_Point3D pf, pt;
    ReadyDCToRC();
    DCToRC(pf, from);
    DCToRC(pt, to);
    EndDCToRC();
    m_dTransX += pt.x - pf.x;
    m_dTransY += pt.y - pf.y;
}

void CCamera::CalClipVolume()
{
    assert(m_pNodeGroup != nullptr);
    if (m_pNodeGroup == nullptr) return;
    bool first = true;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    for (int i = 0; i < m_pNodeGroup->GetListSize(); ++i) {
        const CObjNode* node = m_pNodeGroup->GetDataByIdx(i);
        if (node == nullptr || !node->m_valid) continue;
        if (first) {
            first = false;
            xmin = xmax = node->m_x;
            ymin = ymax = node->m_y;
            continue;
        }
        xmin = std::min(xmin, node->m_x);
        xmax = std::max(xmax, node->m_x);
        ymin = std::min(ymin, node->m_y);
        ymax = std::max(ymax, node->m_y);
    }
    if (first) return;
    // The box comes from the unrotated node coordinates, so it matches the XY view. A fifteenth is
    // added on each side: a width of 150 becomes 170.
    const double dx = xmax - xmin, dy = ymax - ymin;
    m_dClipRect[0] = xmin - dx / 15.0;
    m_dClipRect[1] = ymin - dy / 15.0;
    m_dClipRect[2] = xmax + dx / 15.0;
    m_dClipRect[3] = ymax + dy / 15.0;
    m_dMaxZ = std::max(dx, dy) / 2.0 / std::tan(m_dFOV / 2.0 * kDegToRad);
    ComputeProjection();
}

void CCamera::ViewXYPlane() { SetRotate(0.0, 0.0); }

void CCamera::ViewXZPlane() { SetRotate(-90.0, 0.0); }

// The turn about z acts first: the model's y axis ends up pointing right, z up and x towards the
// viewer.
void CCamera::ViewYZPlane() { SetRotate(-90.0, -90.0); }

void CCamera::ViewXYZVolumne() { SetRotate(-80.0, 40.0); }
