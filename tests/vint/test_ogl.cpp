// The window context's handling of missing contexts, with a surface that can make none; no GL call
// is reached on these paths.
#include "vint/Camera.h"
#include "vint/Light.h"
#include "vint/Ogl.h"

#include <gtest/gtest.h>

namespace {

// A surface whose window system has no pixel format to offer.
class NoContextSurface : public vint::IGlSurface {
public:
    vint::GlContextHandle CreateContext(const vint::GlPixelFormat&) override
    {
        ++createCalls;
        return nullptr;
    }
    bool MakeCurrent(vint::GlContextHandle) override
    {
        // Reports success even for a null handle, so when GL_MakeCurDcRc returns false below, the
        // refusal came from the window context's own check and not from this surface.
        ++makeCurrentCalls;
        return true;
    }
    void SwapBuffers() override { ++swapCalls; }
    void DeleteContext(vint::GlContextHandle) override { ++deleteCalls; }
    void ReleaseSurface() override { ++releaseCalls; }

    int createCalls = 0, makeCurrentCalls = 0, swapCalls = 0, deleteCalls = 0, releaseCalls = 0;
};

TEST(Ogl, DestroyingAnUnusedContextIsHarmless)
{
    COgl ogl;
    EXPECT_EQ(ogl.m_pCamera, nullptr);
    EXPECT_EQ(ogl.m_pLight, nullptr);
    EXPECT_EQ(ogl.m_hRC, nullptr);
    EXPECT_EQ(ogl.m_pDC, nullptr);
    // No surface was ever set here. The second call shows that destroying leaves the object in a
    // state it can be destroyed from again.
    ogl.GL_DestroyGL();
    ogl.GL_DestroyGL();
    EXPECT_FALSE(ogl.GL_ReadyDraw());
    ogl.GL_EndDraw();
    EXPECT_FALSE(ogl.GL_MakeCurDcRc());
    ogl.GL_NullCurDcRc();
    ogl.GL_ReadyRender();
    ogl.GL_ReSizeWindow(100, 100);
}

TEST(Ogl, AContextThatCannotBeMadeIsReportedAndDrawingIsSkipped)
{
    NoContextSurface surface;
    CCamera camera;
    CLight light;
    // Declared last so that it is destroyed first, while the surface, camera and light it was
    // given still exist.
    COgl ogl;
    ogl.SetLight(&light);
    ogl.SetCamera(&camera);
    EXPECT_FALSE(ogl.GL_SetWndPixelFormat(&surface));
    EXPECT_EQ(surface.createCalls, 1);
    EXPECT_FALSE(ogl.HasContext());
    EXPECT_EQ(camera.m_hRC, nullptr);

    ogl.GL_ReSizeWindow(300, 200);
    EXPECT_EQ(camera.m_nWidth, 1); // untouched
    EXPECT_FALSE(ogl.GL_ReadyDraw());
    ogl.GL_EndDraw();
    EXPECT_FALSE(ogl.GL_MakeCurDcRc());
    ogl.GL_ReadyRender();
    EXPECT_EQ(surface.swapCalls, 0);

    ogl.GL_DestroyGL();
    // No context was made, so there is none to delete, but the surface itself was taken and is
    // released. The count staying at 1 after the second destroy shows that the release is not
    // repeated.
    EXPECT_EQ(surface.deleteCalls, 0);
    EXPECT_EQ(surface.releaseCalls, 1);
    ogl.GL_DestroyGL();
    EXPECT_EQ(surface.releaseCalls, 1);
    EXPECT_FALSE(ogl.GL_SetWndPixelFormat(nullptr));
}

} // namespace
