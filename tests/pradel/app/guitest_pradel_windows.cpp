// Working with several model windows: Cascade and Tile, the window list, next/previous/close window,
// restore and maximise, the splash's stacking, and the open-failure message of a model path.
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/Settings.h"
#include "pradel/app/ChildFrm.h"
#include "pradel/app/MainFrm.h"
#include "pradel/app/PradelApp.h"
#include "pradel/app/Splash.h"
#include "tests/platform/GuiTestGuard.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace platform;

namespace {

// Runs the real application object inside the test process and checks what its MDI area, menus and
// messages do after ordinary commands. A test calls Start first, because NewModels and Mdi both go
// through the app it creates; NewModels then opens documents with the same command the menu uses.
// Window changes arrive through the event loop, so tests process events or poll with WaitFor
// before they look at the result. Message texts are collected in the fixture's scripted object,
// where the open-failure test reads them back.
class PradelWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessages(&messages);
        SetFileDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The application goes first, while the scripted messages and dialogs are still installed,
        // so anything it reports while shutting down still reaches them. Only then are the global
        // pointers cleared, before the fixture members they point to are destroyed.
        app.reset();
        SetFileDialogs(nullptr);
        SetMessages(nullptr);
    }
    // The splash test passes an empty argument list in place of this default. The checks inside
    // are EXPECT because a fatal ASSERT cannot be used in a function that returns a value; a
    // failed start is recorded and the test carries on.
    CMainFrame* Start(QStringList args = {QStringLiteral("-Embedding")})
    {
        app = std::make_unique<CPradelApp>();
        EXPECT_TRUE(app->InitInstance(args));
        CMainFrame* main = app->MainFrame();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        return main;
    }
    QMdiArea* Mdi() const { return app->MainFrame()->MdiArea(); }
    void NewModels(int n)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers still
        // check the windows they need.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(app->MainFrame()->Execute(cmd::FileNew));
        QApplication::processEvents();
    }

    // SetUp hands out the addresses of these two objects, so they must stay in place for the whole
    // test. They are declared before app and therefore outlive it.
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<CPradelApp> app;
};

} // namespace

