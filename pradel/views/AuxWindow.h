#pragma once
// Base of the model's auxiliary top-level windows (the extruded building view and the wall-opening
// editor): at most one window of each kind exists in the program. A window counts as open from its
// creation until it is closed (its close event accepted) or destroyed; it deletes itself after
// closing. The model window that opened it and the window refer to each other through guarded
// pointers, so either may go first.
#include <QPointer>
#include <QWidget>

class CAuxWindow : public QWidget {
    Q_OBJECT
public:
    // kind names the kind of window; opener is the model window that opened it (may be null).
    CAuxWindow(const char* kind, QWidget* opener);
    ~CAuxWindow() override;

    // The open window of the kind, or null.
    static CAuxWindow* OpenWindow(const char* kind);
    // Closes every open auxiliary window (the program is ending).
    static void CloseAll();

    bool IsOpen() const { return open_; }
    // The model window that opened this one, null once that window is gone.
    QWidget* Opener() const { return opener_.data(); }

signals:
    // The window has been closed (it deletes itself shortly after).
    void Closed();

protected:
    // Marks the window open; false (and nothing changed) while another window of the kind is open.
    bool Claim();
    void closeEvent(QCloseEvent* event) override;

private:
    void Release();

    const char* kind_;
    QPointer<QWidget> opener_;
    bool open_ = false;
};
