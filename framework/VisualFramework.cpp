// The layout elements and the layout framework.
#include "framework/VisualFx.h"

#include <QKeyEvent>

namespace {
// Gives null for a null widget as well as for one of another class, so callers can use the result
// both as the type test and as the pointer.
TPradel* AsTabWindow(QWidget* w) { return qobject_cast<TPradel*>(w); }
platform::StaticSplitter* AsSplitter(QWidget* w) { return qobject_cast<platform::StaticSplitter*>(w); }

// May be called repeatedly, since a registered class is skipped. The element constructors need it
// because elements can be built before a TVisualFramework exists.
void RegisterFrameworkClasses()
{
    if (!platform::ViewRegistry::IsRegistered("TPradel")) platform::RegisterViewClass<TPradel>("TPradel");
}

// Type 4 for a tab window class, 5 for a view class (the framework's own classes registered first).
int TabElementType(const std::string& cls)
{
    RegisterFrameworkClasses();
    return platform::ViewRegistry::KindOf(cls) == platform::ClassKind::TabWindow ? vfx::kTypeTabWindow
                                                                                 : vfx::kTypeTabView;
}
} // namespace

// ---- TVisualElement -------------------------------------------------------------------------------

TVisualElement::TVisualElement(int type_, int id_, platform::CreateContext* context, const std::string& cls,
                               unsigned flags_)
{
    type = type_;
    id = id_;
    context_ = context;
    class_ = cls;
    flags = flags_;
    VFX_CHECK(context != nullptr);
}

TVisualElement::TVisualElement(int id_, platform::CreateContext* context, const std::string& viewClass)
    : TVisualElement(vfx::kTypeSingleView, id_, context, viewClass, 0)
{
    VFX_CHECK(platform::ViewRegistry::KindOf(viewClass) == platform::ClassKind::View);
    CheckStyle();
}

TVisualElement::TVisualElement(int id_, const std::string& title, platform::CreateContext* context,
                               const std::string& cls, unsigned flags_)
    : TVisualElement(TabElementType(cls), id_, context, cls, flags_)
{
    const platform::ClassKind kind = platform::ViewRegistry::KindOf(cls);
    title_ = title;
    // TabElementType gives the tab view type to whatever is not a tab window, an unknown class
    // included, so this is where a class of the wrong kind is noticed.
    VFX_CHECK(kind == platform::ClassKind::TabWindow || kind == platform::ClassKind::View);
    CheckStyle();
}

TVisualElement::TVisualElement(int id_, const std::string& title, int rows, int cols, platform::CreateContext* context,
                               unsigned flags_)
    : TVisualElement(vfx::kTypeSplitter, id_, context, std::string(), flags_)
{
    title_ = title;
    rows_ = rows;
    cols_ = cols;
    VFX_CHECK(rows != 0 && cols != 0);
    CheckStyle();
}

TVisualElement::TVisualElement(int id_, int row, int col, platform::CreateContext* context, const std::string& cls,
                               int cx, int cy, unsigned flags_)
    : TVisualElement(vfx::kTypePane, id_, context, cls, flags_)
{
    // TPradel has to be registered before KindOf is asked below, or a pane that holds a tab window
    // would fail the check.
    RegisterFrameworkClasses();
    row_ = row;
    col_ = col;
    cx_ = cx;
    cy_ = cy;
    VFX_CHECK(platform::ViewRegistry::KindOf(cls) == platform::ClassKind::View ||
              platform::ViewRegistry::KindOf(cls) == platform::ClassKind::TabWindow);
    CheckStyle();
}

TVisualElement::TVisualElement(int id_, int row, int col, int rows, int cols, platform::CreateContext* context,
                               unsigned flags_)
    : TVisualElement(vfx::kTypeNestedSplitter, id_, context, std::string(), flags_)
{
    // Two pairs with different meanings: row_ and col_ are the cell in the outer splitter, rows_
    // and cols_ the size of the grid this splitter makes inside that cell.
    row_ = row;
    col_ = col;
    rows_ = rows;
    cols_ = cols;
    VFX_CHECK(rows != 0 && cols != 0);
    CheckStyle();
}

