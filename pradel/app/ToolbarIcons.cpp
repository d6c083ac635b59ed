/*
 * Paints the toolbar pictures and the program icon with QPainter, so no image files are needed.
 * ToolbarIcon has Draw choose a picture by command id, while PradelIcon paints a larger one
 * directly; both start from a transparent Blank pixmap. Within a picture the order of calls
 * matters: later shapes cover earlier ones, and a pen or brush stays in force until it is
 * replaced.
 */
#include "pradel/app/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
const QColor kInk(30, 30, 30);

QPixmap Blank(int w = 16, int h = 15)
{
    QPixmap pm(w, h);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
    pm.fill(Qt::transparent);
    return pm;
}

// Leaves its ink pen and white brush set in the painter. The outline adds a pixel to each
// dimension: x = 3 with w = 9 covers columns 3 to 12.
void Page(QPainter& p, int x, int y, int w, int h)
{
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
}

QPixmap Draw(int id)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setPen(kInk);
    switch (id) {
    case 57600: // New: a blank page with a folded corner
        Page(p, 3, 1, 9, 12);
        // The fold ends at column 12, the page's right edge (3 + 9).
        p.drawLine(9, 1, 12, 4);
        break;
    case 57601: // Open: a folder
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 12, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case 57603: // Save: a disk
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(1, 1, 13, 12);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.fillRect(5, 9, 5, 4, QColor(200, 200, 200));
        break;
    case 57635: // Cut: scissors
        p.drawLine(4, 1, 10, 9);
        p.drawLine(11, 1, 5, 9);
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        break;
    case 57634: // Copy: two pages
        Page(p, 1, 1, 8, 9);
        // The white fill hides the corner of the first page, which puts this one in front.
        Page(p, 6, 5, 8, 9);
        break;
    case 57637: // Paste: a clipboard and a page
        p.setBrush(QColor(190, 140, 70));
        p.drawRect(1, 2, 10, 12);
        Page(p, 7, 6, 7, 8);
        p.fillRect(4, 1, 4, 2, kInk);
        break;
    case 57607: // Print: a printer
        Page(p, 4, 1, 7, 5);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 6, 13, 6);
        // Drawn after the body so that the sheet overlaps it; its outline ends at 10 + 4 = 14, the
        // last row of the pixmap.
        Page(p, 4, 10, 7, 4);
        break;
    case 57664: { // About: a question mark
        p.setBrush(QColor(250, 240, 120));
        p.drawEllipse(1, 1, 13, 13);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        // The 14-pixel square equals the circle's outer size, 13 plus the outline pixel, so the
        // sign sits centred.
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 32776: // draw line: a line between two points
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(3, 12, 12, 3);
        // These squares cover the line's ends: (3, 12) lies within columns 1 to 3 and rows 11 to
        // 13.
        p.fillRect(1, 11, 3, 3, kInk);
        p.fillRect(11, 1, 3, 3, kInk);
        break;
    case 32789: // create super element: a wall panel with an opening
        p.setBrush(QColor(220, 120, 90));
        p.drawRect(1, 1, 13, 12);
        p.setBrush(Qt::white);
        p.drawRect(5, 4, 5, 5);
        break;
    case 32772: { // rotate: a circular arrow
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 160), 2));
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // runs from 30 to 310 degrees and leaves an 80-degree gap on the right, with the arrowhead
        // at its 30-degree end.
        p.drawArc(2, 2, 11, 11, 30 * 16, 280 * 16);
        p.setBrush(QColor(0, 0, 160));
        p.drawPolygon(QPolygon({QPoint(10, 0), QPoint(15, 4), QPoint(9, 6)}));
        break;
    }
    case 32774: // zoom: a magnifier
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(1, 1, 8, 8);
        p.setPen(QPen(kInk, 2));
        // The handle starts at (8, 8), on the lower right rim of the lens, whose centre is (5, 5)
        // and radius 4.
        p.drawLine(8, 8, 13, 13);
        break;
    case 32773: // pan: a four-way arrow
        p.drawLine(7, 1, 7, 13);
        p.drawLine(1, 7, 13, 7);
        p.setBrush(kInk);
        p.drawPolygon(QPolygon({QPoint(7, 0), QPoint(5, 3), QPoint(9, 3)}));
        p.drawPolygon(QPolygon({QPoint(7, 14), QPoint(5, 11), QPoint(9, 11)}));
        p.drawPolygon(QPolygon({QPoint(0, 7), QPoint(3, 5), QPoint(3, 9)}));
        p.drawPolygon(QPolygon({QPoint(14, 7), QPoint(11, 5), QPoint(11, 9)}));
        break;
    case 32778: // rectangle select: a dashed rectangle
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.drawRect(1, 2, 13, 10);
        break;
    case 32779: // unselect all: a dashed rectangle crossed out
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.drawRect(1, 2, 13, 10);
        // Replaces the dashed pen, so the cross is solid.
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(3, 3, 12, 11);
        p.drawLine(12, 3, 3, 11);
        break;
    case 32803: // unit-plane switch: a wall panel on a plan line
        p.setBrush(QColor(150, 200, 150));
        p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(2, 4), QPoint(12, 1), QPoint(12, 9)}));
        p.drawLine(0, 14, 15, 10);
        break;
    default: return QPixmap();
    }
    return pm;
}
} // namespace

QIcon ToolbarIcon(int id)
{
    QPixmap pm = Draw(id);
    // Draw gives a null pixmap for an id it doesn't know, and that becomes a null icon the caller
    // can test for.
    return pm.isNull() ? QIcon() : QIcon(pm);
}

QIcon PradelIcon()
{
    QPixmap pm = Blank(32, 32);
    QPainter p(&pm);
    p.setPen(QColor(20, 40, 90));
    p.setBrush(QColor(70, 120, 180));
    p.drawRect(4, 6, 24, 24);
    p.setPen(QPen(Qt::white, 2));
    for (int y : {12, 18, 24}) p.drawLine(6, y, 26, y);
    p.drawLine(16, 8, 16, 28);
    return QIcon(pm);
}
