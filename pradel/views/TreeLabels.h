#pragma once
// The labels of the structure tree and what a click on one of them selects in the structure view.
// Pure string rules, so that they are checked without a window: the tree widget (DummyTree.h) only
// reads an item's label and its parent's label and applies the decision to the structure view.
#include <climits>
#include <cstdio>
#include <string>

namespace tree {

// The fixed labels of the tree.
inline constexpr const char* kRoot = "DEFINITION";
inline constexpr const char* kMaterials = "재료";
inline constexpr const char* kSections = "단면";
inline constexpr const char* kSubstructures = "부분구조";
inline constexpr const char* kSuperElements = "슈퍼요소";

// Display kinds of the structure view's post-mode picture that a click chooses.
inline constexpr int kShowWallSubstructure = 300;
inline constexpr int kShowSuperElement = 301;
inline constexpr int kShowMaterial = 302;
inline constexpr int kShowSection = 303;

// The labels the solver-input writer adds: a wall substructure of a storey, the slab substructure,
// a wall super element and the slab super element.
inline std::string WallSubstructureLabel(int number, int story)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "부분구조%d (%d층 벽면)", number, story);
    return buf;
}
inline std::string SlabSubstructureLabel(int number)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "부분구조%d (바닥판)", number);
    return buf;
}
inline std::string WallSuperElementLabel(int number)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "슈퍼요소%d (벽면)", number);
    return buf;
}
inline std::string SlabSuperElementLabel(int number)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "슈퍼요소%d (바닥판)", number);
    return buf;
}

namespace detail {
inline void EraseAll(std::string& s, const std::string& what)
{
    if (what.empty()) return;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}
// The decimal number at the start of s; 0 when s does not start with a digit; saturates at INT_MAX.
inline int LeadingNumber(const std::string& s)
{
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}
inline bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
} // namespace detail

// The substructure number of a wall substructure's label ("부분구조2 (1층 벽면)" gives 2); 0 for
// any other label (the slab substructure's among them), which selects all substructures.
inline int SubstructureNumber(std::string label)
{
    if (label.find("벽면") == std::string::npos) return 0;
    detail::EraseAll(label, "벽면");
    detail::EraseAll(label, " ");
    const size_t open = label.rfind('(');
    label = open == std::string::npos ? std::string() : label.substr(0, open);
    detail::EraseAll(label, kSubstructures);
    return detail::LeadingNumber(label);
}

// The super-element number of a wall super element's label ("슈퍼요소3 (벽면)" gives 3); 0 for any
// other label (the slab super element's among them).
inline int SuperElementNumber(std::string label)
{
    if (label.find(" (벽면)") == std::string::npos) return 0;
    detail::EraseAll(label, " (벽면)");
    detail::EraseAll(label, kSuperElements);
    return detail::LeadingNumber(label);
}

// What a click on an item does to the structure view.
struct TreeClick {
    bool acts = false;     // false: the root, a category or empty space; nothing changes
    int displayKind = 0;   // the display kind to set when acts
    bool setsItem = false; // whether the selected item is set as well
    int selectedItem = 0;  // the item to select (0: all items of the kind)
    bool operator==(const TreeClick&) const = default;
};

// The decision for an item with this label whose parent has parentLabel (empty for the root or for
// a click on empty space).
inline TreeClick DecideTreeClick(const std::string& label, const std::string& parentLabel)
{
    TreeClick c;
    if (detail::EqualNoCase(parentLabel, kMaterials)) {
        c.acts = true;
        c.displayKind = kShowMaterial;
    } else if (detail::EqualNoCase(parentLabel, kSections)) {
        c.acts = true;
        c.displayKind = kShowSection;
    } else if (detail::EqualNoCase(parentLabel, kSubstructures)) {
        c.acts = true;
        c.displayKind = kShowWallSubstructure;
        c.setsItem = true;
        c.selectedItem = SubstructureNumber(label);
    } else if (detail::EqualNoCase(parentLabel, kSuperElements)) {
        c.acts = true;
        c.displayKind = kShowSuperElement;
        c.setsItem = true;
        c.selectedItem = SuperElementNumber(label);
    }
    return c;
}

} // namespace tree
