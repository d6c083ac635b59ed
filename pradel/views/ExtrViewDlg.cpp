/*
 * Builds the extruded view's window and turns the button column into calls on the OpenGL view.
 * Button clicks and direct callers share one command switch, so a command acts the same from
 * either side. Constructing the window does not show it; a separate call claims the single place
 * for such a window, then sizes and shows it.
 */
#include "pradel/views/ExtrViewDlg.h"

#include "pradel/views/ExtrView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

struct BarButton {
    int id;
    const char* text;
};
constexpr BarButton kButtons[] = {
    {CExtrViewDlg::kRefreshView, "Refresh View"},
    {CExtrViewDlg::kExit, "Exit"},
    {CExtrViewDlg::kRotate, "Rotate"},
    {CExtrViewDlg::kZoom, "Zoom"},
    {CExtrViewDlg::kLightOnOff, "Light On/Off"},
    {CExtrViewDlg::kPan, "Pan"},
    {CExtrViewDlg::kFloorView, "Floor View"},
};

// The object name is the link from a command id to its button: the constructor sets it and
// Button() searches by it, so id 1025 gives "button1025".
QString ButtonName(int id) { return QStringLiteral("button%1").arg(id); }

} // namespace

CExtrViewDlg::CExtrViewDlg(QWidget* opener) : CAuxWindow(kKind, opener)
{
    setWindowTitle(QStringLiteral("Extruded View DialogBox"));
    m_pView = new CExtrView(this);
    m_wndDlgBar = new QWidget(this);
    m_wndDlgBar->setObjectName(QStringLiteral("dialogBar103"));
    auto* column = new QVBoxLayout(m_wndDlgBar);
    for (const BarButton& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), m_wndDlgBar);
        button->setObjectName(ButtonName(b.id));
        // A click on the column leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        column->addWidget(button);
    }
    column->addStretch(1);
    m_wndDlgBar->setFixedWidth(110);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the view all the width beyond the bar's fixed 110.
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_wndDlgBar);
}

QPushButton* CExtrViewDlg::Button(int command) const
{
    return m_wndDlgBar->findChild<QPushButton*>(ButtonName(command));
}

void CExtrViewDlg::OnCommand(int command)
{
    switch (command) {
    case kExit: close(); break;
    case kRotate: m_pView->SetMouseMode(kExtrRotate); break;
    case kZoom: m_pView->SetMouseMode(kExtrZoom); break;
    case kPan: m_pView->SetMouseMode(kExtrPan); break;
    case kRefreshView: m_pView->RebuildGeometry(); break;
    case kFloorView: m_pView->ToggleFloorView(); break;
    case kLightOnOff: m_pView->ToggleLight(); break;
    default: break;
    }
}

bool CExtrViewDlg::ShowExtrudedView()
{
    // Claimed before anything else, so a refused window is neither moved nor shown.
    if (!Claim()) return false;
    // With no primary screen the placement is computed from a width and height of 0.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const ScreenRect r = ExtrudedWindowRect(screen.width(), screen.height());
    setGeometry(screen.x() + r.left, screen.y() + r.top, r.Width(), r.Height());
    show();
    return true;
}
