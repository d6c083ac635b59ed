#pragma once
// A static splitter: a fixed grid of rows by columns of panes (nested QSplitters: one vertical
// splitter of rows, each row a horizontal splitter of columns). Panes are filled with CreateView
// (a class from the ViewRegistry) or SetPane (an existing widget, e.g. a nested splitter). The
// initial sizes given to CreateView are the column width and the row height of that pane; the last
// row and the last column take what is left.
//
// Usage: auto* s = new StaticSplitter; s->CreateStatic(parent, 1, 2); s->CreateView(0, 0, "CEstView",
// QSize(850, 0), &context); ... When the parent is a FrameWnd the splitter becomes its client.
#include <QPointer>
#include <QSize>
#include <QSplitter>

#include <string>
#include <vector>

namespace platform {

struct CreateContext;

class StaticSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit StaticSplitter(QWidget* parent = nullptr);

    // Builds the grid with the given parent. With a StaticSplitter parent and a pane (paneRow,
    // paneCol), the new splitter fills that pane of the parent. False for rows or cols below 1 or a
    // second creation.
    bool CreateStatic(QWidget* parent, int rows, int cols, int paneRow = -1, int paneCol = -1);
    bool IsCreated() const { return rows_ > 0; }
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }

    // Creates a window of the class in the pane; false when the pane is out of range or the class
    // cannot be created.
    bool CreateView(int row, int col, const std::string& className, QSize initialSize, const CreateContext* context);
    // Puts an existing widget into the pane (replacing an empty pane or an earlier widget, which is
    // deleted).
    bool SetPane(int row, int col, QWidget* w);
    // The widget of the pane, or null for an empty pane or an index out of range.
    QWidget* GetPane(int row, int col) const;
    // Row and column of a pane widget; false when w is no pane of this splitter.
    bool FindPane(QWidget* w, int& row, int& col) const;
    // The pane holding the frame's active view, else the pane holding the focus widget, else null.
    QWidget* GetActivePane() const;

    void SetColumnWidth(int col, int width);
    void SetRowHeight(int row, int height);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSplitter* RowSplitter(int row) const;
    void ApplySizes();

    int rows_ = 0, cols_ = 0;
    std::vector<std::vector<QPointer<QWidget>>> cells_;
    std::vector<int> colWidth_, rowHeight_;
    bool sized_ = false;
};

} // namespace platform
