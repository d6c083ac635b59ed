#include "pradel/views/ELEViewDlg.h"

#include "pradel/mesh/Openings.h"
#include "pradel/views/ELEScene.h"
#include "pradel/views/ELEView.h"
#include "pradel/views/EstView.h"
#include "pradel/views/ExtrScene.h"
#include "pradel/views/ModelFrame.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

// The sketch above the fields: a wall with one opening, X and W along the bottom, Y and H upwards,
// and the axis cross.
QPixmap OpeningSketch()
{
    QPixmap pm(68, 66);
    pm.fill(Qt::white);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawRect(4, 4, 44, 46);             // the wall
    p.fillRect(18, 18, 16, 20, Qt::gray); // the opening
    p.drawRect(18, 18, 16, 20);
    p.drawLine(4, 56, 18, 56); // X
    p.drawText(8, 65, QStringLiteral("X"));
    p.drawLine(18, 56, 34, 56); // W
    p.drawText(23, 65, QStringLiteral("W"));
    p.drawLine(40, 38, 40, 50); // Y
    p.drawText(41, 48, QStringLiteral("Y"));
    p.drawLine(40, 18, 40, 38); // H
    p.drawText(41, 30, QStringLiteral("H"));
    p.drawLine(54, 50, 66, 50); // axis cross: X to the right, Y upwards
    p.drawLine(54, 50, 54, 38);
    p.drawText(60, 47, QStringLiteral("X"));
    p.drawText(56, 40, QStringLiteral("Y"));
    return pm;
}

} // namespace

CELEViewDlg::CELEViewDlg(QWidget* opener) : CAuxWindow(kKind, opener)
{
    setWindowTitle(QStringLiteral("SuperElement View Dialog"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    m_pView = new CELEView(&m_openings, this);

    m_wndDlgBar = new QWidget(this);
    m_wndDlgBar->setObjectName(QStringLiteral("dialogBar137"));
    auto* bar = new QGridLayout(m_wndDlgBar);
    auto* sketch = new QLabel(m_wndDlgBar);
    sketch->setPixmap(OpeningSketch());
    bar->addWidget(sketch, 0, 0, 1, 2);
    const std::pair<int, const char*> fields[] = {{kEditX, "X:"}, {kEditY, "Y:"}, {kEditH, "H:"}, {kEditW, "W:"}};
    int row = 1;
    for (const auto& [id, label] : fields) {
        bar->addWidget(new QLabel(QString::fromUtf8(label), m_wndDlgBar), row, 0);
        auto* edit = new QLineEdit(m_wndDlgBar);
        edit->setObjectName(ControlName(id));
        bar->addWidget(edit, row++, 1);
    }
    const std::pair<int, const char*> buttons[] = {{kDrawOpenings, "Draw Openings"}, {kUndo, "Undo"}, {kExit, "Exit"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), m_wndDlgBar);
        button->setObjectName(ControlName(id));
        bar->addWidget(button, row++, 0, 1, 2);
    }
    bar->setRowStretch(row, 1);
    m_wndDlgBar->setFixedWidth(110);
    connect(Button(kDrawOpenings), &QPushButton::clicked, this, &CELEViewDlg::OnDrawOpening);
    connect(Button(kUndo), &QPushButton::clicked, this, &CELEViewDlg::OnUndoOpening);
    connect(Button(kExit), &QPushButton::clicked, this, &CELEViewDlg::OnExitEditor);

    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setSizeGripEnabled(false);
    m_sizePane = new QLabel(m_wndStatusBar);
    m_sizePane->setMinimumWidth(500);
    m_wndStatusBar->addWidget(m_sizePane, 1);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_pView, 1);
    top->addWidget(m_wndDlgBar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addWidget(m_wndStatusBar);
}

bool CELEViewDlg::CreateEditorWindow()
{
    if (!Claim()) return false;
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const ScreenRect r = EditorWindowRect(screen.width(), screen.height());
    setGeometry(screen.x() + r.left, screen.y() + r.top, r.Width(), r.Height());
    setFixedSize(r.Width(), r.Height());
    show();
    return true;
}

void CELEViewDlg::SetWallRecord(const WallEditRecord& record)
{
    m_wall = record;
    m_pView->SetWall(record);
    m_sizePane->setText(QString::fromStdString(ele::WallSizeText(m_pView->WallHeight(), m_pView->WallWidth())));
}

QLineEdit* CELEViewDlg::Edit(int control) const { return m_wndDlgBar->findChild<QLineEdit*>(ControlName(control)); }

QPushButton* CELEViewDlg::Button(int control) const
{
    return m_wndDlgBar->findChild<QPushButton*>(ControlName(control));
}

QString CELEViewDlg::StatusText() const { return m_sizePane->text(); }

void CELEViewDlg::OnDrawOpening()
{
    auto value = [this](int id) { return mesh::ParseOpeningValue(Edit(id)->text().toStdString()); };
    const double x = value(kEditX), y = value(kEditY), h = value(kEditH), w = value(kEditW);
    m_x = static_cast<float>(x);
    m_y = static_cast<float>(y);
    m_h = static_cast<float>(h);
    m_w = static_cast<float>(w);
    if (mesh::AddOpening(m_openings, m_pView->Wall(), x, y, h, w)) m_pView->update();
}

void CELEViewDlg::OnUndoOpening()
{
    if (mesh::UndoOpening(m_openings)) m_pView->update();
}

void CELEViewDlg::OnExitEditor()
{
    // The openings go to the model of the window that opened the editor, whichever model window is
    // active now; when that window has been closed meanwhile there is nothing to commit to.
    if (m_wall) {
        IModelFrame* frame = IModelFrame::Of(Opener());
        CEstView* est = frame ? frame->MainView() : nullptr;
        if (est && est->GetModel()) {
            WallEditRecord wall = *m_wall;
            wall.openings = m_openings;
            mesh::CommitWallOpenings(*est->GetModel(), *est, wall);
            est->Invalidate();
        }
    }
    close();
}
