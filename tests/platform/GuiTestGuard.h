#pragma once
// For GUI tests: a repeating 10 ms timer that closes any modal window that appears (recording its
// text), so that a stray dialog fails a test instead of hanging it; and a main() for GoogleTest
// GUI tests with a QApplication and Qt's test mode for settings.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

class ModalGuard {
public:
    ModalGuard()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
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

// Runs the GoogleTest cases with a QApplication, Qt's test mode for settings and the modal guard; a
// stray modal window fails the run. prepare runs before the QApplication exists.
inline int RunGuiTests(int argc, char** argv, void (*prepare)() = nullptr)
{
    if (prepare) prepare();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ModalGuard guard;
    int rc = RUN_ALL_TESTS();
    for (const auto& s : guard.seen) std::fprintf(stderr, "stray modal window: %s\n", s.c_str());
    return guard.seen.empty() ? rc : 1;
}

#define SUITE_GUI_TEST_MAIN()                                                                      \
    int main(int argc, char** argv) { return RunGuiTests(argc, argv); }

// For programs with OpenGL views: the compatibility format with shared contexts is set first
// (needs platform/qt/GlViewBase.h).
#define SUITE_GL_GUI_TEST_MAIN()                                                                   \
    int main(int argc, char** argv) { return RunGuiTests(argc, argv, &platform::SetDefaultGlFormat); }
