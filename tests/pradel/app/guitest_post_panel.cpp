// The "후처리" tab of a model window under Xvfb: the post-processing panel's set-up, its controls
// reaching the animation timer and the structure view, and the timer ending with the model window;
// then, on the results of an eigenvalue run of the bundled building solved by the real solver, a
// click in the mode tree showing that mode, the scale slider and the animation changing the picture.
#include "PradelShell.h"
#include "platform/Launcher.h"
#include "platform/qt/DocTemplate.h"
#include "pradel/analysis/Programs.h"
#include "pradel/analysis/Results.h"
#include "pradel/app/ChildFrm.h"
#include "pradel/app/MainFrm.h"
#include "pradel/app/ModelDocument.h"
#include "pradel/dialogs/AnalysisOptionDlgs.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ModeTree.h"
#include "pradel/views/PostForm.h"
#include "tests/platform/GuiTestGuard.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// The centre of a slider's handle, in the slider's coordinates.
QPoint HandleCentre(QSlider* s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    opt.upsideDown = s->invertedAppearance();
    opt.subControls = QStyle::SC_All;
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

// Drags a slider's handle dx pixels sideways with the left button (and the modifiers) held.
void DragHandle(QSlider* s, int dx, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint from = HandleCentre(s);
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(s, Qt::LeftButton, mods, from);
    for (int k = 1; k <= 4; ++k) {
        const QPoint at = from + QPoint(dx * k / 4, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(s->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                         mods);
        QApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, mods, to);
}

class PostPanel : public PradelShell {
protected:
    struct Windows {
        CChildFrame* frame = nullptr;
        CEstView* view = nullptr;
        CPostForm* form = nullptr;
        CModeTree* modes = nullptr;
    };
    // A new model window with its "후처리" tab shown.
    Windows NewModelWithPostTab()
    {
        Windows w;
        w.frame = NewModel();
        if (!w.frame) return w;
        TVisualFramework& fw = w.frame->m_Framework;
        w.view = dynamic_cast<CEstView*>(fw.GetWnd(CChildFrame::StructureView));
        w.form = dynamic_cast<CPostForm*>(fw.GetWnd(CChildFrame::PostForm));
        w.modes = dynamic_cast<CModeTree*>(fw.GetWnd(CChildFrame::ModeTree));
        EXPECT_TRUE(Tabs(w.frame)->SetActiveTab(1, false));
        if (w.form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.form));
        }
        return w;
    }
};

TEST_F(PostPanel, SetUpShowsTheDeformedShapeChoiceAndHidesTheAnimationControls)
{
    Start();
    const Windows w = NewModelWithPostTab();
    ASSERT_NE(w.form, nullptr);
    CPostForm& f = *w.form;

    ASSERT_EQ(f.m_cbDisplay->count(), 2);
    EXPECT_EQ(Utf8(f.m_cbDisplay->itemText(0)), "변형형상보기");
    EXPECT_EQ(Utf8(f.m_cbDisplay->itemText(1)), "애니메이션");
    EXPECT_EQ(f.m_cbDisplay->currentIndex(), 0);
    const std::vector<QWidget*> animation = {f.m_btnStop,     f.m_btnPlay, f.m_grpSpeed,
                                             f.m_sliderSpeed, f.m_stZero,  f.m_stMax};
    for (QWidget* c : animation) EXPECT_FALSE(c->isVisible()) << Utf8(c->objectName());
    EXPECT_TRUE(f.m_sliderScale->isVisible());
    EXPECT_EQ(Utf8(f.m_btnPlay->text()), "PLAY");
    EXPECT_EQ(Utf8(f.m_btnStop->text()), "STOP");
    EXPECT_EQ(Utf8(f.m_grpSpeed->title()), "애니메이션 속도 제어");
    EXPECT_EQ(Utf8(f.m_stMax->text()), "Max");
    EXPECT_EQ(Utf8(f.m_stZero->text()), "0");

    EXPECT_EQ(f.m_sliderScale->minimum(), 0);
    EXPECT_EQ(f.m_sliderScale->maximum(), 3000);
    EXPECT_EQ(f.m_sliderScale->value(), 1500);
    EXPECT_EQ(f.m_sliderScale->tickInterval(), 300);
    EXPECT_EQ(f.m_sliderSpeed->minimum(), 0);
    EXPECT_EQ(f.m_sliderSpeed->maximum(), 500);
    EXPECT_EQ(f.m_sliderSpeed->value(), 250);
    EXPECT_EQ(f.m_sliderSpeed->tickInterval(), 50);
    EXPECT_EQ(f.m_nInterval, 260);
    EXPECT_EQ(f.m_factors.size(), 40u);
    EXPECT_EQ(f.m_bPlaying, 0);
    EXPECT_EQ(f.GetMainView(), w.view);

    // "애니메이션" shows the animation controls, "변형형상보기" hides them again.
    f.m_cbDisplay->setCurrentIndex(1);
    for (QWidget* c : animation) EXPECT_TRUE(c->isVisible()) << Utf8(c->objectName());
    f.m_cbDisplay->setCurrentIndex(0);
    for (QWidget* c : animation) EXPECT_FALSE(c->isVisible()) << Utf8(c->objectName());

    // The mode tree: the root "MODE" in bold, entries under it, removed last first.
    CModeTree& t = *w.modes;
    EXPECT_EQ(t.GetModeItemText(t.Root()), "MODE");
    EXPECT_TRUE(t.Root()->font(0).bold());
    for (const char* label : {"Mode1", "Mode2", "Mode3"}) t.AddModeItem(label);
    ASSERT_EQ(t.Root()->childCount(), 3);
    EXPECT_EQ(t.GetModeItemText(t.Root()->child(2)), "Mode3");
    EXPECT_TRUE(t.Root()->isExpanded());
    t.RemoveModeItems();
    EXPECT_EQ(t.Root()->childCount(), 0);
    EXPECT_TRUE(t.ModeItems().empty());
}

