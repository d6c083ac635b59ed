#pragma once
// Seams for the modal windows that are not message boxes (message boxes go through
// platform::IMessages): the file dialogs of Open and Save As, and the running of modal dialogs.
// Tests install scripted versions so that no real modal window ever waits for a user.
#include <deque>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace platform {

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The chosen path, or nothing when the user cancels. filter is in Qt's "Name (*.ext)" form.
    virtual std::optional<std::string> OpenFileName(QWidget* parent, const std::string& filter) = 0;
    virtual std::optional<std::string> SaveFileName(QWidget* parent, const std::string& filter,
                                                    const std::string& suggested) = 0;
};

// QFileDialog.
class QtFileDialogs final : public IFileDialogs {
public:
    std::optional<std::string> OpenFileName(QWidget* parent, const std::string& filter) override;
    std::optional<std::string> SaveFileName(QWidget* parent, const std::string& filter,
                                            const std::string& suggested) override;
};

// Answers from queues (an empty queue answers "cancelled"); for tests.
class ScriptedFileDialogs final : public IFileDialogs {
public:
    std::deque<std::string> openAnswers;
    std::deque<std::string> saveAnswers;
    std::optional<std::string> OpenFileName(QWidget*, const std::string&) override;
    std::optional<std::string> SaveFileName(QWidget*, const std::string&, const std::string&) override;
};

// The file dialogs in use (QtFileDialogs unless another is installed).
IFileDialogs& FileDialogs();
void SetFileDialogs(IFileDialogs* dialogs);

// Runs a modal dialog and returns its result code (QDialog::Accepted / Rejected). With a hook
// installed (tests), the hook runs instead of exec(): it may fill the dialog's fields and call
// accept() or reject() itself.
int RunModal(QDialog& dialog);
void SetModalHook(std::function<int(QDialog&)> hook);

} // namespace platform
