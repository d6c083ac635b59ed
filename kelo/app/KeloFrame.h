#pragma once
// The solver program's document, view and main window.
#include <QMainWindow>
#include <QWidget>

#include <string>

class QAction;
class CKeloApp;

// The document keeps only the name of the input file of the last menu run; it stores nothing, and
// no open or save command is wired to it.
class CKeloDoc {
public:
    bool OnNewDocument() { return true; }
    std::string m_inputFileName;
};

// A blank client area.
class CKeloView : public QWidget {
    Q_OBJECT
public:
    explicit CKeloView(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Title "해석모듈", 400 x 400, centred on the primary screen; one menu command "해석".
    explicit CMainFrame(CKeloApp& app);

    CKeloDoc& ActiveDocument() { return m_document; }
    CKeloView* View() const { return m_view; }
    QAction* AnalysisAction() const { return m_analysis; }

    // Menu "해석": runs the analysis of "Kelo_Input" in the working directory.
    void OnAnalysis();

private:
    CKeloApp& m_app;
    CKeloDoc m_document;
    CKeloView* m_view;
    QAction* m_analysis;
};