TEST_F(PostPanel, PlayStopAndTheSpeedSliderDriveTheTimer)
{
    Start();
    const Windows w = NewModelWithPostTab();
    ASSERT_NE(w.form, nullptr);
    CPostForm& f = *w.form;
    f.m_cbDisplay->setCurrentIndex(1);

    // Speed at 0: PLAY arms the animation without a timer; a speed change then starts it.
    DragHandle(f.m_sliderSpeed, -400);
    EXPECT_EQ(f.m_sliderSpeed->value(), 0);
    EXPECT_EQ(f.m_nInterval, 510);
    QTest::mouseClick(f.m_btnPlay, Qt::LeftButton);
    EXPECT_EQ(f.m_bPlaying, 1);
    EXPECT_FALSE(f.IsTimerRunning());
    DragHandle(f.m_sliderSpeed, 30);
    ASSERT_GT(f.m_sliderSpeed->value(), 0);
    EXPECT_EQ(f.m_nInterval, 510 - f.m_sliderSpeed->value());
    EXPECT_TRUE(f.IsTimerRunning());

    // Ticks advance the frames and set the view's scale; STOP ends them.
    SUITE_WAIT_FOR(f.m_nFrame >= 1);
    QTest::mouseClick(f.m_btnStop, Qt::LeftButton);
    EXPECT_EQ(f.m_bPlaying, 0);
    EXPECT_FALSE(f.IsTimerRunning());
    const int frame = f.m_nFrame;
    QTest::qWait(100);
    EXPECT_EQ(f.m_nFrame, frame);

    // A speed change while stopped starts nothing.
    DragHandle(f.m_sliderSpeed, 60);
    EXPECT_FALSE(f.IsTimerRunning());
}

TEST_F(PostPanel, ClosingTheModelWindowEndsTheAnimation)
{
    CMainFrame* main = Start();
    const Windows w = NewModelWithPostTab();
    ASSERT_NE(w.form, nullptr);
    QPointer<CPostForm> form = w.form;
    form->m_cbDisplay->setCurrentIndex(1);
    DragHandle(form->m_sliderSpeed, 400); // 10 ms ticks
    QTest::mouseClick(form->m_btnPlay, Qt::LeftButton);
    ASSERT_TRUE(form->IsTimerRunning());
    SUITE_WAIT_FOR(form->m_nFrame >= 2);

    ASSERT_TRUE(main->GetDocTemplate()->CloseDocument(w.frame->GetDocument()));
    SUITE_WAIT_FOR(form.isNull());
    QTest::qWait(100); // ticks would have come by now
    EXPECT_EQ(main->ActiveChildFrame(), nullptr);
}

const std::string kExample = std::string(SUITE_SOURCE_DIR) + "/examples/rectangle-building/rectangle.ads";

