/*
 * Builds a fixed grid of panes from QSplitters and swaps real widgets in for placeholders.
 * CreateStatic must succeed first, since until then rows_ and cols_ are 0 and every pane index is
 * out of range. CreateView makes a widget through ViewRegistry and hands it to SetPane, which
 * keeps cells_ in step with the splitter's children. Requested widths and heights are only
 * recorded; ApplySizes turns them into splitter sizes once the widget is visible and has an area,
 * with sized_ telling whether that is still to be done.
 */
#include "platform/qt/StaticSplitter.h"

#include "platform/qt/Frames.h"
#include "platform/qt/ViewRegistry.h"

#include <QApplication>

namespace platform {

namespace {
const char* kEmptyPane = "platformEmptyPane";
}

StaticSplitter::StaticSplitter(QWidget* parent) : QSplitter(parent) { setChildrenCollapsible(false); }

bool StaticSplitter::CreateStatic(QWidget* parent, int rows, int cols, int paneRow, int paneCol)
{
    if (rows_ > 0 || rows < 1 || cols < 1 || !parent) return false;
    auto* parentSplitter = qobject_cast<StaticSplitter*>(parent);
    if (parentSplitter && paneRow >= 0) {
        // This runs before rows_ is set, so a refused pane leaves the splitter uncreated and
        // CreateStatic can be called again.
        if (!parentSplitter->SetPane(paneRow, paneCol, this)) return false;
    } else {
        setParent(parent);
    }
    rows_ = rows;
    cols_ = cols;
    colWidth_.assign(cols, 0);
    rowHeight_.assign(rows, 0);
    // QPointer cells turn null when a pane's widget is destroyed elsewhere, so GetPane then
    // returns null instead of a dangling pointer.
    cells_.assign(rows, std::vector<QPointer<QWidget>>(cols));
    setOrientation(rows == 1 ? Qt::Horizontal : Qt::Vertical);
    for (int r = 0; r < rows; ++r) {
        QSplitter* row = this;
        // Only a true grid needs a splitter for each row; a single row or single column puts its
        // panes directly into this one.
        if (rows > 1 && cols > 1) {
            row = new QSplitter(Qt::Horizontal, this);
            row->setChildrenCollapsible(false);
            addWidget(row);
        }
        for (int c = 0; c < cols; ++c) {
            auto* empty = new QWidget(row);
            empty->setObjectName(kEmptyPane);
            row->addWidget(empty);
            cells_[r][c] = empty;
        }
        if (row != this) row->setStretchFactor(cols - 1, 1);
    }
    // The last row, or the last column of a single-row grid, takes the extra space when the window
    // grows.
    setStretchFactor(count() - 1, 1);
    if (auto* frame = qobject_cast<FrameWnd*>(parent)) frame->SetClient(this);
    else show();
    return true;
}

QSplitter* StaticSplitter::RowSplitter(int row) const
{
    if (rows_ > 1 && cols_ > 1) return qobject_cast<QSplitter*>(widget(row));
    return const_cast<StaticSplitter*>(this);
}

bool StaticSplitter::SetPane(int row, int col, QWidget* w)
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_ || !w) return false;
    QSplitter* s = RowSplitter(row);
    // The position within the splitter that holds the pane: the row for a single column, otherwise
    // the column. In a 3 by 1 grid, pane (2, 0) is index 2.
    const int index = (rows_ > 1 && cols_ > 1) ? col : (rows_ == 1 ? col : row);
    QWidget* old = cells_[row][col];
    if (old == w) return true;
    // A widget made with the splitter as its parent was appended to it by QSplitter: take it out
    // before it replaces the pane.
    if (w->parentWidget() == s || w->parentWidget() == this) w->setParent(nullptr);
    // replaceWidget makes no replacement for a widget that is already a child of s, hence the
    // detaching above.
    s->replaceWidget(index, w);
    cells_[row][col] = w;
    w->show();
    // Deletion waits for the event loop, so a handler of the old widget that led here can still
    // finish.
    if (old) old->deleteLater();
    return true;
}

