/*
 * Keeps the elements of a window layout in a tree and decides which of them gets the focus, a
 * hotkey or the next tab step. The registry owns the nodes, while the roots, parent links and
 * child lists are plain pointers into it, so Clear invalidates them all together. The navigation
 * functions walk the tree in ascending id and leave the real work to callbacks, whose result says
 * whether the search goes on. Refused registrations and failed checks are reported through Trace.
 */
#include "framework/LayoutCore.h"

#include <cstdio>

namespace vfx {

bool IsRootTypeAllowed(int type) { return type == kTypeSplitter || type == kTypeTabWindow || type == kTypeSingleView; }

bool IsChildTypeAllowed(int parentType, int childType)
{
    switch (parentType) {
    case kTypeTabWindow: return childType == kTypeSplitter || childType == kTypeTabWindow || childType == kTypeTabView;
    case kTypeSplitter:
    case kTypeNestedSplitter: return childType == kTypePane || childType == kTypeNestedSplitter;
    case kTypeTabView: return childType == kTypeSplitter;
    // Parents such as a pane (2) or a single view (6) take a child of any type.
    default: return true;
    }
}

ElementNode* ElementTree::AddRoot(std::unique_ptr<ElementNode> root)
{
    if (!root) return nullptr;
    if (!IsRootTypeAllowed(root->type)) {
        VFX_CHECK(IsRootTypeAllowed(root->type));
        return nullptr;
    }
    if (registry_.count(root->id)) {
        Trace("Element id " + std::to_string(root->id) + " already registered\n");
        return nullptr;
    }
    // The raw pointer is taken before the move, which leaves `root` empty.
    ElementNode* e = root.get();
    e->parent = nullptr;
    registry_[e->id] = std::move(root);
    roots_.push_back(e);
    return e;
}

ElementNode* ElementTree::AddChild(ElementNode* parent, std::unique_ptr<ElementNode> child)
{
    if (!parent || !child) return nullptr;
    if (!IsChildTypeAllowed(parent->type, child->type)) {
        VFX_CHECK(IsChildTypeAllowed(parent->type, child->type));
        return nullptr;
    }
    if (registry_.count(child->id)) {
        Trace("Element id " + std::to_string(child->id) + " already registered\n");
        return nullptr;
    }
    ElementNode* e = child.get();
    e->parent = parent;
    // The parent's list holds no ownership; the node lives as long as its entry in the registry.
    parent->children.push_back(e);
    registry_[e->id] = std::move(child);
    return e;
}

ElementNode* ElementTree::Find(int id) const
{
    auto it = registry_.find(id);
    return it == registry_.end() ? nullptr : it->second.get();
}

std::vector<ElementNode*> ElementTree::InIdOrder() const
{
    // The result is a copy of the pointers, so a callback may register elements during a walk
    // without upsetting it. Deleting elements in a callback would leave dangling pointers in the
    // copy.
    std::vector<ElementNode*> out;
    out.reserve(registry_.size());
    for (const auto& [id, e] : registry_) out.push_back(e.get());
    return out;
}

void ElementTree::Clear()
{
    roots_.clear();
    registry_.clear();
}

bool HotkeyMatches(char hotkey, int keyCode)
{
    // The cast gives the same result whether plain char is signed or not: 0xE9 becomes -23 and
    // does not match key code 233. Case counts too, as 'a' (97) does not match 65.
    return hotkey != 0 && static_cast<int>(static_cast<signed char>(hotkey)) == keyCode;
}

std::vector<ElementNode*> ChainToRoot(ElementNode* e)
{
    std::vector<ElementNode*> chain;
    for (; e; e = e->parent) chain.push_back(e);
    return chain;
}

ElementNode* FirstFocusable(const ElementTree& tree, const std::function<bool(ElementNode&)>& canFocus)
{
    for (ElementNode* e : tree.InIdOrder())
        if (canFocus(*e)) return e;
    return nullptr;
}

ElementNode* FindHotkeyTarget(const ElementTree& tree, int keyCode, const std::function<bool(ElementNode&)>& activate)
{
    // `activate` runs only on a matching hotkey, and when it declines, the next element with the
    // same hotkey gets its turn.
    for (ElementNode* e : tree.InIdOrder())
        if (HotkeyMatches(e->hotkey, keyCode) && activate(*e)) return e;
    return nullptr;
}

int StepTabs(int active, int count, bool backwards, const std::function<bool(int)>& trySet)
{
    if (count <= 0) return active;
    const int start = active;
    int n = active;
    for (;;) {
        if (backwards) n = n - 1 < 0 ? count - 1 : n - 1;
        else n = n + 1 >= count ? 0 : n + 1;
        // With 3 tabs and tab 2 active, stepping forwards tries 0, then 1, and ends here at 2. A
        // single active tab ends here at once, without a call to trySet.
        if (n == start) return start;
        if (trySet(n)) return n;
        // A start index outside 0..count-1 is never reached again: stop after one round.
        if ((start < 0 || start >= count) && n == (backwards ? 0 : count - 1)) return start;
    }
}

namespace {
std::function<void(const std::string&)>& Sink()
{
    // Created on first use, so Trace also works during the initialisation of other static objects.
    static std::function<void(const std::string&)> sink;
    return sink;
}
} // namespace

void Trace(const std::string& line)
{
    if (Sink()) {
        Sink()(line);
        return;
    }
#ifndef NDEBUG
    std::fputs(line.c_str(), stderr);
#endif
}

// Setting an empty function removes the sink and brings back the default output.
void SetTraceSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

void CheckFailed(const char* what, const char* file, int line)
{
    Trace(std::string("Check failed: ") + what + " (" + file + ":" + std::to_string(line) + ")\n");
}

} // namespace vfx
