#pragma once
// For the modeller's GUI tests: the program started with scripted message boxes and file dialogs,
// a folder of its own for files, and short ways to the active model window.
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/DocTemplate.h"
#include "platform/qt/Settings.h"
#include "pradel/app/ChildFrm.h"
#include "pradel/app/MainFrm.h"
#include "pradel/app/PradelApp.h"
#include "pradel/dialogs/SeismicLoadDlg.h"
#include "pradel/views/EstCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline std::string Utf8(const QString& s) { return s.toStdString(); }

class PradelShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessages(&messages);
        platform::SetFileDialogs(&dialogs);
        // A folder per test program, so that programs run side by side do not remove each other's
        // files (the settings of each test are its own: RunGuiTests).
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
        dir = QDir::current().absoluteFilePath(program + QStringLiteral("-files"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    void TearDown() override
    {
        app.reset();
        platform::SetModalHook({});
        platform::SetFileDialogs(nullptr);
        platform::SetMessages(nullptr);
    }
    // Starts the program; "-Embedding" keeps the splash away.
    CMainFrame* Start(QStringList args = {QStringLiteral("-Embedding")})
    {
        app = std::make_unique<CPradelApp>();
        EXPECT_TRUE(app->InitInstance(args));
        CMainFrame* main = app->MainFrame();
        while (!main->RecentFiles().Entries().empty()) main->RecentFiles().Remove(0);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        return main;
    }
    // "지진하중" through its dialog: the storey forces with the dialog's defaults and periods of 0.3 s.
    void ComputeStoreyForces()
    {
        platform::SetModalHook([](QDialog& d) {
            auto* dlg = dynamic_cast<CSeismicLoadDlg*>(&d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->show();
            dlg->findChild<QLineEdit*>(QStringLiteral("periodX"))->setText(QStringLiteral("0.3"));
            dlg->findChild<QLineEdit*>(QStringLiteral("periodY"))->setText(QStringLiteral("0.3"));
            dlg->accept();
            return dlg->result();
        });
        app->MainFrame()->Action(estcmd::SeismicLoads)->trigger();
        platform::SetModalHook({});
    }
    std::string Path(const char* name) const { return Utf8(QDir(dir).absoluteFilePath(QString::fromUtf8(name))); }
    CChildFrame* ActiveFrame() const { return dynamic_cast<CChildFrame*>(app->MainFrame()->ActiveChildFrame()); }
    CChildFrame* NewModel()
    {
        EXPECT_TRUE(app->MainFrame()->Execute(platform::cmd::FileNew));
        CChildFrame* f = ActiveFrame();
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        }
        return f;
    }
    TPradel* Tabs(CChildFrame* f) const
    {
        return dynamic_cast<TPradel*>(f->m_Framework.GetWnd(CChildFrame::TabWindow));
    }
    void AltKey(CChildFrame* f, Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f->GetActiveView();
        QTest::keyClick(target, key, Qt::AltModifier);
    }

    platform::ScriptedMessages messages;
    platform::ScriptedFileDialogs dialogs;
    QString dir;
    std::unique_ptr<CPradelApp> app;
};
