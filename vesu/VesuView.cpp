/*
 * Shows the document's model in a GL view and feeds mouse events and commands to the camera, the
 * band and the selection. Changes to the model's picture mark the display lists dirty, and the
 * next paint rebuilds them, while camera and selection changes need just a repaint. Mouse points
 * are converted to device pixels on entry, and the band is converted back to widget pixels for its
 * overlay. GL objects live from InitGl to ReleaseGl, and m_listFirst is 0 when there are none.
 */
#include "vesu/VesuView.h"

#include "platform/Messages.h"
#include "vesu/ContourGl.h"
#include "vesu/ContourScene.h"
#include "vesu/VesuDocument.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <GL/gl.h>

#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The rubber band over the GL view: a one-pixel rectangle outline in the band's colour, shown while
// the band is drawn. Mouse events pass through to the view.
class BandOverlay : public QWidget {
public:
    explicit BandOverlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        hide();
    }
    // Expects band corners in widget pixels. The overlay is stretched over the whole parent, so
    // the view's coordinates serve as its own.
    void Set(const VesuMouseState& s)
    {
        start_ = QPoint(s.m_BandStart.x, s.m_BandStart.y);
        end_ = QPoint(s.m_BandEnd.x, s.m_BandEnd.y);
        const VintColorRef c = BandColor(s.m_nMouseMode);
        // Red is in the lowest byte and blue in the third, so 0xFFFF00 becomes (0, 255, 255),
        // cyan.
        colour_ = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        setGeometry(parentWidget()->rect());
        setVisible(s.m_bBandShown);
        update();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(colour_, 1));
        p.drawLine(start_.x(), start_.y(), start_.x(), end_.y());
        p.drawLine(start_.x(), end_.y(), end_.x(), end_.y());
        p.drawLine(end_.x(), end_.y(), end_.x(), start_.y());
        p.drawLine(end_.x(), start_.y(), start_.x(), start_.y());
    }

private:
    QPoint start_, end_;
    QColor colour_;
};

} // namespace

