// The tabbed view framework in windows: a child frame laid out from an element tree, Alt+hotkeys,
// vetoed tab switches, clicks on the strip, Ctrl+Tab in a plain frame, elements without windows,
// the form view, and Destroy with its trace lines.
#include "framework/VisualFx.h"
#include "platform/Messages.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/MainWindow.h"
#include "tests/platform/GuiTestGuard.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ViewA : public QWidget, public View {
public:
    explicit ViewA(QWidget* parent) : QWidget(parent), View(this)
    {
        OnCommand(41000, [this] { ++hits; });
    }
    int hits = 0;
};
class TreeView : public QTreeWidget, public View {
public:
    explicit TreeView(QWidget* parent) : QTreeWidget(parent), View(this) { setHeaderHidden(true); }
};
class PanelForm : public TVisualFormView {
public:
    explicit PanelForm(QWidget* parent) : TVisualFormView(parent)
    {
        auto* box = new QWidget(this);
        edit = new QLineEdit(box);
        check = new QCheckBox(this);
    }
    QLineEdit* edit;
    QCheckBox* check;
};
class ViewB : public QWidget, public View {
public:
    explicit ViewB(QWidget* parent) : QWidget(parent), View(this) {}
};
// A tab window that can veto switches.
class VetoTabs : public TPradel {
public:
    explicit VetoTabs(QWidget* parent) : TPradel(parent) {}
    bool CanSetActiveTab(QWidget*, QWidget*) override { return !veto; }
    void OnTabActivated(QWidget*, QWidget*) override { ++activations; }
    bool veto = false;
    int activations = 0;
};

void RegisterClasses()
{
    RegisterViewClass<ViewA>("ViewA");
    RegisterViewClass<TreeView>("TreeView");
    RegisterViewClass<PanelForm>("PanelForm");
    RegisterViewClass<ViewB>("ViewB");
    RegisterViewClass<VetoTabs>("VetoTabs");
}

// The model window's layout: a splitter with a view on the left and a tab window on the right whose
// tabs hold a tree and a splitter of a form over a second view.
class ModelFrame : public ChildFrame {
public:
    bool OnCreateClient(CreateContext& ctx) override
    {
        TVisualElement* root = fw.AddElement(std::make_unique<TVisualElement>(1, "Main", 1, 2, &ctx));
        TVisualElement* a = fw.AddChildElement(root, std::make_unique<TVisualElement>(2, 0, 0, &ctx, "ViewA", 850, 0));
        TVisualElement* tabs =
            fw.AddChildElement(root, std::make_unique<TVisualElement>(3, 0, 1, &ctx, "VetoTabs", 0, 0));
        TVisualElement* tree =
            fw.AddChildElement(tabs, std::make_unique<TVisualElement>(4, "Structure", &ctx, "TreeView"));
        TVisualElement* post = fw.AddChildElement(tabs, std::make_unique<TVisualElement>(5, "Post", 2, 1, &ctx));
        TVisualElement* form =
            fw.AddChildElement(post, std::make_unique<TVisualElement>(6, 0, 0, &ctx, "PanelForm", 0, 250));
        TVisualElement* b = fw.AddChildElement(post, std::make_unique<TVisualElement>(7, 1, 0, &ctx, "ViewB", 0, 0));
        a->SetHotKey('1');
        tree->SetHotKey('2');
        form->SetHotKey('3');
        b->SetHotKey('4');
        fw.EnableCtrlTab(true); // ignored in an MDI child frame
        return fw.CreateElements(this);
    }
    void OnDestroy() override { fw.Destroy(); }
    TVisualFramework fw;
};

