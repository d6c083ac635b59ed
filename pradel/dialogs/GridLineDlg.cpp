/*
 * Collects a grid mode and two lists of numbers as text, and checks the texts before it lets the
 * dialog close. DoDataExchange moves the mode and both texts between widgets and members; accept
 * calls it through UpdateData and then judges the texts with GridTextProblem. The texts stay
 * strings here, so turning them into grid lines is left to the caller.
 */
#include "pradel/dialogs/GridLineDlg.h"

#include "platform/Messages.h"
#include "pradel/views/EstPlanCommands.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

CGridLineDlg::CGridLineDlg(QWidget* parent) : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("Grid Lines"));
    m_absolute = new QRadioButton(QStringLiteral("Absolute"), this);
    m_relative = new QRadioButton(QStringLiteral("Relative"), this);
    m_absolute->setObjectName(QStringLiteral("absolute"));
    m_relative->setObjectName(QStringLiteral("relative"));
    // Agrees with the starting value of m_nMode, 1.
    m_relative->setChecked(true);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_x->setObjectName(QStringLiteral("xGrid"));
    m_y->setObjectName(QStringLiteral("yGrid"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CGridLineDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CGridLineDlg::reject);

    auto* grid = new QGridLayout(this);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_absolute);
    modes->addWidget(m_relative);
    modes->addStretch();
    grid->addLayout(modes, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("x-Grid Lines:"), this), 1, 0);
    grid->addWidget(m_x, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("y-Grid Lines:"), this), 2, 0);
    grid->addWidget(m_y, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(기준점 0.0은 입력에서 제외)"), this), 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    m_x->setMinimumWidth(360);
}

// The two radio buttons share a parent, so Qt unchecks one when the other is checked and setting a
// single button is enough. When showing, a mode other than 1 selects "Absolute".
void CGridLineDlg::DoDataExchange(platform::DataExchange& dx)
{
    if (dx.Saving()) {
        m_nMode = m_relative->isChecked() ? 1 : 0;
    } else {
        (m_nMode == 1 ? m_relative : m_absolute)->setChecked(true);
    }
    dx.Text(m_x, m_strX);
    dx.Text(m_y, m_strY);
}

void CGridLineDlg::accept()
{
    if (!UpdateData(true)) return;
    for (auto [edit, text, label] :
         {std::tuple{m_x, &m_strX, "x-Grid Lines:"}, std::tuple{m_y, &m_strY, "y-Grid Lines:"}}) {
        // Needs the mode and texts that UpdateData has just read, because the check depends on the
        // mode. An empty answer means the text is fine. The x field is tested first and the loop
        // stops at the first problem, so one OK gives at most one of these messages.
        const std::string problem = GridTextProblem(*text, m_nMode, label);
        if (problem.empty()) continue;
        platform::Messages().Show(problem, platform::Buttons::Ok);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    QDialog::accept();
}
