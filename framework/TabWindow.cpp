// The tab window, its tabs and the form view.
#include "framework/VisualFx.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// QRect's four-number constructor takes a width and a height, not a right and bottom edge, so the
// size is passed and not r.right and r.bottom.
QRect ToQ(const vfx::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
const char* kControlId = "vfxControlId";
constexpr int kFirstPageId = 13576; // control id of the first view page

// findChildren searches the whole tree below root, so nested controls are reached too. The root
// itself is not in that list and stays unchanged.
void ApplyToDescendants(QWidget* root, const std::function<void(QWidget*)>& f)
{
    for (QWidget* w : root->findChildren<QWidget*>()) f(w);
}
} // namespace

// ---- TTabPage -------------------------------------------------------------------------------------

TTabPage::TTabPage(TPradel* tabWindow, const std::string& label) : label_(new QLabel(Q(label), tabWindow))
{
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks reach the tab window
    // The label has no area until the first paint: paintEvent works out the tab positions and
    // gives each visible label its rectangle through MoveLabel.
    label_->setGeometry(0, 0, 0, 0);
    label_->show();
}

// The label is a Qt child of the tab window. Deleting it here also takes it out of the window's
// child list, so the window's destructor won't delete it again.
TTabPage::~TTabPage() { delete label_.data(); }

void TTabPage::MoveLabel(const vfx::Rect& r)
{
    if (label_) label_->setGeometry(ToQ(r));
}

void TTabPage::SetLabelFont(const QFont& font)
{
    if (label_) label_->setFont(font);
}

std::string TTabPage::GetLabelText() const { return label_ ? label_->text().toStdString() : std::string(); }

void TTabPage::SetLabelText(const std::string& text)
{
    if (label_) label_->setText(Q(text));
}

// This concerns the tab only, not the page behind it, whose state is kept apart in pageEnabled.
// SetActiveTab reads tabEnabled and refuses a disabled tab.
void TTabPage::SetTabEnabled(bool b)
{
    tabEnabled = b;
    if (label_) label_->setEnabled(b);
}

void TTabPage::SetTabVisible(bool b)
{
    tabVisible = b;
    if (label_) label_->setVisible(b);
}

// ---- TPradel --------------------------------------------------------------------------------------

TPradel::TPradel(QWidget* parent) : QWidget(parent), tabFont_(QApplication::font("QStatusBar")) {}

TPradel::~TPradel()
{
    tabs_.clear(); // the labels go with their tabs; page windows go with this window
}

// A frame parent takes this window as its client; under another parent it is a plain child.
bool TPradel::Create(QWidget* parent)
{
    if (!parent) return false;
    // Qt hides a widget when its parent changes, which is one reason why show() has to come after
    // this step.
    if (parentWidget() != parent) setParent(parent);
    if (auto* frame = qobject_cast<platform::FrameWnd*>(parent)) frame->SetClient(this);
    show();
    ResizeTabs(-1, -1);
    return true;
}

// Only records the page: size, visibility and enabled state are left to AttachPage. The returned
// pointer stays valid when more tabs are added, because the vector holds pointers to the tabs and
// not the tabs themselves.
TTabPage* TPradel::AddTab(QWidget* page, const std::string& label)
{
    VFX_CHECK(page != nullptr);
    auto tab = std::make_unique<TTabPage>(this, label);
    tab->pageWindow = page;
    tabs_.push_back(std::move(tab));
    return tabs_.back().get();
}

TTabPage* TPradel::AddViewTab(const std::string& label, const std::string& viewClass,
                              const platform::CreateContext* context)
{
    // The count is taken before the tab is added, so it equals the new tab's index. The third tab
    // sees 2 here and its page gets the id 13576 + 2 = 13578.
    const int before = GetTabCount();
    QWidget* page = platform::ViewRegistry::Create(viewClass, this, context);
    if (!page) {
        vfx::Trace("Warning: couldn't create client area for tab view\n");
        return nullptr;
    }
    page->setProperty(kControlId, kFirstPageId + before);
    // A starting size only: AttachPage calls ResizeTabs, which sets the page rectangle for the
    // current tab position. The lower limit of 0 matters in a window less than 32 pixels high,
    // where a height of 20 would otherwise give -12.
    page->setGeometry(0, 32, std::max(0, width()), std::max(0, height() - 32));
    return AttachPage(page, label);
}

