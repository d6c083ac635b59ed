// The "후처리" tab of a model window under Xvfb: the post-processing panel's set-up, its controls
// reaching the animation timer and the structure view, and the timer ending with the model window.
#include "pradel/app/ChildFrm.h"
#include "pradel/app/MainFrm.h"
#include "pradel/app/ModelDocument.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ModeTree.h"
#include "pradel/views/PostForm.h"
#include "platform/qt/DocTemplate.h"
#include "tests/platform/GuiTestGuard.h"
#include "PradelShell.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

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
    const std::vector<QWidget*> animation = {f.m_btnStop, f.m_btnPlay, f.m_grpSpeed, f.m_sliderSpeed, f.m_stZero, f.m_stMax};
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
    QTRY_VERIFY(f.m_nFrame >= 1);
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
    QTRY_VERIFY(form->m_nFrame >= 2);

    ASSERT_TRUE(main->GetDocTemplate()->CloseDocument(w.frame->GetDocument()));
    QTRY_VERIFY(form.isNull());
    QTest::qWait(100); // ticks would have come by now
    EXPECT_EQ(main->ActiveChildFrame(), nullptr);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
