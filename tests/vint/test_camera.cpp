// The camera's arithmetic with no window: GL's matrix formulas, fitting, zooms, pan, presets and the
// world/window mappings, checked against GLU's own mapping and against fits worked out by hand.
#include "tests/vint/CameraFixture.h"
#include "vint/Camera.h"
#include "vint/GlMatrix.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A camera on a window of width x height client pixels, as a resize leaves it.
CCamera CameraOn(int width, int height)
{
    CCamera camera;
    camera.SetClientRect(VintRect{0, 0, width, height});
    camera.SetWindowSize(width, height);
    camera.ComputeProjection();
    return camera;
}

VintPoint ToWindow(CCamera& camera, const DT_Point3D& p)
{
    VintPoint w;
    camera.ReadyRCToDC();
    camera.RCToDC(p, w);
    camera.EndRCToDC();
    return w;
}

// Where the model transform puts a world point (eye coordinates).
DT_Point3D ToEye(const CCamera& camera, const DT_Point3D& p)
{
    double m[16];
    camera.ComputeModelTransform(m);
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

TEST(GlMatrix, AgreesWithGluAndClosedForms)
{
    // A 90-degree turn about z takes x to y.
    double r[16];
    vint::MatIdentity(r);
    vint::MatRotate(r, 90.0, 0.0, 0.0, 2.0);
    EXPECT_NEAR(r[0], 0.0, 1e-15);
    EXPECT_NEAR(r[1], 1.0, 1e-15);
    EXPECT_NEAR(r[4], -1.0, 1e-15);

    // Perspective with a 90-degree field of view on a square window: the eye point (1, 0, -1)
    // lies on the right edge of the frustum, (0, 1, -1) on the top.
    double p[16];
    vint::MatIdentity(p);
    vint::MatPerspective(p, 90.0, 1.0, 1.0, 100.0);
    double id[16];
    vint::MatIdentity(id);
    const int vp[4] = {0, 0, 100, 100};
    double win[3];
    const double right[3] = {1.0, 0.0, -1.0}, top[3] = {0.0, 1.0, -1.0}, nearCentre[3] = {0.0, 0.0, -1.0};
    ASSERT_TRUE(vint::MapToWindow(right, id, p, vp, win));
    EXPECT_NEAR(win[0], 100.0, 1e-12);
    ASSERT_TRUE(vint::MapToWindow(top, id, p, vp, win));
    EXPECT_NEAR(win[1], 100.0, 1e-12);
    ASSERT_TRUE(vint::MapToWindow(nearCentre, id, p, vp, win));
    EXPECT_NEAR(win[2], 0.0, 1e-12); // on the near plane

    // A composite model transform and an off-centre orthographic frame, against GLU's mapping.
    double mv[16], pr[16];
    vint::MatIdentity(mv);
    vint::MatTranslate(mv, 12.0, -7.0, -30.0);
    vint::MatRotate(mv, -80.0, 1.0, 0.0, 0.0);
    vint::MatRotate(mv, 40.0, 0.0, 0.0, 1.0);
    vint::MatScale(mv, 1.4, 1.4, 1.4);
    vint::MatIdentity(pr);
    vint::MatOrtho(pr, -50.0, 250.0, -20.0, 130.0, -1000.0, 1000.0);
    const int viewport[4] = {0, 0, 640, 320};
    const double obj[3] = {33.0, -18.0, 71.0};
    double ours[3], glu[3];
    ASSERT_TRUE(vint::MapToWindow(obj, mv, pr, viewport, ours));
    ASSERT_EQ(gluProject(obj[0], obj[1], obj[2], mv, pr, viewport, &glu[0], &glu[1], &glu[2]), GL_TRUE);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ours[i], glu[i], 1e-9) << i;
    double back[3];
    ASSERT_TRUE(vint::MapFromWindow(ours, mv, pr, viewport, back));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], obj[i], 1e-9) << i;

    // A singular matrix cannot be inverted.
    double zero[16] = {};
    double out[16];
    EXPECT_FALSE(vint::MatInvert(zero, out));
}