CVesuView::CVesuView(QWidget* parent) : platform::GlViewBase(parent), platform::View(this)
{
    m_Ogl.SetLight(&m_Light);
    m_Ogl.SetCamera(&m_Camera);
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // follow a mode change until a press.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_band = new BandOverlay(this);
    BindCommands();
    // When the variable is set, whatever its value, an idle timer is created; RenderScene starts
    // it, and its timeout ends the program with code 0.
    if (std::getenv(kQuitWhenIdleVariable)) {
        m_idleQuit = new QTimer(this);
        m_idleQuit->setSingleShot(true);
        m_idleQuit->setInterval(kQuitWhenIdleMs);
        connect(m_idleQuit, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    }
}

// The GL shutdown is called here, while m_Ogl, m_runs and the other members still exist.
CVesuView::~CVesuView() { ShutdownGl(); }

// Null when the view has no document or one of another type, so callers check before use.
CVesuDoc* CVesuView::GetDocument() const
{
    auto* d = dynamic_cast<CVesuDocument*>(platform::View::GetDocument());
    return d ? &d->Model() : nullptr;
}

void CVesuView::OnInitialUpdate()
{
    CVesuDoc* doc = GetDocument();
    if (!doc) return;
    // This points into the document's current model, so it must be set again whenever that model
    // is replaced.
    m_Camera.m_pNodeGroup = &doc->GetDBase()->m_nodes;
    // The return value is not used, because a load that succeeds in part also leaves text in
    // LastError, and that must be shown too.
    doc->LoadStresses(1);
    // Never an empty view without a word: the stress file (or the input) that left it empty, and why.
    // The nodes are still shown for selection.
    if (!doc->LastError().empty())
        platform::Messages().Show(std::string(kNoStressResults) + "\n" + doc->LastError(), platform::Buttons::Ok);
    m_Camera.ZoomAll();
    RebuildDisplayLists();
}

void CVesuView::RebuildDisplayLists()
{
    // The lists are not built here, since GL calls need a current context; several requests before
    // one paint also cost a single build.
    m_bListsDirty = true;
    // Before the view's first showing, that showing paints it; a second paint would draw it all again.
    if (IsGlReady()) update();
}

void CVesuView::Redraw() { update(); }

void CVesuView::InitGl()
{
    QtGlSurface::HostCurrent host(m_surface);
    if (!m_Ogl.GL_SetWndPixelFormat(&m_surface)) return;
    m_Ogl.GL_MakeCurDcRc();
    // glGenLists needs a current context, hence the calls around it. It returns 0 on failure,
    // which later code takes as having no lists.
    m_listFirst = glGenLists(vesugl::kListCount);
    m_bListsDirty = true;
    m_Ogl.GL_NullCurDcRc();
}

// Lists and runs are deleted before the context they belong to is destroyed. The dirty flag makes
// a later InitGl start with a full rebuild.
void CVesuView::ReleaseGl()
{
    QtGlSurface::HostCurrent host(m_surface);
    m_runs.DeleteAll();
    if (m_listFirst) glDeleteLists(m_listFirst, vesugl::kListCount);
    m_listFirst = 0;
    m_bListsDirty = true;
    m_Ogl.GL_DestroyGL();
}

// The camera and GL take device pixels, but the overlay is a widget and takes its size from
// rect().
void CVesuView::ResizeGl(int deviceWidth, int deviceHeight)
{
    QtGlSurface::HostCurrent host(m_surface);
    m_Camera.SetClientRect(VintRect{0, 0, deviceWidth, deviceHeight});
    m_Ogl.GL_ReSizeWindow(deviceWidth, deviceHeight);
    if (m_band) m_band->setGeometry(rect());
}

void CVesuView::PaintGl()
{
    QtGlSurface::HostCurrent host(m_surface);
    RenderScene();
}

void CVesuView::BuildDisplayLists()
{
    CVesuDoc* doc = GetDocument();
    // Cleared before the early return, so a view without a document or lists does not retry at
    // each paint; RebuildDisplayLists or InitGl sets it again.
    m_bListsDirty = false;
    if (!doc || !m_listFirst) return;
    // The base is one less than the first GL name because the document's lists count from 1: with
    // m_listFirst 21 the base is 20, and list 1 is 21.
    const vesugl::ListBuild build = vesugl::BuildDisplayLists(m_listFirst - 1, *doc, m_runs);
    // Never a modal box inside a paint: say it once the frame is done.
    if (build.missingStress)
        QTimer::singleShot(0, this, [] { platform::Messages().Show(kNoStressMessage, platform::Buttons::Ok); });
}

void CVesuView::RenderScene()
{
    CVesuDoc* doc = GetDocument();
    // The first paint sets the volume view and fits it, replacing any view chosen before. Later
    // paints keep the user's camera.
    if (!m_nFirstDraw) {
        m_Camera.ViewXYZVolumne();
        m_Camera.ZoomAll();
        m_nFirstDraw = 1;
    }
    // Returning here leaves the dirty flag set, so the lists are built by the next paint that is
    // ready.
    if (!m_Ogl.GL_ReadyDraw()) return;
    if (m_bListsDirty) BuildDisplayLists();
    // The clock starts after the list build, so the time printed covers drawing alone.
    const auto start = std::chrono::steady_clock::now();
    m_Camera.ReadyCamera();
    if (doc && m_listFirst) vesugl::CallDisplayLists(m_listFirst - 1, doc->m_nDisplayFlags);
    // Selected nodes are drawn directly within the camera's setup, not from a list, so picking or
    // deselecting needs no rebuild.
    if (doc) vesugl::DrawSelectedNodes(doc->m_nodeSelection);
    m_Camera.EndCamera();
    // Pictures of the bare model are not timed: flags 1 leave 0 after the mask, while an x-stress
    // contour leaves 4.
    if (m_idleQuit && doc && (doc->m_nDisplayFlags & ~DisplayFlags::kModel)) {
        // GL may return before its commands have run; waiting for them makes the time that of the
        // finished picture.
        glFinish();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "%s: picture drawn in %.3f s\n", kQuitWhenIdleVariable, took.count());
        // One redraw after the first picture, to time it.
        if (++m_nBenchPictures == 1) QTimer::singleShot(0, this, [this] { Redraw(); });
        // Starting a running timer restarts it, so the program quits kQuitWhenIdleMs after the
        // last timed picture.
        m_idleQuit->start();
    }
    m_Ogl.GL_EndDraw();
}

VintPoint CVesuView::DevicePoint(const QPoint& p) const { return VintPoint{ToDevice(p.x()), ToDevice(p.y())}; }