// The tab position flags only suit a tab window class. The active tab flag is for an element that
// is a page, so it fails for a tab window class, and for a splitter or pane without a class.
void TVisualElement::CheckStyle() const
{
    const bool tabClass = platform::ViewRegistry::KindOf(class_) == platform::ClassKind::TabWindow;
    if (flags & (vfx::kTabsOnTop | vfx::kTabsAtBottom)) VFX_CHECK(tabClass);
    if (flags & vfx::kActiveTab) {
        VFX_CHECK(!tabClass);
        VFX_CHECK(!(class_.empty() && (type == vfx::kTypeSplitter || type == vfx::kTypePane)));
    }
}

// This and the calls below only pass on to the framework. framework_ is set when AddElement or
// AddChildElement accepts the element; before that they return false.
bool TVisualElement::Activate()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->ActivateElement(this);
}
bool TVisualElement::SetActiveTab()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->SetActiveTab(this);
}
bool TVisualElement::Enable(bool b)
{
    VFX_CHECK(framework_);
    return framework_ && framework_->Enable(this, b);
}
bool TVisualElement::EnableTab(bool b)
{
    VFX_CHECK(framework_);
    return framework_ && framework_->EnableTab(this, b);
}
bool TVisualElement::ShowTab(bool b)
{
    VFX_CHECK(framework_);
    return framework_ && framework_->ShowTab(this, b);
}
// The return value says whether the question could be answered and r carries the answer. When
// false is returned, r keeps the value the caller gave it.
bool TVisualElement::IsEnabled(bool& r)
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsEnabled(this, r);
}
bool TVisualElement::IsTabEnabled(bool& r)
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsTabEnabled(this, r);
}
bool TVisualElement::IsTabVisible(bool& r)
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsTabVisible(this, r);
}
bool TVisualElement::IsTab()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsTab(this);
}
bool TVisualElement::IsTabWindow()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsTabWindow(this);
}
bool TVisualElement::IsPane()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsPane(this);
}
bool TVisualElement::IsSplitter()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsSplitter(this);
}
bool TVisualElement::IsView()
{
    VFX_CHECK(framework_);
    return framework_ && framework_->IsView(this);
}

// ---- TVisualFramework -----------------------------------------------------------------------------

TVisualFramework::TVisualFramework() { RegisterFrameworkClasses(); }

TVisualFramework::~TVisualFramework()
{
    // After a regular Destroy() the tree is empty and nothing happens here. Otherwise the windows
    // are still to be taken down, and the trace says so.
    if (!tree_.Roots().empty() && tree_.Count() > 0) {
        vfx::Trace(">>> TVisualFramework::Destroy() called in TVisualFramework destructor\n");
        vfx::Trace(">>>   It must be called in CFrameWnd derived class OnDestroy() message handler\n");
        Destroy();
    }
}

TVisualElement* TVisualFramework::AddElement(std::unique_ptr<TVisualElement> root)
{
    if (!root) return nullptr;
    // The plain pointer is taken before the move, as root is empty afterwards. Ownership passes to
    // the tree, and framework_ is set only once the tree has accepted the element.
    TVisualElement* e = root.get();
    if (!tree_.AddRoot(std::move(root))) return nullptr;
    e->framework_ = this;
    return e;
}

TVisualElement* TVisualFramework::AddChildElement(TVisualElement* parent, std::unique_ptr<TVisualElement> child)
{
    if (!child) return nullptr;
    TVisualElement* e = child.get();
    if (!tree_.AddChild(parent, std::move(child))) return nullptr;
    e->framework_ = this;
    return e;
}

std::vector<TVisualElement*> TVisualFramework::Elements() const
{
    std::vector<TVisualElement*> out;
    for (vfx::ElementNode* n : tree_.InIdOrder()) out.push_back(static_cast<TVisualElement*>(n));
    return out;
}

// The splitter comes back without a parent. CreateElement gives it one through CreateStatic, or
// deletes it if that fails.
platform::StaticSplitter* TVisualFramework::CreateSplitter(int) { return new platform::StaticSplitter; }