namespace {
// Waits until cond holds (at most about 2 s of event processing).
template <class Cond>
bool WaitFor(Cond cond)
{
    // The condition is tested before each 10 ms wait, so one that already holds costs no time. The
    // call after the loop gives the final answer, including a change that came during the last
    // wait.
    for (int i = 0; i < 200 && !cond(); ++i) QTest::qWait(10);
    return cond();
}

QMenu* TopMenu(QMainWindow* w, const QString& title)
{
    // The title must match exactly, with its ampersand and shortcut letter. The result is null
    // when no entry has that title.
    for (QAction* a : w->menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Every model window is of a normal size and shows its own caption.
void ExpectArrangedWindows(QMdiArea* mdi)
{
    const QList<QMdiSubWindow*> windows = mdi->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // A set makes the check independent of the window order, and two windows with the same caption
    // would collapse into one entry and fail it.
    std::set<QString> titles;
    for (QMdiSubWindow* s : windows) {
        EXPECT_FALSE(s->isMaximized());
        EXPECT_GT(s->width(), 200);
        EXPECT_GT(s->height(), 150);
        // A caption bar lies above the frame's client area.
        ASSERT_NE(s->widget(), nullptr);
        EXPECT_GT(s->widget()->geometry().top(), 10);
        titles.insert(s->windowTitle());
        // On the screen, inside the area.
        EXPECT_TRUE(mdi->viewport()->rect().contains(s->geometry().topLeft())) << s->x() << "," << s->y();
        EXPECT_TRUE(s->isVisible());
    }
    EXPECT_EQ(titles, (std::set<QString>{QStringLiteral("View1"), QStringLiteral("View2")}));
}

void SaveShot(QMainWindow* main, const char* name)
{
    // Gives the windows time to paint, since the picture is taken from the screen and not rendered
    // by the widgets.
    QTest::qWait(200);
    const QImage shot = main->screen()->grabWindow(main->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = QDir::current().absoluteFilePath(QString::fromUtf8(name));
    ASSERT_TRUE(shot.save(file));
    std::printf("screenshot: %s\n", qPrintable(file));
}
} // namespace

TEST_F(PradelWindows, CascadeAndTileGiveNormalWindowsWithCaptions)
{
    CMainFrame* main = Start();
    NewModels(2);
    // The models start maximised, so the arranging commands below also have to bring them back to
    // normal size.
    EXPECT_TRUE(WaitFor([&] { return Mdi()->currentSubWindow() && Mdi()->currentSubWindow()->isMaximized(); }));

    main->Execute(cmd::WindowCascade);
    QApplication::processEvents();
    ExpectArrangedWindows(Mdi());
    SaveShot(main, "pradel_cascade.png");

    main->Execute(cmd::WindowTile);
    QApplication::processEvents();
    ExpectArrangedWindows(Mdi());
    // Tiles do not overlap.
    const QList<QMdiSubWindow*> w = Mdi()->subWindowList();
    // Tiles may touch: a rectangle covering columns 0 to 399 does not intersect one that starts at
    // column 400.
    EXPECT_FALSE(w[0]->geometry().intersects(w[1]->geometry()));
    SaveShot(main, "pradel_tile.png");
}

TEST_F(PradelWindows, RestoreThenMaximiseRoundTrips)
{
    Start();
    NewModels(1);
    QMdiSubWindow* s = Mdi()->currentSubWindow();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(WaitFor([&] { return s->isMaximized(); }));
    s->showNormal();
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_FALSE(s->isMaximized());
    EXPECT_GT(s->width(), 200);
    // Being narrower than the area shows that the size really changed, not just the maximised
    // flag.
    EXPECT_LT(s->width(), Mdi()->viewport()->width());
    s->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(s->isMaximized());
}

TEST_F(PradelWindows, WindowMenuListsTheModelsAndActivatesTheOneChosen)
{
    CMainFrame* main = Start();
    NewModels(2);
    QMenu* windows = TopMenu(main, QStringLiteral("윈도우(&W)"));
    ASSERT_NE(windows, nullptr);
    // The menu is never popped up here, so the signal that makes it fill in its window list is
    // sent by hand.
    emit windows->aboutToShow();
    std::vector<QAction*> entries;
    // The space after the digit keeps an entry such as "&10 " from being taken for the first one.
    for (QAction* a : windows->actions())
        if (a->text().startsWith(QStringLiteral("&1 ")) || a->text().startsWith(QStringLiteral("&2 ")))
            entries.push_back(a);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 View1"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&2 View2"));
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked()); // the model opened last is active

    entries[0]->trigger();
    ASSERT_TRUE(
        WaitFor([&] { return Mdi()->currentSubWindow() && Mdi()->currentSubWindow()->windowTitle() == "View1"; }));
    // The list is filled again to pick up the new check mark. The pointers in entries are not used
    // past this point, as refilling can replace the actions.
    emit windows->aboutToShow();
    int listed = 0;
    for (QAction* a : windows->actions())
        if (a->text() == QStringLiteral("&1 View1")) {
            EXPECT_TRUE(a->isChecked());
            ++listed;
        }
    EXPECT_EQ(listed, 1); // rebuilt, not appended
}

TEST_F(PradelWindows, ControlF6CyclesAndControlF4ClosesTheActiveWindow)
{
    CMainFrame* main = Start();
    NewModels(2);
    // The shortcuts and the area's window cycling act in the active window. Without a window manager
    // the activation can come late (a busy machine): wait for it, and set it when it does not come.
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main)) QApplication::setActiveWindow(main);
    // Gives an empty string when no window is current, so a comparison fails instead of
    // dereferencing null.
    auto activeTitle = [&] { return Mdi()->currentSubWindow() ? Mdi()->currentSubWindow()->windowTitle() : QString(); };
    ASSERT_EQ(activeTitle(), QStringLiteral("View2"));
    // Key events go straight to the widget named here, so it should be the one with the focus. It
    // is looked up again before each key because switching windows moves the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : main;
    QTest::keyClick(target, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return activeTitle() == QStringLiteral("View1"); }));
    target = QApplication::focusWidget() ? QApplication::focusWidget() : main;
    QTest::keyClick(target, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(WaitFor([&] { return activeTitle() == QStringLiteral("View2"); }));

    target = QApplication::focusWidget() ? QApplication::focusWidget() : main;
    QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return Mdi()->subWindowList().size() == 1; }));
    EXPECT_EQ(activeTitle(), QStringLiteral("View1"));
    // Closing the window must also drop its document, which is waited for separately from the
    // window's removal.
    EXPECT_TRUE(WaitFor([&] { return main->Documents().size() == 1u; }));
}

