// The model's two auxiliary windows in the running modeller under Xvfb: the wall-opening editor
// (its bar's checks and messages, the drawn opening, Exit committing to the model window that opened
// it even when another one is active) and the extruded building view (placement, the building on
// screen after Refresh View, Floor View, the mouse tools). Both leave screenshots of the rectangle
// with a door for people to look at.
#include "PradelShell.h"
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/mesh/Openings.h"
#include "pradel/views/ELEView.h"
#include "pradel/views/ELEViewDlg.h"
#include "pradel/views/EstMouse.h"
#include "pradel/views/EstPlanCommands.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ExtrView.h"
#include "pradel/views/ExtrViewDlg.h"
#include "tests/platform/GuiTestGuard.h"
#include "tests/pradel/mesh/MeshFixture.h"
#include "tests/pradel/views/GlViewFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void SaveScreenshot(const QImage& img, const char* name)
{
    const QString dir = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    ASSERT_TRUE(img.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
}

// Pixels that are not white.
int NonWhite(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

// Whether any pixel within r of p is not white.
bool NonWhiteNear(const QImage& img, QPoint p, int r = 3)
{
    for (int y = p.y() - r; y <= p.y() + r; ++y)
        for (int x = p.x() - r; x <= p.x() + r; ++x)
            if (img.valid(x, y) && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
}

void Type(CELEViewDlg* editor, int id, const char* text)
{
    QLineEdit* edit = editor->Edit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->clear();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// The rectangle of the mesh tests with a door 100 wide and 210 high, 250 from the start of the first
// wall (0,0)-(600,0).
void RectangleWithDoor(CPradelDoc& doc, const std::vector<float>& heights)
{
    meshfix::Rectangle(doc, heights, true);
    meshfix::AddOpening(doc, 0, meshfix::Opening(250, 0, 350, 0, 0, 210));
}

TEST_F(PradelShell, WallEditorChecksDrawsAndCommitsToItsOwnModel)
{
    CMainFrame* main = Start();
    CChildFrame* first = NewModel();
    ASSERT_NE(first, nullptr);
    CEstView* est = first->MainView();
    ASSERT_NE(est, nullptr);
    CPradelDoc& doc = *est->GetModel();
    meshfix::Rectangle(doc, {300.0f, 300.0f}, true);
    doc.SetModifiedFlag(false);
    CChildFrame* second = NewModel();
    ASSERT_NE(second, nullptr);
    CPradelDoc& other = *second->MainView()->GetModel();
    meshfix::Rectangle(other, {300.0f, 300.0f}, true);
    other.SetModifiedFlag(false);

    // The wall (0,0)-(600,0) of the first storey, picked in the first model window.
    est->m_nPickedName = doc.m_unitPlanesIdx[0].id;
    ASSERT_TRUE(first->OpenWallEditor(BuildPickedPlane(doc, *est)));
    CELEViewDlg* editor = first->WallEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(Utf8(editor->windowTitle()), "SuperElement View Dialog");
    EXPECT_EQ(editor->geometry(), QRect(800, 500, 500, 400));
    EXPECT_EQ(Utf8(editor->StatusText()), "Height:300  Width:600");

    // Refused values show their message and add nothing; a door 100 wide and 210 high is drawn.
    struct Case {
        const char *x, *y, *h, *w, *message;
    };
    const Case refused[] = {
        {"650", "0", "210", "100", mesh::kOpeningXInvalid},
        {"-1", "0", "210", "100", mesh::kOpeningXInvalid},
        {"250", "301", "10", "100", mesh::kOpeningYInvalid},
        {"550", "0", "210", "100", mesh::kOpeningWidthOutOfRange},
        {"250", "0", "310", "100", mesh::kOpeningHeightOutOfRange},
        {"250", "0", "210", "0", mesh::kOpeningWidthOutOfRange},
        {"250", "0", "-5", "100", mesh::kOpeningHeightOutOfRange},
    };
    for (const Case& c : refused) {
        Type(editor, CELEViewDlg::kEditX, c.x);
        Type(editor, CELEViewDlg::kEditY, c.y);
        Type(editor, CELEViewDlg::kEditH, c.h);
        Type(editor, CELEViewDlg::kEditW, c.w);
        const size_t shown = messages.All().size();
        QTest::mouseClick(editor->Button(CELEViewDlg::kDrawOpenings), Qt::LeftButton);
        ASSERT_EQ(messages.All().size(), shown + 1) << c.x << " " << c.y << " " << c.h << " " << c.w;
        EXPECT_EQ(messages.All().back().text, c.message) << c.x << " " << c.y << " " << c.h << " " << c.w;
        EXPECT_TRUE(editor->Openings().empty());
    }
    Type(editor, CELEViewDlg::kEditX, "250");
    Type(editor, CELEViewDlg::kEditY, "0");
    Type(editor, CELEViewDlg::kEditH, "210");
    Type(editor, CELEViewDlg::kEditW, "100");
    QTest::mouseClick(editor->Button(CELEViewDlg::kDrawOpenings), Qt::LeftButton);
    QTest::mouseClick(editor->Button(CELEViewDlg::kDrawOpenings), Qt::LeftButton);
    EXPECT_EQ(editor->Openings().size(), 2u);
    QTest::mouseClick(editor->Button(CELEViewDlg::kUndo), Qt::LeftButton);
    ASSERT_EQ(editor->Openings().size(), 1u);

    // On screen: the door is a dark hole in the grey wall, which stands face-on.
    CELEView* view = editor->View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsGlReady(); }, 5000));
    view->repaint();
    const QImage img = view->grabFramebuffer();
    SaveScreenshot(editor->grab().toImage(), "wall_editor_door.png");
    // The wall spans the view's width (its half diagonal is the half extent); the door's middle is at
    // 300 of 600 across and 105 of 300 up from the wall's bottom.
    const double e = 0.5 * std::sqrt(600.0 * 600.0 + 300.0 * 300.0);
    const double sx = img.height() / (2.0 * e); // pixels per cm: the shorter side shows 2e
    const QPoint door(img.width() / 2, static_cast<int>(img.height() / 2 + (150.0 - 105.0) * sx));
    const QPoint wall(static_cast<int>(img.width() / 2 + 200.0 * sx), img.height() / 2);
    const QRgb doorPx = img.pixel(door), wallPx = img.pixel(wall);
    EXPECT_LT(qGray(doorPx), 30) << std::hex << doorPx;
    EXPECT_GT(qGray(wallPx), qGray(doorPx) + 40) << std::hex << wallPx;

    // The second model window becomes the active one; Exit still commits to the first model.
    main->MdiArea()->setActiveSubWindow(second->SubWindow());
    ASSERT_EQ(GetActiveModelDoc(), &other);
    QTest::mouseClick(editor->Button(CELEViewDlg::kExit), Qt::LeftButton);
    EXPECT_EQ(first->WallEditor(), nullptr);
    EXPECT_FALSE(CELEViewDlg::IsAnyOpen());

    // Both storeys' panels of the line carry the door in model coordinates; the other walls none.
    int withDoor = 0;
    for (size_t i = 0; i < doc.m_unitPlanesIdx.size(); ++i) {
        const UnitPlane& u = doc.m_unitPlanesIdx[i];
        if (u.sourceLine != doc.m_unitPlanesIdx[0].sourceLine) {
            EXPECT_TRUE(u.openings.empty()) << i;
            continue;
        }
        ASSERT_EQ(u.openings.size(), 1u) << i;
        EXPECT_EQ(doc.m_unitPlanes[i].openings, u.openings) << i;
        const float bottom = doc.PanelCorner(u, 0)->z;
        const std::array<Point3f, 4> expected = {Point3f{250, 0, bottom}, Point3f{250, 0, bottom + 210},
                                                 Point3f{350, 0, bottom + 210}, Point3f{350, 0, bottom}};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(u.openings[0].corner[k].x, expected[k].x, 1e-3) << i << " " << k;
            EXPECT_NEAR(u.openings[0].corner[k].y, expected[k].y, 1e-3) << i << " " << k;
            EXPECT_NEAR(u.openings[0].corner[k].z, expected[k].z, 1e-3) << i << " " << k;
        }
        ++withDoor;
    }
    EXPECT_EQ(withDoor, 2);
    EXPECT_TRUE(doc.IsModified());
    for (const UnitPlane& u : other.m_unitPlanesIdx) EXPECT_TRUE(u.openings.empty());
    EXPECT_FALSE(other.IsModified());
}

