#include "pradel/views/ELEView.h"

#include "pradel/doc/ModelDocSeam.h"
#include "pradel/mesh/Openings.h"
#include "pradel/views/ELEScene.h"
#include "pradel/views/GlScene.h"

#include <GL/gl.h>

#include <string>

CELEView::CELEView(const std::vector<OpeningRecord>* openings, QWidget* parent)
    : platform::GlViewBase(parent), m_pOpenings(openings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CELEView::~CELEView() { ShutdownGl(); }

void CELEView::SetWall(const WallEditRecord& record)
{
    m_wall = record;
    m_height = mesh::WallHeight(m_wall);
    m_width = mesh::WallWidth(m_wall);
    update();
}

void CELEView::InitGl()
{
    InitGLState();
    m_font.Create(nullptr, 15, 100);
}

void CELEView::ReleaseGl() { m_font.Destroy(); }

void CELEView::InitGLState()
{
    glColor4f(1.0f, 1.0f, 1.0f, 0.02f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The larger depth is the nearer one, as in the structure view.
    glDepthFunc(GL_GEQUAL);
    glClearDepth(0.0);
    glEnable(GL_POINT_SMOOTH);
}

void CELEView::SetupProjection(int w, int h) { ApplyProjection(OrthoProjection(m_extent, w, h)); }

void CELEView::PaintGl()
{
    if (!GetActiveModelDoc()) return;
    m_extent = ele::HalfDiagonal(m_wall);
    SetupProjection(DeviceWidth(), DeviceHeight());
    m_rotX = -90.0;
    m_rotZ = ele::FacingRotZ(m_wall);
    RenderScene();
}

void CELEView::RenderScene()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PushViewTransform(0.0, 0.0, 0.0, m_rotX, m_rotZ, m_scale);
    DrawWallOutline();
    DrawWallCorners();
    if (m_pOpenings && !m_pOpenings->empty()) DrawOpenings();
    glPopMatrix();
    glFlush();
}

void CELEView::DrawWallOutline()
{
    GLfloat range[2] = {1.0f, 1.0f};
    GLfloat granularity = 0.0f;
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &granularity);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(range[0] + 5.0f * granularity);
    glColor3f(0.4f, 0.4f, 0.4f);
    glBegin(GL_QUADS);
    for (const PlanPoint& c : m_wall.corner) glVertex3f(c.x, c.y, c.z);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    for (int k : {0, 1, 2, 3, 0}) glVertex3f(m_wall.corner[k].x, m_wall.corner[k].y, m_wall.corner[k].z);
    glEnd();
}

void CELEView::DrawWallCorners()
{
    GLfloat range[2] = {1.0f, 1.0f};
    GLfloat granularity = 0.0f;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    glGetFloatv(GL_POINT_SIZE_GRANULARITY, &granularity);
    glPointSize(range[0] + 30.0f * granularity);
    const float d = m_extent * 0.02f;
    glColor3f(1.0f, 1.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        const PlanPoint& c = m_wall.corner[i];
        glBegin(GL_POINTS);
        glVertex3f(c.x, c.y, c.z);
        glEnd();
        // Numbers of the top corners stand above the wall, those of the bottom corners below it.
        const bool top = i == 1 || i == 2;
        glRasterPos3f(c.x + d, c.y + d, top ? c.z + 2.0f * d : c.z - 5.0f * d);
        m_font.Print(std::to_string(c.id).c_str());
    }
}

void CELEView::DrawOpenings()
{
    glColor3f(0.05f, 0.05f, 0.05f);
    for (const OpeningRecord& o : *m_pOpenings) {
        glBegin(GL_QUADS);
        for (const Point3f& c : o.corner) glVertex3f(c.x, c.y, c.z);
        glEnd();
    }
}
