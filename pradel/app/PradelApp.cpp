#include "pradel/app/PradelApp.h"

#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "pradel/app/ChildFrm.h"
#include "pradel/app/MainFrm.h"
#include "pradel/app/ModelDocument.h"
#include "pradel/app/Splash.h"
#include "pradel/app/ToolbarIcons.h"
#include "pradel/views/AuxWindow.h"
#include "pradel/views/DummyTree.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ModeTree.h"
#include "pradel/views/PostForm.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void RegisterPradelViewClasses()
{
    platform::RegisterViewClass<CEstView>("CEstView");
    platform::RegisterViewClass<CDummyTree>("CDummyTree");
    platform::RegisterViewClass<CPostForm>("CPostForm");
    platform::RegisterViewClass<CModeTree>("CModeTree");
}

std::unique_ptr<QDialog> MakeAboutDialog(QWidget* parent)
{
    auto dlg = std::make_unique<QDialog>(parent);
    dlg->setWindowTitle(QStringLiteral("About Pradel"));
    auto* icon = new QLabel;
    icon->setPixmap(PradelIcon().pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Pradel Version 1.0"));
    text->setObjectName(QStringLiteral("version"));
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(ok, &QDialogButtonBox::accepted, dlg.get(), &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* col = new QVBoxLayout(dlg.get());
    col->addLayout(row);
    col->addWidget(ok);
    return dlg;
}

CPradelApp::CPradelApp() = default;

CPradelApp::~CPradelApp() { ExitInstance(); }

bool CPradelApp::InitInstance(const QStringList& args)
{
    // 1. The splash shows unless the program was started for embedding or automation.
    bool splash = true;
    for (const QString& a : args) {
        const QString s = a.toLower();
        if (s == "-embedding" || s == "/embedding" || s == "-automation" || s == "/automation") splash = false;
    }
    CSplashScreen::EnableSplash(splash);
    QApplication::setApplicationName(QStringLiteral("Pradel"));
    QApplication::setWindowIcon(PradelIcon());

    // 3-4. Settings and the recent files belong to the main frame; the document template 129.
    RegisterPradelViewClasses();
    SetActiveModelDocProvider(&CModelDocument::ActiveModel);

    // 5. The main frame.
    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pMainFrame->AddDocTemplate(std::make_unique<platform::DocTemplate>(
        platform::DocTemplateInfo{"View", "해석 파일(*.ads)", ".ads", "CPradelView"},
        [] { return std::make_unique<CModelDocument>(); }, [] { return new CChildFrame; }));
    m_pMainFrame->OnCommand(platform::cmd::AppAbout, [this] { OnAppAbout(); });
    qApp->installEventFilter(this);
    m_bFiltering = true;
    if (!m_pMainFrame->LoadFrame()) {
        ExitInstance();
        return false;
    }

    // 6. The command line is parsed and ignored: no file is opened and no empty document made.
    // 7. Show the frame (maximised on its first show).
    m_pMainFrame->show();
    return true;
}

void CPradelApp::ExitInstance()
{
    if (m_bFiltering) {
        qApp->removeEventFilter(this);
        m_bFiltering = false;
    }
    if (CSplashScreen* s = CSplashScreen::Current()) s->HideSplashScreen();
    CAuxWindow::CloseAll(); // the model's auxiliary windows end with the program
    m_pMainFrame.reset();
    // Closed windows delete themselves later; the event loop has ended, so do it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetActiveModelDocProvider({});
}

bool CPradelApp::PreTranslateMessage(QObject* receiver, QEvent* event)
{
    if (CSplashScreen::PreTranslateAppMessage(receiver, event)) return true;
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType() || !m_pMainFrame) return false;
    if (auto* frame = dynamic_cast<CChildFrame*>(m_pMainFrame->ActiveChildFrame()))
        return frame->m_Framework.ProcessMessage(receiver, event);
    return false;
}

void CPradelApp::OnAppAbout()
{
    std::unique_ptr<QDialog> about = MakeAboutDialog(m_pMainFrame.get());
    platform::RunModal(*about);
}