TEST(Camera, NewCameraHasTheDocumentedDefaultsAndADefinedFrame)
{
    CCamera camera;
    EXPECT_EQ(camera.m_nPrjFg, 1);
    EXPECT_EQ(camera.GetFOV(), 45.0);
    EXPECT_EQ(camera.GetNearDist(), 15.0);
    EXPECT_EQ(camera.GetFarDist(), 50000.0);
    EXPECT_EQ(camera.m_dClipRect[0], 0.0);
    EXPECT_EQ(camera.m_dClipRect[1], 0.0);
    EXPECT_EQ(camera.m_dClipRect[2], 200.0);
    EXPECT_EQ(camera.m_dClipRect[3], 100.0);
    EXPECT_EQ(camera.m_dOrthoDepth, 10000.0);
    EXPECT_EQ(camera.m_dScale, 1.0);
    EXPECT_EQ(camera.m_pNodeGroup, nullptr);
    EXPECT_EQ(camera.m_pDC, nullptr);

    // Mapping before any resize reads a frame that exists: the origin lands on the lower left
    // corner of the client rectangle.
    camera.SetClientRect(VintRect{0, 0, 300, 200});
    const VintPoint w = ToWindow(camera, DT_Point3D{});
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 200);
}

TEST(Camera, OrthoFrameFitsTheClipRectangleToTheWindow)
{
    struct Case {
        const char* name;
        int width, height;
        double clip[4];
        double expected[4]; // left, right, bottom, top of the fitted volume
    };
    const Case cases[] = {
        // Same aspect: the second branch recomputes the height and it stays the same.
        {"equal aspect", 400, 200, {0, 0, 200, 100}, {0, 200, 0, 100}},
        {"wider window", 400, 100, {0, 0, 200, 100}, {0, 400, 0, 100}},
        {"taller window", 100, 400, {10, 20, 210, 120}, {10, 210, 20, 820}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera camera;
        for (int i = 0; i < 4; ++i) camera.m_dClipRect[i] = c.clip[i];
        camera.SetWindowSize(c.width, c.height);
        camera.ComputeProjection();
        double expected[16];
        vint::MatIdentity(expected);
        vint::MatOrtho(expected, c.expected[0], c.expected[1], c.expected[2], c.expected[3], -10000.0, 10000.0);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera.m_Projection[i], expected[i], 1e-15) << i;
    }
}

