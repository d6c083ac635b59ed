#pragma once
// The tabbed view framework: lays out a frame's client area as a tree of splitters, tab windows and
// views, switches tabs and activates elements by hotkey.
//
//   TTabPage          one tab of a tab window: page window, label, flags, painted extent.
//   TPradel           the owner-drawn tab window (strip of 3-D tabs at the top or bottom).
//   TVisualFormView   a form view that passes enabling and a font on to all its controls.
//   TVisualElement    one node of a layout tree (types 1 to 6, see framework/LayoutCore.h).
//   TVisualFramework  registers the tree, creates its windows in a frame, answers queries and
//                     commands on elements, and gives Alt+hotkey and Ctrl+Tab navigation.
//
// Typical use in a child frame (platform::ChildFrame):
//     bool OnCreateClient(platform::CreateContext& ctx) override {
//         auto* root = m_Framework.AddElement(std::make_unique<TVisualElement>(1, "Main", 1, 2, &ctx));
//         auto* view = m_Framework.AddChildElement(root,
//             std::make_unique<TVisualElement>(2, 0, 0, &ctx, "CEstView", 850, 0));
//         view->SetHotKey('1');
//         ...
//         return m_Framework.CreateElements(this);
//     }
//     void OnDestroy() override { m_Framework.Destroy(); }
// and, for Alt+hotkeys, an application event filter that calls ProcessMessage(receiver, event) of
// the active child frame's framework for widget receivers and eats the event when it returns true.
//
// Classes are named by their ViewRegistry name; the framework registers "TPradel" itself. Element
// windows are held through guarded pointers: a window that Qt deleted with its parent reads as
// null, and an element whose window could not be created is skipped by the scans and answers false.
#include "framework/LayoutCore.h"
#include "framework/TabLayout.h"
#include "platform/qt/Document.h"
#include "platform/qt/Frames.h"
#include "platform/qt/StaticSplitter.h"
#include "platform/qt/ViewRegistry.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QEvent;

class TPradel;
class TVisualFramework;

// One tab of a TPradel.
class TTabPage {
public:
    // Creates the label (a centred static text) as a child of the tab window.
    TTabPage(TPradel* tabWindow, const std::string& label);
    virtual ~TTabPage(); // destroys the label
    TTabPage(const TTabPage&) = delete;
    TTabPage& operator=(const TTabPage&) = delete;

    void MoveLabel(const vfx::Rect& r);
    void SetLabelFont(const QFont& font);
    std::string GetLabelText() const;
    void SetLabelText(const std::string& text);
    int GetWidth() const { return rightX - leftX; }
    void SetPageEnabled(bool b) { pageEnabled = b; }
    void SetTabEnabled(bool b);
    void SetTabVisible(bool b);
    // The page window while it exists, else null.
    QWidget* GetSafeWnd() const { return pageWindow.data(); }
    QLabel* Label() const { return label_.data(); }

    QPointer<QWidget> pageWindow; // not owned
    bool pageEnabled = true;      // page enabled when the tab becomes active
    bool tabEnabled = true;       // tab can be activated; label greyed otherwise
    bool tabVisible = true;       // tab drawn and activatable; label hidden otherwise
    int leftX = 0;                // written by painting
    int rightX = 0;

private:
    QPointer<QLabel> label_;
};

// The tab window. Pages are views created by class name or static splitters; only the active page
// is shown (and enabled). Tabs switch on release of the left button over an enabled, visible tab.
class TPradel : public QWidget, public platform::TabWindowClass {
    Q_OBJECT
public:
    explicit TPradel(QWidget* parent = nullptr);
    ~TPradel() override;

    // Places the window in its parent (a frame takes it as its client) and lays the pages out.
    bool Create(QWidget* parent);

    virtual void ResizeTabs(int cx, int cy);
    // New tab whose page is the given splitter, created here with rows by cols panes; null on failure.
    virtual TTabPage* AddSplitterTab(const std::string& label, int rows, int cols, platform::StaticSplitter* splitter,
                                     int id = 0);
    // New tab whose page is a new window of the class; null when it cannot be created.
    virtual TTabPage* AddViewTab(const std::string& label, const std::string& viewClass,
                                 const platform::CreateContext* context);
    // Index of the tab under the point (client coordinates), -1 for none.
    virtual int HitTest(const QPoint& p) { return HitTest(p.x(), p.y()); }
    virtual int HitTest(int x, int y);
    // Switches the visible page; false for -1, an index past the end, a disabled or hidden tab, or a
    // switch vetoed by CanSetActiveTab. With activateView the new page's view becomes the frame's
    // active view.
    virtual bool SetActiveTab(int index, bool activateView);
    // Hook asked before a switch; true here.
    virtual bool CanSetActiveTab(QWidget* oldPage, QWidget* newPage);
    // Hook called after a switch; does nothing here.
    virtual void OnTabActivated(QWidget* oldPage, QWidget* newPage);