// The bundled two-storey building after an eigenvalue run of three modes through the menu: the
// test's launcher runs the real solver in batch mode where the program would open its window, in
// the working directory where the model window reads the results back.
class PostPanelOnEigenResults : public PostPanel {
protected:
    void SetUp() override
    {
        PostPanel::SetUp();
        platform::SetLauncher(&launcher);
        old = QDir::currentPath();
        QDir::setCurrent(dir);
    }
    void TearDown() override
    {
        PostPanel::TearDown();
        QDir::setCurrent(old);
        platform::SetLauncher(nullptr);
    }
    // displacementsFirst: before the eigenvalue run, an equivalent static run with the seismic
    // storey forces and "변위", as a user who looks at both does.
    Windows OpenAndSolve(CMainFrame* main, bool displacementsFirst = false)
    {
        Windows w;
        EXPECT_NE(main->OpenDocumentFile(kExample), nullptr);
        w.frame = ActiveFrame();
        if (!w.frame) return w;
        TVisualFramework& fw = w.frame->m_Framework;
        w.view = dynamic_cast<CEstView*>(fw.GetWnd(CChildFrame::StructureView));
        w.form = dynamic_cast<CPostForm*>(fw.GetWnd(CChildFrame::PostForm));
        w.modes = dynamic_cast<CModeTree*>(fw.GetWnd(CChildFrame::ModeTree));
        doc = &dynamic_cast<CModelDocument*>(w.frame->GetDocument())->Model();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.view->IsGlReady(); }, 5000));
        w.view->m_meshSize = 100.0f; // as after the mesh command
        w.view->m_nBaseSupport = 1;  // the base supports fixed
        // An oblique view of the whole building.
        CEstView& v = *w.view;
        v.m_rotX = -60;
        v.m_rotZ = -30;
        v.m_scale = 0.6;
        v.m_transX = -300;
        v.m_transY = -200;
        launcher.onStart = [](const std::string& program) {
            ASSERT_EQ(program, analysis::kSolverProgram);
            ASSERT_EQ(std::system("'" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > solver.txt 2>&1"), 0);
        };
        if (displacementsFirst) {
            ComputeStoreyForces();
            EXPECT_TRUE(w.view->m_bSeismicDone) << ::testing::PrintToString(messages.Texts());
            main->Action(estcmd::EquivalentStatic)->trigger();
            main->Action(estcmd::Displacements)->trigger();
            EXPECT_GT(w.view->m_maxDisp, 0.0f) << ::testing::PrintToString(messages.Texts());
            // The deformed shape at a scale the user dragged to.
            EXPECT_TRUE(Tabs(w.frame)->SetActiveTab(1, false));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.form));
            DragHandle(w.form->m_sliderScale, 60);
            EXPECT_GT(v.m_nDispScale, 0);
            deformed = Grab(v);
            v.setFocus(); // the structure view's commands: its window active again
            launcher.started.clear();
        }
        platform::SetModalHook([](QDialog& d) {
            auto* dlg = dynamic_cast<CEigenOptionDlg*>(&d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            dlg->m_modes->setText(QStringLiteral("3"));
            dlg->accept();
            return dlg->result();
        });
        main->Action(estcmd::EigenAnalysis)->trigger();
        platform::SetModalHook({});
        EXPECT_EQ(launcher.started, std::vector<std::string>{analysis::kSolverProgram})
            << ::testing::PrintToString(messages.Texts());
        EXPECT_TRUE(Tabs(w.frame)->SetActiveTab(1, false));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.modes));
        return w;
    }
    // Clicks the mode tree's entry with this label.
    static void ClickEntry(CModeTree& tree, const std::string& label)
    {
        for (QTreeWidgetItem* item : tree.ModeItems())
            if (tree.GetModeItemText(item) == label) {
                QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
                return;
            }
        ADD_FAILURE() << "no entry " << label;
    }
    // The translations of the plan points, in order.
    std::vector<float> PlanPointResults() const
    {
        std::vector<float> r;
        for (const PlanPoint& p : doc->m_planPoints)
            for (Dof d : {Dof::UX, Dof::UY, Dof::UZ}) r.push_back(p.result[d]);
        return r;
    }
    // 0 when the roof's plan points sway mostly along x, 1 along y.
    int SwayAxis() const
    {
        const float roof = doc->StoryTopLevel(static_cast<int>(doc->m_stories.size()));
        double x = 0, y = 0;
        for (const PlanPoint& p : doc->m_planPoints)
            if (p.z == roof) {
                x += std::fabs(p.result[Dof::UX]);
                y += std::fabs(p.result[Dof::UY]);
            }
        return x > y ? 0 : 1;
    }
    static QImage Grab(CEstView& v) { return v.grabFramebuffer(); }

    // Saves the main window for people to look at.
    static void Screenshot(CMainFrame* main, const char* name)
    {
        const QString shots = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
        QDir().mkpath(shots);
        main->grab().save(shots + QStringLiteral("/") + QString::fromUtf8(name));
    }

    platform::RecordingLauncher launcher;
    QString old;
    CPradelDoc* doc = nullptr;
    QImage deformed; // the static run's deformed shape before the eigenvalue run (displacementsFirst)
};

