/*
 * Builds the main window and passes its single menu command to the application, which runs the
 * analysis and handles a failure.
 */
#include "kelo/app/KeloFrame.h"

#include "kelo/app/KeloApp.h"
#include "kelo/app/KeloDialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

CMainFrame::CMainFrame(CKeloApp& app) : m_app(app)
{
    m_document.OnNewDocument();
    setWindowTitle(QStringLiteral("해석모듈"));
    setWindowIcon(KeloIcon());
    m_view = new CKeloView(this);
    setCentralWidget(m_view);
    m_analysis = menuBar()->addAction(QStringLiteral("해석"));
    connect(m_analysis, &QAction::triggered, this, &CMainFrame::OnAnalysis);

    resize(400, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // Half of the 400 is taken off the screen's centre: a 1920 by 1080 screen with its origin
        // at 0, 0 puts the window at 760, 340.
        move(desktop.x() + desktop.width() / 2 - 200, desktop.y() + desktop.height() / 2 - 200);
    }
}

void CMainFrame::OnAnalysis()
{
    CInputFileDlg dialog(this, this); // built as the command always did, never shown
    m_document.m_inputFileName = "Kelo_Input";
    const std::string path = m_document.m_inputFileName;
    m_app.RunAnalysisOn(path);
}
