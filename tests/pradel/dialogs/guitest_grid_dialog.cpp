// The grid dialog's OK: a text that is not a number and spacings that fold back are refused with a
// message and the dialog stays open on the field; a good text is then taken. One refusal goes through
// a real message box, grabbed with the dialog behind it for people to look at.
#include "platform/Messages.h"
#include "platform/qt/QtMessages.h"
#include "pradel/dialogs/GridLineDlg.h"

#include "tests/platform/GuiTestGuard.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class GridDialog : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessages(&msgs); }
    void TearDown() override { platform::SetMessages(nullptr); }

    // Types the texts and presses OK; true when the dialog closed with OK.
    static bool Ok(CGridLineDlg& d, const char* x, const char* y)
    {
        for (auto [name, text] : {std::pair{"xGrid", x}, std::pair{"yGrid", y}}) {
            auto* edit = d.findChild<QLineEdit*>(name);
            edit->clear();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
        return d.result() == QDialog::Accepted && !d.isVisible();
    }

    platform::ScriptedMessages msgs;
};

TEST_F(GridDialog, RefusesTextsThatAreNotNumbersAndSpacingsThatFoldBack)
{
    CGridLineDlg d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    EXPECT_FALSE(Ok(d, "abc", "400"));
    EXPECT_FALSE(Ok(d, "600,-600,600", "400"));
    EXPECT_FALSE(Ok(d, "600", "400,x"));
    ASSERT_EQ(msgs.Texts().size(), 3u);
    EXPECT_EQ(msgs.Texts()[0].rfind("x-Grid Lines: \"abc\"은(는) 숫자가 아닙니다.", 0), 0u) << msgs.Texts()[0];
    EXPECT_EQ(msgs.Texts()[1].rfind("x-Grid Lines: 간격 -600은(는) 0보다 커야 합니다", 0), 0u) << msgs.Texts()[1];
    EXPECT_EQ(msgs.Texts()[2].rfind("y-Grid Lines: \"x\"은(는) 숫자가 아닙니다.", 0), 0u) << msgs.Texts()[2];
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.findChild<QLineEdit*>("yGrid")->selectedText(), QStringLiteral("400,x")); // ready to retype

    // In absolute mode the numbers are coordinates, not spacings: a negative one is taken.
    d.findChild<QRadioButton*>("absolute")->setChecked(true);
    ASSERT_TRUE(Ok(d, "-300, 300", "0"));
    EXPECT_EQ(d.m_nMode, 0);
    EXPECT_EQ(d.m_strX, "-300, 300");
    EXPECT_EQ(msgs.Texts().size(), 3u);
}

TEST_F(GridDialog, ARefusalInARealMessageBox)
{
    platform::QtMessages real;
    platform::SetMessages(&real);
    CGridLineDlg d;
    d.move(100, 100);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    // The box is modal: grab it with the dialog, then close it (the stray-box guard is held meanwhile,
    // or it could close the box first).
    QString boxText;
    QImage shot;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        boxText = box->text();
        shot = QImage(d.frameGeometry().united(box->frameGeometry()).size() + QSize(40, 40), QImage::Format_RGB32);
        shot.fill(Qt::darkGray);
        QPainter p(&shot);
        const QPoint origin = d.frameGeometry().united(box->frameGeometry()).topLeft() - QPoint(20, 20);
        p.drawImage(d.geometry().topLeft() - origin, d.grab().toImage());
        p.drawImage(box->geometry().topLeft() - origin, box->grab().toImage());
        box->accept();
    });
    ModalGuardHeld() = true;
    poll.start();
    EXPECT_FALSE(Ok(d, "600,-600,600", "400"));
    ModalGuardHeld() = false;
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("x-Grid Lines: 간격 -600"))) << boxText.toStdString();
    ASSERT_FALSE(shot.isNull());
    const QString dir = QStringLiteral(SUITE_BIN_DIR "/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/grid_dialog_refusal.png")));
    platform::SetMessages(&msgs);
}

} // namespace

SUITE_GUI_TEST_MAIN()