    // Appends a tab for an existing window.
    TTabPage* AddTab(QWidget* page, const std::string& label);
    int GetActiveTab() const { return active_; }
    int GetTabCount() const { return static_cast<int>(tabs_.size()); }
    TTabPage* GetTabPage(int index) const; // null past the end
    int GetTabIndex(QWidget* page) const;  // -1 when none
    QWidget* GetPageWindow(int index) const;
    std::string GetTabLabel(int index) const;
    void SetTabLabel(int index, const std::string& text);
    void EnablePage(int index, bool b);
    // Refused (false) for the active tab or an index out of range.
    bool EnableTab(int index, bool b);
    bool ShowTab(int index, bool b);
    bool IsTabEnabled(int index) const;
    bool IsTabVisible(int index) const;
    int GetTabsWidth() const;
    // 0 tabs on top, 1 at the bottom; takes effect at the next layout and paint.
    void SetTabPosition(int position) { position_ = position; }
    int GetTabPosition() const { return position_; }
    void SetFont(const QFont& font);
    const QFont& TabFont() const { return tabFont_; }
    void InvalidateTabs();

    // The control id given to a page window created by AddViewTab (13576 + tabs before it).
    static int PageControlId(QWidget* page);

    // Makes the window (a view, the active pane of a splitter, or the active page of a tab window)
    // the frame's active view. True when a view was activated directly (false for a splitter, so
    // that an enclosing splitter goes on with its further panes).
    static bool ActivateViewIn(platform::FrameWnd* frame, QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Appends the tab for a new page; pages after the first start hidden and disabled.
    TTabPage* AttachPage(QWidget* page, const std::string& label);
    // Measures the labels and writes each tab's extent, as painting does.
    void PlaceTabs(std::vector<vfx::TabExtent>* out = nullptr);

    QFont tabFont_;
    int active_ = 0;
    bool resizing_ = false;
    std::vector<std::unique_ptr<TTabPage>> tabs_;
    int position_ = vfx::kTabsBottom;
};

// The framework's form view: controls are built by the derived class; enabling the form enables or
// disables every control in it (nested ones included), and SetFont sets one font on all of them.
class TVisualFormView : public QWidget, public platform::View {
    Q_OBJECT
public:
    explicit TVisualFormView(QWidget* parent = nullptr);
    void SetFont(const QFont& font);

protected:
    void changeEvent(QEvent* event) override;
};

class TVisualElement : public vfx::ElementNode {
public:
    // Type 6: a single view filling the frame.
    TVisualElement(int id, platform::CreateContext* context, const std::string& viewClass);
    // Type 4 (class is a tab window class) or 5 (a view class): a tab window or a view as one tab.
    TVisualElement(int id, const std::string& title, platform::CreateContext* context, const std::string& cls,
                   unsigned flags = 0);
    // Type 1: a static splitter of rows by cols in the frame or as one tab.
    TVisualElement(int id, const std::string& title, int rows, int cols, platform::CreateContext* context,
                   unsigned flags = 0);
    // Type 2: a view (or tab window) in pane (row, col) of the parent splitter, initial size cx by cy.
    TVisualElement(int id, int row, int col, platform::CreateContext* context, const std::string& cls, int cx, int cy,
                   unsigned flags = 0);
    // Type 3: a static splitter of rows by cols nested in pane (row, col) of the parent splitter.
    TVisualElement(int id, int row, int col, int rows, int cols, platform::CreateContext* context, unsigned flags = 0);

    int GetId() const { return id; }
    int GetType() const { return type; }
    QWidget* GetWnd() const { return window_.data(); }
    QWidget* GetSafeWnd() const { return window_.data(); }
    QWidget* GetParentWnd() const { return parentWindow_.data(); }
    std::string GetTitle() const { return title_; }
    std::string GetDescription() const { return description_; }
    void SetDescription(const std::string& d) { description_ = d; }
    const std::string& GetClassName() const { return class_; }
    TVisualFramework* GetFramework() const { return framework_; }
    TVisualElement* GetParent() const { return static_cast<TVisualElement*>(parent); }
    void SetHotKey(char key) { hotkey = key; }
    char GetHotKey() const { return hotkey; }