TEST_F(PradelShell, ExtrudedViewDrawsTheBuilding)
{
    CMainFrame* main = Start();
    CChildFrame* f = NewModel();
    ASSERT_NE(f, nullptr);
    CEstView* est = f->MainView();
    ASSERT_NE(est, nullptr);
    CPradelDoc& doc = *est->GetModel();
    RectangleWithDoor(doc, {300.0f});

    ASSERT_TRUE(main->Execute(kCmdExtrudedView));
    CExtrViewDlg* dlg = f->ExtrudedView();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_EQ(dlg->geometry(), QRect(350, 250, 900, 700)); // centred on the 1600 x 1200 screen
    CExtrView* view = dlg->View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsGlReady(); }, 5000));
    for (int id : {1024, 1025, 1027, 1028, 1040, 1068, 1072}) EXPECT_NE(dlg->Button(id), nullptr) << id;

    QTest::mouseClick(dlg->Button(CExtrViewDlg::kRefreshView), Qt::LeftButton);
    ASSERT_EQ(view->m_seMeshes.size(), 8u); // four walls and their raised copies

    // The starting camera looks past a building this small (it stands below the window): the Pan
    // tool drags its middle to the middle of the view.
    const Projection p = extr::ComputeProjection(est->m_labelOffset, view->DeviceWidth(), view->DeviceHeight());
    const std::array<int, 4> viewport{0, 0, p.width, p.height};
    auto windowPoint = [&](const std::array<double, 3>& at) {
        std::array<double, 3> win{};
        EXPECT_TRUE(ProjectToWindow(at, extr::ModelViewMatrix(*view), ProjectionMatrix(p), viewport, win));
        return QPoint(static_cast<int>(win[0]), p.height - static_cast<int>(win[1]));
    };
    const QPoint middle = windowPoint({300, 200, 150});
    QTest::mouseClick(dlg->Button(CExtrViewDlg::kPan), Qt::LeftButton);
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    fixture::Move(view, QPoint(p.width / 2, p.height / 2), Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(p.width / 2, p.height / 2));
    const QPoint moved = windowPoint({300, 200, 150});
    EXPECT_NEAR(moved.x(), p.width / 2, 1);
    EXPECT_NEAR(moved.y(), p.height / 2, 1);

    view->repaint();
    const QImage walls = view->grabFramebuffer();
    EXPECT_GT(NonWhite(walls), 1000);
    // Where the middle of each wall's lower half projects, the picture is not white.
    for (const std::array<double, 3>& at :
         {std::array<double, 3>{150, 0, 100}, {600, 200, 100}, {450, 400, 100}, {0, 200, 100}}) {
        const QPoint px = windowPoint(at);
        EXPECT_TRUE(NonWhiteNear(walls, px)) << at[0] << "," << at[1] << " at " << px.x() << "," << px.y();
    }
    SaveScreenshot(dlg->grab().toImage(), "extruded_view_door.png");

    QTest::mouseClick(dlg->Button(CExtrViewDlg::kFloorView), Qt::LeftButton);
    EXPECT_EQ(view->m_bFloorView, 1);
    view->repaint();
    const QImage floors = view->grabFramebuffer();
    EXPECT_NE(floors, walls);
    EXPECT_GT(NonWhite(floors), NonWhite(walls));
    SaveScreenshot(dlg->grab().toImage(), "extruded_view_floors.png");

    QTest::mouseClick(dlg->Button(CExtrViewDlg::kLightOnOff), Qt::LeftButton);
    EXPECT_EQ(view->m_bLight, 0);

    // Rotate: a drag of 20 pixels to the left turns -4 degrees about z.
    QTest::mouseClick(dlg->Button(CExtrViewDlg::kRotate), Qt::LeftButton);
    const double rotZ = view->m_rotZ;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 300));
    fixture::Move(view, QPoint(280, 300), Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(280, 300));
    EXPECT_DOUBLE_EQ(view->m_rotZ, rotZ - 4.0);

    // The document's own mesh is untouched.
    EXPECT_TRUE(doc.m_seMeshes.empty());
    QTest::mouseClick(dlg->Button(CExtrViewDlg::kExit), Qt::LeftButton);
    EXPECT_EQ(f->ExtrudedView(), nullptr);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
