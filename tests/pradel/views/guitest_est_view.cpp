// The structure view on a real GL context under Xvfb: framebuffer read-backs sampled in small
// neighbourhoods by colour class, and a screenshot of a small model for people to look at.
#include "GlViewFixture.h"
#include "ModelFixture.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstMouse.h"
#include "pradel/views/EstView.h"
#include "tests/platform/GuiTestGuard.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

enum class Colour { Black, Grey, Red, Yellow, White, Other };

Colour Classify(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 16 && g < 16 && b < 16) return Colour::Black;
    if (r > 240 && g > 240 && b > 240) return Colour::White;
    if (r > 200 && g < 60 && b < 60) return Colour::Red;
    if (r > 200 && g > 200 && b < 60) return Colour::Yellow;
    if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 120) return Colour::Grey;
    return Colour::Other;
}

// Pixels of a colour class in the (2 r + 1)-square around a pixel.
int CountNear(const QImage& img, QPoint at, int r, const std::function<bool(QRgb)>& match)
{
    int n = 0;
    for (int y = at.y() - r; y <= at.y() + r; ++y)
        for (int x = at.x() - r; x <= at.x() + r; ++x)
            if (img.rect().contains(x, y) && match(img.pixel(x, y))) ++n;
    return n;
}

int CountNear(const QImage& img, QPoint at, int r, Colour c)
{
    return CountNear(img, at, r, [c](QRgb p) { return Classify(p) == c; });
}

int CountIn(const QImage& img, QRect rect, Colour c)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (img.rect().contains(x, y) && Classify(img.pixel(x, y)) == c) ++n;
    return n;
}

// Image pixel of a model point for a view with no rotation, pan or zoom.
QPoint ToPixel(const CEstView& view, float x, float y)
{
    const Projection& p = view.CurrentProjection();
    const double fx = (x - p.left) / (p.right - p.left) * p.width;
    const double fy = (y - p.bottom) / (p.top - p.bottom) * p.height;
    return {static_cast<int>(fx), p.height - 1 - static_cast<int>(fy)};
}

using fixture::ShowView;

// Image pixel of a model point through the projection the view last drew with.
QPoint Pixel(CEstView& view, float x, float y, float z)
{
    const WinPoint w = ProjectPoint(view, view.CurrentProjection(), x, y, z);
    return {w.x, w.y};
}

TEST(EstViewGl, CompatibilityContextAndNewViewIsBlack)
{
    CPradelDoc doc;
    auto view = ShowView(&doc);
    {
        platform::GlCurrent current(view.get());
        ASSERT_TRUE(current);
        const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        EXPECT_GE(depthBits, 24);
    }
    EXPECT_FLOAT_EQ(view->m_labelOffset, 4.0f);
    const QImage img = view->grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(CountIn(img, img.rect(), Colour::Black), img.width() * img.height());
}

TEST(EstViewGl, PlanLineInItsColourAndGreyGrid)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 150}, {300, 150});
    auto view = ShowView(&doc);
    view->m_bShowPoints = 0;
    view->m_bShowLineNumbers = 0;
    view->m_nGridMode = 0;
    view->m_gridX = {0, 100, 200, 300};
    view->m_gridY = {0, 100, 200};
    ASSERT_TRUE(view->UpdateProjection());
    EXPECT_NEAR(view->CurrentProjection().halfExtent, 330.0, 1e-3);
    const QImage img = view->grabFramebuffer();
    for (float x : {25.0f, 150.0f, 275.0f})
        EXPECT_GT(CountNear(img, ToPixel(*view, x, 150), 2, Colour::Red), 0) << "line at x " << x;
    // Grid lines are stippled: some grey in every short stretch, and nothing inside a cell.
    EXPECT_GT(CountNear(img, ToPixel(*view, 100, 50), 3, Colour::Grey), 0);
    EXPECT_GT(CountNear(img, ToPixel(*view, 250, 100), 3, Colour::Grey), 0);
    EXPECT_EQ(CountNear(img, ToPixel(*view, 50, 50), 3, Colour::Black), 49);
    // Nothing red away from the line.
    EXPECT_EQ(CountNear(img, ToPixel(*view, 150, 60), 3, Colour::Red), 0);

    // The grid switch through the view's command map.
    ASSERT_TRUE(view->Execute(estcmd::ToggleGrid));
    const QImage noGrid = view->grabFramebuffer();
    EXPECT_EQ(CountNear(noGrid, ToPixel(*view, 100, 50), 3, Colour::Grey), 0);
}

