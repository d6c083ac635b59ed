// The light applied to a real GL context (an off-screen EGL surface): the state it leaves is read
// back from GL.
#include "tests/vint/EglSurface.h"
#include "vint/Light.h"

#include <gtest/gtest.h>

TEST(LightRender, ApplySetsLightZeroAndTheFrontMaterial)
{
    EglSurface surface(8, 8);
    ASSERT_TRUE(surface.IsValid()) << "no EGL display on Mesa's surfaceless platform";
    const vint::GlContextHandle context = surface.CreateContext(vint::GlPixelFormat{});
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(surface.MakeCurrent(context));

    CLight light;
    light.m_diffuse[1] = 0.25f; // one value off the default shows which vector went where
    light.Apply();

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    const struct {
        GLenum name;
        const float* want;
    } vectors[] = {{GL_AMBIENT, light.m_ambient},
                   {GL_DIFFUSE, light.m_diffuse},
                   {GL_SPECULAR, light.m_specular},
                   {GL_POSITION, light.m_position}}; // eye coordinates; the modelview is the identity
    for (const auto& v : vectors) {
        float got[4] = {};
        glGetLightfv(GL_LIGHT0, v.name, got);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], v.want[i]) << "light parameter " << v.name << " item " << i;
    }
    GLint face = 0, parameter = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &parameter);
    EXPECT_EQ(face, GL_FRONT);
    EXPECT_EQ(parameter, GL_AMBIENT_AND_DIFFUSE);
    float specular[4] = {}, shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(specular[i], 1.0f);
    EXPECT_EQ(shininess, 128.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    surface.MakeCurrent(nullptr);
    surface.DeleteContext(context);
}
