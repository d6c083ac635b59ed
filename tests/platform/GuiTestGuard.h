#pragma once
// For GUI tests: a repeating 10 ms timer that closes any modal window that appears (recording its
// text), so that a stray dialog fails a test instead of hanging it; settings of each test of its own;
// and a main() for GoogleTest GUI tests with a QApplication, Qt's test mode and both.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

// While set, the guard leaves modal windows alone: for a test that closes a box itself and must not
// race the guard's timer for it (under load both timers are overdue at once).
inline bool& ModalGuardHeld()
{
    static bool held = false;
    return held;
}

class ModalGuard {
public:
    ModalGuard()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || ModalGuardHeld()) return;
            if (auto* box = qobject_cast<QMessageBox*>(w)) seen.push_back(box->text().toStdString());
            else seen.push_back(w->windowTitle().toStdString());
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        timer_.start();
    }
    std::vector<std::string> seen;

private:
    QTimer timer_;
};

// Points the settings (recent files among them) of this process and of every program it starts at
// an empty folder: QSettings of the process through its user path, started programs through
// XDG_CONFIG_HOME, which Qt reads for them. Qt's test mode alone shares one folder in the user's
// home among all tests and leaves started programs on the user's own settings.
inline void UseOwnSettings(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

// Gives every GoogleTest case settings of its own, under "<test program>-settings/<suite>.<case>" in
// the working directory.
class OwnSettingsPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
        UseOwnSettings(QDir::current().absoluteFilePath(program + QStringLiteral("-settings/") +
                                                        QString::fromUtf8(info.test_suite_name()) + QLatin1Char('.') +
                                                        QString::fromUtf8(info.name())));
    }
};

// Runs the GoogleTest cases with a QApplication, Qt's test mode, settings of each case's own and the
// modal guard; a stray modal window fails the run. prepare runs before the QApplication exists.
inline int RunGuiTests(int argc, char** argv, void (*prepare)() = nullptr)
{
    if (prepare) prepare();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnSettingsPerTest);
    ModalGuard guard;
    int rc = RUN_ALL_TESTS();
    for (const auto& s : guard.seen) std::fprintf(stderr, "stray modal window: %s\n", s.c_str());
    return guard.seen.empty() ? rc : 1;
}

// Waits up to 10 s for a condition, processing events, and fails the GoogleTest case when it does not
// come. (Qt's QVERIFY and QTRY_VERIFY only return from the function in a GoogleTest case: the case
// passes.)
#define SUITE_WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 10000)) << #condition

#define SUITE_GUI_TEST_MAIN()                                                                                          \
    int main(int argc, char** argv) { return RunGuiTests(argc, argv); }

// For programs with OpenGL views: the compatibility format with shared contexts is set first
// (needs platform/qt/GlViewBase.h).
#define SUITE_GL_GUI_TEST_MAIN()                                                                                       \
    int main(int argc, char** argv) { return RunGuiTests(argc, argv, &platform::SetDefaultGlFormat); }