bool TVisualFramework::CreateElements(platform::FrameWnd* frame)
{
    VFX_CHECK(frame != nullptr);
    if (!frame) return false;
    frame_ = frame;
    // With ctrlTab_ off, ProcessMessage leaves Ctrl+Tab unhandled, so the key stays free for
    // switching between MDI child windows.
    if (frame->IsMdiChild()) ctrlTab_ = false;
    // The creation context usually lives on the caller's stack for the duration of the frame's
    // client creation only: the elements forget it once their windows are made.
    auto forgetContexts = [this] {
        for (TVisualElement* e : Elements()) e->context_ = nullptr;
    };
    // Goes through a copy of the root list, so the loop doesn't depend on the tree's own list
    // staying the same while windows are made.
    for (vfx::ElementNode* root : std::vector<vfx::ElementNode*>(tree_.Roots()))
        if (!CreateElement(frame, static_cast<TVisualElement*>(root))) {
            vfx::Trace("Create visual object failed!\n");
            // Needed on failure too, or the elements would keep pointing at a context that may be
            // gone once the caller returns.
            forgetContexts();
            return false;
        }
    forgetContexts();
    // Done only after all windows exist, because CanFocus needs an element's window and
    // ActivateElement needs those of its parents.
    vfx::ElementNode* first =
        vfx::FirstFocusable(tree_, [this](vfx::ElementNode& n) { return CanFocus(static_cast<TVisualElement*>(&n)); });
    if (first) ActivateElement(static_cast<TVisualElement*>(first));
    return true;
}

void TVisualFramework::CreateChildren(QWidget* window, TVisualElement* e)
{
    if (!window) return; // a window that could not be created takes no children
    for (vfx::ElementNode* c : e->children) CreateElement(window, static_cast<TVisualElement*>(c));
}

// False means a null argument or an unknown type. A window that couldn't be made leaves window_
// null and still gives true, so the remaining elements are created; its children are skipped by
// CreateChildren.
bool TVisualFramework::CreateElement(QWidget* parent, TVisualElement* e)
{
    if (!parent || !e) return false;
    switch (e->type) {
    case vfx::kTypeSingleView: {
        auto* frame = qobject_cast<platform::FrameWnd*>(parent);
        // Works on a copy, because newViewClass is set for this one view and the caller's context
        // is shared with other elements.
        platform::CreateContext ctx = e->context_ ? *e->context_ : platform::CreateContext{};
        ctx.newViewClass = e->class_;
        e->window_ = frame ? frame->CreateView(ctx) : nullptr;
        e->parentWindow_ = parent;
        SetElementStyle(e);
        return true;
    }
    case vfx::kTypeTabView:
    case vfx::kTypeTabWindow: {
        if (TPradel* tab = AsTabWindow(parent)) {
            VFX_CHECK(!e->title_.empty());
            TTabPage* page = tab->AddViewTab(e->title_, e->class_, e->context_);
            e->window_ = page ? page->GetSafeWnd() : nullptr;
        } else if (e->type == vfx::kTypeTabWindow) {
            QWidget* w = platform::ViewRegistry::Create(e->class_, parent, e->context_);
            // TPradel::Create makes itself the frame's client, so only a tab window of another
            // class has to be set as client by the next line.
            if (TPradel* t = AsTabWindow(w)) t->Create(parent);
            else if (auto* frame = qobject_cast<platform::FrameWnd*>(parent); frame && w) frame->SetClient(w);
            e->window_ = w;
        }
        e->parentWindow_ = parent;
        // The style comes before the children, so the tab position is already set when the pages
        // are added and sized.
        SetElementStyle(e);
        if (e->type == vfx::kTypeTabWindow) CreateChildren(e->window_, e);
        return true;
    }
    case vfx::kTypeSplitter: {
        platform::StaticSplitter* s = CreateSplitter(e->id);
        bool made = false;
        if (TPradel* tab = AsTabWindow(parent))
            made = s && tab->AddSplitterTab(e->title_, e->rows_, e->cols_, s, e->id);
        else if (qobject_cast<platform::FrameWnd*>(parent)) made = s && s->CreateStatic(parent, e->rows_, e->cols_);
        // Covers both a failed creation and a parent that is neither a tab window nor a frame. In
        // each case no one else has taken the splitter, so it is deleted here, and deleting null
        // does nothing.
        if (!made) {
            delete s;
            s = nullptr;
        }
        e->window_ = s;
        e->parentWindow_ = parent;
        SetElementStyle(e);
        CreateChildren(s, e);
        return true;
    }
    case vfx::kTypePane: {
        QWidget* w = nullptr;
        if (platform::StaticSplitter* s = AsSplitter(parent)) {
            s->CreateView(e->row_, e->col_, e->class_, QSize(e->cx_, e->cy_), e->context_);
            // The window is read back from the cell, so a pane that couldn't be created shows up
            // as null here.
            w = s->GetPane(e->row_, e->col_);
        }
        e->window_ = w;
        e->parentWindow_ = parent;
        SetElementStyle(e);
        CreateChildren(w, e);
        return true;
    }
    case vfx::kTypeNestedSplitter: {
        platform::StaticSplitter* s = CreateSplitter(e->id);
        platform::StaticSplitter* p = AsSplitter(parent);
        // The test stops at the first failure, so CreateStatic runs only with both splitters
        // present. It places the new one in the cell row_, col_ of the outer splitter.
        if (!s || !p || !s->CreateStatic(p, e->rows_, e->cols_, e->row_, e->col_)) {
            delete s;
            s = nullptr;
        }
        e->window_ = s;
        e->parentWindow_ = parent;
        CreateChildren(s, e);
        return true;
    }
    default: return false;
    }
}

