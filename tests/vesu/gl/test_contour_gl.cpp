// The contour lists rendered on an off-screen EGL surface: one face in the x-y plane with an x stress
// equal to x, seen straight down; each band shows the colour of its rank, the lists repeat the
// immediate drawing, and the model-only flags draw nothing.
#include "tests/vint/EglSurface.h"
#include "vesu/ContourGl.h"
#include "vesu/VesuDoc.h"
#include "vint/GlPostTools.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kSize = 120;
constexpr int kMargin = 10; // pixels around the face; pixel centres fall on whole world coordinates

class ContourGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(surface.IsValid()) << "no EGL display on Mesa's surfaceless platform";
        context = surface.CreateContext(vint::kWindowPixelFormat);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(surface.MakeCurrent(context));
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kMargin - 0.5, kSize - kMargin - 0.5, -kMargin - 0.5, kSize - kMargin - 0.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);

        // One 100 x 100 face; node stresses x, so the bands run across x.
        CDataCtrl& data = *doc.GetDataCtrl();
        const double corner[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        for (int i = 0; i < 4; ++i) data.AddNode(i + 1, corner[i][0], corner[i][1], 0);
        doc.GetDBase()->m_shells.AddData(1, 1, 2, 3, 4);
        data.CheckInitData();
        for (CObjNode& n : doc.GetDBase()->m_nodes.m_items) n.SetStr(n.m_x, 0, 0);
        doc.GetDBase()->m_nodes.SetMaxStrVal(100, 0, 0);
        doc.GetDBase()->m_nodes.SetMinStrVal(0, 0, 0);
        doc.m_nDisplayFlags = DisplayFlags::kSigX;
    }
    void TearDown() override
    {
        if (context) {
            surface.MakeCurrent(nullptr);
            surface.DeleteContext(context);
        }
    }
    void Clear()
    {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The pixel at (x, y), bottom-up, as 0..255 channels.
    static std::array<int, 3> At(const std::vector<unsigned char>& rgb, int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    static void ExpectColour(const std::array<int, 3>& got, const CGlRGB& want, int x)
    {
        EXPECT_NEAR(got[0], std::lround(want.r * 255), 1) << "x " << x;
        EXPECT_NEAR(got[1], std::lround(want.g * 255), 1) << "x " << x;
        EXPECT_NEAR(got[2], std::lround(want.b * 255), 1) << "x " << x;
    }

    EglSurface surface{kSize, kSize};
    vint::GlContextHandle context = nullptr;
    CVesuDoc doc;
};

} // namespace

TEST_F(ContourGl, BandsShowTheirRankColoursAndTheListsRepeatThem)
{
    const ContourScene scene = BuildContourScene(*doc.GetDBase(), *doc.GetAttrCtrl(), 1, false);
    ASSERT_TRUE(scene.drawn);
    Clear();
    vesugl::DrawContourScene(scene);
    const std::vector<unsigned char> direct = surface.ReadRgb();

    // Inside each band (away from its knots), the band's colour: the value x lies in the rank whose
    // upper knot is the first above it.
    const CGlContourEngine engine(0, 100);
    for (int x : {3, 10, 30, 55, 80, 97}) {
        int rank = 0;
        while (rank < 23 && engine.m_knots[rank] < x) ++rank;
        ExpectColour(At(direct, x + kMargin, 50 + kMargin), engine.GetRankColor(rank), x);
    }
    // The outline is grey along the face's border.
    ExpectColour(At(direct, 50 + kMargin, kMargin), CGlRGB(0.5f, 0.5f, 0.5f), 50);
    ExpectColour(At(direct, 50 + kMargin, kMargin - 3), CGlRGB(1.0f, 1.0f, 1.0f), 50);

    glDeleteLists(1000, vesugl::kListCount + 1);
    const vesugl::ListBuild built = vesugl::BuildDisplayLists(1000, doc);
    EXPECT_FALSE(built.missingStress);
    Clear();
    vesugl::CallDisplayLists(1000, doc.m_nDisplayFlags);
    EXPECT_EQ(surface.ReadRgb(), direct);

    Clear();
    vesugl::CallDisplayLists(1000, DisplayFlags::kModel);
    ExpectColour(At(surface.ReadRgb(), 50 + kMargin, 50 + kMargin), CGlRGB(1.0f, 1.0f, 1.0f), 50);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
