// The window context and the camera rendering for real, on an off-screen EGL surface (Mesa's
// surfaceless platform, no X server): the default state, the frame bracket, resizing, and pixels
// that land where the camera's CPU mapping says they will.
#include "tests/vint/CameraFixture.h"
#include "tests/vint/EglSurface.h"
#include "vint/Camera.h"
#include "vint/Light.h"
#include "vint/Ogl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

class OglRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so GL_DestroyGL also
        // has to cope with a context that was never made.
        ASSERT_TRUE(surface.IsValid()) << "no EGL display on Mesa's surfaceless platform";
        ogl.SetLight(&light);
        ogl.SetCamera(&camera);
        ASSERT_TRUE(ogl.GL_SetWndPixelFormat(&surface));
        camera.SetClientRect(VintRect{0, 0, kWidth, kHeight});
        ogl.GL_ReSizeWindow(kWidth, kHeight);
    }
    void TearDown() override { ogl.GL_DestroyGL(); }

    // One pixel of a bottom-up RGB read-back, addressed in window coordinates (y down).
    static std::string ColourAt(const std::vector<unsigned char>& rgb, int x, int windowY)
    {
        // The read-back starts at the bottom row, so window row 0 is buffer row 159. Pixel (120,
        // 80) lies in row 79 and starts at byte (79 * 240 + 120) * 3 = 57240. Nothing is
        // range-checked; callers must pass coordinates inside the window.
        const int row = kHeight - 1 - windowY;
        const std::size_t i = (static_cast<std::size_t>(row) * kWidth + x) * 3;
        // One step of slack per channel allows for rounding and dithering.
        const auto near = [](unsigned char v, int want) { return std::abs(int(v) - want) <= 1; };
        if (near(rgb[i], 255) && near(rgb[i + 1], 255) && near(rgb[i + 2], 255)) return "white";
        if (near(rgb[i], 255) && near(rgb[i + 1], 0) && near(rgb[i + 2], 0)) return "red";
        return "other";
    }

    std::vector<unsigned char> ReadFrame()
    {
        // GL_EndDraw leaves no context current, so reading needs its own bind and release. This is
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(ogl.GL_MakeCurDcRc());
        auto rgb = surface.ReadRgb();
        ogl.GL_NullCurDcRc();
        return rgb;
    }

    // Members are destroyed in reverse order: ogl goes first, while the objects it points to are
    // still alive.
    EglSurface surface{kWidth, kHeight};
    CCamera camera;
    CLight light;
    COgl ogl;
};

TEST_F(OglRender, CreationSetsTheDefaultStateAndReleasesTheContext)
{
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(camera.m_pDC, ogl.m_pDC);
    EXPECT_EQ(camera.m_hRC, ogl.m_hRC);
    EXPECT_GE(surface.DepthBits(), 24);

    ASSERT_TRUE(ogl.GL_MakeCurDcRc());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    GLboolean edge = GL_FALSE;
    glGetBooleanv(GL_EDGE_FLAG, &edge);
    EXPECT_EQ(edge, GL_TRUE);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(units, 0.00002f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)); // only GL_ReadyRender turns it on
    ogl.GL_NullCurDcRc();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    // Called with no context current. The lighting it switches on is still there at the next bind
    // because GL state belongs to the context.
    ogl.GL_ReadyRender();
    ASSERT_TRUE(ogl.GL_MakeCurDcRc());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    ogl.GL_NullCurDcRc();
}

