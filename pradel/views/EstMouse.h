#pragma once
// The structure view's mouse tools as plain functions over (model, view state, projection): the
// projection and unprojection of points on the CPU with the matrices OpenGL builds for the view,
// snapping to grid nodes, the view navigation (rotate, zoom, pan), rectangle selection, the hit rule
// of a selection-mode pick, and the dispatch of the four mouse messages to the tools. What needs the
// window (a selection-mode pick, the drag rectangle, the wall-opening editor) is asked of a host.
// No Qt, no GL: everything here runs without a window or a current context.
//
// Window points are client pixels with y growing downwards, in device pixels (the units of the
// viewport); OpenGL window coordinates have y growing upwards, y' = client height - y.
#include "pradel/views/EstRender.h"
#include "pradel/views/EstViewState.h"

#include <array>
#include <cstddef>
#include <optional>

class CPradelDoc;
struct WallEditRecord;

// A 4 x 4 matrix stored column by column, as OpenGL stores it: m[col * 4 + row].
struct Mat4 {
    std::array<double, 16> m{};

    static Mat4 Identity();
    // The matrices of glTranslated, glRotated (degrees about an axis), glScaled and glOrtho.
    static Mat4 Translation(double x, double y, double z);
    static Mat4 Rotation(double degrees, double ax, double ay, double az);
    static Mat4 Scaling(double sx, double sy, double sz);
    static Mat4 Ortho(double left, double right, double bottom, double top, double zNear, double zFar);

    Mat4 operator*(const Mat4& b) const;
    // The product with a column vector.
    std::array<double, 4> operator*(const std::array<double, 4>& v) const;
    // The inverse, or nothing when the matrix is singular or not finite.
    std::optional<Mat4> Inverse() const;
};

// The model-view matrix of the view's transform: translate by the pan, rotate about x, then about
// z, then scale (the order RenderScene applies them).
Mat4 ModelViewMatrix(const EstViewState& s);
// The projection matrix of a projection (glOrtho of its box).
Mat4 ProjectionMatrix(const Projection& p);

// gluProject and gluUnProject: object <-> OpenGL window coordinates (x, y, depth 0..1). False when
// the homogeneous coordinate is 0, the matrix is singular, or the result is not finite.
bool ProjectToWindow(const std::array<double, 3>& obj, const Mat4& model, const Mat4& proj,
                     const std::array<int, 4>& viewport, std::array<double, 3>& win);
bool UnprojectFromWindow(const std::array<double, 3>& win, const Mat4& model, const Mat4& proj,
                         const std::array<int, 4>& viewport, std::array<double, 3>& obj);

// A model point under the view transform, in window coordinates (window x truncated, client height
// minus the truncated window y). Leaves the matrices and viewport used in m_modelMatrix,
// m_projMatrix and m_viewport.
WinPoint ProjectPoint(EstViewState& s, const Projection& p, float x, float y, float z);
// Unprojection in two steps: BeginUnproject loads an identity model-view, the projection in use and
// its viewport into m_modelMatrix, m_projMatrix and m_viewport; UnprojectWindowPoint then gives the
// point at window depth 0 through these three fields, or nothing when they cannot be inverted.
void BeginUnproject(EstViewState& s, const Projection& p);
std::optional<std::array<double, 3>> UnprojectWindowPoint(const EstViewState& s, WinPoint pt);
// Both steps: the point at window depth 0 with the view's transform not applied.
std::optional<std::array<double, 3>> UnprojectPoint(EstViewState& s, const Projection& p, WinPoint pt);
// The grid node (z = 0) nearest to a window point on the screen; of equally near nodes the last in
// x-then-y order. Nothing when there is no grid node (no grid entered, or absolute mode).
std::optional<Point3f> SnapToGrid(EstViewState& s, const Projection& p, WinPoint pt);

// Navigation steps of a drag with the left button, from m_ptDown to pt; each leaves m_ptDown = pt.
// Rotate: a fifth of the movement in whole degrees (so 4 pixels turn nothing), angles kept in the
// open range -360 to 360 with their sign. Zoom: up grows the scale by 0.1, down or sideways shrinks
// it by 0.03 down to 0.1. Pan: moves the translation by the model distance between the two points,
// unprojected with the current projection; a step that cannot be unprojected is skipped.
void RotateStep(EstViewState& s, WinPoint pt);
void ZoomStep(EstViewState& s, WinPoint pt);
// The same two rules over any view's angles (degrees) and scale, the last drag point becoming pt;
// shrink is what one step down or sideways takes off the scale.
void RotateAngles(double& rotX, double& rotZ, WinPoint& last, WinPoint pt);
void ZoomScale(double& scale, WinPoint& last, WinPoint pt, double shrink);
void PanView(EstViewState& s, const Projection& p, WinPoint from, WinPoint to);

// The rectangle of two corners: left/top the smaller, right/bottom the larger coordinates. A point is
// inside when left <= x < right and top <= y < bottom (the right and bottom edges are outside).
struct WinRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    static WinRect Of(WinPoint a, WinPoint b);
    bool Contains(WinPoint pt) const { return left <= pt.x && pt.x < right && top <= pt.y && pt.y < bottom; }
};

// Rectangle selection with the tool in m_nToolMode: the select tool adds the ids of the lines whose
// two ends (or of the points that) project inside the rectangle, once each; the unselect tool removes
// them, keeping the order of the rest.
void SelectLinesInRect(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint a, WinPoint b);
void SelectPointsInRect(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint a, WinPoint b);

// The name chosen from a selection buffer of `size` words holding `hits` hit records (name count,
// minimum depth, maximum depth, names). The first record is taken; a later one replaces it when its
// minimum depth is greater or equal (normal picking: the depth convention is reversed, so the nearest
// object, and of equal depths the one drawn later) or, with reverse picking, less or equal (the
// farthest). A record with no name, or one that runs past the buffer, is not considered; 0 when none is.
int SelectHit(const unsigned* buffer, std::size_t size, int hits, bool reversePick);

// What the mouse tools need of the window that shows the view.
class IEstViewHost {
public:
    virtual ~IEstViewHost() = default;
    // Repaint the whole picture.
    virtual void Invalidate() = 0;
    // Selection-mode pick at a window point: sets m_nPickedName when anything is hit, else leaves it.
    virtual void PickObject(WinPoint pt) = 0;
    // The drag rectangle of the rectangle tools: shown or moved to these corners, and hidden.
    virtual void DrawDragRect(WinPoint a, WinPoint b) = 0;
    virtual void HideDragRect() = 0;
    // True while the wall-opening editor of this view's model window is open.
    virtual bool IsWallEditorOpen() const = 0;
    // Opens the wall-opening editor of this view's model window and hands it the picked wall; false
    // when no editor could be opened (no model window, or another model window's editor is open).
    virtual bool OpenWallEditor(const WallEditRecord& record) = 0;
};

// The mouse messages. leftOnly: the left button is the only button held and neither Shift nor
// Control is down (the moves of the navigation, rectangle and move-copy tools need it).
void OnLButtonDown(CPradelDoc& doc, EstViewState& s, const Projection& p, IEstViewHost& host, WinPoint pt);
void OnMouseMove(CPradelDoc& doc, EstViewState& s, const Projection& p, IEstViewHost& host, WinPoint pt, bool leftOnly);
void OnLButtonUp(CPradelDoc& doc, EstViewState& s, const Projection& p, IEstViewHost& host, WinPoint pt);
void OnRButtonDown(CPradelDoc& doc, EstViewState& s, IEstViewHost& host);
