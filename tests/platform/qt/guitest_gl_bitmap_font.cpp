// Bitmap fonts on a GL view under Xvfb: glyphs printed through the display lists match Qt's own
// drawing of the same text in the same font, pixel for pixel; the lists live and die with the font.
#include "platform/qt/GlBitmapFont.h"
#include "platform/qt/GlViewBase.h"
#include "tests/platform/GuiTestGuard.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Prints a text at a raster position given in window pixels (origin bottom left).
class FontView : public platform::GlViewBase {
public:
    std::string text;
    int rasterX = 10, rasterY = 20;
    platform::CGlBitmapFont font;
    // Once the base destructor runs, font is already gone and virtual calls no longer reach this
    // class, so the shutdown has to start here.
    ~FontView() override { ShutdownGl(); }

protected:
    void InitGl() override { font.Create(nullptr, 15, 100); }
    void ReleaseGl() override { font.Destroy(); }
    void PaintGl() override
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one device pixel, counted from the bottom left, so rasterX and rasterY are
        // window pixels as they stand.
        glOrtho(0, DeviceWidth(), 0, DeviceHeight(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        // The raster position takes the current colour when it is set; a glColor3f after this line
        // would not change the glyphs.
        glRasterPos2i(rasterX, rasterY);
        font.Print(text.c_str());
    }
};

// Text is white on black, so one channel is enough; half brightness divides lit from unlit.
bool Lit(QRgb p) { return qRed(p) > 127; }

TEST(GlBitmapFont, PrintsWhatQtDrawsAtTheRasterPosition)
{
    FontView view;
    view.text = "12_(7) Ag";
    view.resize(200, 60);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.IsGlReady(); }, 5000));
    ASSERT_NE(view.font.ListBase(), 0u);
    const QImage gl = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);

    QImage qt(gl.size(), QImage::Format_RGB32);
    qt.fill(Qt::black);
    {
        QPainter painter(&qt);
        painter.setFont(view.font.Font());
        painter.setPen(Qt::white);
        // Qt counts rows from the top and draws text on its baseline: in an image 60 high, rasterY
        // 20 becomes row 40.
        painter.drawText(view.rasterX, gl.height() - view.rasterY, QString::fromStdString(view.text));
    }
    int lit = 0, differ = 0;
    for (int y = 0; y < gl.height(); ++y)
        for (int x = 0; x < gl.width(); ++x) {
            lit += Lit(gl.pixel(x, y));
            differ += Lit(gl.pixel(x, y)) != Lit(qt.pixel(x, y));
        }
    // Two blank images would also agree, so some text must really have been drawn.
    EXPECT_GT(lit, 40);
    EXPECT_EQ(differ, 0);
}

TEST(GlBitmapFont, BytesPastTheLastGlyphAndDestroyedFontsPrintNothing)
{
    FontView view;
    view.text = "\x7f\x80\xea\xb0\x80"; // above the font's 122 characters
    view.resize(120, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.IsGlReady(); }, 5000));
    auto litPixels = [&] {
        const QImage img = view.grabFramebuffer();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += Lit(img.pixel(x, y));
        return n;
    };
    EXPECT_EQ(litPixels(), 0);
    view.text = "88";
    // The same view and font do print ordinary digits, so the zero before came from the bytes and
    // not from a dead view.
    EXPECT_GT(litPixels(), 10);
    {
        // Display lists belong to a context, which must be current while they are deleted outside
        // the paint and release hooks.
        view.makeCurrent();
        view.font.Destroy();
        view.doneCurrent();
    }
    EXPECT_EQ(view.font.ListBase(), 0u);
    // The text is still "88", so only the destroyed font can account for the empty picture.
    EXPECT_EQ(litPixels(), 0);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
