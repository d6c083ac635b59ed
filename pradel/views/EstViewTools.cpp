// The structure view's mouse tools and plan commands on the widget side: mouse events are turned
// into device-pixel window points and handed to the plain dispatch (EstMouse.h); this file supplies
// what needs the window: the selection-mode pick, the drag rectangle's overlay, the grid and mirror
// dialogs, and the model window's wall-opening editor.
#include "platform/qt/Dialogs.h"
#include "pradel/dialogs/GridLineDlg.h"
#include "pradel/dialogs/MirrorPlanDlg.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstPlanCommands.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ModelFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The rubber-band rectangle of the rectangle tools, drawn over the GL picture by a transparent child
// widget that lets every mouse event through to the view.
class DragRectOverlay final : public QWidget {
public:
    explicit DragRectOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dragOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    // Corners in widget coordinates.
    void SetCorners(QPoint a, QPoint b)
    {
        a_ = a;
        b_ = b;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(255, 123, 0), 1));
        // The four sides as separate segments, as the rectangle has always been drawn.
        painter.drawLine(a_.x(), a_.y(), b_.x(), a_.y());
        painter.drawLine(b_.x(), a_.y(), b_.x(), b_.y());
        painter.drawLine(b_.x(), b_.y(), a_.x(), b_.y());
        painter.drawLine(a_.x(), b_.y(), a_.x(), a_.y());
    }

private:
    QPoint a_, b_;
};

// Selection buffer: 512 words to start with, doubled while a pick overflows it, up to this many.
constexpr size_t kSelectBufferStart = 512;
constexpr size_t kSelectBufferMax = size_t{1} << 22;

} // namespace

void CEstView::InitTools()
{
    setMouseTracking(true); // the rubber band, the mirror cursor and hover picking follow moves
    m_dragOverlay = new DragRectOverlay(this);
    m_dragOverlay->setGeometry(rect());
    OnCommand(estcmd::GridLines, [this] { OnGridLines(); });
    OnCommand(estcmd::MirrorCopy, [this] { OnMirrorCopy(); });
    OnCommand(estcmd::SeismicLoads, [this] { OnSeismicLoad(); });
}

CPradelDoc& CEstView::EditedModel()
{
    if (m_pModel) return *m_pModel;
    if (!m_scratch) m_scratch = std::make_unique<CPradelDoc>();
    return *m_scratch;
}

WinPoint CEstView::DevicePoint(const QMouseEvent* event) const
{
    const QPoint p = event->position().toPoint();
    return {ToDevice(p.x()), ToDevice(p.y())};
}

void CEstView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDown(EditedModel(), *this, m_projection, *this, DevicePoint(event));
    else if (event->button() == Qt::RightButton) OnRButtonDown(EditedModel(), *this, *this);
    GlViewBase::mousePressEvent(event);
}

void CEstView::mouseMoveEvent(QMouseEvent* event)
{
    const bool leftOnly =
        event->buttons() == Qt::LeftButton && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    OnMouseMove(EditedModel(), *this, m_projection, *this, DevicePoint(event), leftOnly);
    GlViewBase::mouseMoveEvent(event);
}

void CEstView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp(EditedModel(), *this, m_projection, *this, DevicePoint(event));
    GlViewBase::mouseReleaseEvent(event);
}

void CEstView::resizeEvent(QResizeEvent* event)
{
    GlViewBase::resizeEvent(event);
    if (m_dragOverlay) m_dragOverlay->setGeometry(rect());
}

// ---- IEstViewHost ----