TTabPage* TPradel::AttachPage(QWidget* page, const std::string& label)
{
    TTabPage* tab = AddTab(page, label);
    // Only the first tab's page starts shown and enabled.
    if (GetTabCount() > 1) {
        page->setEnabled(false);
        page->hide();
    } else {
        page->show();
    }
    ResizeTabs(width(), height());
    return tab;
}

// If this returns null, the splitter was not added to a tab and still belongs to the caller, which
// has to delete it as TVisualFramework::CreateElement does.
TTabPage* TPradel::AddSplitterTab(const std::string& label, int rows, int cols, platform::StaticSplitter* splitter, int)
{
    VFX_CHECK(splitter != nullptr);
    if (!splitter || !splitter->CreateStatic(this, rows, cols)) {
        vfx::Trace("Warning: couldn't create client area for tab view\n");
        return nullptr;
    }
    return AttachPage(splitter, label);
}

// A page without the property gives an invalid QVariant, which converts to 0, so 0 means "no id"
// just as it does for a null page.
int TPradel::PageControlId(QWidget* page) { return page ? page->property(kControlId).toInt() : 0; }

TTabPage* TPradel::GetTabPage(int index) const
{
    return index >= 0 && index < GetTabCount() ? tabs_[index].get() : nullptr;
}

int TPradel::GetTabIndex(QWidget* page) const
{
    // Without this test, null would match a tab whose page window is null. The -1 can go straight
    // on to GetTabPage or SetActiveTab, since both reject it.
    if (!page) return -1;
    for (int i = 0; i < GetTabCount(); ++i)
        if (tabs_[i]->pageWindow == page) return i;
    return -1;
}

QWidget* TPradel::GetPageWindow(int index) const
{
    TTabPage* t = GetTabPage(index);
    return t ? t->GetSafeWnd() : nullptr;
}

std::string TPradel::GetTabLabel(int index) const
{
    TTabPage* t = GetTabPage(index);
    return t ? t->GetLabelText() : std::string();
}

void TPradel::SetTabLabel(int index, const std::string& text)
{
    if (TTabPage* t = GetTabPage(index)) {
        t->SetLabelText(text);
        InvalidateTabs();
    }
}

void TPradel::EnablePage(int index, bool b)
{
    if (TTabPage* t = GetTabPage(index)) t->SetPageEnabled(b);
}

// The active tab is refused whichever way b points, so the page on show can't end up behind a
// disabled tab. TVisualFramework::EnableTab relies on the false result to leave its own element
// state alone.
bool TPradel::EnableTab(int index, bool b)
{
    TTabPage* t = GetTabPage(index);
    if (!t || index == active_) return false;
    t->SetTabEnabled(b);
    InvalidateTabs();
    return true;
}

// The active tab can't be hidden: another one has to be made active first.
bool TPradel::ShowTab(int index, bool b)
{
    TTabPage* t = GetTabPage(index);
    if (!t || index == active_) return false;
    t->SetTabVisible(b);
    InvalidateTabs();
    return true;
}

bool TPradel::IsTabEnabled(int index) const
{
    TTabPage* t = GetTabPage(index);
    return t && t->tabEnabled;
}

bool TPradel::IsTabVisible(int index) const
{
    TTabPage* t = GetTabPage(index);
    return t && t->tabVisible;
}

int TPradel::GetTabsWidth() const
{
    int sum = 0;
    for (const auto& t : tabs_) sum += t->GetWidth();
    return sum;
}

