#pragma once
// The solver program's three dialogs.
#include <QDialog>

#include <string>

class QLineEdit;
class CMainFrame;

// Confirms a run handed over through the shared-memory object. The path is shown read-only: the run
// always takes the handed-over path.
class CRunAnalysisDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRunAnalysisDlg(QWidget* parent = nullptr);
    void SetPath(const std::string& path);
    QLineEdit* PathEdit() const { return m_edit; }

    std::string m_path;

private:
    QLineEdit* m_edit;
};

// Input file name dialog of the menu command; built by it but not shown.
class CInputFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInputFileDlg(CMainFrame* frame, QWidget* parent = nullptr);
    // OK: takes the field into m_fileName and hands it to the frame's document.
    void accept() override;
    QLineEdit* FileNameEdit() const { return m_edit; }

    std::string m_fileName;

private:
    CMainFrame* m_frame;
    QLineEdit* m_edit;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

// The application icon, drawn by the program.
QIcon KeloIcon();
