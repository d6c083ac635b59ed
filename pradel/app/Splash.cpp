/*
 * Runs the splash as a single window tracked by g_splash, which the constructor sets and hiding or
 * destruction clears. ShowSplashScreen makes it only after EnableSplash(true); the timer and the
 * event filter both end it through HideSplashScreen. The filter keeps state beyond the window's
 * life, because a button's release arrives after its press has already closed the splash.
 */
#include "pradel/app/Splash.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
bool g_showSplash = false;
CSplashScreen* g_splash = nullptr;
// Buttons whose press the splash consumed: their release is consumed as well.
Qt::MouseButtons g_swallowRelease = Qt::NoButton;

QPixmap DrawSplashBitmap()
{
    QPixmap pm(458, 368);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 368);
    g.setColorAt(0, QColor(18, 40, 86));
    g.setColorAt(1, QColor(70, 120, 180));
    p.fillRect(pm.rect(), g);
    // A sketch of a storeyed building: walls and floor slabs.
    p.setPen(QPen(QColor(220, 230, 245), 2));
    // The slabs lie 40 pixels apart from y = 300 up to 300 - 5 * 40 = 100, which is where the
    // walls end.
    for (int k = 0; k <= 5; ++k) p.drawLine(150, 300 - k * 40, 310, 300 - k * 40);
    for (int x : {150, 230, 310}) p.drawLine(x, 300, x, 100);
    p.setPen(QColor(255, 255, 255));
    QFont title = p.font();
    title.setPointSize(28);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 20, 458, 60), Qt::AlignCenter, QStringLiteral("Pradel"));
    QFont small = p.font();
    small.setPointSize(10);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 318, 458, 30), Qt::AlignCenter, QStringLiteral("Version 1.0"));
    p.setPen(QColor(10, 20, 40));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}
} // namespace

CSplashScreen::CSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(DrawSplashBitmap())
{
    // close() deletes the object, so it has to come from new, as in ShowSplashScreen.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_bitmap.size());
    setCursor(Qt::ArrowCursor);
    g_splash = this;
    CenterOverParent();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashScreen::HideSplashScreen);
    m_timer.start(kTimeoutMs);
}

CSplashScreen::~CSplashScreen()
{
    // Hiding clears the pointer before the deferred deletion, so by now it may belong to a newer
    // splash, which must stay registered.
    if (g_splash == this) g_splash = nullptr;
}

void CSplashScreen::EnableSplash(bool enable) { g_showSplash = enable; }

CSplashScreen* CSplashScreen::Current() { return g_splash; }

void CSplashScreen::ShowSplashScreen(QWidget* parent)
{
    if (!g_showSplash || g_splash) return;
    auto* s = new CSplashScreen(parent);
    s->show();
    // Paints at once instead of waiting for the event loop to deliver a paint event.
    s->repaint();
}

void CSplashScreen::CenterOverParent()
{
    QWidget* p = parentWidget();
    const QRect over = p ? p->frameGeometry() : QRect();
    if (over.isEmpty()) return;
    // For a parent frame of 1000 by 800 at the origin the centre is (499, 399), so the splash goes
    // to (270, 215).
    move(over.center() - QPoint(width() / 2, height() / 2));
}

void CSplashScreen::RaiseOverParent()
{
    CenterOverParent();
    raise();
}

void CSplashScreen::HideSplashScreen()
{
    // Stopped first, so that the timeout can't call this again before the closed window is
    // deleted.
    m_timer.stop();
    if (g_splash == this) g_splash = nullptr;
    QWidget* owner = parentWidget();
    close();
    if (owner) owner->update();
}

void CSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}

bool CSplashScreen::PreTranslateAppMessage(QObject*, QEvent* event)
{
    const QEvent::Type t = event->type();
    // Tested before g_splash, since the press that set the bit has hidden the splash. Releases of
    // other buttons pass through.
    if (t == QEvent::MouseButtonRelease && g_swallowRelease != Qt::NoButton) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (g_swallowRelease & me->button()) {
            g_swallowRelease &= ~me->button();
            return true;
        }
        return false;
    }
    if (t == QEvent::MouseButtonPress) g_swallowRelease = Qt::NoButton; // that release came and went
    if (!g_splash) return false;
    if (t == QEvent::ShortcutOverride) {
        // Accepting the override keeps a shortcut from firing, so that the key press comes here.
        event->accept();
        return true;
    }
    const bool key = t == QEvent::KeyPress;
    const bool button =
        t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::NonClientAreaMouseButtonPress;
    if (!key && !button) return false;
    if (button) {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        // Other buttons, such as back and forward, reach their target and leave the splash open.
        if (b != Qt::LeftButton && b != Qt::RightButton && b != Qt::MiddleButton) return false;
        // A title-bar press is released with a non-client event, which the release test above
        // doesn't match, so no bit is kept.
        if (t != QEvent::NonClientAreaMouseButtonPress) g_swallowRelease |= b;
    }
    g_splash->HideSplashScreen();
    return true;
}