// Application-wide key filter as a program installs it: offers widget key presses to the active
// model window's framework.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(MainWindow* m) : main(m) {}
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType())
            if (auto* f = dynamic_cast<ModelFrame*>(main->ActiveChildFrame()))
                if (f->fw.ProcessMessage(receiver, event)) {
                    ++consumed;
                    return true;
                }
        return false;
    }
    MainWindow* main;
    int consumed = 0;
};

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClasses();
        SetMessages(&messages);
        main = std::make_unique<MainWindow>("guitest-vfx");
        main->resize(1400, 900);
        main->AddDocTemplate(std::make_unique<DocTemplate>(
            DocTemplateInfo{"View", "", "", "ViewA"}, [] { return std::make_unique<Document>(); },
            [] { return new ModelFrame; }));
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        doc = main->GetDocTemplate()->NewDocument();
        ASSERT_NE(doc, nullptr);
        frame = dynamic_cast<ModelFrame*>(main->ActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        frame->SubWindow()->showMaximized();
        QCoreApplication::processEvents();
        filter = std::make_unique<KeyFilter>(main.get());
        qApp->installEventFilter(filter.get());
    }
    void TearDown() override
    {
        qApp->removeEventFilter(filter.get());
        main.reset();
        SetMessages(nullptr);
    }
    VetoTabs* Tabs() { return dynamic_cast<VetoTabs*>(frame->fw.GetWnd(3)); }
    // Sends Alt+key to the widget that has the focus (or the active view), through the filter.
    void AltKey(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame->GetActiveView();
        QTest::keyClick(target, key, Qt::AltModifier);
    }

    ScriptedMessages messages;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<KeyFilter> filter;
    Document* doc = nullptr;
    ModelFrame* frame = nullptr;
};

} // namespace

TEST_F(Layout, FrameFromElementTreeGivesSplittersTabsAndActiveView)
{
    TVisualFramework& fw = frame->fw;
    EXPECT_EQ(fw.GetCount(), 7);
    auto* split = qobject_cast<StaticSplitter*>(fw.GetWnd(1));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->Rows(), 1);
    EXPECT_EQ(split->Cols(), 2);
    EXPECT_EQ(frame->Client(), split);
    ASSERT_NE(Tabs(), nullptr);
    EXPECT_EQ(split->GetPane(0, 1), Tabs());
    EXPECT_EQ(Tabs()->GetTabCount(), 2);
    EXPECT_EQ(Tabs()->GetTabLabel(0), "Structure");
    EXPECT_EQ(Tabs()->GetTabLabel(1), "Post");
    EXPECT_EQ(Tabs()->GetTabPosition(), vfx::kTabsBottom);
    EXPECT_EQ(Tabs()->GetActiveTab(), 0);
    EXPECT_EQ(TPradel::PageControlId(fw.GetWnd(4)), 13576);
    // The second tab's page (a splitter) starts hidden and disabled.
    QWidget* post = fw.GetWnd(5);
    ASSERT_TRUE(qobject_cast<StaticSplitter*>(post));
    EXPECT_TRUE(post->isHidden());
    EXPECT_FALSE(post->isEnabled());
    // The left view is the document's first view and the frame's active view.
    EXPECT_EQ(doc->FirstView()->Widget(), fw.GetWnd(2));
    EXPECT_EQ(doc->Views().size(), 4u);
    EXPECT_EQ(frame->GetActiveView(), fw.GetWnd(2));
    EXPECT_EQ(fw.GetActiveElement(), fw.GetElement(2));
    EXPECT_EQ(fw.GetActiveTab(fw.GetElement(3)), fw.GetElement(4));
    EXPECT_EQ(fw.GetId(fw.GetWnd(6)), 6);
    EXPECT_EQ(fw.GetId(frame), 0);
    EXPECT_TRUE(fw.IsPane(fw.GetElement(2)));
    EXPECT_TRUE(fw.IsTab(fw.GetElement(4)));
    EXPECT_TRUE(fw.IsTabWindow(fw.GetElement(3)));
    EXPECT_TRUE(fw.IsSplitter(fw.GetElement(5)));
    EXPECT_TRUE(fw.IsView(fw.GetElement(6)));
    EXPECT_EQ(fw.GetWnd(2)->width(), 850);
    // The pages fill the tab window above the bottom strip.
    EXPECT_EQ(fw.GetWnd(4)->geometry(), QRect(1, 0, Tabs()->width(), Tabs()->height() - 30));
}

