#pragma once
// Vesu's post-processing view: one OpenGL window per document that draws the display lists the
// document's flags select and the selected nodes, and turns left-button drags into rotation,
// panning, zoom to a rectangle and rectangle selection (vesu/VesuMouse.h). It holds Vint's context,
// camera and light by value; the context works on the widget's own GL context through a surface
// binding (QtGlSurface).
//
// Qt makes the GL context only when the view is first shown, so the display lists are compiled
// lazily in the paint path: the initial update loads the stresses and fits the camera, and the next
// paint (after any rebuild request) compiles the lists before calling them.
#include "platform/qt/Document.h"
#include "platform/qt/GlViewBase.h"
#include "vesu/ContourGl.h"
#include "vesu/QtGlSurface.h"
#include "vesu/VesuMouse.h"
#include "vint/Camera.h"
#include "vint/Light.h"
#include "vint/Ogl.h"

#include <QPointer>

class CVesuDoc;
class CVesuDocument;
class QTimer;
class QWidget;

// For the whole-building benchmark (scripts/bench-buildings), not for users: with this variable set
// in the environment every picture of the results is finished (glFinish) and its drawing time, lists
// called, written to standard error ("VESU_QUIT_WHEN_IDLE: picture drawn in 0.123 s"), the first one
// is followed by one redraw (to time a redraw), and the program ends (status 0) once it has drawn
// such a picture and then drawn nothing for kQuitWhenIdleMs.
inline constexpr const char* kQuitWhenIdleVariable = "VESU_QUIT_WHEN_IDLE";
inline constexpr int kQuitWhenIdleMs = 200;

// Command ids of the view menu and the view and selection toolbars.
namespace vesucmd {
constexpr int ViewXYPlane = 32792, ViewXZPlane = 32776, ViewXYZVolume = 32794;
constexpr int ModelRotate = 32790, ModelMove = 32791, ZoomWindow = 32787;
constexpr int ZoomIn = 32788, ZoomOut = 32789, ZoomAll = 32802;
constexpr int WireModel = 32858, WirelessModel = 32857;
constexpr int Orthographic = 32771, Perspective = 32773;
constexpr int RectSelect = 32808, DeselectAll = 32815, WriteNodeDisp = 32781, PointSelect = 32809;
constexpr int Projection = 32779, PerspectiveMenu = 32780; // menu entries without a handler
} // namespace vesucmd

class CVesuView : public platform::GlViewBase, public platform::View {
    Q_OBJECT
public:
    explicit CVesuView(QWidget* parent = nullptr);
    ~CVesuView() override;

    CVesuDoc* GetDocument() const;
    void OnInitialUpdate() override;

    // The document's display lists are compiled again before the next paint, then the view redraws.
    void RebuildDisplayLists();
    void SetMouseMode(int mode) { m_mouse.m_nMouseMode = mode; }
    int GetMouseMode() const { return m_mouse.m_nMouseMode; }
    const VesuMouseState& MouseState() const { return m_mouse; }
    CCamera& Camera() { return m_Camera; }
    bool FirstDrawDone() const { return m_nFirstDraw != 0; }
    // Repaints the view now (for the commands and tests).
    void Redraw();

    int m_nFirstDraw = 0; // set by the first paint
    COgl m_Ogl;
    CCamera m_Camera;
    CLight m_Light;

protected:
    void InitGl() override;
    void ReleaseGl() override;
    void ResizeGl(int deviceWidth, int deviceHeight) override;
    void PaintGl() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RenderScene();
    void BuildDisplayLists();
    void SetModeCursor();
    void Apply(const MouseOutcome& outcome);
    void BindCommands();
    VintPoint DevicePoint(const QPoint& p) const;

    VesuMouseState m_mouse;
    QtGlSurface m_surface{this};
    unsigned m_listFirst = 0;     // the document's list 1; lists 1 to 10 follow it; 0: none generated
    vesugl::ContourRuns m_runs;   // the lists that the contour lists call
    bool m_bListsDirty = true;    // compile before the next paint
    QWidget* m_band = nullptr;    // the rubber band overlay
    QTimer* m_idleQuit = nullptr; // kQuitWhenIdleVariable: restarted by every picture of the results
    int m_nBenchPictures = 0;     // kQuitWhenIdleVariable: pictures drawn
};
