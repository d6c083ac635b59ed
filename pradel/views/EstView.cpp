/*
 * Shows a model through OpenGL and binds the commands that change it. A handler alters the
 * document or the view state and calls Invalidate; the next paint reaches RenderScene, which asks
 * RenderLayers for the layers and passes the draw list of each to Play. The projection is not
 * recomputed by a paint: it changes through ResizeGl or UpdateProjection, so a new grid needs the
 * latter. A selection pass uses the same drawing path with m_bSelecting set.
 */
#include "pradel/views/EstView.h"
#include "pradel/views/GlScene.h"

#include "pradel/dialogs/AutoMeshDlg.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstAnalysisCommands.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstDrawing.h"
#include "pradel/views/EstStoryCommands.h"

#include <GL/gl.h>

#include <algorithm>

CEstView::CEstView(QWidget* parent, CPradelDoc* model) : GlViewBase(parent), View(this), m_pModel(model)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the background is never erased
    for (const EstCommand& c : EstCommandTable()) {
        // An entry without an apply function gets no handler in this loop.
        if (!c.apply) continue;
        // Copied so that the lambda holds the function pointer itself and not the loop's
        // reference.
        const EstStateHandler apply = c.apply;
        OnCommand(c.id, [this, apply] {
            // The model is read when the command runs, so handlers bound here follow a later
            // SetModel. Changes to the scratch document are lost after the call, while changes to
            // the view state remain.
            CPradelDoc* model = m_pModel;
            CPradelDoc scratch; // a view with no model changes an empty one
            if (apply(model ? *model : scratch, *this)) Invalidate();
        });
    }
    InitTools();
    OnCommand(estcmd::GenerateMesh, [this] {
        if (m_pModel && RunAutoMeshCommand(this, *m_pModel, *this)) Invalidate();
    });
    BindStoryCommands(*this);
    BindAnalysisCommands(*this);
}

CEstView::~CEstView()
{
    CloseMirrorDialog();
    // Called here while the fonts and this class's ReleaseGl still exist; from a base destructor a
    // virtual call would no longer reach the override.
    ShutdownGl();
}

void CEstView::SetModel(CPradelDoc* model)
{
    m_pModel = model;
    Invalidate();
}

const CPradelDoc& CEstView::Model() const
{
    static const CPradelDoc empty;
    return m_pModel ? *m_pModel : empty;
}

void CEstView::InitGl()
{
    InitGLState();
    m_pointFont.Create(nullptr, 15, 100);
    m_lineFont.Create(nullptr, 15, 100);
}

void CEstView::ReleaseGl()
{
    m_pointFont.Destroy();
    m_lineFont.Destroy();
}

