// Rules of the layout framework without windows: type pairs, the id registry and ownership, focus
// choice, hotkey matching, the activation chain and Ctrl+Tab stepping.
#include "framework/LayoutCore.h"

#include <gtest/gtest.h>

using namespace vfx;

namespace {
// Counts the Node objects alive at this moment. The constructor and destructor keep it in step, so
// a test can prove that a refused element was really deleted and not just left out of the tree.
int g_alive = 0;
struct Node : ElementNode {
    Node(int id_, int type_, char key = 0)
    {
        id = id_;
        type = type_;
        hotkey = key;
        ++g_alive;
    }
    // Runs also when the tree deletes a node through its ElementNode pointer, because the base
    // destructor is virtual. Without that the count would never fall.
    ~Node() override { --g_alive; }
};
std::unique_ptr<ElementNode> N(int id, int type, char key = 0) { return std::make_unique<Node>(id, type, key); }
} // namespace

TEST(LayoutRules, RootTypesAndParentChildPairs)
{
    // The loop includes 0 and 7, the values just outside the range 1 to 6 of the pair table below,
    // so types beyond both ends must be refused as well.
    for (int t = 0; t <= 7; ++t) EXPECT_EQ(IsRootTypeAllowed(t), t == 1 || t == 4 || t == 6) << t;
    const struct {
        int parent;
        std::vector<int> allowed;
    } cases[] = {{4, {1, 4, 5}}, {1, {2, 3}}, {3, {2, 3}}, {5, {1}}, {2, {1, 2, 3, 4, 5, 6}}, {6, {1, 2, 3, 4, 5, 6}}};
    // Each of the six parent types is tried with all six child types. All 36 pairs are checked, so
    // a pair that is wrongly allowed fails just like one that is wrongly refused.
    for (const auto& c : cases)
        for (int child = 1; child <= 6; ++child) {
            bool expected = std::find(c.allowed.begin(), c.allowed.end(), child) != c.allowed.end();
            EXPECT_EQ(IsChildTypeAllowed(c.parent, child), expected) << c.parent << " > " << child;
        }
}

TEST(LayoutRules, DuplicateIdsAndBadPairsAreRefusedAndFreed)
{
    // The counter is shared by the whole test program, so it starts from zero here whatever ran
    // before.
    g_alive = 0;
    {
        // The inner block destroys the tree and the local node before the last check, which can
        // then demand a count of exactly zero.
        ElementTree tree;
        ElementNode* root = tree.AddRoot(N(1, kTypeSplitter));
        ASSERT_NE(root, nullptr);
        ElementNode* pane = tree.AddChild(root, N(2, kTypePane));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(g_alive, 2);

        EXPECT_EQ(tree.AddChild(root, N(2, kTypePane)), nullptr);    // duplicate id
        EXPECT_EQ(tree.AddChild(root, N(3, kTypeTabView)), nullptr); // 5 under a splitter
        EXPECT_EQ(tree.AddRoot(N(4, kTypePane)), nullptr);           // 2 cannot be a root
        EXPECT_EQ(tree.AddRoot(N(1, kTypeTabWindow)), nullptr);      // duplicate root id
        EXPECT_EQ(tree.AddChild(nullptr, N(5, kTypePane)), nullptr);
        EXPECT_EQ(g_alive, 2); // every refused element freed
        EXPECT_EQ(tree.Count(), 2);
        EXPECT_EQ(root->children.size(), 1u);
        EXPECT_EQ(tree.Find(2), pane);
        EXPECT_EQ(pane->parent, root);

        // A child under an unregistered parent is still registered (and owned by the tree).
        Node loose(50, kTypeTabWindow);
        // Four nodes are alive after this call: root, pane, loose and 51. Clear frees the three
        // registered ones and leaves loose, which lives on the stack and must not be deleted by
        // the tree.
        EXPECT_NE(tree.AddChild(&loose, N(51, kTypeTabView)), nullptr);
        EXPECT_EQ(tree.Count(), 3);

        tree.Clear();
        EXPECT_TRUE(tree.Empty());
        EXPECT_EQ(g_alive, 1);                                  // only the caller's own node
        // Id 1 was refused as a duplicate above. It is accepted now, so Clear must empty the id
        // registry along with the nodes.
        EXPECT_NE(tree.AddRoot(N(1, kTypeTabWindow)), nullptr); // refillable after clearing
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(LayoutRules, FocusGoesToTheSmallestFocusableIdWhateverTheRegistrationOrder)
{
    ElementTree tree;
    ElementNode* root = tree.AddRoot(N(9, kTypeSplitter));
    tree.AddChild(root, N(7, kTypePane));
    tree.AddChild(root, N(3, kTypePane));
    tree.AddChild(root, N(5, kTypeNestedSplitter));
    // Refuses the root and the nested splitter 5, which leaves panes 7 and 3. Pane 3 wins although
    // it was added after 7.
    auto viewsOnly = [](ElementNode& e) { return e.type == kTypePane; };
    EXPECT_EQ(FirstFocusable(tree, viewsOnly)->id, 3);
    auto none = [](ElementNode&) { return false; };
    EXPECT_EQ(FirstFocusable(tree, none), nullptr);
}

TEST(LayoutRules, HotkeysMatchKeyCodesWidenedWithSign)
{
    EXPECT_TRUE(HotkeyMatches('1', 0x31));
    EXPECT_TRUE(HotkeyMatches('Z', 0x5A));
    EXPECT_FALSE(HotkeyMatches('a', 0x41)); // lower case never matches a letter key
    EXPECT_FALSE(HotkeyMatches('1', 0x32));
    // Zero is Node's default key and stands for no hotkey, so it must not match even a key code of
    // 0.
    EXPECT_FALSE(HotkeyMatches(0, 0));
    EXPECT_FALSE(HotkeyMatches(static_cast<char>(0xE9), 0xE9)); // sign-widened to -23

    ElementTree tree;
    ElementNode* root = tree.AddRoot(N(1, kTypeTabWindow));
    tree.AddChild(root, N(4, kTypeTabView, '2'));
    tree.AddChild(root, N(2, kTypeTabView, '2'));
    tree.AddChild(root, N(3, kTypeTabView, '3'));
    std::vector<int> asked;
    // Notes each element it is asked about before answering, so the test can check the order of
    // the walk as well as its result.
    auto refuse2 = [&](ElementNode& e) {
        asked.push_back(e.id);
        return e.id != 2;
    };
    // Walked in ascending id; the first that accepts takes the key.
    EXPECT_EQ(FindHotkeyTarget(tree, '2', refuse2)->id, 4);
    // Element 2 was added after 4 but is asked first. Element 3 is missing from the list because
    // its hotkey differs, so the callback is consulted only for elements whose key matches.
    EXPECT_EQ(asked, (std::vector<int>{2, 4}));
    EXPECT_EQ(FindHotkeyTarget(tree, '9', refuse2), nullptr);
}

TEST(LayoutRules, ActivationChainRunsFromTheElementToTheRoot)
{
    ElementTree tree;
    ElementNode* root = tree.AddRoot(N(1, kTypeSplitter));
    ElementNode* pane = tree.AddChild(root, N(3, kTypePane));
    ElementNode* split = tree.AddChild(pane, N(5, kTypeSplitter));
    ElementNode* leaf = tree.AddChild(split, N(6, kTypePane));
    std::vector<int> ids;
    for (ElementNode* e : ChainToRoot(leaf)) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<int>{6, 5, 3, 1}));
}

