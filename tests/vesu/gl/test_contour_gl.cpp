// The contour lists rendered on an off-screen EGL surface: one face in the x-y plane with an x stress
// equal to x, seen straight down, where each band shows the colour of its rank and the model-only
// flags draw nothing; and the solved wall building seen through the view's camera presets, where the
// batched lists give the very pixels of a polygon-by-polygon drawing in immediate mode.
#include "tests/vesu/VesuFixture.h"
#include "tests/vint/EglSurface.h"
#include "vesu/ContourGl.h"
#include "vesu/Selection.h"
#include "vesu/VesuDoc.h"
#include "vint/Camera.h"
#include "vint/GlPostTools.h"
#include "vint/Light.h"
#include "vint/Ogl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The reference: every band polygon its own glBegin/glEnd with its colour and normal, each face's grey
// outline right after its polygons, face after face.
void DrawImmediate(const ContourScene& scene)
{
    glDisable(GL_CULL_FACE);
    std::size_t from = 0;
    for (std::size_t f = 0; f < scene.outlines.size(); ++f) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        for (std::size_t i = from; i < scene.faceEnds[f]; ++i) {
            const ContourPolygon& p = scene.polygons[i];
            const std::size_t n = p.points.size();
            glColor3f(p.colour.r, p.colour.g, p.colour.b);
            glBegin(n == 3 ? GL_TRIANGLES : n == 4 ? GL_QUADS : GL_POLYGON);
            glNormal3dv(p.normal.data());
            for (const auto& q : p.points) glVertex3d(q[0], q[1], q[2]);
            glEnd();
        }
        from = scene.faceEnds[f];
        glLineWidth(1.0f);
        glColor3f(0.5f, 0.5f, 0.5f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_QUADS);
        for (const auto& q : scene.outlines[f]) glVertex3d(q[0], q[1], q[2]);
        glEnd();
    }
    glEnable(GL_CULL_FACE);
}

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
    DrawImmediate(scene);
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
    vesugl::ContourRuns runs;
    const vesugl::ListBuild built = vesugl::BuildDisplayLists(1000, doc, runs);
    EXPECT_FALSE(built.missingStress);
    Clear();
    vesugl::CallDisplayLists(1000, doc.m_nDisplayFlags);
    EXPECT_EQ(surface.ReadRgb(), direct);

    Clear();
    vesugl::CallDisplayLists(1000, DisplayFlags::kModel);
    ExpectColour(At(surface.ReadRgb(), 50 + kMargin, 50 + kMargin), CGlRGB(1.0f, 1.0f, 1.0f), 50);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The displaced shell outline (list 6) as the line loop it was drawn as, pixel for pixel, with the
// nodes moved off the face.
TEST_F(ContourGl, DisplacedShellOutlineIsTheLineLoop)
{
    for (CObjNode& n : doc.GetDBase()->m_nodes.m_items) {
        n.m_dispX = n.m_x + (n.m_y > 50 ? 7.0 : 0.0);
        n.m_dispY = n.m_y + 3.0;
        n.m_dispZ = 0.0;
    }
    doc.m_nDisplayFlags = DisplayFlags::kDisplacement;
    vesugl::ContourRuns runs;
    vesugl::BuildDisplayLists(2000, doc, runs);
    Clear();
    vesugl::CallDisplayLists(2000, doc.m_nDisplayFlags);
    const std::vector<unsigned char> lists = surface.ReadRgb();

    Clear();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k) {
        const CObjNode* n = doc.GetDBase()->m_shells.m_items[0].GetNode(k);
        glVertex3d(n->m_dispX, n->m_dispY, n->m_dispZ);
    }
    glEnd();
    const std::vector<unsigned char> loop = surface.ReadRgb();
    EXPECT_TRUE(lists == loop);
    ExpectColour(At(lists, 7 + 50 + kMargin, 103 + kMargin), CGlRGB(1.0f, 0.0f, 0.0f), 57);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The wall building as the solver leaves it (every shell a placed super-element shell), drawn by the
