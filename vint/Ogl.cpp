/*
 * Drives the life of one window's rendering context through the surface binding. Setup creates the
 * context, shares it with the camera and releases it again; later GL work makes it current and
 * releases it afterwards, with a frame held open from GL_ReadyDraw to GL_EndDraw. The surface and
 * context handles are the shared state that guards these steps.
 */
#include "vint/Ogl.h"

#include "vint/Camera.h"
#include "vint/Light.h"

#include <GL/gl.h>

#include <cassert>

COgl::~COgl() = default;

void COgl::SetCamera(CCamera* camera)
{
    assert(camera != nullptr);
    m_pCamera = camera;
}

void COgl::SetLight(CLight* light)
{
    assert(light != nullptr);
    m_pLight = light;
}

bool COgl::GL_SetWndPixelFormat(vint::IGlSurface* surface)
{
    assert(m_pCamera != nullptr);
    m_pDC = surface;
    m_hRC = (surface != nullptr) ? surface->CreateContext(vint::kWindowPixelFormat) : nullptr;
    // A null surface leaves m_hRC null, so the short-circuit keeps MakeCurrent from being called
    // through a null m_pDC.
    if (m_hRC == nullptr || !m_pDC->MakeCurrent(m_hRC)) {
        if (m_hRC != nullptr) m_pDC->DeleteContext(m_hRC);
        // Clearing only m_hRC makes HasContext false, while the kept m_pDC lets GL_DestroyGL still
        // give the surface back.
        m_hRC = nullptr;
        if (m_pCamera != nullptr) m_pCamera->SetContext(m_pDC, nullptr);
        return false;
    }
    if (m_pCamera != nullptr) m_pCamera->SetContext(m_pDC, m_hRC);
    SetDefaultState();
    m_pDC->MakeCurrent(nullptr);
    return true;
}

void COgl::SetDefaultState()
{
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEdgeFlag(GL_TRUE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DITHER);
    glFrontFace(GL_CCW);
    glDisable(GL_FOG);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 0.00002f);
}

void COgl::GL_ReSizeWindow(int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || !HasContext()) return;
    if (!m_pDC->MakeCurrent(m_hRC)) return;
    if (m_pCamera != nullptr) {
        m_pCamera->SetViewport(cx, cy);
        m_pCamera->LoadProject();
    }
    m_pDC->MakeCurrent(nullptr);
}

bool COgl::GL_ReadyDraw()
{
    if (!HasContext()) return false;
    const bool current = m_pDC->MakeCurrent(m_hRC);
    assert(current);
    if (!current) return false;
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    return true;
}

void COgl::GL_EndDraw()
{
    if (!HasContext()) return;
    glPopMatrix();
    glFlush();
    m_pDC->SwapBuffers();
    const bool released = m_pDC->MakeCurrent(nullptr);
    assert(released);
    (void)released;
}

bool COgl::GL_MakeCurDcRc()
{
    if (!HasContext()) return false;
    const bool current = m_pDC->MakeCurrent(m_hRC);
    assert(current);
    return current;
}

void COgl::GL_NullCurDcRc()
{
    if (m_pDC == nullptr) return;
    const bool released = m_pDC->MakeCurrent(nullptr);
    assert(released);
    (void)released;
}

// Ends with no context current, so a call between GL_ReadyDraw and GL_EndDraw would cut the open
// frame off from its context.
void COgl::GL_ReadyRender()
{
    if (!GL_MakeCurDcRc()) return;
    if (m_pLight != nullptr) m_pLight->Apply();
    GL_NullCurDcRc();
}

void COgl::GL_DestroyGL()
{
    if (m_hRC != nullptr && m_pDC != nullptr) m_pDC->DeleteContext(m_hRC);
    if (m_pDC != nullptr) m_pDC->ReleaseSurface();
    // Compared before m_pDC is cleared: a camera since attached to another surface keeps its
    // handles.
    if (m_pCamera != nullptr && m_pCamera->m_pDC == m_pDC) m_pCamera->SetContext(nullptr, nullptr);
    m_hRC = nullptr;
    m_pDC = nullptr;
}