TEST(EstViewGl, NearerOfTwoQuadsIsSeenWhicheverIsDrawnFirst)
{
    // A slab at level 300 over the plan (0..200)^2, and a horizontal white opening quad over its
    // centre, drawn before the slab, either above it (nearer from the top) or below it.
    struct Case {
        float openingZ;
        bool whiteSeen;
    };
    for (Case c : {Case{700, true}, Case{100, false}}) {
        CPradelDoc doc;
        fixture::AddLine(doc, {0, 0}, {200, 0});
        fixture::AddLine(doc, {0, 0}, {0, 200});
        fixture::Raise(doc, {300}, true);
        OpeningRecord o;
        const float z = c.openingZ;
        o.corner = {Point3f{50, 50, z}, Point3f{50, 150, z}, Point3f{150, 150, z}, Point3f{150, 50, z}};
        doc.m_unitPlanesIdx[0].openings.push_back(o);
        auto view = ShowView(&doc);
        view->m_bShowPoints = 0;
        const QImage img = view->grabFramebuffer();
        const QPoint centre = ToPixel(*view, 100, 100);
        const int white = CountNear(img, centre, 3, Colour::White);
        const int slab = CountNear(img, centre, 3, [](QRgb p) {
            return std::abs(qRed(p) - 77) < 6 && std::abs(qGreen(p) - 102) < 6 && std::abs(qBlue(p) - 31) < 6;
        });
        SCOPED_TRACE(c.openingZ);
        EXPECT_EQ(white, c.whiteSeen ? 49 : 0);
        EXPECT_EQ(slab, c.whiteSeen ? 0 : 49);
    }
}

int LabelPixels(const QImage& img, QPoint point)
{
    // Up and to the right of the point, clear of the point's own disc.
    return CountIn(img, QRect(point.x() + 4, point.y() - 24, 30, 22), Colour::Yellow);
}

TEST(EstViewGl, PointNumbersBesideThePointAndFontsPerView)
{
    CPradelDoc doc;
    PlanPoint p;
    p.id = 7;
    doc.m_planPoints.push_back(p);
    auto first = ShowView(&doc);
    QPoint at = ToPixel(*first, 0, 0);
    EXPECT_EQ(LabelPixels(first->grabFramebuffer(), at), 0); // numbers are off by default
    EXPECT_GT(CountNear(first->grabFramebuffer(), at, 1, Colour::Yellow), 0);
    first->m_bShowPointNumbers = 1;
    EXPECT_GT(LabelPixels(first->grabFramebuffer(), at), 4);

    // A second view of the same model has fonts of its own; closing it leaves the first one's.
    {
        auto second = ShowView(&doc);
        second->m_bShowPointNumbers = 1;
        EXPECT_GT(LabelPixels(second->grabFramebuffer(), ToPixel(*second, 0, 0)), 4);
        EXPECT_NE(second->PointFont().ListBase(), 0u);
        EXPECT_NE(second->PointFont().ListBase(), first->PointFont().ListBase());
        EXPECT_NE(second->LineFont().ListBase(), first->LineFont().ListBase());
    }
    QCoreApplication::processEvents();
    EXPECT_NE(first->PointFont().ListBase(), 0u);
    first->update();
    EXPECT_GT(LabelPixels(first->grabFramebuffer(), at), 4);
}

