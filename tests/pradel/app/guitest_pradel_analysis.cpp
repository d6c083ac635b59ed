// The analysis loop through the modeller's menus under Xvfb, on the worked building: Auto Mesh, the
// equivalent static run (the test's launcher runs the real solver in batch mode where the program
// would open its window), "변위", and a screenshot of the deformed shape for people to look at; the
// eigenvalue and options dialogs with the mode tree.
#include "PradelShell.h"
#include "platform/Launcher.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/analysis/AnalysisCommands.h"
#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Programs.h"
#include "pradel/app/ModelDocument.h"
#include "pradel/dialogs/AnalysisOptionDlgs.h"
#include "pradel/dialogs/AutoMeshDlg.h"
#include "pradel/dialogs/SeismicLoadDlg.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ModeTree.h"
#include "tests/platform/GuiTestGuard.h"
#include "tests/pradel/views/GlViewFixture.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kExample = std::string(SUITE_SOURCE_DIR) + "/examples/rectangle-building/rectangle.ads";

class PradelAnalysis : public PradelShell {
protected:
    void SetUp() override
    {
        PradelShell::SetUp();
        platform::SetLauncher(&launcher);
        old = QDir::currentPath();
        QDir::setCurrent(dir); // the programs and the result files meet in the working directory
    }
    void TearDown() override
    {
        PradelShell::TearDown();
        QDir::setCurrent(old);
        platform::SetLauncher(nullptr);
    }
    // Opens the worked building and meshes it with the Auto Mesh dialog at 100 cm.
    CEstView* OpenAndMesh(CMainFrame* main, CPradelDoc*& doc)
    {
        EXPECT_NE(main->OpenDocumentFile(kExample), nullptr);
        CChildFrame* f = ActiveFrame();
        if (!f) return nullptr;
        frame = f;
        doc = &dynamic_cast<CModelDocument*>(f->GetDocument())->Model();
        auto* est = dynamic_cast<CEstView*>(f->m_Framework.GetWnd(CChildFrame::StructureView));
        EXPECT_TRUE(QTest::qWaitFor([&] { return est->IsGlReady(); }, 5000));
        platform::SetModalHook([](QDialog& d) {
            auto* dlg = dynamic_cast<CAutoMeshDlg*>(&d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->m_edit->setText(QStringLiteral("100"));
            dlg->accept();
            return dlg->result();
        });
        main->Action(estcmd::GenerateMesh)->trigger();
        platform::SetModalHook({});
        EXPECT_EQ(est->m_meshSize, 100.0f);
        return est;
    }

    platform::RecordingLauncher launcher;
    QString old;
    CChildFrame* frame = nullptr;
};

TEST_F(PradelAnalysis, AModelWithDroppedPanelsOpensButIsNotAnalysed)
{
    // The worked building with one first-storey wall naming a point that is not in the file.
    CPradelDoc broken;
    ViewBlock view;
    ASSERT_TRUE(LoadAdsFile(kExample, broken, view).ok);
    broken.m_unitPlanes[2].corner[1] = 999;
    const std::string file = Path("short.ads");
    ASSERT_TRUE(SaveAdsFile(file, broken, view).ok);

    CMainFrame* main = Start();
    ASSERT_NE(main->OpenDocumentFile(file), nullptr);
    const std::string dropped = "모두 1개: 패널 3 (모서리 점 999 없음)";
    ASSERT_EQ(messages.Texts(), (std::vector<std::string>{std::string(kPanelsDropped) + "\n" + dropped}));
    CChildFrame* f = ActiveFrame();
    ASSERT_NE(f, nullptr);
    auto* est = dynamic_cast<CEstView*>(f->m_Framework.GetWnd(CChildFrame::StructureView));
    ASSERT_TRUE(QTest::qWaitFor([&] { return est->IsGlReady(); }, 5000));
    est->m_meshSize = 100; // as after Auto Mesh

    main->Action(estcmd::EquivalentStatic)->trigger();
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Utf8(dir)) / "Kelo_Input"));
    ASSERT_EQ(messages.Texts().size(), 2u) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(messages.Texts()[1], std::string(analysis::kUnusablePanels) + "\n" + dropped);
}