// PlaceTabs and paintEvent measure with the window's own font, while the labels are drawn with
// tabFont_. Both are set together so that the measured width fits the text shown.
void TPradel::SetFont(const QFont& font)
{
    setFont(font);
    tabFont_ = font;
    InvalidateTabs();
}

// Besides redrawing the strip, the repaint is what lays the tabs out again, so a changed text,
// font or visibility takes effect through this call.
void TPradel::InvalidateTabs() { update(ToQ(vfx::InvalidStrip(position_, height()))); }

// SetActiveTab asks this before it changes anything, so a false here would leave the old page
// shown and active_ as it was.
bool TPradel::CanSetActiveTab(QWidget*, QWidget*) { return true; }

// Called once the pages are switched and active_ holds the new index, but before the frame is told
// about the new view.
void TPradel::OnTabActivated(QWidget*, QWidget*) {}

bool TPradel::SetActiveTab(int index, bool activateView)
{
    if (index == -1) return false;
    // Choosing the active tab again succeeds at once, without moving the focus, calling
    // OnTabActivated or activating a view.
    if (index == active_ && GetTabPage(index)) return true;
    TTabPage* tab = GetTabPage(index);
    if (!tab || !tab->tabEnabled || !tab->tabVisible) return false;
    QWidget* oldPage = GetPageWindow(active_);
    QWidget* newPage = tab->GetSafeWnd();
    if (!CanSetActiveTab(oldPage, newPage)) return false;
    // The old page is disabled as well as hidden. ActivateViewIn passes over disabled panes, and a
    // form view hands the state on to its controls.
    if (oldPage) {
        oldPage->setEnabled(false);
        oldPage->hide();
    }
    if (newPage) {
        // The page gets back its own enabled state and not simply true, so a page switched off
        // through EnablePage is still off when its tab is chosen.
        newPage->setEnabled(tab->pageEnabled);
        newPage->show();
        newPage->setFocus(Qt::OtherFocusReason);
    }
    active_ = index;
    InvalidateTabs();
    OnTabActivated(oldPage, newPage);
    if (activateView && newPage) {
        platform::FrameWnd* frame = platform::FrameWnd::Of(parentWidget());
        VFX_CHECK(frame != nullptr);
        if (frame) ActivateViewIn(frame, newPage);
    }
    return true;
}

// Works down from a page to the view that is to become active: a view is taken directly, a
// splitter through its panes, and a nested tab window through its active page. The null test at
// the top also ends the descent when that nested window has no page.
bool TPradel::ActivateViewIn(platform::FrameWnd* frame, QWidget* window)
{
    if (!frame || !window) return false;
    if (platform::View::FromWidget(window)) {
        frame->SetActiveView(window, true);
        return true;
    }
    if (auto* splitter = qobject_cast<platform::StaticSplitter*>(window)) {
        QWidget* pane = splitter->GetActivePane();
        if (!pane) {
            // Without an active pane, the enabled panes are tried row by row: a 2 by 2 splitter is
            // searched as (0,0), (0,1), (1,0), (1,1). If none of them leads to a view, pane (0,0)
            // is used.
            for (int r = 0; r < splitter->Rows(); ++r)
                for (int c = 0; c < splitter->Cols(); ++c) {
                    QWidget* p = splitter->GetPane(r, c);
                    if (p && p->isEnabled() && ActivateViewIn(frame, p)) return true;
                }
            pane = splitter->GetPane(0, 0);
        }
        if (pane) frame->SetActiveView(pane, true);
        return false;
    }
    if (auto* tabs = qobject_cast<TPradel*>(window))
        return ActivateViewIn(frame, tabs->GetPageWindow(tabs->GetActiveTab()));
    return false;
}

