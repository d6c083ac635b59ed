#pragma once
// The OpenGL context of one Vint window: binds the window's surface to one rendering context, sets
// the library's default GL state once, hands both handles to the window's camera, and brackets all
// drawing in that window. Between operations no context is current; GL_ReadyDraw leaves it current
// until the matching GL_EndDraw.
//
// Owns neither the camera, the light nor the surface it points to. Held by value in the
// post-processor's view; the field order is part of that interface.
//
// The calling order of a window: SetLight, SetCamera, GL_SetWndPixelFormat on creation;
// GL_ReSizeWindow on every size change; per paint GL_ReadyDraw, the camera's ReadyCamera, drawing,
// EndCamera, GL_EndDraw; GL_DestroyGL on destruction.
#include "vint/GlSurface.h"
#include "vint/VintExport.h"

class CCamera;
class CLight;

class VINT_API COgl {
public:
    COgl() = default; // all handles null: destroying an unused context does nothing
    // Copies name the same context.
    COgl(const COgl&) = default;
    COgl& operator=(const COgl&) = default;
    // Releases nothing: the context lives until GL_DestroyGL.
    virtual ~COgl();

    void SetCamera(CCamera* camera);
    void SetLight(CLight* light);

    // Once, after SetCamera and SetLight, when the window exists: creates the context on the
    // surface with the fixed pixel format, gives both handles to the camera and sets the default
    // state (culling, depth test with GL_LEQUAL, edge flag, smooth shading, dither, counter-clockwise
    // front faces, no fog, polygon offset fill with factor 1 and units 0.00002). False when no
    // context could be had; every later operation then does nothing.
    bool GL_SetWndPixelFormat(vint::IGlSurface* surface);
    // On a size change: only for a positive size, the camera's viewport and projection.
    void GL_ReSizeWindow(int cx, int cy);
    // Opens a frame: context current, white background, colour and depth cleared, the model-view
    // matrix pushed. False when there is no context: skip the drawing and GL_EndDraw does nothing.
    bool GL_ReadyDraw();
    // Closes the frame: matrix popped, flush, swap, context released.
    void GL_EndDraw();
    // Bracket for GL work outside a frame (display lists, queries). False when there is no context.
    bool GL_MakeCurDcRc();
    void GL_NullCurDcRc();
    // Applies the light (the only path that turns lighting on).
    void GL_ReadyRender();
    // Deletes the context and gives the surface back; the handles (and the camera's) become null,
    // so a second call does nothing.
    void GL_DestroyGL();

    // True between a successful GL_SetWndPixelFormat and GL_DestroyGL.
    bool HasContext() const { return m_pDC != nullptr && m_hRC != nullptr; }

    CCamera* m_pCamera = nullptr;          // not owned
    CLight* m_pLight = nullptr;            // not owned
    vint::GlContextHandle m_hRC = nullptr; // made by GL_SetWndPixelFormat; null: none
    vint::IGlSurface* m_pDC = nullptr;     // the window's surface; not owned; null: none

private:
    void SetDefaultState();
};