bool StaticSplitter::CreateView(int row, int col, const std::string& className, QSize initialSize,
                                const CreateContext* context)
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return false;
    // The parent is this splitter even when the pane lies in a row's own splitter; SetPane moves
    // the widget there.
    QWidget* w = ViewRegistry::Create(className, this, context);
    if (!w) return false;
    SetPane(row, col, w);
    if (initialSize.width() > 0) colWidth_[col] = initialSize.width();
    if (initialSize.height() > 0) rowHeight_[row] = initialSize.height();
    sized_ = false;
    if (isVisible()) ApplySizes();
    return true;
}

QWidget* StaticSplitter::GetPane(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return nullptr;
    QWidget* w = cells_[row][col];
    // Placeholders are recognised by object name alone, so a real pane widget must not carry that
    // name.
    return w && w->objectName() != QLatin1String(kEmptyPane) ? w : nullptr;
}

bool StaticSplitter::FindPane(QWidget* w, int& row, int& col) const
{
    // The test of w keeps a null argument from matching a cell whose widget has been destroyed.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (w && cells_[r][c] == w) {
                row = r;
                col = c;
                return true;
            }
    return false;
}

QWidget* StaticSplitter::GetActivePane() const
{
    int r = 0, c = 0;
    // The active view counts only if it is itself a pane widget. One nested deeper is not found
    // here, but the focus search below accepts any descendant of a pane.
    if (FrameWnd* f = FrameWnd::Of(const_cast<StaticSplitter*>(this)))
        if (FindPane(f->GetActiveView(), r, c)) return GetPane(r, c);
    QWidget* focus = QApplication::focusWidget();
    for (int rr = 0; rr < rows_; ++rr)
        for (int cc = 0; cc < cols_; ++cc) {
            QWidget* p = GetPane(rr, cc);
            if (p && focus && (p == focus || p->isAncestorOf(focus))) return p;
        }
    return nullptr;
}

void StaticSplitter::SetColumnWidth(int col, int width)
{
    if (col >= 0 && col < cols_) colWidth_[col] = width;
    // Marks the sizes as pending; while the splitter is hidden, showEvent applies them later.
    sized_ = false;
    if (isVisible()) ApplySizes();
}

void StaticSplitter::SetRowHeight(int row, int height)
{
    if (row >= 0 && row < rows_) rowHeight_[row] = height;
    sized_ = false;
    if (isVisible()) ApplySizes();
}

void StaticSplitter::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    if (!sized_) ApplySizes();
}

void StaticSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (!sized_ && isVisible()) ApplySizes();
}

void StaticSplitter::ApplySizes()
{
    // Without an area sized_ stays false, so the next resize or show tries again.
    if (rows_ == 0 || width() <= 0 || height() <= 0) return;
    // Once set, later resizes no longer reapply the recorded sizes, which would undo handles the
    // user has dragged.
    sized_ = true;
    auto apply = [](QSplitter* s, const std::vector<int>& ideal, int total) {
        if (!s || ideal.size() < 2) return;
        QList<int> sizes;
        int used = 0;
        for (size_t i = 0; i + 1 < ideal.size(); ++i) {
            sizes << ideal[i];
            used += ideal[i];
        }
        // The last recorded size is ignored in favour of the remainder. With widths 850 and 0, a
        // total of 1200 and a handle of 5, the sizes are 850 and 345; the remainder never drops
        // below 0.
        sizes << std::max(0, total - used - s->handleWidth() * static_cast<int>(ideal.size() - 1));
        s->setSizes(sizes);
    };
    if (rows_ == 1) {
        apply(this, colWidth_, width());
    } else {
        apply(this, rowHeight_, height());
        // Each row receives the same column widths, so the columns line up at first; afterwards
        // each row's handles move independently.
        if (cols_ > 1)
            for (int r = 0; r < rows_; ++r) apply(RowSplitter(r), colWidth_, RowSplitter(r)->width());
    }
}

} // namespace platform