TEST_F(PostPanelOnEigenResults, ClickingAModeShowsThatModeAndTheScaleSliderMagnifiesIt)
{
    CMainFrame* main = Start();
    const Windows w = OpenAndSolve(main);
    ASSERT_NE(w.modes, nullptr);
    CEstView& v = *w.view;
    CModeTree& tree = *w.modes;
    ASSERT_EQ(tree.ModeItems().size(), 3u);
    EXPECT_EQ(tree.GetModeItemText(tree.Root()->child(1)), "Mode2");

    // "모드 형상" reads mode 1 and gives the scale slider plus and minus the building's height.
    main->Action(estcmd::ModeShape)->trigger();
    const int height = static_cast<int>(doc->StoryTopLevel(static_cast<int>(doc->m_stories.size())));
    ASSERT_GT(height, 0);
    EXPECT_EQ(w.form->m_sliderScale->minimum(), -height);
    EXPECT_EQ(w.form->m_sliderScale->maximum(), height);
    EXPECT_EQ(w.form->m_sliderScale->value(), height / 5);
    EXPECT_EQ(w.form->m_nScaleValue, height / 5);

    // Moving the scale slider draws the deformed shape at the slider's scale.
    v.m_nDispScale = 0;
    v.SetDisplayKind(estdisplay::ModeShape);
    v.Invalidate();
    const QImage undeformed = Grab(v);
    DragHandle(w.form->m_sliderScale, 25);
    const int scale = w.form->m_sliderScale->value();
    ASSERT_GT(scale, 0);
    EXPECT_EQ(w.form->m_nScaleValue, scale);
    EXPECT_EQ(v.m_nDispScale, scale);
    EXPECT_EQ(v.m_nDisplayKind, estdisplay::DeformedShape);
    const QImage mode1 = Grab(v);
    EXPECT_NE(mode1, undeformed);
    // With a modifier held, and by the keyboard, the slider moves and the picture follows it.
    DragHandle(w.form->m_sliderScale, 10, Qt::ShiftModifier);
    EXPECT_GT(w.form->m_sliderScale->value(), scale);
    EXPECT_EQ(v.m_nDispScale, w.form->m_sliderScale->value());
    w.form->m_sliderScale->setFocus();
    QTest::keyClick(w.form->m_sliderScale, Qt::Key_Right);
    const int slider = w.form->m_sliderScale->value();
    EXPECT_EQ(v.m_nDispScale, slider);
    EXPECT_EQ(w.form->m_nScaleValue, slider);

    // A click on "Mode2" reads mode 2 (what the reader gives for mode 2) and shows it at once; the
    // slider keeps its place on the mode-shape range, and so does the picture's scale.
    ClickEntry(tree, "Mode1");
    const std::vector<float> first = PlanPointResults();
    const int firstAxis = SwayAxis();
    ClickEntry(tree, "Mode2");
    EXPECT_EQ(tree.HitItem(), tree.Root()->child(1));
    EXPECT_EQ(tree.currentItem(), tree.Root()->child(1));
    EXPECT_EQ(v.m_nDisplayKind, estdisplay::ModeShape);
    EXPECT_EQ(w.form->m_sliderScale->value(), slider);
    EXPECT_EQ(v.m_nDispScale, slider);
    const std::vector<float> second = PlanPointResults();
    EXPECT_NE(second, first);
    // The two lowest modes of the rectangular building are its sways along the two plan axes.
    EXPECT_NE(SwayAxis(), firstAxis);
    for (PlanPoint& p : doc->m_planPoints) p.result = {};
    ASSERT_TRUE(results::ReadModeShapes(*doc, v, 2, std::filesystem::path(Utf8(dir)), messages));
    EXPECT_EQ(PlanPointResults(), second);
    EXPECT_NE(Grab(v), mode1);

    // The root and empty space only select: nothing is read.
    for (PlanPoint& p : doc->m_planPoints) p.result = {};
    v.SetDisplayKind(estdisplay::DeformedShape);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(tree.Root()).center());
    EXPECT_EQ(tree.HitItem(), tree.Root());
    const QPoint below = tree.visualItemRect(tree.ModeItems().back()).bottomLeft() + QPoint(5, 40);
    ASSERT_EQ(tree.itemAt(below), nullptr);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(tree.HitItem(), nullptr);
    EXPECT_EQ(v.m_nDisplayKind, estdisplay::DeformedShape);
    EXPECT_EQ(PlanPointResults(), std::vector<float>(second.size(), 0.0f));
}