// Must run after window_ and parentWindow_ are set, since it reads both. If an element carries
// both position flags, the top wins; with neither, the tab window keeps its position.
void TVisualFramework::SetElementStyle(TVisualElement* e)
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    QWidget* parent = e ? e->GetParentWnd() : nullptr;
    if (!w || !parent) return; // nothing to style without the windows
    if (TPradel* tab = AsTabWindow(w)) {
        if (e->flags & vfx::kTabsOnTop) tab->SetTabPosition(vfx::kTabsTop);
        else if (e->flags & vfx::kTabsAtBottom) tab->SetTabPosition(vfx::kTabsBottom);
        tab->update();
    }
    // This runs as each page is created, so if several pages of one tab window have the flag, each
    // switches in turn and the last one that is accepted stays active.
    if (TPradel* ptab = AsTabWindow(parent); ptab && (e->flags & vfx::kActiveTab))
        ptab->SetActiveTab(ptab->GetTabIndex(w), true);
}

// Splitters and tab windows only hold other elements, so the focus goes to what is inside them.
bool TVisualFramework::CanFocus(TVisualElement* e) const
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    return w && !AsSplitter(w) && !AsTabWindow(w);
}

bool TVisualFramework::ActivateElement(TVisualElement* e)
{
    VFX_CHECK(e != nullptr);
    if (!e || !CanFocus(e) || !e->enabled || !frame_) return false;
    // Brings each enclosing tab to the front. For a view in a pane of a splitter that is itself a
    // tab, the pane's parent is a splitter and is passed over; the splitter's parent is a tab
    // window, so the splitter's tab is selected. A refused tab ends the attempt, but switches
    // already made remain.
    for (vfx::ElementNode* n : vfx::ChainToRoot(e)) {
        auto* te = static_cast<TVisualElement*>(n);
        TVisualElement* parent = te->GetParent();
        if (!parent) continue;
        if (TPradel* tab = AsTabWindow(parent->GetSafeWnd()))
            if (!tab->SetActiveTab(tab->GetTabIndex(te->GetSafeWnd()), true)) return false;
    }
    // Comes last because TPradel::SetActiveTab activates a view of its own choice on the page,
    // which in a splitter may be a different pane from the one asked for.
    frame_->SetActiveView(e->GetSafeWnd(), true);
    return true;
}