// view's context and camera at each preset and turned: the compiled lists against the reference
// compiled the same way, pixel for pixel, with the selected nodes drawn over both.
TEST(ContourGlBuilding, ListsDrawTheImmediatePicturePixelForPixel)
{
    vesutest::SolvedWallBuilding building;
    ASSERT_TRUE(building.Open());
    CVesuDoc& doc = building.doc;
    const ContourScene scene = BuildContourScene(*doc.GetDBase(), *doc.GetAttrCtrl(), 1, doc.m_bSupEleStrLoaded);
    ASSERT_TRUE(scene.drawn);
    ASSERT_GT(scene.polygons.size(), scene.outlines.size());
    for (CObjNode& n : doc.GetDBase()->m_nodes.m_items)
        if (n.m_nId % 7 == 0) doc.m_nodeSelection.Add(&n);

    constexpr int kWidth = 320, kHeight = 240;
    EglSurface surface(kWidth, kHeight);
    ASSERT_TRUE(surface.IsValid()) << "no EGL display on Mesa's surfaceless platform";
    CCamera camera;
    CLight light;
    COgl ogl;
    ogl.SetLight(&light);
    ogl.SetCamera(&camera);
    ASSERT_TRUE(ogl.GL_SetWndPixelFormat(&surface));
    camera.SetClientRect(VintRect{0, 0, kWidth, kHeight});
    ogl.GL_ReSizeWindow(kWidth, kHeight);
    camera.m_pNodeGroup = &doc.GetDBase()->m_nodes;

    ASSERT_TRUE(ogl.GL_MakeCurDcRc());
    const unsigned kBase = glGenLists(vesugl::kListCount) - 1, kReference = glGenLists(1);
    vesugl::ContourRuns runs;
    const vesugl::ListBuild built = vesugl::BuildDisplayLists(kBase, doc, runs);
    EXPECT_FALSE(built.missingStress);
    glNewList(kReference, GL_COMPILE);
    DrawImmediate(scene);
    glEndList();
    ogl.GL_NullCurDcRc();

    auto frame = [&](auto draw) {
        EXPECT_TRUE(ogl.GL_ReadyDraw());
        camera.ReadyCamera();
        draw();
        vesugl::DrawSelectedNodes(doc.m_nodeSelection);
        camera.EndCamera();
        std::vector<unsigned char> rgb = surface.ReadRgb();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ogl.GL_EndDraw();
        return rgb;
    };
    struct View {
        const char* name;
        void (CCamera::*preset)();
        double turn; // degrees about z after the preset
    } views[] = {{"3D", &CCamera::ViewXYZVolumne, 0},
                 {"XY", &CCamera::ViewXYPlane, 0},
                 {"XZ", &CCamera::ViewXZPlane, 0},
                 {"3D turned", &CCamera::ViewXYZVolumne, 37}};
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        (camera.*v.preset)();
        camera.m_dZRot += v.turn;
        camera.ZoomAll();
        const std::vector<unsigned char> lists = frame([&] { vesugl::CallDisplayLists(kBase, doc.m_nDisplayFlags); });
        const std::vector<unsigned char> reference = frame([&] { glCallList(kReference); });
        std::size_t differ = 0, coloured = 0;
        for (std::size_t i = 0; i < lists.size(); i += 3) {
            differ += lists[i] != reference[i] || lists[i + 1] != reference[i + 1] || lists[i + 2] != reference[i + 2];
            coloured += lists[i] != 255 || lists[i + 1] != 255 || lists[i + 2] != 255;
        }
        EXPECT_EQ(differ, 0u) << "of " << lists.size() / 3 << " pixels";
        EXPECT_GT(coloured, lists.size() / 3 / 10) << "the building fills a part of the view";
    }
    ogl.GL_DestroyGL();
}
