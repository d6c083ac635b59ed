// Vint's window context and camera in a Qt GL view under Xvfb, through the post-processor's widget
// binding (QtGlSurface): the context is made from the view's, the frame bracket works inside Qt's
// painting, and a quad lands where the camera's CPU mapping says.
#include "platform/qt/GlViewBase.h"
#include "tests/platform/GuiTestGuard.h"
#include "tests/vint/CameraFixture.h"
#include "vesu/QtGlSurface.h"
#include "vint/Camera.h"
#include "vint/Light.h"
#include "vint/Ogl.h"

#include <QImage>
#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A view that draws a red quad through COgl and CCamera, the way the post-processor's view does.
class VintView : public platform::GlViewBase {
public:
    VintView() : surface(this) {}
    ~VintView() override { ShutdownGl(); }

    QtGlSurface surface;
    COgl ogl;
    CCamera camera;
    CLight light;
    std::vector<DT_Point3D> quad;
    bool contextMade = false;
    int frames = 0;

protected:
    void InitGl() override
    {
        QtGlSurface::HostCurrent host(surface);
        ogl.SetLight(&light);
        ogl.SetCamera(&camera);
        contextMade = ogl.GL_SetWndPixelFormat(&surface);
    }
    void ReleaseGl() override
    {
        QtGlSurface::HostCurrent host(surface);
        ogl.GL_DestroyGL();
    }
    void ResizeGl(int w, int h) override
    {
        QtGlSurface::HostCurrent host(surface);
        camera.SetClientRect(VintRect{0, 0, w, h});
        ogl.GL_ReSizeWindow(w, h);
    }
    void PaintGl() override
    {
        QtGlSurface::HostCurrent host(surface);
        if (!ogl.GL_ReadyDraw()) return;
        camera.ReadyCamera();
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        for (const DT_Point3D& p : quad) glVertex3d(p.x, p.y, p.z);
        glEnd();
        camera.EndCamera();
        ogl.GL_EndDraw();
        ++frames;
    }
};

bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 50 && qBlue(p) < 50; }
bool White(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; }

TEST(QtGlSurface, VintDrawsIntoTheViewWhereTheCameraMapsThePoints)
{
    VintView view;
    view.quad = {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {0, 100, 0}};
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.IsGlReady(); }, 5000));
    ASSERT_TRUE(view.contextMade);
    EXPECT_EQ(view.camera.m_hRC, static_cast<vint::GlContextHandle>(view.context()));
    ASSERT_EQ(view.camera.m_nWidth, view.DeviceWidth());

    const CVintNode nodes = NodeGroup(view.quad);
    view.camera.m_pNodeGroup = &nodes;
    view.camera.ZoomAll();
    const QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(view.frames, 0);

    VintPoint corner[4];
    view.camera.ReadyRCToDC();
    for (int i = 0; i < 4; ++i) view.camera.RCToDC(view.quad[i], corner[i]);
    view.camera.EndRCToDC();
    // corner 0 is the lower left, corner 2 the upper right of the quad on screen
    const int left = corner[0].x, bottom = corner[0].y, right = corner[2].x, top = corner[2].y;
    ASSERT_TRUE(left > 4 && right < image.width() - 4 && top > 4 && bottom < image.height() - 4);
    EXPECT_TRUE(Red(image.pixel((left + right) / 2, (top + bottom) / 2)));
    EXPECT_TRUE(Red(image.pixel(left + 3, bottom - 3)));
    EXPECT_TRUE(Red(image.pixel(right - 3, top + 3)));
    EXPECT_TRUE(White(image.pixel(left - 3, bottom + 3)));
    EXPECT_TRUE(White(image.pixel(right + 3, top - 3)));
    EXPECT_TRUE(White(image.pixel(2, 2)));
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