TEST_F(OglRender, EveryFrameStartsWhiteWithTheDepthCleared)
{
    // A frame that covers the window with a red square close to the eye ...
    ASSERT_TRUE(ogl.GL_ReadyDraw());
    // With both matrices at identity the vertices are already clip coordinates, so a square from
    // -1 to 1 fills the window whatever the camera holds.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    // Counter-clockwise as seen, so face culling keeps it. With GL's default depth range z = -0.5
    // is stored as 0.25, which the next frame must replace with 1.0.
    glVertex3d(-1, -1, -0.5);
    glVertex3d(1, -1, -0.5);
    glVertex3d(1, 1, -0.5);
    glVertex3d(-1, 1, -0.5);
    glEnd();
    ogl.GL_EndDraw();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(surface.SwapCalls(), 1);
    EXPECT_EQ(ColourAt(ReadFrame(), kWidth / 2, kHeight / 2), "red");

    // ... and an empty frame after it.
    ASSERT_TRUE(ogl.GL_ReadyDraw());
    // Nothing is drawn between the two calls, so the white pixels and the depth of 1.0 can only
    // come from the frame bracket itself.
    ogl.GL_EndDraw();
    ASSERT_TRUE(ogl.GL_MakeCurDcRc());
    const auto rgb = surface.ReadRgb();
    const auto depth = surface.ReadDepth();
    ogl.GL_NullCurDcRc();
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7) ASSERT_EQ(ColourAt(rgb, x, y), "white") << x << "," << y;
    for (float d : depth) ASSERT_EQ(d, 1.0f);
}

TEST_F(OglRender, AQuadLandsOnThePixelsTheCameraPredicts)
{
    // A 300 x 100 rectangle in the plane z = 20, seen turned about z and zoomed to fit.
    const std::vector<DT_Point3D> points = {{0, 0, 20}, {300, 0, 20}, {300, 100, 20}, {0, 100, 20}};
    const CVintNode nodes = NodeGroup(points);
    // The camera is given only a pointer, so nodes must outlive the camera calls below that use
    // it.
    camera.m_pNodeGroup = &nodes;
    camera.SetRotate(0.0, 25.0);
    // Zooming in first means ZoomAll has to fit the points from an already changed scale, not just
    // from the default one.
    camera.ZoomIn();
    camera.ZoomIn();
    camera.ZoomAll();

    ASSERT_TRUE(ogl.GL_ReadyDraw());
    camera.ReadyCamera();
    // Lighting is off because GL_ReadyRender was not called, so this colour reaches the pixels
    // unshaded.
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    for (const DT_Point3D& p : points) glVertex3d(p.x, p.y, p.z);
    glEnd();
    camera.EndCamera();
    ogl.GL_EndDraw();
    const auto rgb = ReadFrame();

    // The corners in window pixels, by the CPU mapping, and the quad's centre.
    VintPoint corner[4];
    // The camera has not changed since the quad was drawn, so this mapping must agree with the
    // matrices used for the frame.
    camera.ReadyRCToDC();
    for (int i = 0; i < 4; ++i) camera.RCToDC(points[i], corner[i]);
    camera.EndRCToDC();
    // Four pixels inside each corner along the bisector of its edges is red, four outside is white.
    const auto unit = [](const VintPoint& from, const VintPoint& to, double& ux, double& uy) {
        const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
        ux = dx / len;
        uy = dy / len;
    };
    for (int i = 0; i < 4; ++i) {
        double ax, ay, bx, by;
        unit(corner[i], corner[(i + 1) % 4], ax, ay);
        // (i + 3) % 4 is the previous corner without a negative index: corner 0 pairs with 1 and
        // 3.
        unit(corner[i], corner[(i + 3) % 4], bx, by);
        // Adding unit vectors gives the bisector however different the edge lengths are. At a
        // right angle the sum is about 1.41 long, so it is scaled back to 1 before pixels are
        // counted along it.
        const double len = std::hypot(ax + bx, ay + by);
        const double dx = (ax + bx) / len, dy = (ay + by) / len;
        const int inX = int(std::lround(corner[i].x + 4 * dx)), inY = int(std::lround(corner[i].y + 4 * dy));
        const int outX = int(std::lround(corner[i].x - 4 * dx)), outY = int(std::lround(corner[i].y - 4 * dy));
        // Fatal, since ColourAt would otherwise index outside the buffer.
        ASSERT_TRUE(outX >= 0 && outX < kWidth && outY >= 0 && outY < kHeight) << "corner " << i << " off screen";
        EXPECT_EQ(ColourAt(rgb, inX, inY), "red") << "inside corner " << i;
        EXPECT_EQ(ColourAt(rgb, outX, outY), "white") << "outside corner " << i;
    }
    double cx = 0, cy = 0;
    for (const VintPoint& c : corner) {
        cx += c.x / 4.0;
        cy += c.y / 4.0;
    }
    // And the mid-points of the edges, three pixels in and out along the edge's normal.
    for (int i = 0; i < 4; ++i) {
        const VintPoint& a = corner[i];
        const VintPoint& b = corner[(i + 1) % 4];
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        // In a rectangle the line from an edge's mid-point to the centre is perpendicular to that
        // edge, so no separate normal is needed.
        const double dx = cx - mx, dy = cy - my, len = std::hypot(dx, dy);
        EXPECT_EQ(ColourAt(rgb, int(std::lround(mx + 3 * dx / len)), int(std::lround(my + 3 * dy / len))), "red")
            << "edge " << i;
        EXPECT_EQ(ColourAt(rgb, int(std::lround(mx - 3 * dx / len)), int(std::lround(my - 3 * dy / len))), "white")
            << "edge " << i;
    }
}

