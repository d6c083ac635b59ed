// The Qt launcher's lookup: the running program's folder first, then the working directory, then
// PATH; a name found nowhere is refused, and a program found is started in the working directory.
#include "platform/qt/QtLauncher.h"
#include "tests/platform/GuiTestGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void Script(const QString& path, const QString& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    // Without the owner's execute bit the system would refuse to run the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(QtLauncher, LookupOrderAndStart)
{
    // The process id keeps the name apart from real programs on PATH, which the last, empty lookup
    // relies on.
    const QString name = QStringLiteral("launcher_probe_%1").arg(::getpid());
    const QString base = QDir::temp().absoluteFilePath(name + QStringLiteral("-dirs"));
    QDir(base).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(base + "/work") && QDir().mkpath(base + "/path"));
    const QString old = QDir::currentPath();
    const QByteArray oldPath = qgetenv("PATH");
    QDir::setCurrent(base + "/work");
    // The test folder goes in front of the old PATH instead of replacing it, because the scripts
    // still need to find touch.
    qputenv("PATH", (base + "/path:" + QString::fromLocal8Bit(oldPath)).toLocal8Bit());

    const QString inApp = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
    const QString inWork = base + "/work/" + name;
    const QString inPath = base + "/path/" + name;
    // Each copy touches a different file, so the file that appears tells which copy ran. Its
    // relative name also shows the directory it ran in.
    Script(inApp, "touch started-from-app");
    Script(inWork, "touch started-from-work");
    Script(inPath, "touch started-from-path");
    const std::string program = name.toStdString();
    EXPECT_EQ(platform::FindProgram(program), inApp.toStdString());
    platform::QtLauncher launcher;
    ASSERT_TRUE(launcher.Start(program));
    // The script runs in its own process, so its file may appear late; the copy is removed only
    // after this wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(base + "/work/started-from-app"); }, 5000));
    // Taking away the winner each time uncovers the next place in the order.
    QFile::remove(inApp);
    EXPECT_EQ(platform::FindProgram(program), inWork.toStdString());
    QFile::remove(inWork);
    EXPECT_EQ(platform::FindProgram(program), inPath.toStdString());
    QFile::remove(inPath);
    EXPECT_EQ(platform::FindProgram(program), "");
    std::string reason;
    EXPECT_FALSE(launcher.Start(program, &reason));
    EXPECT_EQ(reason, "not found");

    qputenv("PATH", oldPath);
    // PATH and the working directory belong to the whole process, so both are put back, and the
    // folder is left before it is deleted.
    QDir::setCurrent(old);
    QDir(base).removeRecursively();
}

} // namespace

SUITE_GUI_TEST_MAIN()
