/*
 * Limits the program to one open window per kind through a shared list of guarded pointers.
 * Construction does not enter the list; Claim does, and until then OpenWindow and CloseAll do not
 * see the window. Release takes it out again, from the close event or the destructor.
 */
#include "pradel/views/AuxWindow.h"

#include <QCloseEvent>

#include <cstring>
#include <vector>

namespace {
std::vector<QPointer<CAuxWindow>>& OpenWindows()
{
    static std::vector<QPointer<CAuxWindow>> open;
    return open;
}
} // namespace

CAuxWindow::CAuxWindow(const char* kind, QWidget* opener) : QWidget(nullptr), kind_(kind), opener_(opener)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

CAuxWindow::~CAuxWindow() { Release(); }

CAuxWindow* CAuxWindow::OpenWindow(const char* kind)
{
    for (const auto& w : OpenWindows())
        if (w && w->open_ && std::strcmp(w->kind_, kind) == 0) return w.data();
    return nullptr;
}

void CAuxWindow::CloseAll()
{
    // Walks a copy, since an accepted close erases entries from the list itself.
    const auto open = OpenWindows();
    for (const auto& w : open)
        if (w) w->close();
}

bool CAuxWindow::Claim()
{
    if (open_) return true;
    if (OpenWindow(kind_)) return false;
    open_ = true;
    OpenWindows().push_back(this);
    return true;
}

void CAuxWindow::Release()
{
    if (!open_) return;
    open_ = false;
    auto& all = OpenWindows();
    std::erase_if(all, [this](const QPointer<CAuxWindow>& p) { return !p || p == this; });
}

void CAuxWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    // Comes before Closed, so a slot can already claim a new window of this kind.
    Release();
    emit Closed();
}