void CEstView::PickObject(WinPoint pt)
{
    platform::GlCurrent current(this);
    if (!current) return;
    const int w = DeviceWidth(), h = DeviceHeight();
    const Projection box = ComputeProjection(*this, w, h);
    if (m_selectBuffer.size() < kSelectBufferStart) m_selectBuffer.assign(kSelectBufferStart, 0);
    GLint hits = -1;
    for (;;) {
        std::fill(m_selectBuffer.begin(), m_selectBuffer.end(), 0u);
        glSelectBuffer(static_cast<GLsizei>(m_selectBuffer.size()), m_selectBuffer.data());
        GLint viewport[4] = {0, 0, w, h};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glRenderMode(GL_SELECT);
        glLoadIdentity();
        gluPickMatrix(pt.x, h - pt.y, 1.0, 1.0, viewport);
        glOrtho(box.left, box.right, box.bottom, box.top, box.zNear, box.zFar);
        m_bSelecting = true;
        RenderScene();
        m_bSelecting = false;
        SetupProjection(w, h);
        hits = glRenderMode(GL_RENDER);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        // An overflowing buffer reports -1: pick again with a larger one.
        if (hits >= 0 || m_selectBuffer.size() >= kSelectBufferMax) break;
        m_selectBuffer.assign(m_selectBuffer.size() * 2, 0);
    }
    if (hits > 0) {
        const int name = SelectHit(m_selectBuffer.data(), m_selectBuffer.size(), hits, m_bReversePick != 0);
        if (name != 0) m_nPickedName = name;
    }
}

void CEstView::DrawDragRect(WinPoint a, WinPoint b)
{
    const double r = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    auto logical = [r](WinPoint p) { return QPoint(static_cast<int>(p.x / r), static_cast<int>(p.y / r)); };
    auto* overlay = static_cast<DragRectOverlay*>(m_dragOverlay);
    overlay->setGeometry(rect());
    overlay->SetCorners(logical(a), logical(b));
    overlay->show();
    overlay->raise();
}

void CEstView::HideDragRect() { m_dragOverlay->hide(); }

bool CEstView::IsWallEditorOpen() const
{
    IModelFrame* frame = IModelFrame::Of(const_cast<CEstView*>(this));
    return frame && frame->HasWallEditor();
}

bool CEstView::OpenWallEditor(const WallEditRecord& record)
{
    IModelFrame* frame = IModelFrame::Of(this);
    return frame && frame->OpenWallEditor(record);
}

// ---- Commands with dialogs ----

void CEstView::OnGridLines()
{
    CGridLineDlg dlg(this);
    if (platform::RunModal(dlg) != QDialog::Accepted) return;
    if (!ApplyGridLines(EditedModel(), *this, dlg.m_nMode, dlg.m_strX, dlg.m_strY)) return;
    // The extent follows the new grid; without a context yet the projection is still computed for
    // the tools, and set in GL when the context comes.
    if (!UpdateProjection()) m_projection = ComputeProjection(*this, DeviceWidth(), DeviceHeight());
    Invalidate();
}

CMirrorPlanDlg* CEstView::MirrorDialog() const { return m_mirrorDlg.data(); }

void CEstView::OnMirrorCopy()
{
    m_nToolMode = esttool::Mirror;
    if (m_mirrorDlg) {
        m_mirrorDlg->raise();
        m_mirrorDlg->activateWindow();
        m_mirrorDlg->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto* dlg = new CMirrorPlanDlg(this);
    // The dialog acts on this view and clears this view's pointer, whichever model is active.
    connect(dlg, &QDialog::finished, this, [this] {
        m_pMirrorDlg = nullptr;
        m_mirrorDlg = nullptr;
        Invalidate();
    });
    connect(dlg, &QDialog::accepted, this, [this, dlg] {
        m_bMirrorPicked = 0;
        if (dlg->m_nAxis == 1) MirrorCopySelection(EditedModel(), *this, 1, dlg->m_x, dlg->m_offset);
        else MirrorCopySelection(EditedModel(), *this, 0, dlg->m_y, dlg->m_offset);
        Invalidate();
    });
    connect(dlg, &QDialog::rejected, this, [this] {
        m_bMirrorPicked = 0;
        CPradelDoc& model = EditedModel();
        model.m_selLines.clear();
        model.m_selPoints.clear();
        Invalidate();
    });
    connect(dlg, &CMirrorPlanDlg::AxisClicked, this, [this] {
        m_bMirrorPicked = 0;
        Invalidate();
    });
    m_mirrorDlg = dlg;
    m_pMirrorDlg = dlg;
    dlg->show();
    Invalidate();
}

void CEstView::CloseMirrorDialog()
{
    if (CMirrorPlanDlg* dlg = m_mirrorDlg.data()) {
        disconnect(dlg, nullptr, this, nullptr);
        delete dlg;
    }
    m_mirrorDlg = nullptr;
    m_pMirrorDlg = nullptr;
}
