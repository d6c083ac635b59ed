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
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>
#include <functional>

namespace {

// Runs `then` once, queued behind the first exposure of a window, so after the window system has
// been given the window's first painted frame.
class AfterFirstExposure final : public QObject {
public:
    AfterFirstExposure(QWindow* window, QObject* context, std::function<void()> then)
        : QObject(window), window_(window), context_(context), then_(std::move(then))
    {
        window_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, context_, then_);
            deleteLater();
        }
        return false;
    }

private:
    QWindow* window_;
    QObject* context_;
    std::function<void()> then_;
};

} // namespace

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
    // The frame, its menus and toolbars are painted first; the model is read and drawn after.
    if (QWindow* window = m_pMainFrame->windowHandle(); window && !window->isExposed())
        new AfterFirstExposure(window, m_pMainFrame.get(), [this] { OpenStartupInput(); });
    else QTimer::singleShot(0, m_pMainFrame.get(), [this] { OpenStartupInput(); });
    return true;
}

void CVesuApp::OpenStartupInput()
{
    // A missing or unreadable input is reported by the template with its path; the empty main frame
    // stays usable (File Open).
    std::error_code ec;
    const std::filesystem::path input = std::filesystem::absolute(kVesuInputFile, ec);
    m_pMainFrame->OpenDocumentFile(ec ? std::string(kVesuInputFile) : input.string());
    m_bStartupInputOpened = true;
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
