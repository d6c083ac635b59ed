#pragma once
// The start-up splash: a frameless picture of 458 by 368 pixels centred over the main window,
// closed after 8000 ms or by the first key or mouse-button press, which it consumes (the press does
// nothing else, and the release of a consumed button is swallowed with it).
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QEvent;

class CSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 8000;

    // Whether the splash may be shown (set once at start).
    static void EnableSplash(bool enable);
    // Shows the splash over the parent unless showing is disabled or a splash exists.
    static void ShowSplashScreen(QWidget* parent);
    // The application's filter: true when the splash consumed the event.
    static bool PreTranslateAppMessage(QObject* receiver, QEvent* event);
    // The existing splash, or null.
    static CSplashScreen* Current();

    // Closes the splash and updates the main window.
    void HideSplashScreen();
    // Centres the window over its parent.
    void CenterOverParent();
    // Centres the window over its parent and puts it above every other window of the program.
    void RaiseOverParent();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashScreen(QWidget* parent);
    ~CSplashScreen() override;

    QPixmap m_bitmap;
    QTimer m_timer;
};
