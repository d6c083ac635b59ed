#pragma once
// The solver program's application object.
#include "platform/SharedMemory.h"
#include "platform/qt/QtMessages.h"

#include <QObject>

#include <memory>
#include <string>

class CMainFrame;

class CKeloApp : public QObject {
    Q_OBJECT
public:
    // `sharedMemoryName`: the object through which another program hands over an input path.
    explicit CKeloApp(std::string sharedMemoryName = "shared_memory");
    ~CKeloApp() override;

    // Shows the main window, then, when the shared-memory object exists, asks "해석수행" for its path
    // and runs the analysis on OK. Returns false when the program is to end at once (a failed run);
    // ExitStatus() then holds the status.
    bool InitInstance();
    void OnAppAbout();

    // Runs one analysis with message boxes. A failure ends the program: Ended(status) is emitted and
    // HasEnded() becomes true.
    void RunAnalysisOn(const std::string& inputPath);

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    bool HasEnded() const { return m_ended; }
    int ExitStatus() const { return m_exitStatus; }

signals:
    void Ended(int status);

private:
    std::string m_sharedMemoryName;
    // The handed-over path's object, kept mapped for the program's life; null when it does not exist.
    std::unique_ptr<platform::SharedMemoryView> m_sharedMemory;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<platform::QtMessages> m_messages;
    bool m_ended = false;
    int m_exitStatus = 0;
};

// The window entry of TORVAN_Kelo_etr: creates the application, runs it and returns its exit status.
int RunKeloWindow(int& argc, char** argv);