TEST_F(PradelWindows, SplashIsAboveTheMainFrameWhileItIsUp)
{
    CMainFrame* main = Start({});
    CSplashScreen* splash = CSplashScreen::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
    QTest::qWait(100);
    // Centred over the frame.
    const QPoint centre = splash->frameGeometry().center();
    // The limit is on the sum of both offsets: 2 pixels across and 2 down pass, 3 and 2 do not.
    EXPECT_LE((centre - main->frameGeometry().center()).manhattanLength(), 4);
    // What the screen shows at the splash's centre is the splash's own picture, not the frame.
    const QImage screen = main->screen()->grabWindow(0).toImage();
    // The splash rendered by itself is the reference for the screen picture. Window 0 means the
    // whole screen, which is why that picture is indexed with global coordinates and this one with
    // local ones.
    const QImage own = splash->grab().toImage();
    ASSERT_FALSE(screen.isNull());
    ASSERT_FALSE(own.isNull());
    for (QPoint local : {QPoint(20, 20), QPoint(own.width() / 2, own.height() - 20), QPoint(own.width() - 20, 150)}) {
        const QPoint global = splash->mapToGlobal(local);
        EXPECT_EQ(screen.pixelColor(global).rgb(), own.pixelColor(local).rgb()) << local.x() << "," << local.y();
    }
    splash->HideSplashScreen();
}

TEST_F(PradelWindows, APathThatIsNoFileGivesTheOpenFailureText)
{
    CMainFrame* main = Start();
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("windows-files"));
    // Clears what an earlier run left, so that missing.ads is really absent and x.ads can be
    // created as a directory.
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/x.ads")));
    struct Case {
        QString path;
        const char* reason;
    };
    for (const Case& c : {Case{dir + QStringLiteral("/x.ads"), "Is a directory"},
                          Case{dir + QStringLiteral("/missing.ads"), "No such file or directory"}}) {
        // Assigning a fresh object empties the record without changing its address, so the pointer
        // installed in SetUp stays valid and the count below covers this attempt alone.
        messages = ScriptedMessages();
        EXPECT_EQ(main->OpenDocumentFile(c.path.toStdString()), nullptr);
        ASSERT_EQ(messages.All().size(), 1u) << c.reason;
        const std::string text = messages.All()[0].text;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the text begins with this line.
        EXPECT_EQ(text.rfind("Failed to open document.\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(text.find("Unexpected file format."), std::string::npos) << text;
        EXPECT_TRUE(main->Documents().empty());
    }
    // A damaged file keeps the format text; the reason follows the path with no stray label.
    {
        // The inner block closes the stream, so the content is on disk before the file is opened
        // below.
        std::ofstream out((dir + QStringLiteral("/bad.ads")).toStdString(), std::ios::binary);
        out << "no model";
    }
    messages = ScriptedMessages();
    QString captionDuringMessage;
    EXPECT_EQ(main->OpenDocumentFile((dir + QStringLiteral("/bad.ads")).toStdString()), nullptr);
    ASSERT_EQ(messages.All().size(), 1u);
    const std::string text = messages.All()[0].text;
    EXPECT_EQ(text.rfind("Unexpected file format.\n", 0), 0u) << text;
    EXPECT_EQ(text.find("model:"), std::string::npos) << text;
    // A failed open must leave the plain application caption, with no trace of the file's name.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Drova"));
}

SUITE_GL_GUI_TEST_MAIN()