TEST_F(Layout, AltDigitSwitchesTabsAndActivatesTheView)
{
    TVisualFramework& fw = frame->fw;
    AltKey(Qt::Key_3);
    EXPECT_EQ(filter->consumed, 1);
    EXPECT_EQ(Tabs()->GetActiveTab(), 1);
    EXPECT_EQ(frame->GetActiveView(), fw.GetWnd(6));
    EXPECT_TRUE(fw.GetWnd(5)->isVisible());
    EXPECT_TRUE(fw.GetWnd(4)->isHidden());
    EXPECT_FALSE(fw.GetWnd(4)->isEnabled());

    AltKey(Qt::Key_2);
    EXPECT_EQ(Tabs()->GetActiveTab(), 0);
    EXPECT_EQ(frame->GetActiveView(), fw.GetWnd(4));
    AltKey(Qt::Key_4);
    EXPECT_EQ(frame->GetActiveView(), fw.GetWnd(7));
    AltKey(Qt::Key_1);
    EXPECT_EQ(frame->GetActiveView(), fw.GetWnd(2));
    EXPECT_EQ(filter->consumed, 4);

    // A key that no element has is not consumed; Ctrl+Tab is off in an MDI child frame.
    AltKey(Qt::Key_9);
    QTest::keyClick(frame->GetActiveView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(filter->consumed, 4);
    EXPECT_FALSE(fw.IsCtrlTabEnabled());
}

TEST_F(Layout, MenuCommandReachesTheActiveViewAndFollowsActivation)
{
    TVisualFramework& fw = frame->fw;
    QAction* a = main->AddCommand(41000, "Command");
    QAction* none = main->AddCommand(41001, "Unhandled");
    main->RefreshCommands();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(none->isEnabled());
    a->trigger();
    EXPECT_EQ(dynamic_cast<ViewA*>(View::FromWidget(fw.GetWnd(2)))->hits, 1);
    fw.ActivateElement(fw.GetElement(4));
    EXPECT_FALSE(a->isEnabled()); // refreshed on the change of the active view
    fw.GetElement(2)->Activate();
    EXPECT_TRUE(a->isEnabled());
}

TEST_F(Layout, VetoedSwitchChangesNothing)
{
    TVisualFramework& fw = frame->fw;
    Tabs()->veto = true;
    const int before = Tabs()->activations;
    AltKey(Qt::Key_3);
    EXPECT_EQ(filter->consumed, 0); // the key is not consumed
    EXPECT_EQ(Tabs()->GetActiveTab(), 0);
    EXPECT_EQ(frame->GetActiveView(), fw.GetWnd(2));
    EXPECT_TRUE(fw.GetWnd(5)->isHidden());
    EXPECT_TRUE(fw.GetWnd(4)->isVisible());
    EXPECT_EQ(Tabs()->activations, before);
    EXPECT_FALSE(fw.SetActiveTab(fw.GetElement(5)));
    // Re-selecting the active tab succeeds without asking the hook.
    EXPECT_TRUE(Tabs()->SetActiveTab(0, true));
    EXPECT_EQ(Tabs()->activations, before);
}

TEST_F(Layout, ClicksOnTheStripSwitchOnReleaseAndSkipDisabledTabs)
{
    TPradel* t = Tabs();
    t->repaint(); // painting writes the tabs' extents
    TTabPage* second = t->GetTabPage(1);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->GetWidth(), 0);
    const QPoint onSecond((second->leftX + second->rightX) / 2, t->height() - 16);
    EXPECT_EQ(t->HitTest(onSecond), 1);
    EXPECT_EQ(t->HitTest(QPoint(onSecond.x(), t->height() - 3)), -1); // below the band

    // Disabled: the click does nothing.
    EXPECT_TRUE(t->EnableTab(1, false));
    QTest::mouseClick(t, Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(t->GetActiveTab(), 0);
    EXPECT_TRUE(t->EnableTab(1, true));
    QTest::mousePress(t, Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(t->GetActiveTab(), 0); // not on press
    QTest::mouseRelease(t, Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(t->GetActiveTab(), 1);
    EXPECT_EQ(frame->GetActiveView(), frame->fw.GetWnd(6)); // first enabled view pane of the splitter
    // The active tab can be neither hidden nor disabled; indexes past the end are refused.
    EXPECT_FALSE(t->ShowTab(1, false));
    EXPECT_FALSE(frame->fw.EnableTab(frame->fw.GetElement(5), false));
    EXPECT_FALSE(frame->fw.ShowTab(frame->fw.GetElement(5), false));
    EXPECT_FALSE(t->SetActiveTab(2, true));
    EXPECT_EQ(t->GetTabPage(2), nullptr);
    EXPECT_EQ(t->GetPageWindow(7), nullptr);
    EXPECT_FALSE(t->EnableTab(5, false));
    bool visible = false;
    EXPECT_TRUE(frame->fw.ShowTab(frame->fw.GetElement(4), false));
    EXPECT_TRUE(frame->fw.IsTabVisible(frame->fw.GetElement(4), visible));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(t->GetTabPage(0)->Label()->isVisible());
}

TEST_F(Layout, FormViewPassesEnablingAndFontToItsControls)
{
    TVisualFramework& fw = frame->fw;
    auto* form = dynamic_cast<PanelForm*>(fw.GetWnd(6));
    ASSERT_NE(form, nullptr);
    fw.ActivateElement(fw.GetElement(6));
    EXPECT_TRUE(form->edit->isEnabled());
    EXPECT_TRUE(fw.Enable(fw.GetElement(6), false));
    EXPECT_FALSE(form->edit->isEnabled());
    EXPECT_FALSE(form->check->isEnabled());
    bool enabled = true;
    EXPECT_TRUE(fw.IsEnabled(fw.GetElement(6), enabled));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(fw.ActivateElement(fw.GetElement(6))); // a disabled element cannot be activated
    EXPECT_TRUE(fw.Enable(fw.GetElement(6), true));
    EXPECT_TRUE(form->edit->isEnabled());
    EXPECT_FALSE(fw.Enable(fw.GetElement(5), true)); // not a view

    QFont big("Sans", 17);
    fw.SetFont(big);
    EXPECT_EQ(form->edit->font().pointSize(), 17);
    EXPECT_EQ(Tabs()->TabFont().pointSize(), 17);
}

namespace {
// A plain (non-MDI) frame holding a tab window with three view tabs on top.
struct PlainFrameLayout {
    PlainFrameLayout(const char* thirdClass = "ViewB")
    {
        RegisterClasses();
        frame.resize(600, 400);
        auto* root = fw.AddElement(std::make_unique<TVisualElement>(1, "Tabs", &ctx, "TPradel", vfx::kTabsOnTop));
        fw.AddChildElement(root, std::make_unique<TVisualElement>(2, "One", &ctx, "ViewA"));
        fw.AddChildElement(root, std::make_unique<TVisualElement>(3, "Two", &ctx, "ViewB"));
        fw.AddChildElement(root, std::make_unique<TVisualElement>(4, "Three", &ctx, thirdClass, vfx::kActiveTab));
    }
    FrameWnd frame;
    CreateContext ctx;
    TVisualFramework fw;
};
bool CtrlTab(TVisualFramework& fw, QWidget* target, bool shift)
{
    QKeyEvent ev(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab,
                 shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    return fw.ProcessMessage(target, &ev);
}
} // namespace

TEST(PlainFrame, CtrlTabCyclesTabsSkippingDisabledAndWraps)
{
    PlainFrameLayout l;
    ASSERT_TRUE(l.fw.CreateElements(&l.frame));
    auto* tabs = qobject_cast<TPradel*>(l.fw.GetWnd(1));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(l.frame.Client(), tabs);
    EXPECT_EQ(tabs->GetTabPosition(), vfx::kTabsTop);
    // Flag 4 made the third tab active, then the smallest focusable id took the focus.
    EXPECT_EQ(l.frame.GetActiveView(), l.fw.GetWnd(2));
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    // Showing lays the client out at once; nothing here waits for the window system, so the test
    // does not depend on how fast the display server exposes or activates the window.
    l.frame.show();
    EXPECT_EQ(l.fw.GetWnd(2)->geometry(), QRect(1, 31, 600, 400 - 32));

    ASSERT_TRUE(l.fw.EnableTab(l.fw.GetElement(3), false));
    EXPECT_TRUE(CtrlTab(l.fw, l.fw.GetWnd(2), false));
    EXPECT_EQ(tabs->GetActiveTab(), 2); // skips the disabled second tab
    EXPECT_EQ(l.frame.GetActiveView(), l.fw.GetWnd(4));
    EXPECT_TRUE(CtrlTab(l.fw, l.fw.GetWnd(4), false));
    EXPECT_EQ(tabs->GetActiveTab(), 0); // wraps
    EXPECT_TRUE(CtrlTab(l.fw, l.fw.GetWnd(2), true));
    EXPECT_EQ(tabs->GetActiveTab(), 2);           // wraps backwards
    EXPECT_FALSE(CtrlTab(l.fw, &l.frame, false)); // a frame receiver is never handled
    l.fw.Destroy();
    EXPECT_EQ(l.fw.GetCount(), 0);
}

TEST(PlainFrame, ElementsWithoutWindowsAreSkippedAndAnswerFalse)
{
    std::vector<std::string> trace;
    vfx::SetTraceSink([&](const std::string& s) { trace.push_back(s); });
    {
        PlainFrameLayout l("NoSuchView");
        ASSERT_TRUE(l.fw.CreateElements(&l.frame));
        TVisualElement* missing = l.fw.GetElement(4);
        EXPECT_EQ(missing->GetWnd(), nullptr);
        EXPECT_EQ(qobject_cast<TPradel*>(l.fw.GetWnd(1))->GetTabCount(), 2);
        bool r = true;
        EXPECT_FALSE(l.fw.IsEnabled(missing, r));
        EXPECT_FALSE(l.fw.IsTabEnabled(missing, r));
        EXPECT_FALSE(l.fw.ActivateElement(missing));
        EXPECT_FALSE(l.fw.IsView(missing));
        l.fw.SetFont(QFont("Sans", 11));
        // A refused (duplicate) element is freed, and the tree is unchanged.
        EXPECT_EQ(l.fw.AddChildElement(l.fw.GetElement(1), std::make_unique<TVisualElement>(2, "Dup", &l.ctx, "ViewA")),
                  nullptr);
        EXPECT_EQ(l.fw.GetCount(), 4);
        l.fw.Destroy();
    }
    vfx::SetTraceSink(nullptr);
    bool warned = false;
    for (const auto& s : trace) warned |= s == "Warning: couldn't create client area for tab view\n";
    EXPECT_TRUE(warned);
}

TEST(PlainFrame, DestroyOnlyFromTheDestructorTracesAndFreesEverything)
{
    std::vector<std::string> trace;
    vfx::SetTraceSink([&](const std::string& s) { trace.push_back(s); });
    {
        auto l = std::make_unique<PlainFrameLayout>();
        ASSERT_TRUE(l->fw.CreateElements(&l->frame));
        QPointer<QWidget> tabs = l->fw.GetWnd(1);
        // Members go in reverse order: the framework (without Destroy) before the frame.
        l.reset();
        EXPECT_TRUE(tabs.isNull());
    }
    {
        // The frame deleted first: its windows went with it; Destroy must not delete them again.
        PlainFrameLayout l;
        ASSERT_TRUE(l.fw.CreateElements(&l.frame));
        delete l.frame.Client();
        EXPECT_EQ(l.fw.GetWnd(1), nullptr);
        l.fw.Destroy();
    }
    vfx::SetTraceSink(nullptr);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2], ">>> TVisualFramework::Destroy() called in TVisualFramework destructor\n");
    EXPECT_EQ(trace.back(), ">>>   It must be called in CFrameWnd derived class OnDestroy() message handler\n");
}

TEST(PlainFrame, SingleViewFillsTheFrame)
{
    RegisterClasses();
    FrameWnd frame;
    CreateContext ctx;
    TVisualFramework fw;
    ASSERT_NE(fw.AddElement(std::make_unique<TVisualElement>(1, &ctx, "ViewA")), nullptr);
    ASSERT_TRUE(fw.CreateElements(&frame));
    EXPECT_EQ(frame.Client(), fw.GetWnd(1));
    EXPECT_EQ(frame.GetActiveView(), fw.GetWnd(1));
    fw.Destroy();
}

SUITE_GUI_TEST_MAIN()