void CEstView::InitGLState()
{
    glColor4f(1, 1, 1, 0.1f);
    // Blending adds colours, so overlaps grow brighter. Play sets colours with glColor3f, whose
    // alpha is 1, so a blended shape adds its full colour.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glEdgeFlag(GL_TRUE);
    glShadeModel(GL_FLAT);
    glEnable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    // Belongs with the clear depth of 0 below: with GL's default clear value of 1, nearly every
    // fragment would fail this test.
    glDepthFunc(GL_GEQUAL);
    glClearDepth(0.0);
    glEnable(GL_POINT_SMOOTH);
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1};
    const GLfloat diffuse[] = {0.7f, 0.7f, 0.7f, 1};
    const GLfloat position[] = {0, 0, 100, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // GL transforms the position by the modelview matrix current at this call and keeps the
    // result, so later view rotations do not move the light.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    // Lets the colour set in Play drive the lit material; without it, lit shapes would ignore
    // op.colour.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

void CEstView::SetupProjection(int cx, int cy)
{
    m_projection = ComputeProjection(*this, cx, cy);
    ApplyProjection(m_projection);
    m_labelOffset = m_projection.labelOffset;
}

bool CEstView::UpdateProjection()
{
    platform::GlCurrent current(this);
    if (!current) return false;
    SetupProjection(DeviceWidth(), DeviceHeight());
    return true;
}

void CEstView::ResizeGl(int deviceWidth, int deviceHeight) { SetupProjection(deviceWidth, deviceHeight); }

void CEstView::PaintGl() { RenderScene(); }

void CEstView::RenderScene()
{
    // A selection pass yields hit records instead of pixels, so the picture on screen is left
    // alone.
    if (!m_bSelecting) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PushViewTransform(m_transX, m_transY, m_transZ, m_rotX, m_rotZ, m_scale);
    glInitNames();
    // glLoadName in Play is an error on an empty name stack, so one entry is pushed first. An
    // operation with a negative name keeps the name loaded before it.
    glPushName(0);
    const CPradelDoc& model = Model();
    for (Layer layer : RenderLayers(model, *this)) Play(DrawLayer(model, *this, layer));
    // Takes back the matrix pushed by PushViewTransform; otherwise each paint would leave one more
    // on the stack until it overflowed.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glFlush();
}

namespace {

GLenum Mode(Prim prim)
{
    switch (prim) {
    case Prim::Points: return GL_POINTS;
    case Prim::Lines: return GL_LINES;
    case Prim::LineStrip: return GL_LINE_STRIP;
    case Prim::LineLoop: return GL_LINE_LOOP;
    case Prim::Quads: return GL_QUADS;
    case Prim::Triangles: return GL_TRIANGLES;
    case Prim::Label: break;
    }
    // Play handles labels before it calls Mode, so this value only completes the function.
    return GL_POINTS;
}

// Size k in steps of the implementation: the smallest size plus k granularity steps.
float Steps(GLenum rangeName, GLenum granularityName, int k)
{
    GLfloat range[2] = {1, 1};
    GLfloat granularity = 0;
    glGetFloatv(rangeName, range);
    glGetFloatv(granularityName, &granularity);
    // With a range of 1 to 10 and a granularity of 0.125, size 8 gives 2; larger results stop at
    // the end of the range.
    return std::min(range[1], range[0] + static_cast<float>(k) * granularity);
}

} // namespace

void CEstView::Play(const DrawList& list) const
{
    for (const DrawOp& op : list.ops) {
        const bool blend = list.blended || op.blended;
        if (blend) {
            glEnable(GL_BLEND);
            // With the depth test off, a blended shape is not hidden by nearer ones and writes no
            // depth, so it hides nothing drawn later.
            glDisable(GL_DEPTH_TEST);
        }
        if (op.name >= 0) glLoadName(static_cast<GLuint>(op.name));
        if (op.stipple) {
            glLineStipple(2, 0x5555);
            glEnable(GL_LINE_STIPPLE);
        }
        if (op.lighting) {
            glEnable(GL_LIGHTING);
            glNormal3f(op.normal.x, op.normal.y, op.normal.z);
        }
        // No polygon offset while picking: it can spoil the depths of hits on triangle edges.
        const bool offset = op.polygonOffset && !m_bSelecting;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1, 1);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        }
        // A negative size keeps the point size or line width set last, since neither is reset
        // after an operation.
        if (op.size >= 0) {
            if (op.prim == Prim::Points) glPointSize(Steps(GL_POINT_SIZE_RANGE, GL_POINT_SIZE_GRANULARITY, op.size));
            else glLineWidth(Steps(GL_LINE_WIDTH_RANGE, GL_LINE_WIDTH_GRANULARITY, op.size));
        }
        // Has to come before glRasterPos3f, which fixes the colour of the label's bitmaps at the
        // moment it is called.
        glColor3f(op.colour.r, op.colour.g, op.colour.b);
        if (op.prim == Prim::Label) {
            if (!op.v.empty()) {
                glRasterPos3f(op.v[0].x, op.v[0].y, op.v[0].z);
                (op.font == LabelFont::Line ? m_lineFont : m_pointFont).Print(op.text.c_str());
            }
        } else if (!op.v.empty()) {
            glBegin(Mode(op.prim));
            for (const Point3f& p : op.v) glVertex3f(p.x, p.y, p.z);
            glEnd();
        }
        if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
        if (op.lighting) glDisable(GL_LIGHTING);
        if (op.stipple) glDisable(GL_LINE_STIPPLE);
        // The switches go back after each operation, so the next one starts with the depth test on
        // and blending off.
        if (blend) {
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
        }
    }
}