TEST_F(PradelAnalysis, WholeLoopOnTheWorkedBuilding)
{
    CMainFrame* main = Start();
    CPradelDoc* doc = nullptr;
    CEstView* est = OpenAndMesh(main, doc);
    ASSERT_TRUE(est && doc);
    ComputeStoreyForces();
    ASSERT_TRUE(est->m_bSeismicDone);
    launcher.onStart = [](const std::string& program) {
        ASSERT_EQ(program, analysis::kSolverProgram);
        ASSERT_EQ(std::system("'" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > solver.txt 2>&1"), 0);
    };
    main->Action(estcmd::EquivalentStatic)->trigger();
    ASSERT_EQ(launcher.started, std::vector<std::string>{"TORVAN_Kelo_etr"})
        << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(est->m_nAnalysisKind, 201);
    ASSERT_TRUE(std::filesystem::file_size(std::filesystem::path(Utf8(dir)) / "Kelo_Input.dsp") > 0);

    main->Action(estcmd::Displacements)->trigger();
    ASSERT_GT(est->m_maxDisp, 0.0f) << ::testing::PrintToString(messages.Texts());
    // The top floor's slab corners move in the direction of the loads.
    EXPECT_GT(doc->m_superElements.back().corner[0].result[Dof::UX], 0.0f);

    // The deformed shape, drawn large enough to see (the post-processing panel's scale is its own
    // business): about a third of a storey for the largest displacement.
    est->m_nDispScale = std::max(1, static_cast<int>(100.0f / est->m_maxDisp));
    est->SetDisplayKind(estdisplay::DeformedShape);
    est->m_rotX = -60; // an oblique view from the south-east
    est->m_rotZ = -30;
    est->m_scale = 0.6;
    est->m_transX = -300;
    est->m_transY = -200;
    est->Invalidate();
    QTest::qWait(100);
    const QImage img = est->grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    int lit = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            if (QColor(img.pixel(x, y)).lightness() > 60) ++lit;
    EXPECT_GT(lit, 50);
    const QString shots = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
    QDir().mkpath(shots);
    const QString path = shots + QStringLiteral("/pradel_deformed_shape.png");
    ASSERT_TRUE(img.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));

    // A double click on a first-storey wall: nothing while the deformed shape is shown; with a super
    // element chosen in the tree, that wall's super element goes to the super-element post-processor.
    const std::filesystem::path work(Utf8(dir));
    launcher.onStart = nullptr;
    auto doubleClickWalls = [&] {
        for (const UnitPlane& u : doc->m_unitPlanesIdx) {
            if (!u.usable || doc->PanelCorner(u, 2)->z != doc->StoryTopLevel(1)) continue;
            const PlanPoint& b = *doc->PanelCorner(u, 0);
            const PlanPoint& t = *doc->PanelCorner(u, 2);
            for (const SuperElementMesh& m : doc->m_seMeshes)
                if (m.id > 0 && m.corner0 == Point3f{b.x, b.y, b.z} && m.corner1 == Point3f{t.x, t.y, t.z})
                    est->m_nSelectedItem = m.superElementId;
            const QPoint at = fixture::WidgetPixel(*est, (b.x + t.x) / 2, (b.y + t.y) / 2, (b.z + t.z) / 2);
            QTest::mouseDClick(est, Qt::LeftButton, Qt::NoModifier, at);
            if (launcher.started.size() > 1) return;
        }
    };
    doubleClickWalls();
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(work / "BEXIL_Input"));
    est->SetDisplayKind(estdisplay::SuperElement);
    doubleClickWalls();
    ASSERT_EQ(launcher.started.back(), analysis::kSuperElementPostProcessorProgram)
        << ::testing::PrintToString(messages.Texts());
    EXPECT_GT(std::filesystem::file_size(work / "BEXIL_Input"), 0u);
    EXPECT_GT(std::filesystem::file_size(work / "BEXIL_Input.etr"), 0u) << ::testing::PrintToString(messages.Texts());
}

TEST_F(PradelAnalysis, EigenAndOptionDialogs)
{
    CMainFrame* main = Start();

    // Not meshed: the message, no dialog, nothing written or started.
    NewModel();
    int dialogs = 0;
    platform::SetModalHook([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    main->Action(estcmd::EigenAnalysis)->trigger();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(messages.Contains(analysis::kNotMeshed));

    CPradelDoc* doc = nullptr;
    CEstView* est = OpenAndMesh(main, doc);
    ASSERT_TRUE(est && doc);
    auto* tree = dynamic_cast<CModeTree*>(frame->m_Framework.GetWnd(CChildFrame::ModeTree));
    ASSERT_NE(tree, nullptr);

    // Cancelled: nothing changes.
    platform::SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    main->Action(estcmd::EigenAnalysis)->trigger();
    EXPECT_EQ(doc->m_nModes, 0);
    EXPECT_EQ(doc->m_nAnalysisType, 0);
    EXPECT_EQ(est->m_nAnalysisKind, 0);
    EXPECT_TRUE(tree->ModeItems().empty());

    // A mode count of 0 is refused in the dialog, which stays open; then the defaults are taken.
    messages = {};
    platform::SetModalHook([](QDialog& d) {
        auto* dlg = dynamic_cast<CEigenOptionDlg*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->show();
        dlg->m_modes->setText(QStringLiteral("0"));
        dlg->accept();
        if (dlg->result() == QDialog::Accepted) return int(QDialog::Rejected);
        dlg->m_modes->setText(QStringLiteral("5"));
        dlg->accept();
        return dlg->result();
    });
    main->Action(estcmd::EigenAnalysis)->trigger();
    EXPECT_TRUE(messages.Contains(analysis::kBadModeCount));
    EXPECT_EQ(launcher.started, std::vector<std::string>{"TORVAN_Kelo_etr"});
    EXPECT_EQ(doc->m_nModes, 5);
    EXPECT_EQ(est->m_nAnalysisKind, 202);
    ASSERT_EQ(tree->ModeItems().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tree->GetModeItemText(tree->Root()->child(i)), "Mode" + std::to_string(i + 1));

    // The options dialog: cancel keeps the method; "Band" and OK store 0.
    platform::SetModalHook([](QDialog& d) {
        auto* dlg = dynamic_cast<CAnalysisOptionDlg*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->show();
        dlg->m_band->setChecked(true);
        return int(QDialog::Rejected);
    });
    main->Action(estcmd::AnalysisOptions)->trigger();
    EXPECT_EQ(doc->m_nSolver, 1);
    platform::SetModalHook([](QDialog& d) {
        auto* dlg = dynamic_cast<CAnalysisOptionDlg*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->show();
        EXPECT_TRUE(dlg->m_skyLine->isChecked());
        dlg->m_band->setChecked(true);
        dlg->accept();
        return dlg->result();
    });
    main->Action(estcmd::AnalysisOptions)->trigger();
    platform::SetModalHook({});
    EXPECT_EQ(doc->m_nSolver, 0);

    // The stress contour command starts the stress post-processor; a missing one is named.
    launcher.missing = {analysis::kStressPostProcessorProgram};
    main->Action(estcmd::StressContour)->trigger();
    EXPECT_TRUE(messages.Contains(platform::kCannotStartProgram));
    EXPECT_TRUE(messages.Contains(analysis::kStressPostProcessorProgram));
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