// A static run's deformed shape on show, then an eigenvalue run: the run empties ".dsp", and the
// structure view shows the building at rest with the slider reset (it kept showing the old deformed
// shape). A click on a mode then shows that mode at once, with the slider and the picture's scale
// where "모드 형상" puts them (it reset them to 0: the building at rest until the slider moved).
TEST_F(PostPanelOnEigenResults, AnEigenRunClearsTheDeformedShapeAndAModeShowsAtOnce)
{
    CMainFrame* main = Start();
    const Windows w = OpenAndSolve(main, true);
    ASSERT_NE(w.modes, nullptr);
    CEstView& v = *w.view;
    CPostForm& f = *w.form;
    const int height = static_cast<int>(doc->StoryTopLevel(static_cast<int>(doc->m_stories.size())));
    auto agree = [&](const char* when) {
        EXPECT_EQ(v.m_nDispScale, f.m_sliderScale->value()) << when;
        EXPECT_EQ(f.m_nScaleValue, f.m_sliderScale->value()) << when;
    };

    EXPECT_EQ(v.m_maxDisp, 0.0f);
    EXPECT_EQ(PlanPointResults(), std::vector<float>(3 * doc->m_planPoints.size(), 0.0f));
    EXPECT_EQ(f.m_sliderScale->minimum(), 0);
    EXPECT_EQ(f.m_sliderScale->maximum(), 3000);
    EXPECT_EQ(v.m_nDispScale, 0);
    const QImage atRest = Grab(v);
    EXPECT_NE(atRest, deformed);
    Screenshot(main, "pradel_eigen_run_cleared.png");
    v.m_nDispScale = 5000; // nothing left to magnify
    v.Invalidate();
    EXPECT_EQ(Grab(v), atRest);
    v.m_nDispScale = 0;

    ClickEntry(*w.modes, "Mode1");
    EXPECT_EQ(v.m_nDisplayKind, estdisplay::ModeShape);
    EXPECT_EQ(f.m_sliderScale->minimum(), -height);
    EXPECT_EQ(f.m_sliderScale->maximum(), height);
    EXPECT_EQ(f.m_sliderScale->value(), height / 5);
    agree("a mode chosen after the static run's shape");
    const QImage mode1 = Grab(v);
    EXPECT_NE(mode1, atRest) << "the mode is shown at once";
    Screenshot(main, "pradel_mode_after_displacements.png");

    // "모드 형상" after a drag: the slider back where the click put it, and the same picture.
    DragHandle(f.m_sliderScale, 25);
    ASSERT_NE(f.m_sliderScale->value(), height / 5);
    v.setFocus(); // the structure view's command: its window active again
    main->Action(estcmd::ModeShape)->trigger();
    EXPECT_EQ(f.m_sliderScale->value(), height / 5);
    agree("모드 형상");
    EXPECT_EQ(Grab(v), mode1);
}

TEST_F(PostPanelOnEigenResults, PlayAnimatesTheModeShapeAndStopFreezesIt)
{
    CMainFrame* main = Start();
    const Windows w = OpenAndSolve(main);
    ASSERT_NE(w.modes, nullptr);
    CEstView& v = *w.view;
    CPostForm& f = *w.form;
    main->Action(estcmd::ModeShape)->trigger();
    ClickEntry(*w.modes, "Mode2");
    DragHandle(f.m_sliderScale, 25);
    ASSERT_GT(f.m_nScaleValue, 0);

    f.m_cbDisplay->setCurrentIndex(1);
    DragHandle(f.m_sliderSpeed, 400); // 10 ms ticks
    ASSERT_EQ(f.m_nInterval, 10);
    QTest::mouseClick(f.m_btnPlay, Qt::LeftButton);
    ASSERT_TRUE(f.IsTimerRunning());
    // Two grabs at two frames of the swing differ.
    SUITE_WAIT_FOR(f.m_nFrame > 0);
    const int s1 = v.m_nDispScale;
    const QImage a = Grab(v);
    SUITE_WAIT_FOR(v.m_nDispScale != s1);
    const QImage b = Grab(v);
    EXPECT_NE(a, b);
    // Every frame is the factor of its tick times the slider's scale.
    EXPECT_LE(std::abs(v.m_nDispScale), f.m_nScaleValue);

    QTest::mouseClick(f.m_btnStop, Qt::LeftButton);
    EXPECT_FALSE(f.IsTimerRunning());
    const int frozen = v.m_nDispScale;
    const QImage c = Grab(v);
    QTest::qWait(150);
    EXPECT_EQ(v.m_nDispScale, frozen);
    EXPECT_EQ(Grab(v), c);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
