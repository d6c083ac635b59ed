#include "vesu/app/VesuApp.h"

#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/ViewRegistry.h"
#include "vesu/VesuDocument.h"
#include "vesu/VesuView.h"
#include "vesu/app/ChildFrm.h"
#include "vesu/app/MainFrm.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>

void RegisterVesuViewClasses() { platform::RegisterViewClass<CVesuView>("CVesuView"); }

std::unique_ptr<QDialog> MakeVesuAboutDialog(QWidget* parent)
{
    auto dlg = std::make_unique<QDialog>(parent);
    dlg->setWindowTitle(QString::fromUtf8("Vesu 정보"));
    auto* icon = new QLabel;
    icon->setPixmap(dlg->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Vesu Version 1.0"));
    text->setObjectName(QStringLiteral("version"));
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QString::fromUtf8("확인"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg.get(), &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* col = new QVBoxLayout(dlg.get());
    col->addLayout(row);
    col->addWidget(buttons);
    return dlg;
}

CVesuApp::CVesuApp() = default;

CVesuApp::~CVesuApp() { ExitInstance(); }

bool CVesuApp::InitInstance(const QStringList& args)
{
    (void)args; // parsed by nobody: Vesu always opens the input of its working directory
    QApplication::setApplicationName(QStringLiteral("Vesu"));
    RegisterVesuViewClasses();
    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pMainFrame->AddDocTemplate(std::make_unique<platform::DocTemplate>(
        platform::DocTemplateInfo{"Vesu", "", "", "CVesuView"}, [] { return std::make_unique<CVesuDocument>(); },
        [] { return new CChildFrame; }));
    m_pMainFrame->OnCommand(platform::cmd::AppAbout, [this] { OnAppAbout(); });
    if (!m_pMainFrame->LoadFrame()) {
        m_pMainFrame.reset();
        return false;
    }
    m_pMainFrame->show();
    // A missing or unreadable input is reported by the template with its path; the empty main frame
    // stays usable (File Open).
    std::error_code ec;
    const std::filesystem::path input = std::filesystem::absolute(kVesuInputFile, ec);
    m_pMainFrame->OpenDocumentFile(ec ? std::string(kVesuInputFile) : input.string());
    return true;
}

void CVesuApp::ExitInstance()
{
    m_pMainFrame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CVesuApp::OnAppAbout()
{
    std::unique_ptr<QDialog> about = MakeVesuAboutDialog(m_pMainFrame.get());
    platform::RunModal(*about);
}