// Fits worked out by hand on a 400 x 200 window whose first frame is the default clip rectangle
// (0, 0)-(200, 100), two pixels a unit. ZoomAll widens the nodes' pixel box by 40 and 20 pixels,
// maps it back, fits it to the window, centres it on the looser axis and raises it by a fiftieth of
// its height.
TEST(Camera, ZoomAllCentresTheNodesAndFillsTheWindow)
{
    struct Case {
        const char* name;
        std::vector<DT_Point3D> nodes;
        double clip[4];        // the widened box in eye units
        double transX, transY; // after the centring shifts
        double pixelsPerUnit;
    };
    const Case cases[] = {
        // Box (40, 80)-(240, 180) px widens to (0, 60)-(280, 200): eye (0, 0)-(140, 70), the window's
        // own aspect; no centring, raised by 70 / 50.
        {"wide", {{20.2, 10.2, 0}, {120.2, 60.2, 0}, {70, 30, 5}}, {0, 0, 140, 70}, 0.0, 1.4, 400.0 / 140.0},
        // Box (0, 0)-(100, 200) px widens to (-40, -20)-(140, 220): eye (-20, -10)-(70, 110), taller
        // than the window: the width grows to 240, centring by 75; raised by 120 / 50.
        {"tall", {{0, 0, 0}, {50, 100, 0}}, {-20, -10, 70, 110}, 75.0, 2.4, 200.0 / 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera camera = CameraOn(400, 200);
        const CVintNode nodes = NodeGroup(c.nodes);
        camera.m_pNodeGroup = &nodes;
        camera.ZoomAll();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(camera.m_dClipRect[i], c.clip[i], 1e-9) << i;
        EXPECT_NEAR(camera.m_dTransX, c.transX, 1e-9);
        EXPECT_NEAR(camera.m_dTransY, c.transY, 1e-9);

        // Where the nodes now land: the box of their pixels is centred across the window, its
        // widened box fills the window's height or width, and the model sits raised above the middle.
        double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
        for (const DT_Point3D& p : c.nodes) {
            const VintPoint w = ToWindow(camera, p);
            xmin = std::min<double>(xmin, w.x);
            xmax = std::max<double>(xmax, w.x);
            ymin = std::min<double>(ymin, w.y);
            ymax = std::max<double>(ymax, w.y);
        }
        EXPECT_NEAR((xmin + xmax) / 2.0, 200.0, 1.0);
        const double raise = (c.clip[3] - c.clip[1]) / 50.0 * c.pixelsPerUnit;
        const double boxMiddle = (ymin + ymax) / 2.0;
        // The nodes' own box is centred on the widened box, which fills or is centred in the
        // window; only the raise moves it off the middle (window y grows downwards).
        EXPECT_NEAR(boxMiddle, 100.0 - raise, 1.0);
        EXPECT_GT(camera.m_dScale, 0.0);
    }
}

TEST(Camera, ZoomAllWithoutUsableNodesZoomsAroundTheOrigin)
{
    CVintNode duplicate = NodeGroup({{5000, 5000, 0}});
    duplicate.m_items[0].m_valid = false; // an id given twice: the model ignores the node
    for (const CVintNode& nodes : {CVintNode{}, duplicate}) {
        CCamera camera = CameraOn(400, 200);
        camera.m_pNodeGroup = &nodes;
        camera.ZoomAll();
        // Pixels (-40, -20)-(40, 20) of the first frame: eye (-20, 90)-(20, 110).
        EXPECT_NEAR(camera.m_dClipRect[0], -20.0, 1e-9);
        EXPECT_NEAR(camera.m_dClipRect[1], 90.0, 1e-9);
        EXPECT_NEAR(camera.m_dClipRect[2], 20.0, 1e-9);
        EXPECT_NEAR(camera.m_dClipRect[3], 110.0, 1e-9);
    }
}

TEST(Camera, WindowToEyeUndoesWorldToWindow)
{
    CCamera camera = CameraOn(640, 480);
    camera.SetRotate(-80.0, 40.0);
    camera.m_dScale = 1.6;
    camera.m_dTransX = 37.0;
    camera.m_dTransY = -12.0;
    const double unitsPerPixel = 200.0 / 640.0;
    for (const DT_Point3D p : {DT_Point3D{10, 20, 30}, DT_Point3D{-5, 60, 0}, DT_Point3D{0, 0, 0}}) {
        const VintPoint w = ToWindow(camera, p);
        DT_Point3D back;
        camera.ReadyDCToRC();
        camera.DCToRC(back, w);
        camera.EndDCToRC();
        const DT_Point3D eye = ToEye(camera, p);
        // The pixel is truncated, so the way back lands within one pixel of the eye point.
        EXPECT_NEAR(back.x, eye.x, unitsPerPixel);
        EXPECT_NEAR(back.y, eye.y, unitsPerPixel);
    }
    // With no model transform the way back returns the world point itself.
    CCamera plain = CameraOn(640, 480);
    const DT_Point3D p{123.0, 45.0, 0.0};
    const VintPoint w = ToWindow(plain, p);
    DT_Point3D back;
    plain.ReadyDCToRC();
    plain.DCToRC(back, w);
    plain.EndDCToRC();
    EXPECT_NEAR(back.x, p.x, unitsPerPixel);
    EXPECT_NEAR(back.y, p.y, unitsPerPixel);
}

TEST(Camera, ZoomWindowIgnoresCornerOrderAndEmptyRectangles)
{
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag ? "orthographic" : "perspective");
        CCamera base = CameraOn(500, 300);
        base.SetPrjFg(flag);
        const VintPoint a{120, 40}, b{380, 210};
        const VintPoint orders[4][2] = {{a, b}, {b, a}, {{a.x, b.y}, {b.x, a.y}}, {{b.x, a.y}, {a.x, b.y}}};
        CCamera first = base;
        first.ZoomWindow(orders[0][0], orders[0][1]);
        for (const auto& order : orders) {
            CCamera camera = base;
            camera.ZoomWindow(order[0], order[1]);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(camera.m_dClipRect[i], first.m_dClipRect[i]);
            EXPECT_EQ(camera.m_dTransX, first.m_dTransX);
            EXPECT_EQ(camera.m_dTransY, first.m_dTransY);
            EXPECT_EQ(camera.m_dTransZ, first.m_dTransZ);
        }
        // A rectangle without width or height changes nothing.
        for (const auto& empty :
             {std::pair{a, VintPoint{a.x, b.y}}, std::pair{a, VintPoint{b.x, a.y}}, std::pair{a, a}}) {
            CCamera camera = base;
            camera.ZoomWindow(empty.first, empty.second);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(camera.m_dClipRect[i], base.m_dClipRect[i]);
            EXPECT_EQ(camera.m_dTransX, base.m_dTransX);
            EXPECT_EQ(camera.m_dTransY, base.m_dTransY);
            EXPECT_EQ(camera.m_dTransZ, base.m_dTransZ);
        }
    }
}

TEST(Camera, ZoomOutNeverCollapsesOrMirrorsTheModel)
{
    CCamera camera;
    for (int i = 0; i < 5; ++i) camera.ZoomOut();
    EXPECT_NEAR(camera.m_dScale, CCamera::kZoomStep, 1e-12);
    camera.ZoomOut();
    EXPECT_NEAR(camera.m_dScale, CCamera::kZoomStep, 1e-12);
    camera.ZoomIn();
    EXPECT_NEAR(camera.m_dScale, 2 * CCamera::kZoomStep, 1e-12);
    camera.ZoomIn();
    camera.ZoomIn();
    camera.ZoomIn();
    EXPECT_NEAR(camera.m_dScale, 1.0, 1e-12);
}

