#pragma once
// For GUI tests that depend on a window manager (maximised and activated windows): a light one
// (openbox, from Debian's packages) started on the test's own display and ended with the object.
// Without a window manager, X leaves a window where and as large as the program asked, so a
// maximised state would never be tested against a real one.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <string>

class TestWindowManager {
public:
    TestWindowManager()
    {
        const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (wm.isEmpty()) {
            error_ = "openbox is not installed (scripts/deps.sh lists it)";
            return;
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(wm, {QStringLiteral("--sm-disable")});
        if (!process_.waitForStarted(5000)) {
            error_ = "openbox did not start";
            return;
        }
        // Ready once it has announced itself on the root window (EWMH's supporting-WM check).
        const bool announced = QTest::qWaitFor([] { return Announced(); }, 10000);
        if (!announced) error_ = "openbox did not take the display";
    }
    ~TestWindowManager()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    // Empty when the window manager runs; otherwise why it does not.
    const std::string& Error() const { return error_; }

private:
    static bool Announced()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (!xprop.waitForFinished(2000)) return false;
        return xprop.readAllStandardOutput().contains("window id #");
    }

    QProcess process_;
    std::string error_;
};
