#pragma once
// The camera of one Vint window: projection (orthographic or perspective), model transform
// (translation, two rotation angles, uniform scale), the orthographic clip rectangle, the window
// size and client rectangle, and the cached matrices that map world points to window pixels and
// back.
//
// All camera arithmetic runs on the CPU in double precision with the formulas GL uses
// (vint/GlMatrix.h): fitting, zooming, panning, the plane presets and the world/window mappings are
// pure and need no window. GL is touched only by SetViewport and the Load... functions (called on
// a resize with the context current) and by ReadyCamera (inside a frame), which load the matrices
// computed here.
//
// Held by value in the post-processor's view, which writes m_pNodeGroup, m_nPrjFg and the two angles
// directly; the field order is part of that interface.
#include "quarn/DBase.h"
#include "quarn/Values.h"
#include "vint/GlSurface.h"
#include "vint/Primitives.h"
#include "vint/VintExport.h"

class VINT_API CCamera {
public:
    CCamera();
    CCamera(const CCamera&) = default;
    CCamera& operator=(const CCamera&) = default;
    ~CCamera() = default;

    // Plain stores and loads.
    void SetContext(vint::IGlSurface* dc, vint::GlContextHandle rc);
    void SetClientRect(const VintRect& rect);
    void SetPrjFg(int flag);
    void SetRotate(double xRot, double zRot);
    void SetParam(double fov, double nearDist, double farDist);
    double GetFOV() const { return m_dFOV; }
    double GetNearDist() const { return m_dNear; }
    double GetFarDist() const { return m_dFar; }
    double GetXRot() const { return m_dXRot; }
    // The angle about z (the name is the interface's).
    double GetYRot() const { return m_dZRot; }

    // Inside a frame: loads the projection and applies the model transform to the current
    // model-view matrix (a model point is scaled, turned about z, turned about x, then translated).
    void ReadyCamera() const;
    void EndCamera() const {}

    // With the context current (on a resize): stores the window size (a height of 0 as 1) and sets
    // the GL viewport to (0, 0, cx, cy).
    void SetViewport(int cx, int cy);
    // With the context current: recomputes the projection and loads it (LoadOrtho or
    // LoadPerspective by the projection flag); leaves the model-view stack selected, at identity.
    void LoadProject();
    void LoadPerspective();
    void LoadOrtho();

    // World and window coordinates; each mapping runs between its Ready and End call. RCToDC maps a
    // world point through the model transform; DCToRC maps a window pixel (y down from the client
    // rectangle's top) to eye coordinates, the space of the translation and the clip rectangle.
    // Both use the orthographic frame of the clip rectangle, in perspective mode too.
    void ReadyRCToDC();
    void RCToDC(const DT_Point3D& world, VintPoint& window) const;
    void EndRCToDC() {}
    void ReadyDCToRC();
    void DCToRC(DT_Point3D& world, const VintPoint& window) const;
    void EndDCToRC() {}
    void GetCenterOfClient(DT_Point3D& center);

    // Zoom, pan and views. Every zoom recomputes the projection; the owner redraws.
    void ZoomWindow(VintPoint a, VintPoint b);
    void ZoomAll();
    void ZoomIn();
    void ZoomOut();
    void CalCurClipMxMnPt(VintPoint& min, VintPoint& max);
    void CalClipVolume();
    void SetPanForMouse(VintPoint from, VintPoint to);
    void ViewXYPlane();
    void ViewXZPlane();
    void ViewYZPlane();
    void ViewXYZVolumne();

    // Pure helpers behind the GL loaders.
    // Stores the window size (a height of 0 as 1) without touching GL.
    void SetWindowSize(int cx, int cy);
    // Recomputes the cached orthographic frame from the clip rectangle and the window size.
    void ComputeProjection();
    // The model transform: translate, rotate about x, rotate about z, scale.
    void ComputeModelTransform(double m[16]) const;
    // The perspective projection of the current window size.
    void ComputePerspective(double m[16]) const;
    // The matrix that ReadyCamera loads as the projection (the cached frame or the perspective).
    void ComputeLoadedProjection(double m[16]) const;

    // The zoom step of ZoomIn and ZoomOut, also the smallest scale ZoomOut leaves.
    static constexpr double kZoomStep = 0.2;

    double m_dFOV;                          // perspective field of view, degrees
    double m_dNear;                         // perspective near plane
    double m_dFar;                          // perspective far plane
    vint::IGlSurface* m_pDC;                // the window's surface (device context); not owned; null: none
    vint::GlContextHandle m_hRC;            // the window's rendering context; not owned; null: none
    const CVintNode* m_pNodeGroup;          // nodes that zoom-to-fit measures (their coordinates, not the displaced
                                            // ones; nodes flagged invalid are left out); not owned; null: none
    double m_ModelView[16];                 // cached by ReadyRCToDC / ReadyDCToRC (GL column-major order)
    double m_Projection[16];                // the orthographic frame of the clip rectangle and window
    int m_Viewport[4];                      // cached by ReadyRCToDC / ReadyDCToRC
    int m_nPrjFg;                           // 1 orthographic, 0 perspective
    VintRect m_ClientRect;                  // the window's client rectangle, pixels
    double m_dXRot;                         // rotation about x, degrees
    double m_dZRot;                         // rotation about z, degrees
    double m_dTransX, m_dTransY, m_dTransZ; // outermost step of the model transform, eye units
    double m_dClipRect[4];                  // left, bottom, right, top, eye units, before fitting to the window
    double m_dOrthoDepth;                   // orthographic near and far planes are -depth and +depth
    int m_nWidth, m_nHeight;                // window size in pixels; 1 by 1 until the first SetViewport
    double m_dMaxZ;                         // largest node z (CalCurClipMxMnPt) or eye distance (CalClipVolume)
    double m_dScale;                        // uniform scale of the model, at least kZoomStep after ZoomOut

private:
    // The orthographic bounds fitted to the window's aspect, and the translation shifts that put
    // the clip rectangle in the middle of the window and one fiftieth of its height above it.
    void FitClipToWindow(double bounds[4], double& shiftX, double& shiftY) const;
};
