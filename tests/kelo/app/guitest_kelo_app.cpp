// The solver program's window: start with and without a handed-over path, the confirmation dialog,
// the menu command and its failure, the about box. Runs under Xvfb.
#include "kelo/app/KeloApp.h"
#include "kelo/app/KeloDialogs.h"
#include "kelo/app/KeloFrame.h"
#include "tests/platform/SharedObject.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drives the solver's window program in-process, playing the user in its modal dialogs. A case
// first puts a ModalDriver in place, then builds a CKeloApp on the name of a shared object,
// present or absent, and calls InitInstance or triggers the menu command. Those calls return only
// after their dialogs are closed, so without the driver's timer they would wait for a user.
// Afterwards the case compares the recorded dialogs, the files in its temporary working directory
// and the program's ended state.
const char* const kExt[8] = {".dsp", ".frc", ".str", ".eig", ".sbd", ".spc", ".ssd", ".etr"};

// The temporary stream is closed at the end of the statement, so the whole text is in the file
// before the program under test opens it. An existing file is replaced.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A shared-memory object of the test's own holding `bytes`.
struct SharedObject : platformtest::SharedObject {
    explicit SharedObject(const std::string& bytes) : platformtest::SharedObject(bytes, 4096) {}
};

// Answers modal windows as they appear: records what each shows and presses the button `choose`
// picks for it (by default OK / "해석수행" / "확인").
class ModalDriver {
public:
    struct Seen {
        QString title, text;
        bool readOnly = false;
    };
    // Gets the window and its zero-based place in `seen`. Leaving it unset or returning null means
    // the default button.
    std::function<QAbstractButton*(QWidget*, int index)> choose;
    QList<Seen> seen;

    ModalDriver()
    {
        // A modal dialog runs its own event loop, which still delivers timer events; that is how
        // Poll gets control while the code under test is blocked in the dialog.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

private:
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        // Boxes may reuse an address: mark each one handled on itself.
        if (!w || !w->isVisible() || w->property("kelo_test_handled").toBool()) return;
        // The mark is set before the click, so a window still up at a later tick is neither
        // recorded nor clicked twice.
        w->setProperty("kelo_test_handled", true);
        Seen s;
        s.title = w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w)) s.text = box->text();
        if (auto* dlg = qobject_cast<CRunAnalysisDlg*>(w)) {
            // The path is recorded before the field is overwritten; in the other order `seen`
            // would hold the typed text. setText works on a read-only field too.
            s.text = dlg->PathEdit()->text();
            s.readOnly = dlg->PathEdit()->isReadOnly();
            dlg->PathEdit()->setText(QStringLiteral("/nowhere/typed_by_user")); // must not be used
        }
        if (auto* about = qobject_cast<CAboutDlg*>(w)) {
            // With several non-empty labels the last one found is kept.
            for (QLabel* l : about->findChildren<QLabel*>())
                if (!l->text().isEmpty()) s.text = l->text();
        }
        // Appended before `choose` is called, so the index passed is size - 1: 0 for the first
        // window.
        seen.append(s);
        QAbstractButton* b = choose ? choose(w, static_cast<int>(seen.size()) - 1) : nullptr;
        if (!b) b = DefaultButton(w);
        // A window without a usable button is closed instead, so that its event loop ends and the
        // test goes on.
        if (b) b->click();
        else w->close();
    }
    static QAbstractButton* DefaultButton(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w)) return box->button(QMessageBox::Ok);
        for (QPushButton* p : w->findChildren<QPushButton*>())
            if (p->isDefault()) return p;
        return nullptr;
    }

    QTimer timer_;
};

// Null when the window has no cancel button, in which case Poll falls back to the default one.
QAbstractButton* CancelOf(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w)) return box->button(QMessageBox::Cancel);
    return w->findChild<QPushButton*>(QStringLiteral("IDCANCEL"));
}

} // namespace

class KeloAppTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir* work_ = nullptr;
    QString oldDir_;

    // The process id keeps the name apart from those of test programs running at the same time.
    static std::string AbsentName() { return "/kelo_guitest_absent_" + std::to_string(getpid()); }