// Only switches the page: the frame is not told of a new active view, unlike in ActivateElement. A
// window that is not a page gives index -1, which the tab window refuses.
bool TVisualFramework::SetActiveTab(TVisualElement* e)
{
    if (!e || !e->GetSafeWnd()) return false;
    TPradel* tab = AsTabWindow(e->GetParentWnd());
    return tab && tab->SetActiveTab(tab->GetTabIndex(e->GetSafeWnd()), false);
}

bool TVisualFramework::Enable(TVisualElement* e, bool b)
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    if (!w || !platform::View::FromWidget(w)) return false;
    e->enabled = b;
    w->setEnabled(b);
    // The tab has to know as well, since it sets the page's enabled state from its own pageEnabled
    // each time the page is switched to.
    if (TPradel* tab = AsTabWindow(e->GetParentWnd())) tab->EnablePage(tab->GetTabIndex(w), b);
    return true;
}

bool TVisualFramework::EnableTab(TVisualElement* e, bool b)
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    TPradel* tab = w ? AsTabWindow(e->GetParentWnd()) : nullptr;
    if (!tab) return false;
    if (!tab->EnableTab(tab->GetTabIndex(w), b)) return false; // refused for the active page
    // Changed only after the tab window has agreed, so the two don't drift apart. Enable writes
    // the same field, and ActivateElement refuses an element for which it is false.
    e->enabled = b;
    return true;
}

bool TVisualFramework::ShowTab(TVisualElement* e, bool b)
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    TPradel* tab = w ? AsTabWindow(e->GetParentWnd()) : nullptr;
    return tab && tab->ShowTab(tab->GetTabIndex(w), b);
}

bool TVisualFramework::IsEnabled(TVisualElement* e, bool& result)
{
    if (!e || !e->GetSafeWnd()) return false;
    result = e->enabled;
    return true;
}

bool TVisualFramework::IsTabEnabled(TVisualElement* e, bool& result)
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    TPradel* tab = w ? AsTabWindow(e->GetParentWnd()) : nullptr;
    // The index is tested first because the tab window answers false for an unknown page too,
    // which would look like a disabled tab.
    if (!tab || tab->GetTabIndex(w) < 0) return false;
    result = tab->IsTabEnabled(tab->GetTabIndex(w));
    return true;
}

bool TVisualFramework::IsTabVisible(TVisualElement* e, bool& result)
{
    QWidget* w = e ? e->GetSafeWnd() : nullptr;
    TPradel* tab = w ? AsTabWindow(e->GetParentWnd()) : nullptr;
    if (!tab || tab->GetTabIndex(w) < 0) return false;
    result = tab->IsTabVisible(tab->GetTabIndex(w));
    return true;
}

// Looks at the parent window recorded at creation, so it can only be true for an element whose
// window exists.
bool TVisualFramework::IsTab(TVisualElement* e) { return e && e->GetSafeWnd() && AsTabWindow(e->GetParentWnd()); }
bool TVisualFramework::IsTabWindow(TVisualElement* e) { return e && AsTabWindow(e->GetSafeWnd()); }
bool TVisualFramework::IsPane(TVisualElement* e) { return e && e->GetSafeWnd() && AsSplitter(e->GetParentWnd()); }
bool TVisualFramework::IsSplitter(TVisualElement* e) { return e && AsSplitter(e->GetSafeWnd()); }
bool TVisualFramework::IsView(TVisualElement* e)
{
    return e && e->GetSafeWnd() && platform::View::FromWidget(e->GetSafeWnd());
}

QWidget* TVisualFramework::GetWnd(int id) const
{
    TVisualElement* e = GetElement(id);
    return e ? e->GetSafeWnd() : nullptr;
}

int TVisualFramework::GetId(QWidget* w) const
{
    TVisualElement* e = GetElement(w);
    return e ? e->id : 0;
}

TVisualElement* TVisualFramework::GetElement(int id) const { return static_cast<TVisualElement*>(tree_.Find(id)); }

// Matches only an element's own window, not a control inside it. A caller that starts from a
// control has to climb to the view first, as ProcessMessage does.
TVisualElement* TVisualFramework::GetElement(QWidget* w) const
{
    if (!w) return nullptr;
    for (TVisualElement* e : Elements())
        if (e->GetSafeWnd() == w) return e;
    return nullptr;
}

