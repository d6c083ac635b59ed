#pragma once
// For the structure view's GUI tests: a shown view with its GL context ready, the window pixel
// where a model point is drawn, and mouse moves and clicks.
#include "pradel/views/EstMouse.h"
#include "pradel/views/EstView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace fixture {

inline std::unique_ptr<CEstView> ShowView(CPradelDoc* doc, int w = 400, int h = 300)
{
    auto view = std::make_unique<CEstView>(nullptr, doc);
    view->resize(w, h);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->IsGlReady(); }, 5000));
    return view;
}

// The widget position of a model point under the view's present transform and projection.
inline QPoint WidgetPixel(const CEstView& view, float x, float y, float z = 0)
{
    EstViewState copy = view;
    const WinPoint p = ProjectPoint(copy, view.CurrentProjection(), x, y, z);
    const double r = view.devicePixelRatioF();
    return {static_cast<int>(p.x / r), static_cast<int>(p.y / r)};
}

// A mouse move with these buttons held (QTest's moves carry no buttons).
inline void Move(QWidget* w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A click after moving there, as a hand would.
inline void ClickAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    Move(w, at);
    QTest::mouseClick(w, button, Qt::NoModifier, at);
}

} // namespace fixture
