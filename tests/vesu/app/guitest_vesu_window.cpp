// Vesu's main window under a real window manager: maximised at its first showing, whether the
// working directory holds a model (whose OpenGL view joins the window after it was shown) or not,
// and whether the program runs here or is started as the modeller starts it.
#include "platform/Messages.h"
#include "platform/qt/GlViewBase.h"
#include "tests/platform/GuiTestGuard.h"
#include "tests/platform/WindowManager.h"
#include "vesu/VesuView.h"
#include "vesu/app/MainFrm.h"
#include "vesu/app/VesuApp.h"

#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class VesuWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessages(&messages);
        home = fs::current_path();
        char tmpl[] = "/tmp/vesu_window_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        app.reset();
        fs::current_path(home);
        fs::remove_all(dir);
        platform::SetMessages(nullptr);
    }

    platform::ScriptedMessages messages;
    fs::path home, dir;
    std::unique_ptr<CVesuApp> app;
};

TEST_F(VesuWindow, MaximisedAtItsFirstShowingWithAndWithoutAModel)
{
    TestWindowManager wm;
    ASSERT_EQ(wm.Error(), "");
    struct Case {
        const char* name;
        bool model;
    } cases[] = {{"a model in the folder", true}, {"no Kelo_Input", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "Kelo_Input");
        if (c.model) fs::copy_file(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input", dir / "Kelo_Input");
        fs::current_path(dir);
        const std::size_t said = messages.All().size();
        app = std::make_unique<CVesuApp>();
        ASSERT_TRUE(app->InitInstance({}));
        CMainFrame* frame = app->MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        SUITE_WAIT_FOR(app->StartupInputOpened());
        if (c.model) {
            auto* view = dynamic_cast<CVesuView*>(frame->ActiveViewWidget());
            ASSERT_NE(view, nullptr);
            SUITE_WAIT_FOR(view->IsGlReady() && view->FirstDrawDone());
        }
        // The window manager has the last word on the size: the frame fills the screen's free area.
        // (Give it time to undo a maximised state, which it does after the first frame.)
        const QRect free = frame->screen()->availableGeometry();
        QTest::qWait(500);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->frameGeometry().width() == free.width(); }, 5000));
        EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(frame->frameGeometry().width(), free.width());
        EXPECT_GE(frame->frameGeometry().height(), free.height() * 9 / 10);
        EXPECT_TRUE(frame->frameGeometry().contains(free.center()));
        // Without results the missing stresses are said; without a model, the missing input.
        EXPECT_EQ(messages.All().size(), said + 1);
        if (c.model) frame->grab().save(QString::fromStdString((home / "vesu_maximised.png").string()));
        app.reset();
        QApplication::processEvents();
        fs::current_path(home);
    }
}

// The program itself, started in the folder as the modeller starts it: its window carries the
// maximised state the window manager gave it.
TEST_F(VesuWindow, TheStartedProgramIsMaximised)
{
    TestWindowManager wm;
    ASSERT_EQ(wm.Error(), "");
    fs::copy_file(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input", dir / "Kelo_Input");
    QProcess vesu;
    vesu.setWorkingDirectory(QString::fromStdString(dir.string()));
    vesu.start(QStringLiteral(SUITE_BIN_DIR "/TORVAN_VESU_Kelo"), {});
    ASSERT_TRUE(vesu.waitForStarted(5000));
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(3000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Its top-level window, captioned with the opened input, and whether that window is maximised.
    QString state;
    auto maximisedNow = [&] {
        for (const QString& line :
             run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            if (!line.contains(QStringLiteral("(\"TORVAN_VESU_Kelo\"")) || !line.contains(QStringLiteral("Kelo_Input")))
                continue;
            const QString id = line.trimmed().section(' ', 0, 0);
            state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
            return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                   state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(maximisedNow, 10000))
        << "waited 10 s for the window to be maximised: " << state.toStdString();
    // Still so past the point where a recreated window would have lost it.
    QTest::qWait(1000);
    EXPECT_TRUE(maximisedNow()) << "maximised at first, not 1 s later: " << state.toStdString();
    vesu.terminate();
    if (!vesu.waitForFinished(3000)) vesu.kill();
    vesu.waitForFinished(1000);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