TEST(Camera, ResizesDoNotMoveTheModel)
{
    const std::vector<DT_Point3D> points = {{0, 0, 0}, {300, 0, 0}, {300, 100, 50}, {0, 100, 50}};
    const CVintNode nodes = NodeGroup(points);
    CCamera camera = CameraOn(400, 300);
    camera.m_pNodeGroup = &nodes;
    camera.ZoomAll();
    const double tx = camera.m_dTransX, ty = camera.m_dTransY;

    // The resize that COgl does: the viewport size, then the projection.
    auto resize = [](CCamera& c, int w, int h) {
        c.SetClientRect(VintRect{0, 0, w, h});
        c.SetWindowSize(w, h);
        c.ComputeProjection();
    };
    CCamera once = camera;
    resize(once, 640, 200);
    for (int i = 0; i < 100; ++i) {
        resize(camera, 640, 200);
        resize(camera, 400, 300);
    }
    resize(camera, 640, 200);
    EXPECT_EQ(camera.m_dTransX, tx);
    EXPECT_EQ(camera.m_dTransY, ty);
    for (const DT_Point3D& p : points) {
        const VintPoint a = ToWindow(camera, p), b = ToWindow(once, p);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
}

TEST(Camera, PanFollowsTheMouse)
{
    CCamera camera = CameraOn(400, 200);
    const DT_Point3D p{50.0, 40.0, 0.0};
    const VintPoint before = ToWindow(camera, p);
    camera.SetPanForMouse(VintPoint{100, 100}, VintPoint{160, 70});
    const VintPoint after = ToWindow(camera, p);
    EXPECT_EQ(after.x - before.x, 60);
    EXPECT_EQ(after.y - before.y, -30);

    const double tx = camera.m_dTransX, ty = camera.m_dTransY;
    camera.SetPanForMouse(VintPoint{80, 80}, VintPoint{80, 80});
    EXPECT_EQ(camera.m_dTransX, tx);
    EXPECT_EQ(camera.m_dTransY, ty);
}

TEST(Camera, PlanePresetsSetOnlyTheTwoAngles)
{
    struct Case {
        const char* name;
        void (CCamera::*preset)();
        double aboutX, aboutZ;
    };
    const Case cases[] = {{"XY", &CCamera::ViewXYPlane, 0, 0},
                          {"XZ", &CCamera::ViewXZPlane, -90, 0},
                          {"YZ", &CCamera::ViewYZPlane, -90, -90},
                          {"XYZ", &CCamera::ViewXYZVolumne, -80, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera camera;
        camera.SetRotate(12.0, 34.0);
        camera.m_dScale = 2.0;
        camera.m_dTransX = 5.0;
        (camera.*c.preset)();
        EXPECT_EQ(camera.GetXRot(), c.aboutX);
        EXPECT_EQ(camera.GetYRot(), c.aboutZ); // the angle about z
        EXPECT_EQ(camera.m_dScale, 2.0);
        EXPECT_EQ(camera.m_dTransX, 5.0);
    }
    // The XZ preset looks along y: world z becomes window up, world y goes into the screen.
    CCamera camera = CameraOn(400, 200);
    camera.ViewXZPlane();
    const DT_Point3D up = ToEye(camera, DT_Point3D{0, 0, 1}), deep = ToEye(camera, DT_Point3D{0, 1, 0});
    EXPECT_NEAR(up.y, 1.0, 1e-15);
    EXPECT_NEAR(deep.z, -1.0, 1e-15);
}

TEST(Camera, OrthographicFitAfterPerspectiveKeepsTheModelInsideTheDepthRange)
{
    // A long building: the perspective fit pushes it back further than the orthographic depth.
    const std::vector<DT_Point3D> points = {{0, 0, 0}, {40000, 0, 0}, {40000, 1000, 3000}, {0, 1000, 3000}};
    const CVintNode nodes = NodeGroup(points);
    CCamera camera = CameraOn(400, 300);
    camera.m_pNodeGroup = &nodes;
    camera.ZoomAll();
    camera.SetPrjFg(0);
    camera.ZoomAll();
    ASSERT_LT(camera.m_dTransZ, -camera.m_dOrthoDepth);
    camera.SetPrjFg(1);
    camera.ZoomAll();
    for (const DT_Point3D& p : points) {
        const double z = ToEye(camera, p).z;
        EXPECT_GE(z, -camera.m_dOrthoDepth);
        EXPECT_LE(z, camera.m_dOrthoDepth);
    }
}

} // namespace