void TPradel::ResizeTabs(int cx, int cy)
{
    QWidget* parent = parentWidget();
    if (!parent) return;
    resizing_ = true;
    vfx::Rect r;
    // The pair (-1, -1) asks for a layout from the parent's client size, as Create does. Other
    // values are this window's own new size, as passed by resizeEvent and AttachPage.
    bool ok = (cx == -1 && cy == -1) ? vfx::PageRectLayout(position_, parent->width(), parent->height(), r)
                                     : vfx::PageRectOnSize(position_, cx, cy, r);
    // Hidden pages are sized along with the visible one, so SetActiveTab can show a page without
    // laying it out first.
    if (ok)
        for (const auto& t : tabs_)
            if (QWidget* page = t->GetSafeWnd()) page->setGeometry(ToQ(r));
    resizing_ = false;
}

void TPradel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeTabs(width(), height());
}

// Copies the state of the tabs into plain records, lets vfx::PlaceTabs compute the positions and
// writes them back. HitTest later reads the stored leftX and rightX.
void TPradel::PlaceTabs(std::vector<vfx::TabExtent>* out)
{
    const QFontMetrics fm(font());
    std::vector<vfx::TabExtent> ext;
    ext.reserve(tabs_.size());
    for (const auto& t : tabs_) {
        vfx::TabExtent e;
        e.textWidth = fm.horizontalAdvance(Q(t->GetLabelText()));
        e.enabled = t->tabEnabled;
        e.visible = t->tabVisible;
        e.left = t->leftX;
        e.right = t->rightX;
        ext.push_back(e);
    }
    vfx::PlaceTabs(ext);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->leftX = ext[i].left;
        tabs_[i]->rightX = ext[i].right;
    }
    // The move empties ext, so it must come after the loop that copies the positions back into the
    // tabs.
    if (out) *out = std::move(ext);
}

// Uses the positions stored by the last PlaceTabs, which runs at each paint, so a click is judged
// against the tabs as they were last drawn.
int TPradel::HitTest(int x, int y)
{
    std::vector<vfx::TabExtent> ext;
    for (const auto& t : tabs_) {
        vfx::TabExtent e;
        e.enabled = t->tabEnabled;
        e.visible = t->tabVisible;
        e.left = t->leftX;
        e.right = t->rightX;
        ext.push_back(e);
    }
    return vfx::HitTest(ext, position_, height(), x, y);
}

void TPradel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click that hits no tab is harmless if the hit test gives -1, because SetActiveTab returns
    // false for it before it touches a page.
    if (event->button() == Qt::LeftButton) SetActiveTab(HitTest(event->position().toPoint()), true);
    QWidget::mouseReleaseEvent(event);
}

