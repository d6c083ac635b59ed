/*
 * Builds the run confirmation, the file name prompt and the about box from plain Qt widgets, and
 * paints the application icon. The widgets are children of their dialog, so Qt frees them with it
 * and the raw pointers need no delete. The run dialog answers only accepted or rejected, while the
 * file name prompt also writes its text to the frame's document.
 */
#include "kelo/app/KeloDialogs.h"

#include "kelo/app/KeloFrame.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

CRunAnalysisDlg::CRunAnalysisDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("해석수행"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("IDC_PATH"));
    m_edit->setReadOnly(true);
    m_edit->setMinimumWidth(240);
    auto* ok = new QPushButton(QStringLiteral("해석수행"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
}

// Keeps the bytes as given in m_path and shows a decoded copy, so a byte that the locale cannot
// decode changes only the display.
void CRunAnalysisDlg::SetPath(const std::string& path)
{
    m_path = path;
    m_edit->setText(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
}

CInputFileDlg::CInputFileDlg(CMainFrame* frame, QWidget* parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Dialog"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("IDC_FILENAME"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CInputFileDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Input FileName"), this));
    row->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(box);
}

// Stores the text before the base accept() closes the dialog, so a caller finds m_fileName set
// once exec() returns. Cancel goes to reject() and leaves both names as they were.
void CInputFileDlg::accept()
{
    m_fileName = m_edit->text().toLocal8Bit().toStdString();
    if (m_frame) m_frame->ActiveDocument().m_inputFileName = m_fileName;
    QDialog::accept();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kelo 정보"));
    auto* icon = new QLabel(this);
    icon->setPixmap(KeloIcon().pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Kelo 버전 1.0"), this);
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    layout->addWidget(ok, 0, Qt::AlignTop);
}

QIcon KeloIcon()
{
    // A two-storey frame on its base.
    QPixmap pm(32, 32);
    // A new QPixmap has undefined content, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 64, 160), 3));
    p.drawLine(8, 28, 8, 6);
    p.drawLine(24, 28, 24, 6);
    p.drawLine(8, 6, 24, 6);
    // The middle beam at y 17 lies halfway between the top at 6 and the column feet at 28.
    p.drawLine(8, 17, 24, 17);
    p.setPen(QPen(QColor(96, 96, 96), 2));
    p.drawLine(3, 29, 29, 29);
    // Painting ends before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(pm);
}
