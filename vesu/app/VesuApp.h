#pragma once
// Vesu, the stress post-processor: the application object. InitInstance registers the view class
// and the document template, builds and shows the main frame, and once the frame has been painted
// opens "Kelo_Input" of the working directory (from the event loop); the command line is ignored.
#include <QStringList>

#include <memory>

class CMainFrame;
class QDialog;
class QWidget;

// The file Vesu opens at start, in the working directory.
inline constexpr const char* kVesuInputFile = "Kelo_Input";

void RegisterVesuViewClasses();
// The about box: icon, program name and version, button "확인".
std::unique_ptr<QDialog> MakeVesuAboutDialog(QWidget* parent);

class CVesuApp {
public:
    CVesuApp();
    ~CVesuApp();
    CVesuApp(const CVesuApp&) = delete;
    CVesuApp& operator=(const CVesuApp&) = delete;

    bool InitInstance(const QStringList& args);
    void ExitInstance();
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    // True once the input of the working directory has been opened (or its failure reported).
    bool StartupInputOpened() const { return m_bStartupInputOpened; }

private:
    void OnAppAbout();
    void OpenStartupInput();
    std::unique_ptr<CMainFrame> m_pMainFrame;
    bool m_bStartupInputOpened = false;
};
