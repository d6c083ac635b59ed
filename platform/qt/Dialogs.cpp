/*
 * Routes file-name prompts and modal dialogs through replaceable seams backed by file-scope state.
 * Callers ask FileDialogs() for the current implementation and call RunModal() for other dialogs;
 * with nothing installed, both end in Qt's own windows. The Qt version turns the empty string of a
 * cancelled prompt into nullopt.
 */
#include "platform/qt/Dialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace platform {

std::optional<std::string> QtFileDialogs::OpenFileName(QWidget* parent, const std::string& filter)
{
    QString f = QFileDialog::getOpenFileName(parent, {}, {}, QString::fromStdString(filter));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> QtFileDialogs::SaveFileName(QWidget* parent, const std::string& filter,
                                                       const std::string& suggested)
{
    QString f =
        QFileDialog::getSaveFileName(parent, {}, QString::fromStdString(suggested), QString::fromStdString(filter));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> ScriptedFileDialogs::OpenFileName(QWidget*, const std::string&)
{
    if (openAnswers.empty()) return std::nullopt;
    std::string s = openAnswers.front();
    openAnswers.pop_front();
    return s;
}

std::optional<std::string> ScriptedFileDialogs::SaveFileName(QWidget*, const std::string&, const std::string&)
{
    if (saveAnswers.empty()) return std::nullopt;
    std::string s = saveAnswers.front();
    saveAnswers.pop_front();
    return s;
}

namespace {
QtFileDialogs g_qtDialogs;
IFileDialogs* g_dialogs = nullptr;
// A function-local static is built on first use, so the hook can be reached even from another
// file's static initialiser.
std::function<int(QDialog&)>& Hook()
{
    static std::function<int(QDialog&)> hook;
    return hook;
}
} // namespace

IFileDialogs& FileDialogs() { return g_dialogs ? *g_dialogs : g_qtDialogs; }
// The pointer is kept but not owned: the object must outlive its use here, and null brings
// g_qtDialogs back.
void SetFileDialogs(IFileDialogs* dialogs) { g_dialogs = dialogs; }

int RunModal(QDialog& dialog)
{
    if (Hook()) {
        int r = Hook()(dialog);
        return r;
    }
    return dialog.exec();
}

void SetModalHook(std::function<int(QDialog&)> hook) { Hook() = std::move(hook); }

} // namespace platform