TEST(EstViewGl, PostModeStoreyNodeSwitchDrawsNoDeformedShape)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {400, 0});
    fixture::Raise(doc, {300}, false);
    auto view = ShowView(&doc);
    view->m_rotX = -90; // X-Z plane view: the wall faces the viewer
    view->m_nAnalysisKind = 1;
    // World (x, z) lands where an unrotated view puts (x, y).
    const QPoint centre = ToPixel(*view, 200, 150);
    const QPoint topEdge = ToPixel(*view, 200, 300);

    const QImage shape = view->grabFramebuffer();
    EXPECT_EQ(CountNear(shape, centre, 3, Colour::Other), 49) << "the deformed wall fills its face";

    view->m_bShowStoryNodes = 1;
    const QImage nodes = view->grabFramebuffer();
    EXPECT_EQ(CountNear(nodes, centre, 3, Colour::Black), 49);
    // The wire frame is still drawn along the wall's top edge, in its own colour.
    EXPECT_GT(CountNear(nodes, topEdge, 2, [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 90; }), 0);
}

TEST(EstViewGl, TreeChoiceOfAWallSubstructureRepaints)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {400, 0});
    fixture::Raise(doc, {300}, false);
    auto view = ShowView(&doc);
    view->m_rotX = -90;
    view->m_nAnalysisKind = 1;
    view->m_bWireFrame = 0;
    view->SetDisplayKind(estdisplay::WallSubstructure);
    const QPoint centre = ToPixel(*view, 200, 150);
    auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 110 && qGreen(p) < 130 && qRed(p) > 50; };

    QSignalSpy frames(view.get(), &platform::GlViewBase::FrameDrawn);
    view->SetSelectedItem(1); // the first distinct storey height: the wall is shown
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > 0; }, 5000));
    EXPECT_EQ(CountNear(view->grabFramebuffer(), centre, 3, blue), 49);
    view->SetSelectedItem(2); // past the distinct heights: nothing
    EXPECT_EQ(CountNear(view->grabFramebuffer(), centre, 3, Colour::Black), 49);
}

TEST(EstViewGl, ScreenshotOfASmallModel)
{
    CPradelDoc doc;
    fixture::AddLine(doc, {0, 0}, {600, 0});
    fixture::AddLine(doc, {600, 0}, {600, 400});
    fixture::AddLine(doc, {0, 0}, {0, 400});
    fixture::AddLine(doc, {300, 0}, {300, 400});
    fixture::Raise(doc, {300, 300, 350}, true);
    auto view = ShowView(&doc, 850, 700);
    view->m_nGridMode = 0;
    view->m_gridX = {0, 150, 300, 450, 600};
    view->m_gridY = {0, 200, 400};
    view->m_rotX = -60;
    view->m_rotZ = -30;
    view->m_bShowPointNumbers = 1;
    view->m_scale = 0.8;
    view->m_transX = -320;
    view->m_transY = -260;
    ASSERT_TRUE(view->UpdateProjection());
    const QImage img = view->grabFramebuffer();
    const QString dir = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/structure_view_small_model.png");
    ASSERT_TRUE(img.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
    EXPECT_LT(CountIn(img, img.rect(), Colour::Black), img.width() * img.height());
    // The model is where the view's matrices put it: the faces of the front walls are filled, and
    // the empty space well outside the building is background.
    for (auto [x, y, z] : {std::array<double, 3>{150, 0, 150}, std::array<double, 3>{450, 0, 450}}) {
        const QPoint at = Pixel(*view, x, y, z);
        EXPECT_EQ(CountNear(img, at, 2, Colour::Black), 0) << at.x() << "," << at.y();
    }
    const QPoint outside = Pixel(*view, 300, -600, 2000);
    if (img.rect().contains(outside)) {
        EXPECT_EQ(CountNear(img, outside, 2, Colour::Black), 25);
    }
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