TEST(LayoutRules, CtrlTabStepsSkipRefusedTabsAndWrapBothWays)
{
    std::vector<int> tried;
    // Builds a callback that accepts only the tab indexes in ok and logs each index it is offered.
    // The inner lambda copies ok, since the parameter is gone once the outer one returns, but
    // refers to tried, which outlives it.
    auto accept = [&](std::vector<int> ok) {
        return [&tried, ok](int n) {
            tried.push_back(n);
            return std::find(ok.begin(), ok.end(), n) != ok.end();
        };
    };
    EXPECT_EQ(StepTabs(3, 4, false, accept({0, 1, 2, 3})), 0); // wraps count to 0
    EXPECT_EQ(StepTabs(0, 4, true, accept({0, 1, 2, 3})), 3);  // wraps -1 to count - 1
    tried.clear();
    EXPECT_EQ(StepTabs(1, 4, false, accept({0})), 0); // 2 and 3 refused (disabled, hidden or vetoed)
    EXPECT_EQ(tried, (std::vector<int>{2, 3, 0}));
    tried.clear();
    // Going back from 2 offers 1, 0 and then 3. The starting tab itself is never offered, and
    // reaching it again ends the loop.
    EXPECT_EQ(StepTabs(2, 4, true, accept({})), 2); // nobody accepts: back at the start
    EXPECT_EQ(tried, (std::vector<int>{1, 0, 3}));
    tried.clear();
    // With a single tab the first step already lands on the start, so the callback is not called
    // at all.
    EXPECT_EQ(StepTabs(0, 1, false, accept({0})), 0);
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(StepTabs(0, 0, false, accept({0})), 0);
}

TEST(LayoutRules, TraceSinkReceivesChecks)
{
    std::vector<std::string> lines;
    SetTraceSink([&](const std::string& s) { lines.push_back(s); });
    // The condition is false on purpose. The check must report its own expression text and let
    // execution go on to the next line.
    VFX_CHECK(1 + 1 == 3);
    Trace("Create visual object failed!\n");
    // The sink refers to the local vector, so it has to be removed before the test returns. Doing
    // it ahead of the ASSERT matters, because a failed ASSERT leaves the function at once.
    SetTraceSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("1 + 1 == 3"), std::string::npos);
    EXPECT_EQ(lines[1], "Create visual object failed!\n");
}
