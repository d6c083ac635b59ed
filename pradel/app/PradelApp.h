#pragma once
// The modeller's application object: starts the program with the main frame alone (no document is
// opened, whatever the command line holds), filters every event before it is dispatched (the
// splash takes the first key or button press; Alt+1..4 go to the active model window's layout),
// and shows the About box.
#include <QObject>
#include <QStringList>

#include <memory>

class CMainFrame;

// Registers the window classes the model window's layout creates by name.
void RegisterPradelViewClasses();

class CPradelApp : public QObject {
    Q_OBJECT
public:
    CPradelApp();
    ~CPradelApp() override;

    // args are the program's arguments without the program name. False when the main frame cannot
    // be created (the program then ends).
    bool InitInstance(const QStringList& args);
    // Removes the filter and the main frame.
    void ExitInstance();

    // The filter: true when the event was consumed.
    bool PreTranslateMessage(QObject* receiver, QEvent* event);
    void OnAppAbout();

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override { return PreTranslateMessage(receiver, event); }

private:
    std::unique_ptr<CMainFrame> m_pMainFrame;
    bool m_bFiltering = false;
};

// The About box (dialog 100): the program's icon, "Pradel Version 1.0" and OK.
class QDialog;
std::unique_ptr<QDialog> MakeAboutDialog(QWidget* parent);
