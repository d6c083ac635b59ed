/*
 * Draws the active model's walls, floors and openings in GL and turns left-button drags into
 * camera changes. The mesh is built at construction and again on RebuildGeometry; painting only
 * reads it, together with the panels and openings of the document. Each frame sets the projection
 * from the structure view's label offset, pushes the view transform and draws walls, then floors
 * if switched on, then openings. The drawing routines share GL state such as line width and
 * polygon mode, so their order matters.
 */
#include "pradel/views/ExtrView.h"

#include "pradel/doc/ModelDocSeam.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstPlanCommands.h"
#include "pradel/views/EstView.h"
#include "pradel/views/GlScene.h"

#include <QMouseEvent>

#include <GL/gl.h>

#include <array>

namespace {

// A triangle's normal with every positive component negated, as the shells are lit.
Point3f ShadingNormal(const Point3f& a, const Point3f& b, const Point3f& c)
{
    // Opposite windings of an axis-aligned wall then shade alike: (1, 0, 0) and (-1, 0, 0) both
    // end as (-1, 0, 0).
    Point3f n = TriangleNormal(a, b, c);
    if (n.x > 0) n.x = -n.x;
    if (n.y > 0) n.y = -n.y;
    if (n.z > 0) n.z = -n.z;
    return n;
}

// One lit shell quadrilateral in the wall colour, pushed back behind the outlines.
void FilledShell(const Point3f& n, const std::array<Point3f, 4>& corners)
{
    glColor3f(0.3f, 0.3f, 0.7f);
    glPolygonOffset(1.0f, 1.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    glNormal3f(n.x, n.y, n.z);
    for (const Point3f& c : corners) glVertex3f(c.x, c.y, c.z);
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);
}

} // namespace

CExtrView::CExtrView(QWidget* parent) : platform::GlViewBase(parent) { RebuildGeometry(); }

CExtrView::~CExtrView() { ShutdownGl(); }

void CExtrView::RebuildGeometry()
{
    CPradelDoc* doc = GetActiveModelDoc();
    // Without an active model the earlier mesh is kept and no repaint is requested.
    if (!doc) return;
    extr::RebuildGeometry(*doc, *this);
    update();
}

void CExtrView::ToggleLight()
{
    // The flag must stay 0 or 1, since drawing tests it against 1.
    m_bLight = 1 - m_bLight;
    update();
}

void CExtrView::ToggleFloorView()
{
    m_bFloorView = 1 - m_bFloorView;
    update();
}

Projection CExtrView::CurrentProjection(const CPradelDoc& doc) const
{
    const CEstView* est = doc.FindViewOfClass<CEstView>();
    // With no structure view open, the default offset of 4 stands in, which gives a half extent of
    // 400.
    const float labelOffset = est ? est->m_labelOffset : EstViewState{}.m_labelOffset;
    return extr::ComputeProjection(labelOffset, DeviceWidth(), DeviceHeight());
}

void CExtrView::InitGl()
{
    if (const CPradelDoc* doc = GetActiveModelDoc()) SetupExtrudedGL(*doc);
}

void CExtrView::SetupExtrudedGL(const CPradelDoc& doc)
{
    glEnable(GL_DEPTH_TEST);
    glEdgeFlag(GL_TRUE);
    glShadeModel(GL_FLAT);
    glEnable(GL_DITHER);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_CULL_FACE);
    // The depth test is reversed: the larger depth wins. The buffer must therefore be cleared to
    // 0, as GL's default of 1 would reject nearly everything.
    glDepthFunc(GL_GEQUAL);
    glClearDepth(0.0);
    glEnable(GL_POINT_SMOOTH);
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {0.7f, 0.7f, 0.7f, 1.0f};
    // The final 1 makes this a positional light. GL transforms the position by the model-view
    // matrix current at the glLightfv call, so rotating the building later does not carry the
    // light along. A building 3000 high puts it at z 1500.
    const GLfloat position[] = {0.0f, 0.0f, extr::BuildingHeight(doc) / 2.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    // Lets glColor set the ambient and diffuse material; otherwise the colours given while drawing
    // would have no effect under lighting.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 0.02f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void CExtrView::ResizeGl(int deviceWidth, int deviceHeight)
{
    (void)deviceWidth;
    (void)deviceHeight;
    // The projection follows the structure view's extent, so it is set again at every frame.
}

void CExtrView::PaintGl()
{
    CPradelDoc* doc = GetActiveModelDoc();
    if (!doc) return;
    ApplyProjection(CurrentProjection(*doc));
    DrawExtrudedScene(*doc);
}

void CExtrView::DrawExtrudedScene(const CPradelDoc& doc)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PushViewTransform(m_transX, m_transY, m_transZ, m_rotX, m_rotZ, m_scale);
    if (m_bLight == 1) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
    DrawWallShells(doc);
    if (m_bFloorView == 1) DrawFloors(doc);
    if (extr::HasOpenings(doc)) DrawOpenings(doc);
    // Balances the matrix pushed by PushViewTransform; without it the model-view stack would grow
    // with each frame.
    glPopMatrix();
    glFlush();
}