    // Forwarders to the framework operations of the same name.
    bool Activate();
    bool SetActiveTab();
    bool Enable(bool b);
    bool EnableTab(bool b);
    bool ShowTab(bool b);
    bool IsEnabled(bool& result);
    bool IsTabEnabled(bool& result);
    bool IsTabVisible(bool& result);
    bool IsTab();
    bool IsTabWindow();
    bool IsPane();
    bool IsSplitter();
    bool IsView();

private:
    friend class TVisualFramework;
    // The fields every element type sets, and the check of the creation context.
    TVisualElement(int type, int id, platform::CreateContext* context, const std::string& cls, unsigned flags);
    void CheckStyle() const;

    QPointer<QWidget> window_;
    QPointer<QWidget> parentWindow_;
    std::string title_;
    std::string description_;
    int rows_ = 0, cols_ = 0;
    int row_ = 0, col_ = 0;
    platform::CreateContext* context_ = nullptr; // not owned; cleared once CreateElements has run
    std::string class_;
    int cx_ = 0, cy_ = 0;
    TVisualFramework* framework_ = nullptr;
};

class TVisualFramework {
public:
    TVisualFramework();
    virtual ~TVisualFramework();
    TVisualFramework(const TVisualFramework&) = delete;
    TVisualFramework& operator=(const TVisualFramework&) = delete;

    // Registers the root. The framework takes the element in every case: the result is the
    // registered element, or null when it was refused (a type other than 1, 4 or 6, a duplicate id),
    // and a refused element is freed. One root is expected; further roots are created in order.
    TVisualElement* AddElement(std::unique_ptr<TVisualElement> root);
    // Registers a child under a parent; null when refused (type pair not allowed, duplicate id), and
    // a refused element is freed.
    TVisualElement* AddChildElement(TVisualElement* parent, std::unique_ptr<TVisualElement> child);

    // Creates every window of the tree in the frame, then activates the first focusable element in
    // ascending id. False (after the trace "Create visual object failed!") when a root cannot be
    // created. In an MDI child frame Ctrl+Tab is switched off.
    virtual bool CreateElements(platform::FrameWnd* frame);
    // Destroys the splitter and tab windows of the tree and deletes every element.
    virtual void Destroy();
    // Factory for the splitters of types 1 and 3 (not yet created).
    virtual platform::StaticSplitter* CreateSplitter(int id);
    // Keyboard navigation for a key press delivered to a widget: Alt+hotkey activates the element,
    // Ctrl+Tab / Ctrl+Shift+Tab step through the tabs around the focused view. True when used.
    virtual bool ProcessMessage(QObject* receiver, QEvent* event);

    bool ActivateElement(TVisualElement* e);
    bool SetActiveTab(TVisualElement* e);
    bool Enable(TVisualElement* e, bool b);
    bool EnableTab(TVisualElement* e, bool b);
    bool ShowTab(TVisualElement* e, bool b);
    bool IsEnabled(TVisualElement* e, bool& result);
    bool IsTabEnabled(TVisualElement* e, bool& result);
    bool IsTabVisible(TVisualElement* e, bool& result);
    bool IsTab(TVisualElement* e);
    bool IsTabWindow(TVisualElement* e);
    bool IsPane(TVisualElement* e);
    bool IsSplitter(TVisualElement* e);
    bool IsView(TVisualElement* e);

    platform::FrameWnd* GetFrame() const { return frame_.data(); }
    platform::FrameWnd* GetSafeFrame() const { return frame_.data(); }
    QWidget* GetWnd(int id) const;
    int GetId(QWidget* w) const;
    TVisualElement* GetElement(int id) const;
    TVisualElement* GetElement(QWidget* w) const;
    TVisualElement* GetActiveElement() const;
    TVisualElement* GetActiveTab(TVisualElement* tabWindowElement) const;
    int GetCount() const { return tree_.Count(); }
    void SetFont(const QFont& font);
    void EnableCtrlTab(bool b) { ctrlTab_ = b; }
    bool IsCtrlTabEnabled() const { return ctrlTab_; }

private:
    bool CreateElement(QWidget* parent, TVisualElement* e);
    void CreateChildren(QWidget* window, TVisualElement* e);
    void SetElementStyle(TVisualElement* e);
    void DestroyElement(TVisualElement* e);
    bool CanFocus(TVisualElement* e) const;
    std::vector<TVisualElement*> Elements() const;

    QPointer<platform::FrameWnd> frame_;
    vfx::ElementTree tree_;
    bool ctrlTab_ = true;
};
