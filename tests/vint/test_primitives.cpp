// Vint's value types: colours from bytes, points and their normalising, the light's defaults, and the
// gradient mesh.
#include "vint/Light.h"
#include "vint/Primitives.h"
#include "vint/RvGradientDrawing.h"

#include <gtest/gtest.h>

TEST(Primitives, ColourFromBytesDividesBy255)
{
    const CGlRGB c(255, 128, 0);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.b, 0.0f);
    CGlRGB d;
    EXPECT_EQ(d.r + d.g + d.b, 0.0f);
    d.Set(51, 102, 255);
    // Whole numbers pick the byte form of Set: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(d.r, 0.2f);
    EXPECT_FLOAT_EQ(d.g, 0.4f);
    // Float arguments pick the form that stores the values as given, with no division by 255.
    d.Set(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(d.g, 0.5f);
}

TEST(Primitives, PointSetKeepsWAndReduceToUnitKeepsZero)
{
    CHomo3DP p;
    EXPECT_EQ(p.w, 1.0);
    // w is moved off its default of 1 first, so a Set that reset it would be noticed.
    p.w = 2.0;
    p.Set(3.0, 4.0, 0.0);
    EXPECT_EQ(p.w, 2.0);
    // The length of (3, 4, 0) is 5, giving 0.6 and 0.8; w takes no part in the length and is not
    // scaled.
    p.ReduceToUnit();
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    EXPECT_DOUBLE_EQ(p.y, 0.8);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(p.w, 2.0);

    CHomo3DP zero(0.0, 0.0, 0.0);
    // A zero vector has no direction; dividing by its length would give NaN, which fails the
    // comparisons below.
    zero.ReduceToUnit();
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(zero.z, 0.0);

    p.Initialize();
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.w, 1.0);
}

TEST(Primitives, LightDefaultsArePositionalGreyWhite)
{
    const CLight light;
    // Rows follow the order of `got` below. The last one ends in w = 1, which OpenGL takes as a
    // light at a position; 0 would make it directional.
    const float expected[4][4] = {{0.5f, 0.5f, 0.5f, 1.0f},
                                  {0.7f, 0.7f, 0.7f, 1.0f},
                                  {1.0f, 1.0f, 1.0f, 1.0f},
                                  {-10000.0f, 10000.0f, 10000.0f, 1.0f}};
    const float* got[4] = {light.m_ambient, light.m_diffuse, light.m_specular, light.m_position};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[v][i], expected[v][i]) << "vector " << v << " item " << i;
}

TEST(Primitives, GradientMeshIsAFanWithChannelsInTheHighByte)
{
    // Red is the lowest byte: 0x00FF8001 holds red 0x01, green 0x80 and blue 0xFF, which the mesh
    // widens to 16 bits as 0x0100, 0x8000 and 0xFF00.
    const VintColorRef colours[4] = {0x00FF8001u, 0x000000FFu, 0x0000FF00u, 0x00123456u};
    const VintPoint points[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const VintGradientMesh mesh = CRvGradientDrawing::MakeGradientMesh(colours, points, 4);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[0].red, 0x0100);
    EXPECT_EQ(mesh.vertices[0].green, 0x8000);
    EXPECT_EQ(mesh.vertices[0].blue, 0xFF00);
    EXPECT_EQ(mesh.vertices[3].red, 0x5600);
    EXPECT_EQ(mesh.vertices[3].blue, 0x1200);
    EXPECT_EQ(mesh.vertices[2].x, 10);
    EXPECT_EQ(mesh.vertices[2].y, 10);
    for (const auto& v : mesh.vertices) EXPECT_EQ(v.alpha, 0);
    // A fan over n points has n - 2 triangles that share vertex 0, so four points give two, the
    // second being 0, 2, 3.
    ASSERT_EQ(mesh.triangles.size(), 2u);
    EXPECT_EQ(mesh.triangles[1].vertex1, 0u);
    EXPECT_EQ(mesh.triangles[1].vertex2, 2u);
    EXPECT_EQ(mesh.triangles[1].vertex3, 3u);

    // Too few points make no triangle; nothing to read makes nothing at all.
    EXPECT_TRUE(CRvGradientDrawing::MakeGradientMesh(colours, points, 2).triangles.empty());
    EXPECT_TRUE(CRvGradientDrawing::MakeGradientMesh(nullptr, points, 4).vertices.empty());
    EXPECT_TRUE(CRvGradientDrawing::MakeGradientMesh(colours, points, -3).vertices.empty());
    // There is no result to compare: the test only needs this call with a null first argument to
    // return.
    CRvGradientDrawing::GradientPolygon(nullptr, colours, points, 4);
}
