/*
 * Resolves a program name to an executable path and starts it as a detached process, explaining a
 * failure through the optional reason text.
 */
#include "platform/qt/QtLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

std::string FindProgram(const std::string& program)
{
    const QString name = QString::fromStdString(program);
    // Given explicit folders, findExecutable searches only those, so PATH needs the second call
    // below.
    QString found = QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath(), QDir::currentPath()});
    if (found.isEmpty()) found = QStandardPaths::findExecutable(name);
    return found.toStdString();
}

bool QtLauncher::Start(const std::string& program, std::string* reason)
{
    const std::string path = FindProgram(program);
    if (path.empty()) {
        if (reason) *reason = "not found";
        return false;
    }
    if (!QProcess::startDetached(QString::fromStdString(path), {}, QDir::currentPath())) {
        if (reason) *reason = "could not be started: " + path;
        return false;
    }
    return true;
}

} // namespace platform