void CVesuView::SetModeCursor()
{
    switch (m_mouse.m_nMouseMode) {
    case kModeRotate: setCursor(Qt::SizeAllCursor); break;
    case kModePan: setCursor(Qt::OpenHandCursor); break;
    case kModeZoomWindow: setCursor(Qt::CrossCursor); break;
    case kModeRectSelect: setCursor(Qt::PointingHandCursor); break;
    default: unsetCursor(); break;
    }
}

void CVesuView::Apply(const MouseOutcome& outcome)
{
    // A copy is scaled, because m_mouse must stay in device pixels for the camera and the
    // selection. At ratio 2 a corner at 301 becomes 150, the half pixel being cut off.
    if (outcome.band) {
        // The overlay works in widget pixels; the state in device pixels.
        VesuMouseState s = m_mouse;
        const double r = devicePixelRatioF();
        s.m_BandStart = {int(s.m_BandStart.x / r), int(s.m_BandStart.y / r)};
        s.m_BandEnd = {int(s.m_BandEnd.x / r), int(s.m_BandEnd.y / r)};
        static_cast<BandOverlay*>(m_band)->Set(s);
    }
    if (outcome.redraw) Redraw();
}

void CVesuView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    SetModeCursor();
    Apply(OnLButtonDown(m_mouse, DevicePoint(event->position().toPoint())));
}

void CVesuView::mouseMoveEvent(QMouseEvent* event)
{
    SetModeCursor();
    // Comparing for equality excludes a second held button, which a test of the left bit alone
    // would let through.
    const bool leftOnly =
        event->buttons() == Qt::LeftButton && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    Apply(OnMouseMove(m_mouse, m_Camera, DevicePoint(event->position().toPoint()), leftOnly));
}

void CVesuView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (m_mouse.m_nMouseMode != kModeRectSelect) SetModeCursor();
    CVesuDoc* doc = GetDocument();
    // OnLButtonUp takes a reference, so this empty selection stands in when there is no document.
    // The node group is null then, and nothing is picked.
    CNodeSelection none;
    Apply(OnLButtonUp(m_mouse, m_Camera, doc ? doc->m_nodeSelection : none, doc ? &doc->GetDBase()->m_nodes : nullptr,
                      DevicePoint(event->position().toPoint())));
}

void CVesuView::BindCommands()
{
    using namespace vesucmd;
    // The preset is captured by value, since the handler runs long after this local function has
    // ended. Each preset is fitted to the window before the redraw.
    auto camera = [this](int id, void (CCamera::*preset)()) {
        OnCommand(id, [this, preset] {
            (m_Camera.*preset)();
            m_Camera.ZoomAll();
            Redraw();
        });
    };
    camera(ViewXYPlane, &CCamera::ViewXYPlane);
    camera(ViewXZPlane, &CCamera::ViewXZPlane);
    camera(ViewXYZVolume, &CCamera::ViewXYZVolumne);
    OnCommand(ModelRotate, [this] { SetMouseMode(kModeRotate); });
    OnCommand(ZoomWindow, [this] { SetMouseMode(kModeZoomWindow); });
    OnCommand(RectSelect, [this] { SetMouseMode(kModeRectSelect); });
    OnCommand(ZoomIn, [this] {
        m_Camera.ZoomIn();
        Redraw();
    });
    OnCommand(ZoomOut, [this] {
        m_Camera.ZoomOut();
        Redraw();
    });
    OnCommand(ZoomAll, [this] {
        m_Camera.ZoomAll();
        Redraw();
    });
    OnCommand(WireModel, [] {});
    OnCommand(WirelessModel, [] {});
    auto projection = [this](int id, int flag) {
        OnCommand(id, [this, flag] {
            // The flag is 1 for orthographic and 0 for perspective; the fit is repeated after the
            // change of projection.
            m_Camera.m_nPrjFg = flag;
            m_Camera.ZoomAll();
            Redraw();
        });
    };
    projection(Orthographic, 1);
    projection(Perspective, 0);
    OnCommand(DeselectAll, [this] {
        if (CVesuDoc* doc = GetDocument()) doc->m_nodeSelection.RemoveAll();
        Redraw();
    });
    OnCommand(WriteNodeDisp, [this] {
        if (CVesuDoc* doc = GetDocument())
            doc->m_nodeSelection.WriteSelectedNodeDisplacements(*doc->GetDBase(), doc->m_basePath,
                                                                platform::Messages());
    });
}