private slots:
    void initTestCase()
    {
        // QApplication, built before this slot runs, takes over the environment's locale on Unix;
        // this puts the decimal point back for reading and printing numbers.
        std::setlocale(LC_NUMERIC, "C");
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setApplicationName(QStringLiteral("Kelo"));
    }

    // Every case in an empty working directory of its own.
    void init()
    {
        oldDir_ = QDir::currentPath();
        work_ = new QTemporaryDir;
        QVERIFY(work_->isValid());
        QVERIFY(QDir::setCurrent(work_->path()));
    }
    void cleanup()
    {
        // Leaves the directory before the delete, which removes it from disk; otherwise the
        // process would stand in a directory that is gone.
        QDir::setCurrent(oldDir_);
        delete work_;
        work_ = nullptr;
    }

    void startWithoutMappingShowsTheIdleWindow()
    {
        ModalDriver driver;
        CKeloApp app(AbsentName());
        QVERIFY(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        QVERIFY(frame);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(frame->windowTitle(), QStringLiteral("해석모듈"));
        QCOMPARE(frame->size(), QSize(400, 400));
        const QRect desktop = QGuiApplication::primaryScreen()->geometry();
        // Centred: half of the 400 x 400 size is taken off the screen's midpoint, so a 1280 x 1024
        // screen gives (440, 312).
        QCOMPARE(frame->pos(), QPoint(desktop.width() / 2 - 200, desktop.height() / 2 - 200));
        const QList<QAction*> menu = frame->menuBar()->actions();
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0]->text(), QStringLiteral("해석"));
        QVERIFY(!menu[0]->menu());
        // About five ticks of the driver, enough for a dialog opened late to be recorded.
        QTest::qWait(50);
        QVERIFY(driver.seen.isEmpty());
        QVERIFY(QDir().entryList(QDir::Files).isEmpty());
    }

    void mappedPathIsConfirmedAndRun()
    {
        fs::create_directory("in.dir");
        const std::string input = (fs::current_path() / "in.dir" / "tower.first.txt").string();
        WriteFile(input, "CONTROL DATA\n0 0 m kN 0\nEND\n");
        // The explicit length 12 (the NUL and 11 characters) keeps the bytes after the NUL, which
        // the pointer-only constructor would drop. The path must end at that NUL.
        SharedObject shm(input + std::string("\0stale bytes", 12));

        ModalDriver driver;
        CKeloApp app(shm.Name());
        QVERIFY(app.InitInstance());
        QVERIFY(!app.HasEnded());

        QCOMPARE(driver.seen.size(), 3);
        QCOMPARE(driver.seen[0].title, QStringLiteral("해석수행"));
        QCOMPARE(driver.seen[0].text, QString::fromStdString(input));
        QVERIFY(driver.seen[0].readOnly);
        QVERIFY(driver.seen[1].text.startsWith(QStringLiteral("필요한 메모리:")));
        QCOMPARE(driver.seen[2].text, QStringLiteral("해석이 끝났습니다."));
        // The handed-over path was run, whatever the field showed.
        const std::string base = (fs::current_path() / "in.dir" / "tower.first").string();
        for (const char* e : kExt) QVERIFY2(fs::exists(base + e), e);
        QVERIFY(fs::exists("000010"));
        QVERIFY(!fs::exists("/nowhere/typed_by_user.dsp"));
    }

    void cancelledConfirmationRunsNothing()
    {
        WriteFile("model.txt", "CONTROL DATA\n0 0 m kN 0\nEND\n");
        SharedObject shm((fs::current_path() / "model.txt").string());
        ModalDriver driver;
        driver.choose = [](QWidget* w, int) { return CancelOf(w); };
        CKeloApp app(shm.Name());
        QVERIFY(app.InitInstance());
        QCOMPARE(driver.seen.size(), 1);
        QCOMPARE(driver.seen[0].title, QStringLiteral("해석수행"));
        QVERIFY(!fs::exists("model.dsp"));
        QVERIFY(!fs::exists("000000"));
        QVERIFY(app.MainFrame()->isVisible());
    }

    // An empty handed-over path: the run cannot find its input and the program ends non-zero.
    void emptyMappedPathEndsTheProgram()
    {
        // One NUL byte: the object exists but holds an empty path, unlike AbsentName(), where the
        // confirmation is not shown at all.
        SharedObject shm(std::string(1, '\0'));
        ModalDriver driver;
        CKeloApp app(shm.Name());
        QVERIFY(!app.InitInstance());
        QVERIFY(app.HasEnded());
        QVERIFY(app.ExitStatus() != 0);
        QCOMPARE(driver.seen.size(), 2);
        QCOMPARE(driver.seen[0].text, QString());
        QVERIFY(driver.seen[1].text.startsWith(QStringLiteral("입력파일이 존재하지 않습니다")));
    }

    void analysisCommandWithoutInputShowsTheMessageAndEnds()
    {
        ModalDriver driver;
        CKeloApp app(AbsentName());
        // Connected before anything can run, so an end during InitInstance would be counted as
        // well.
        QSignalSpy ended(&app, &CKeloApp::Ended);
        QVERIFY(app.InitInstance());
        app.MainFrame()->AnalysisAction()->trigger();
        QCOMPARE(driver.seen.size(), 1);
        QVERIFY(driver.seen[0].text.startsWith(QStringLiteral("입력파일이 존재하지 않습니다")));
        QCOMPARE(ended.count(), 1);
        QVERIFY(ended[0][0].toInt() != 0);
        QVERIFY(app.HasEnded());
        QCOMPARE(app.MainFrame()->ActiveDocument().m_inputFileName, std::string("Kelo_Input"));
        for (const char* e : kExt) QVERIFY2(!fs::exists(std::string("Kelo_Input") + e), e);
    }

    void analysisCommandRunsKeloInputEachTime()
    {
        WriteFile("Kelo_Input", "CONTROL DATA\n0 0 m kN 0\nEND\n");
        ModalDriver driver;
        CKeloApp app(AbsentName());
        QVERIFY(app.InitInstance());
        for (int run = 1; run <= 2; ++run) {
            // Stale content must be gone after each run: this empty model leaves the file at 0
            // bytes.
            WriteFile("Kelo_Input.frc", "left over\n");
            app.MainFrame()->AnalysisAction()->trigger();
            // Each run adds the memory prompt and the closing message, without a path
            // confirmation: 2 after the first, 4 after the second.
            QCOMPARE(driver.seen.size(), 2 * run);
            QCOMPARE(driver.seen.last().text, QStringLiteral("해석이 끝났습니다."));
            QCOMPARE(fs::file_size("Kelo_Input.frc"), std::uintmax_t(0));
        }
        QVERIFY(!app.HasEnded());
    }

    // Cancel at the memory prompt: no run, the closing message, the program stays.
    void cancelAtThePromptKeepsTheProgram()
    {
        WriteFile("Kelo_Input", "");
        ModalDriver driver;
        // Only the first window, the memory prompt, is cancelled; null for the closing message
        // lets the driver press OK.
        driver.choose = [](QWidget* w, int index) { return index == 0 ? CancelOf(w) : nullptr; };
        CKeloApp app(AbsentName());
        QVERIFY(app.InitInstance());
        app.MainFrame()->AnalysisAction()->trigger();
        QCOMPARE(driver.seen.size(), 2);
        QCOMPARE(driver.seen[1].text, QStringLiteral("해석이 끝났습니다."));
        QVERIFY(!fs::exists("000000-1"));
        QVERIFY(!app.HasEnded());
    }

    void aboutBox()
    {
        ModalDriver driver;
        CKeloApp app(AbsentName());
        QVERIFY(app.InitInstance());
        app.OnAppAbout();
        QCOMPARE(driver.seen.size(), 1);
        QCOMPARE(driver.seen[0].title, QStringLiteral("Kelo 정보"));
        QCOMPARE(driver.seen[0].text, QStringLiteral("Kelo 버전 1.0"));
    }
};

// Supplies main(), which creates the QApplication and runs the private slots, with init and
// cleanup around each case. The .moc include below is needed because the Q_OBJECT class is defined
// in this source file.
QTEST_MAIN(KeloAppTest)
#include "guitest_kelo_app.moc"
