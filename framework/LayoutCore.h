#pragma once
// Window-free part of the layout framework: the element types and their nesting rules, the element
// tree with its id registry (ownership, duplicate ids), and the navigation rules (focus choice,
// Alt-hotkey matching, Ctrl+Tab stepping). TVisualElement and TVisualFramework (VisualFx.h) build on it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vfx {

// Element types.
enum ElementType : int {
    kTypeSplitter = 1,       // static splitter in the frame or as one tab of a tab window
    kTypePane = 2,           // view in one pane of a splitter (may be a tab window taking tab children)
    kTypeNestedSplitter = 3, // static splitter nested in one pane of a splitter
    kTypeTabWindow = 4,      // tab window in the frame or as one tab of a tab window
    kTypeTabView = 5,        // view as one tab of a tab window
    kTypeSingleView = 6,     // single view filling the frame
};

// Style flags, applied once the element's window exists.
enum StyleFlags : unsigned {
    kTabsOnTop = 1,    // tab window: tabs on top (wins over kTabsAtBottom)
    kTabsAtBottom = 2, // tab window: tabs at the bottom
    kActiveTab = 4,    // tab of a tab window: make it the active tab
};

// A root must be a splitter (1), a tab window (4) or a single view (6).
bool IsRootTypeAllowed(int type);
// Under a tab window (4): 1, 4 or 5; under a splitter (1 or 3): 2 or 3; under a tab view (5): 1.
// Pairs under other parent types are not restricted.
bool IsChildTypeAllowed(int parentType, int childType);

// One node of the element tree. The tree owns its registered nodes and deletes them through this
// virtual destructor.
class ElementNode {
public:
    ElementNode() = default;
    ElementNode(const ElementNode&) = delete;
    ElementNode& operator=(const ElementNode&) = delete;
    virtual ~ElementNode() = default;

    int type = 0;
    int id = 0;
    bool enabled = true;
    unsigned flags = 0;
    char hotkey = 0;                    // with Alt activates the element; 0 for none
    ElementNode* parent = nullptr;      // null for a root
    std::vector<ElementNode*> children; // in order of registration
};

// The registry of elements by id (iterated in ascending id) and the list of roots.
class ElementTree {
public:
    ElementTree() = default;
    ElementTree(const ElementTree&) = delete;
    ElementTree& operator=(const ElementTree&) = delete;
    ~ElementTree() { Clear(); }

    // Registers a root. Refused (null result, the element freed) when the element is null, its type
    // cannot be a root, or its id is in use.
    ElementNode* AddRoot(std::unique_ptr<ElementNode> root);
    // Registers a child under a parent (which need not be registered itself). Refused (null result,
    // the child freed) when either is null, the type pair is not allowed, or the child's id is in use.
    ElementNode* AddChild(ElementNode* parent, std::unique_ptr<ElementNode> child);

    ElementNode* Find(int id) const;
    const std::vector<ElementNode*>& Roots() const { return roots_; }
    // Every registered element in ascending id.
    std::vector<ElementNode*> InIdOrder() const;
    int Count() const { return static_cast<int>(registry_.size()); }
    bool Empty() const { return registry_.empty() && roots_.empty(); }
    // Deletes every element and empties the registry and the roots.
    void Clear();

private:
    std::vector<ElementNode*> roots_;
    std::map<int, std::unique_ptr<ElementNode>> registry_;
};

// Alt+key matching: the hotkey, widened with its sign, equals the key code (a digit or an upper-case
// letter, as the key codes are); 0 never matches.
bool HotkeyMatches(char hotkey, int keyCode);

// The element itself first, then its parents up to the root.
std::vector<ElementNode*> ChainToRoot(ElementNode* e);

// The first element in ascending id for which canFocus holds, or null.
ElementNode* FirstFocusable(const ElementTree& tree, const std::function<bool(ElementNode&)>& canFocus);

// The first element in ascending id whose hotkey matches keyCode and that activate accepts, or null.
ElementNode* FindHotkeyTarget(const ElementTree& tree, int keyCode, const std::function<bool(ElementNode&)>& activate);

// Ctrl+Tab stepping over count tabs from the active index: forwards (wrapping count to 0) or
// backwards (wrapping -1 to count - 1), calling trySet for each index until it succeeds or the step
// is back at the start. Returns the index that became active (the start when none did).
int StepTabs(int active, int count, bool backwards, const std::function<bool(int)>& trySet);

// Debug trace and soft precondition checks. Trace lines go to the installed sink; without one they
// go to standard error in debug builds and nowhere in release builds.
void Trace(const std::string& line);
void SetTraceSink(std::function<void(const std::string&)> sink);
void CheckFailed(const char* what, const char* file, int line);

} // namespace vfx

// A precondition check: reports through the trace and goes on (never aborts).
#define VFX_CHECK(cond) ((cond) ? (void)0 : ::vfx::CheckFailed(#cond, __FILE__, __LINE__))