TEST_F(OglRender, ResizingKeepsThePictureAndAMinimisedWindowChangesNothing)
{
    const CVintNode nodes = NodeGroup({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}});
    camera.m_pNodeGroup = &nodes;
    camera.ZoomAll();
    CCamera once = camera;

    // Through the context, as a window's size changes.
    ogl.GL_ReSizeWindow(kWidth / 2, kHeight);
    // The first pass repeats the current size, and later ones alternate between 120 and 240 wide,
    // ending at the starting size. The exact comparisons below then catch even a tiny drift that
    // builds up per resize.
    for (int i = 0; i < 100; ++i) {
        ogl.GL_ReSizeWindow(kWidth / 2, kHeight);
        ogl.GL_ReSizeWindow(kWidth, kHeight);
    }
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(camera.m_dTransX, once.m_dTransX);
    EXPECT_EQ(camera.m_dTransY, once.m_dTransY);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera.m_Projection[i], once.m_Projection[i]);

    // Both sides zero, a negative width and a zero height alone: each must leave the camera and
    // GL's own viewport and projection as they were.
    for (const auto& size : {std::pair{0, 0}, std::pair{-5, 100}, std::pair{100, 0}}) {
        ogl.GL_ReSizeWindow(size.first, size.second);
        EXPECT_EQ(camera.m_nWidth, kWidth);
        EXPECT_EQ(camera.m_nHeight, kHeight);
        ASSERT_TRUE(ogl.GL_MakeCurDcRc());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // GL may keep matrices in single precision, so the tolerance grows with the entry: 1e-6
        // for 0, about 1e-4 for 100.
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        ogl.GL_NullCurDcRc();
        EXPECT_EQ(viewport[2], kWidth);
        EXPECT_EQ(viewport[3], kHeight);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(projection[i], camera.m_Projection[i], 1e-6 * (1 + std::fabs(camera.m_Projection[i])));
    }
}

TEST_F(OglRender, DestroyingReleasesTheContextOnce)
{
    ogl.GL_DestroyGL();
    EXPECT_TRUE(surface.Released());
    EXPECT_EQ(ogl.m_hRC, nullptr);
    // The camera's copy of the handle is cleared too, so it cannot go on using a deleted context.
    EXPECT_EQ(camera.m_hRC, nullptr);
    EXPECT_FALSE(ogl.GL_ReadyDraw());
    // TearDown destroys once more after this, so three calls in a row must be harmless.
    ogl.GL_DestroyGL();
}

} // namespace