void CExtrView::DrawWallShells(const CPradelDoc& doc)
{
    // The list holds both the view's own walls and the copies raised to the storeys, so one loop
    // draws the full height.
    for (const SuperElementMesh& m : m_seMeshes)
        for (const ShellRecord& s : m.shells)
            FilledShell(ShadingNormal(s.corner[0], s.corner[1], s.corner[2]), s.corner);
    glLineWidth(1.0f);
    for (const UnitPlane& u : doc.m_unitPlanesIdx) {
        if (!u.usable) continue;
        const PlanPoint* c[4];
        bool ok = true;
        // All four corners are looked up, and a single null clears ok; the panel is then skipped,
        // because its corners are dereferenced below.
        for (int k = 0; k < 4; ++k) ok = (c[k] = doc.PanelCorner(u, k)) != nullptr && ok;
        if (!ok) continue;
        const Point3f n = ShadingNormal(Point3f{c[0]->x, c[0]->y, c[0]->z}, Point3f{c[1]->x, c[1]->y, c[1]->z},
                                        Point3f{c[2]->x, c[2]->y, c[2]->z});
        glColor3f(0.0f, 0.0f, 0.0f);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_QUADS);
        glNormal3f(n.x, n.y, n.z);
        for (const PlanPoint* q : c) glVertex3f(q->x, q->y, q->z);
        glEnd();
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void CExtrView::DrawFloors(const CPradelDoc& doc)
{
    GLfloat range[2] = {1.0f, 1.0f};
    GLfloat granularity = 0.0f;
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    // A range starting at 0.5 with granularity 0.125 gives a width of 1.75. The width stays in
    // force for the openings drawn afterwards, until DrawWallShells sets it back to 1 in the next
    // frame.
    glLineWidth(range[0] + 10.0f * granularity);
    // There is one slab mesh for the building. It is drawn once per super element, keeping x and y
    // and taking z from that element's first corner, so elements at 0 and 300 show the same slab
    // on both levels.
    for (const SuperElementRecord& se : doc.m_superElements) {
        const float f = se.corner[0].z;
        for (const ShellRecord& s : m_slabMesh.shells) {
            std::array<Point3f, 4> at{};
            for (size_t k = 0; k < at.size(); ++k) at[k] = Point3f{s.corner[k].x, s.corner[k].y, f};
            FilledShell(ShadingNormal(at[0], at[1], at[2]), at);
        }
    }
}

void CExtrView::DrawOpenings(const CPradelDoc& doc)
{
    // No normal is set for the openings: with black as ambient and diffuse material, the lit
    // outline is black whichever normal is current.
    glColor3f(0.0f, 0.0f, 0.0f);
    glPolygonOffset(1.0f, 1.0f);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    for (const UnitPlane& u : doc.m_unitPlanesIdx) {
        if (!u.usable) continue;
        for (const OpeningRecord& o : u.openings) {
            glBegin(GL_QUADS);
            for (const Point3f& c : o.corner) glVertex3f(c.x, c.y, c.z);
            glEnd();
        }
    }
    glDisable(GL_POLYGON_OFFSET_LINE);
    // Polygon mode is global GL state, so it is handed back as filled.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void CExtrView::mousePressEvent(QMouseEvent* event)
{
    // The anchor is taken only when a tool is active; without it the first move would be measured
    // from the end of the previous drag.
    if (event->button() == Qt::LeftButton && m_nMouseMode >= kExtrRotate && m_nMouseMode <= kExtrPan) {
        const QPointF pos = event->position();
        m_ptLast = WinPoint{ToDevice(static_cast<int>(pos.x())), ToDevice(static_cast<int>(pos.y()))};
    }
    platform::GlViewBase::mousePressEvent(event);
}

void CExtrView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        CPradelDoc* doc = GetActiveModelDoc();
        const QPointF pos = event->position();
        const WinPoint pt{ToDevice(static_cast<int>(pos.x())), ToDevice(static_cast<int>(pos.y()))};
        // Only panning uses the projection. Its size is in device pixels, which is why the mouse
        // point is converted with ToDevice first.
        const Projection p =
            doc ? CurrentProjection(*doc) : extr::ComputeProjection(4.0f, DeviceWidth(), DeviceHeight());
        if (extr::MouseMove(*this, p, pt)) update();
    }
    platform::GlViewBase::mouseMoveEvent(event);
}
