#include "pradel/views/ExtrViewDlg.h"

#include <QGuiApplication>
#include <QScreen>

CExtrViewDlg::CExtrViewDlg(QWidget* opener) : CAuxWindow(kKind, opener)
{
    setWindowTitle(QStringLiteral("Extruded View DialogBox"));
}

bool CExtrViewDlg::ShowExtrudedView()
{
    if (!Claim()) return false;
    // 900 by 700 pixels centred on screens larger than 700 by 500, else the whole screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const int w = screen.width(), h = screen.height();
    const int left = w <= 700 ? 0 : w / 2 - 450, right = w <= 700 ? w : w / 2 + 450;
    const int top = h <= 500 ? 0 : h / 2 - 350, bottom = h <= 500 ? h : h / 2 + 350;
    setGeometry(screen.x() + left, screen.y() + top, right - left, bottom - top);
    show();
    return true;
}