TVisualElement* TVisualFramework::GetActiveElement() const
{
    return frame_ ? GetElement(frame_->GetActiveView()) : nullptr;
}

// Null if the element is not a tab window, if no page is active, or if the page was added to the
// tab window directly and has no element.
TVisualElement* TVisualFramework::GetActiveTab(TVisualElement* e) const
{
    TPradel* tab = e ? AsTabWindow(e->GetSafeWnd()) : nullptr;
    return tab ? GetElement(tab->GetPageWindow(tab->GetActiveTab())) : nullptr;
}

void TVisualFramework::SetFont(const QFont& font)
{
    for (TVisualElement* e : Elements()) {
        QWidget* w = e->GetSafeWnd();
        if (!w) continue;
        // Each kind spreads the font in its own way: a tab window also gives it to its labels, a
        // form view to its controls, and other windows take it themselves.
        if (TPradel* tab = AsTabWindow(w)) tab->SetFont(font);
        else if (auto* form = qobject_cast<TVisualFormView*>(w)) form->SetFont(font);
        else w->setFont(font);
    }
}

bool TVisualFramework::ProcessMessage(QObject* receiver, QEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress || !receiver || !receiver->isWidgetType()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = ke->modifiers();
    const int key = ke->key();

    // Qt usually reports Shift+Tab as Key_Backtab, so both keys are accepted here and either sign
    // of Shift means stepping backwards.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        if (!ctrlTab_) return false;
        auto* w = static_cast<QWidget*>(receiver);
        if (qobject_cast<platform::FrameWnd*>(w)) return false;
        while (w && !platform::View::FromWidget(w)) w = w->parentWidget();
        // The loop above ends at the nearest enclosing view or at null, and GetElement gives null
        // for a null widget, so a key from outside the views is passed on.
        TVisualElement* e = GetElement(w);
        if (!e) return false;
        // The search starts at the view's own element and moves up, so with nested tab windows the
        // innermost one is stepped.
        TVisualElement* p = e;
        while (p && !AsTabWindow(p->GetSafeWnd())) p = p->GetParent();
        if (!p) return false;
        TPradel* tab = AsTabWindow(p->GetSafeWnd());
        const bool backwards = (mods & Qt::ShiftModifier) || key == Qt::Key_Backtab;
        // SetActiveTab serves as the test for each candidate and refuses disabled and hidden tabs.
        // The key counts as handled even if no tab could be switched to.
        vfx::StepTabs(tab->GetActiveTab(), tab->GetTabCount(), backwards,
                      [tab](int n) { return tab->SetActiveTab(n, true); });
        return true;
    }
    // Ctrl must be up because Windows reports AltGr as Ctrl+Alt, and characters typed with it
    // should not act as hotkeys.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
        // Activating the element is itself the test for a match, so a key whose element can't be
        // activated returns false and goes on to the receiver.
        return vfx::FindHotkeyTarget(tree_, key, [this](vfx::ElementNode& n) {
                   return ActivateElement(static_cast<TVisualElement*>(&n));
               }) != nullptr;
    }
    return false;
}

void TVisualFramework::DestroyElement(TVisualElement* e)
{
    QWidget* w = e->GetSafeWnd();
    if (!w || !(AsSplitter(w) || AsTabWindow(w))) return; // views go with their parent windows
    // Children go first, while their windows still exist: deleting a splitter or tab window also
    // deletes the Qt children inside it.
    for (vfx::ElementNode* c : e->children) DestroyElement(static_cast<TVisualElement*>(c));
    w = e->GetSafeWnd(); // still there unless a child took it along
    delete w;
    e->window_ = nullptr;
}

void TVisualFramework::Destroy()
{
    // The windows have to go before the tree is cleared, because DestroyElement finds them through
    // the elements. Clearing frees the elements, so pointers returned by AddElement or GetElement
    // must not be used afterwards.
    for (vfx::ElementNode* root : std::vector<vfx::ElementNode*>(tree_.Roots()))
        DestroyElement(static_cast<TVisualElement*>(root));
    tree_.Clear();
}
