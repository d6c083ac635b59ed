// The Auto Mesh command in the structure view: the dialog (scripted), both mesh passes on a raised
// rectangle, and the wall and slab meshes on screen (with a screenshot for people to look at).
#include "MeshFixture.h"
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/dialogs/AutoMeshDlg.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstView.h"
#include "tests/platform/GuiTestGuard.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class AutoMesh : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessages(&msgs); }
    void TearDown() override
    {
        platform::SetModalHook(nullptr);
        platform::SetMessages(nullptr);
    }

    // Answers the dialog with each text in turn (pressing OK after each); cancels when the dialog is
    // still open after the last one. Records the value the dialog showed first.
    void Answer(std::vector<std::string> texts)
    {
        platform::SetModalHook([this, texts](QDialog& d) {
            auto* dlg = dynamic_cast<CAutoMeshDlg*>(&d);
            if (!dlg) return static_cast<int>(QDialog::Rejected);
            dlg->show(); // fills the field
            shown = dlg->m_edit->text().toStdString();
            for (const std::string& t : texts) {
                dlg->m_edit->setText(QString::fromStdString(t));
                dlg->accept();
                if (dlg->result() == QDialog::Accepted) return static_cast<int>(QDialog::Accepted);
            }
            dlg->reject();
            return static_cast<int>(QDialog::Rejected);
        });
    }

    std::unique_ptr<CEstView> ShowView(CPradelDoc* doc)
    {
        auto view = std::make_unique<CEstView>(nullptr, doc);
        view->resize(800, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->IsGlReady(); }, 5000));
        return view;
    }

    platform::ScriptedMessages msgs;
    std::string shown;
};

// Pixels of the wall mesh's colours: faces at 0.3 grey, shell edges at 0.7 grey.
int MeshPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            const bool grey = std::abs(r - g) < 6 && std::abs(g - b) < 6;
            if (grey && ((r > 66 && r < 88) || (r > 168 && r < 190))) ++n;
        }
    return n;
}

TEST_F(AutoMesh, MeshesTheRaisedRectangleAndShowsIt)
{
    CPradelDoc doc;
    meshfix::Rectangle(doc, {300, 300}, true);
    auto view = ShowView(&doc);
    view->m_nGridMode = 0;
    view->m_gridX = {0, 200, 400, 600};
    view->m_gridY = {0, 200, 400};
    view->m_rotX = -60;
    view->m_rotZ = -30;
    view->m_scale = 0.8;
    view->m_transX = -300;
    view->m_transY = -200;
    ASSERT_TRUE(view->UpdateProjection());
    const int before = MeshPixels(view->grabFramebuffer());

    // Cancel changes nothing.
    Answer({});
    ASSERT_TRUE(view->Execute(estcmd::GenerateMesh));
    EXPECT_EQ(shown, "50");
    EXPECT_TRUE(doc.m_seMeshes.empty());
    EXPECT_EQ(view->m_meshSize, 0.0f);
    EXPECT_EQ(view->m_bShowMesh, 0);

    // A size that would make billions of nodes is refused at once after the dialog, with the count
    // and the smallest size allowed; nothing is meshed.
    Answer({"0.01"});
    ASSERT_TRUE(view->Execute(estcmd::GenerateMesh));
    ASSERT_EQ(msgs.Texts().size(), 1u);
    EXPECT_EQ(msgs.Texts()[0].rfind("메쉬 크기 0.01 cm로는 절점이 ", 0), 0u) << msgs.Texts()[0];
    EXPECT_NE(msgs.Texts()[0].find(" cm 이상으로 하십시오."), std::string::npos) << msgs.Texts()[0];
    EXPECT_TRUE(doc.m_seMeshes.empty());
    EXPECT_EQ(view->m_meshSize, 0.0f);
    EXPECT_EQ(view->m_bShowMesh, 0);
    msgs = platform::ScriptedMessages();

    // Sizes that are not positive are refused and the dialog stays; then 100 is taken.
    Answer({"0", "-5", "abc", "100"});
    ASSERT_TRUE(view->Execute(estcmd::GenerateMesh));
    EXPECT_EQ(msgs.Texts(),
              (std::vector<std::string>{kMeshSizeNotPositive, kMeshSizeNotPositive, platform::ddx::kNumberMessage}));
    EXPECT_EQ(view->m_meshSize, 100.0f);
    EXPECT_EQ(view->m_bShowMesh, 1);
    EXPECT_EQ(view->m_bMeshDivided, 1);
    ASSERT_EQ(doc.m_seMeshes.size(), 4u);
    EXPECT_EQ(doc.m_seMeshes[0].shells.size(), 18u);
    EXPECT_EQ(doc.m_seMeshes[1].shells.size(), 12u);
    EXPECT_EQ(doc.m_slabMesh.shells.size(), 24u);
    EXPECT_TRUE(doc.m_seMeshes[0].nodes.empty()); // pre mode: shells only

    const QImage img = view->grabFramebuffer();
    EXPECT_GT(MeshPixels(img), before + 1000);
    const QString dir = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/auto_mesh_rectangle.png");
    ASSERT_TRUE(img.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
