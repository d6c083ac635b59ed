#include "pradel/views/ELEViewDlg.h"

#include <QGuiApplication>
#include <QScreen>

CELEViewDlg::CELEViewDlg(QWidget* opener) : CAuxWindow(kKind, opener)
{
    setWindowTitle(QStringLiteral("SuperElement View Dialog"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

bool CELEViewDlg::CreateEditorWindow()
{
    if (!Claim()) return false;
    // 500 by 400 pixels right of the screen's centre when the screen is large enough.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const int cx = screen.width(), cy = screen.height();
    const int left = cx > 500 ? cx / 2 : 0, right = cx > 500 ? cx / 2 + 500 : cx;
    const int top = cy > 400 ? cy / 2 - 100 : 0, bottom = cy > 400 ? cy / 2 + 300 : cy;
    setGeometry(screen.x() + left, screen.y() + top, right - left, bottom - top);
    setFixedSize(right - left, bottom - top);
    show();
    return true;
}
