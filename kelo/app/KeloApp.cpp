/*
 * Shows the main window, starts analyses and turns a failed run into the program's exit status.
 * InitInstance builds the frame first, because the message object and the dialogs are given it,
 * then looks for a path in shared memory. That path and the frame's menu command both end in
 * RunAnalysisOn, where a failure sets m_ended and later calls return at once.
 */
#include "kelo/app/KeloApp.h"

#include "kelo/app/KeloDialogs.h"
#include "kelo/app/KeloFrame.h"
#include "kelo/app/KeloRun.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

CKeloApp::CKeloApp(std::string sharedMemoryName) : m_sharedMemoryName(std::move(sharedMemoryName)) {}

CKeloApp::~CKeloApp() = default;

bool CKeloApp::InitInstance()
{
    m_mainFrame = std::make_unique<CMainFrame>(*this);
    m_messages = std::make_unique<platform::QtMessages>(m_mainFrame.get());
    m_mainFrame->show();

    auto view = std::make_unique<platform::SharedMemoryView>(m_sharedMemoryName);
    if (!view->IsOpen()) return true;
    m_sharedMemory = std::move(view);

    const std::string path = m_sharedMemory->Text();
    CRunAnalysisDlg dialog(m_mainFrame.get());
    dialog.SetPath(path);
    if (dialog.exec() == QDialog::Accepted) RunAnalysisOn(path);
    return !m_ended;
}

void CKeloApp::OnAppAbout()
{
    CAboutDlg about(m_mainFrame.get());
    about.exec();
}

void CKeloApp::RunAnalysisOn(const std::string& inputPath)
{
    if (m_ended) return;
    const int status = kelo::RunAnalysis(inputPath, *m_messages);
    // A skipped dynamic analysis has been shown; the results are written and the window stays.
    if (status != 0 && status != kelo::kExitSkipped) {
        m_ended = true;
        m_exitStatus = status;
        emit Ended(status);
    }
}

int RunKeloWindow(int& argc, char** argv)
{
    // Comes before setlocale, since on Unix the QApplication constructor loads the user's locale
    // and would undo it.
    QApplication app(argc, argv);
    // Files are written in the "C" number format whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Kelo"));
    QApplication::setWindowIcon(KeloIcon());
    for (int i = 1; i < argc; ++i)
        std::fprintf(stderr, "TORVAN_Kelo_etr: argument \"%s\" ignored (see --help)\n", argv[i]);

    CKeloApp kelo;
    QObject::connect(&kelo, &CKeloApp::Ended, &app, [](int status) { QCoreApplication::exit(status); });
    // A failure inside InitInstance emits Ended before the event loop runs, when exit() has no
    // effect, so the stored status is returned here.
    if (!kelo.InitInstance()) return kelo.ExitStatus();
    return app.exec();
}
