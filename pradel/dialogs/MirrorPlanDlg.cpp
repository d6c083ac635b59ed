/*
 * Keeps the mirror axis, the axis position and an offset in step with a plan view while the user
 * works in both. The view calls ShowCursorNode and SetMirrorNode to push node coordinates in, and
 * asks MirrorAxis for the current choice. The members m_nAxis and m_offset follow the widgets only
 * when accept runs UpdateData, so until then the screen may be ahead of them.
 */
#include "pradel/dialogs/MirrorPlanDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <charconv>

namespace {

// "%g" in the C locale.
QString FormatG(float v)
{
    // to_chars writes no terminating zero, so the length is taken from r.ptr. Six significant
    // digits turn 1234567 into "1.23457e+06", and no float needs more than a fraction of the 64
    // characters.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

} // namespace

CMirrorPlanDlg::CMirrorPlanDlg(QWidget* parent) : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("Mirror Plan"));
    // The dialog has to be created with new, and a pointer to it must not be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_xAxis = new QRadioButton(QStringLiteral("x-Axis"), this);
    m_yAxis = new QRadioButton(QStringLiteral("y-Axis"), this);
    m_xAxis->setObjectName(QStringLiteral("xAxis"));
    m_yAxis->setObjectName(QStringLiteral("yAxis"));
    m_yAxis->setChecked(true);
    m_xEdit = new QLineEdit(this);
    m_yEdit = new QLineEdit(this);
    m_offsetEdit = new QLineEdit(this);
    m_xEdit->setObjectName(QStringLiteral("x"));
    m_yEdit->setObjectName(QStringLiteral("y"));
    m_offsetEdit->setObjectName(QStringLiteral("offset"));
    // Placeholder texts, shown until the first ShowCursorNode call replaces them.
    m_cursorX = new QLabel(QStringLiteral("x좌표값"), this);
    m_cursorY = new QLabel(QStringLiteral("y좌표값"), this);
    m_cursorX->setObjectName(QStringLiteral("cursorX"));
    m_cursorY->setObjectName(QStringLiteral("cursorY"));
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // With neither button a default, Enter in a field does not close the dialog.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CMirrorPlanDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMirrorPlanDlg::reject);
    // clicked comes from a user's click and not from setChecked, so DoDataExchange can set the
    // axis without raising AxisClicked.
    connect(m_xAxis, &QRadioButton::clicked, this, &CMirrorPlanDlg::AxisClicked);
    connect(m_yAxis, &QRadioButton::clicked, this, &CMirrorPlanDlg::AxisClicked);

    auto* grid = new QGridLayout(this);
    // Each axis sits beside the other coordinate: a line parallel to x is fixed by its y value,
    // and the reverse.
    grid->addWidget(m_xAxis, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("y:"), this), 0, 1);
    grid->addWidget(m_yEdit, 0, 2);
    grid->addWidget(m_yAxis, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("x:"), this), 1, 1);
    grid->addWidget(m_xEdit, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Offset Value:"), this), 2, 0, 1, 2);
    grid->addWidget(m_offsetEdit, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("x 좌표:"), this), 3, 0, 1, 2);
    grid->addWidget(m_cursorX, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("y 좌표:"), this), 4, 0, 1, 2);
    grid->addWidget(m_cursorY, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);
}

// Reads the button itself, because m_nAxis may still hold the axis of the last exchange.
int CMirrorPlanDlg::MirrorAxis() const { return m_yAxis->isChecked() ? 1 : 0; }

void CMirrorPlanDlg::ShowCursorNode(float x, float y)
{
    m_cursorX->setText(FormatG(x));
    m_cursorY->setText(FormatG(y));
}

void CMirrorPlanDlg::SetMirrorNode(float x, float y)
{
    // Only the two coordinates change; what the user typed in the other fields stays.
    m_x = x;
    m_y = y;
    // The two fields are set directly, since UpdateData(false) would also put the older m_nAxis
    // and m_offset back on the screen.
    m_xEdit->setText(QString::fromStdString(platform::ddx::FormatFloat(x)));
    m_yEdit->setText(QString::fromStdString(platform::ddx::FormatFloat(y)));
}

void CMirrorPlanDlg::accept()
{
    // A field that is not a number has shown its message: the dialog stays and nothing is copied.
    if (!UpdateData(true)) return;
    QDialog::accept();
}

void CMirrorPlanDlg::DoDataExchange(platform::DataExchange& dx)
{
    if (dx.Saving()) {
        m_nAxis = m_yAxis->isChecked() ? 1 : 0;
    } else {
        (m_nAxis == 1 ? m_yAxis : m_xAxis)->setChecked(true);
    }
    dx.Text(m_xEdit, m_x);
    dx.Text(m_yEdit, m_y);
    dx.Text(m_offsetEdit, m_offset);
}