void TPradel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor light3d = pal.color(QPalette::Midlight);
    const int W = width(), H = height();

    p.fillRect(ToQ(vfx::EraseStrip(position_, W, H)), face);

    // Page frames: outer (shadow at top and left, highlight at bottom and right), inner (black,
    // 3-D light). Lines here are drawn with both ends, as QPainter does.
    auto frame3d = [&p](const vfx::Rect& r, const QColor& topLeft, const QColor& bottomRight) {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        p.setPen(topLeft);
        // The first colour stops one pixel short, so the second one owns both shared corners. For
        // a rectangle from (0,0) to (10,8), the top line covers x 0 to 8 and the left line y 0 to
        // 6; the right line then fills x = 9 and the bottom line y = 7.
        p.drawLine(r.left, r.top, r.right - 2, r.top);
        p.drawLine(r.left, r.top, r.left, r.bottom - 2);
        p.setPen(bottomRight);
        p.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
        p.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    };
    if (qobject_cast<platform::FrameWnd*>(parentWidget())) {
        p.setPen(shadow);
        // The two-pixel edge line lies at the top for tabs on top, otherwise at the bottom: with H
        // = 100 the shadow is drawn at y = 98 and the highlight at y = 99.
        const int y = position_ == vfx::kTabsTop ? 0 : H - 2;
        p.drawLine(0, y, W - 1, y);
        p.setPen(light);
        p.drawLine(0, y + 1, W - 1, y + 1);
    }
    frame3d(vfx::OuterFrame(position_, W, H), shadow, light);
    frame3d(vfx::InnerFrame(position_, W, H), Qt::black, light3d);

    auto penOf = [&](vfx::Pen pen) {
        switch (pen) {
        case vfx::Pen::Black: return QPen(Qt::black, 1);
        case vfx::Pen::Light: return QPen(light, 1);
        case vfx::Pen::WideLight: return QPen(light, 2);
        case vfx::Pen::Face: return QPen(face, 1);
        case vfx::Pen::Shadow: return QPen(shadow, 1);
        case vfx::Pen::WideShadow: return QPen(shadow, 2);
        }
        return QPen(Qt::black, 1);
    };
    auto run = [&](const std::vector<vfx::DrawOp>& ops) {
        for (const vfx::DrawOp& op : ops) {
            const QColor brush = op.brush == vfx::Brush::Black ? QColor(Qt::black) : face;
            switch (op.kind) {
            case vfx::DrawOp::FillRect: p.fillRect(ToQ(op.rect), brush); break;
            case vfx::DrawOp::FrameRect:
                p.setPen(QPen(brush, 1));
                p.setBrush(Qt::NoBrush);
                // With a one-pixel pen, drawRect covers one pixel more than the width and height
                // it is given. A width of 10 is passed as 9 so that exactly 10 columns are
                // painted.
                p.drawRect(op.rect.left, op.rect.top, op.rect.Width() - 1, op.rect.Height() - 1);
                break;
            case vfx::DrawOp::Polyline:
                p.setPen(penOf(op.pen));
                for (size_t i = 1; i < op.points.size(); ++i) {
                    // GDI leaves out a line's end point; QPainter draws it, so stop one pixel short
                    // on the last segment (segments are horizontal or vertical).
                    vfx::Point a = op.points[i - 1], b = op.points[i];
                    if (i + 1 == op.points.size()) {
                        // Each difference of comparisons is the direction of the segment: 1, 0 or
                        // -1. A line from x = 5 to 9 ends at 8, one from 9 to 5 ends at 6, and the
                        // coordinate that doesn't change is left alone.
                        b.x -= (b.x > a.x) - (b.x < a.x);
                        b.y -= (b.y > a.y) - (b.y < a.y);
                    }
                    p.drawLine(a.x, a.y, b.x, b.y);
                }
                break;
            }
        }
    };

    std::vector<vfx::TabExtent> ext;
    // The layout must come first: the loop below needs the fresh positions and text widths, and
    // ext has one entry for each tab in the same order as tabs_.
    PlaceTabs(&ext);
    const QFontMetrics fm(font());
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (!ext[i].visible) continue;
        const int x = ext[i].left;
        const int w = vfx::TabInnerWidth(ext[i].textWidth);
        run(vfx::PaintTab(static_cast<int>(i) == active_, position_, x, w, W, H));
        // The text is not drawn here. The label is a child widget that paints itself on top of the
        // tab shape, so it only needs its font and place.
        tabs_[i]->SetLabelFont(tabFont_);
        tabs_[i]->MoveLabel(vfx::LabelRect(position_, x, w, fm.height(), H));
    }
}

// ---- TVisualFormView ------------------------------------------------------------------------------

TVisualFormView::TVisualFormView(QWidget* parent) : QWidget(parent), platform::View(this) {}

// The font goes to the controls that exist now; the view's own font is not changed.
void TVisualFormView::SetFont(const QFont& font)
{
    ApplyToDescendants(this, [&font](QWidget* w) { w->setFont(font); });
}

void TVisualFormView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        const bool on = isEnabled();
        // Sets the state on each control itself, not just through the parent. A control that was
        // disabled on its own is therefore enabled again when the view is, which also happens when
        // its page becomes the active tab.
        ApplyToDescendants(this, [on](QWidget* w) { w->setEnabled(on); });
    }
}
