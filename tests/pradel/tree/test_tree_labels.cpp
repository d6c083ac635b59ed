// What a click on each kind of structure-tree item selects, over the labels the solver-input writer
// and the material dialog add, the categories and the root.
#include "pradel/views/TreeLabels.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using tree::TreeClick;

namespace {
TreeClick Acts(int kind) { return {true, kind, false, 0}; }
TreeClick Selects(int kind, int item) { return {true, kind, true, item}; }
} // namespace

TEST(TreeLabels, ClickDecisionForEveryKindOfItem)
{
    struct Case {
        std::string label, parent;
        TreeClick expected;
    };
    const Case cases[] = {
        // The four writer formats.
        {tree::WallSubstructureLabel(2, 1), "부분구조", Selects(300, 2)},
        {tree::WallSubstructureLabel(12, 3), "부분구조", Selects(300, 12)},
        {tree::SlabSubstructureLabel(5), "부분구조", Selects(300, 0)},
        {tree::WallSuperElementLabel(3), "슈퍼요소", Selects(301, 3)},
        {tree::WallSuperElementLabel(147), "슈퍼요소", Selects(301, 147)},
        {tree::SlabSuperElementLabel(4), "슈퍼요소", Selects(301, 0)},
        // A material or a section changes only the display kind.
        {"C240", "재료", Acts(302)},
        {"S1", "단면", Acts(303)},
        // A category, the root and empty space change nothing.
        {"재료", "DEFINITION", TreeClick{}},
        {"부분구조", "DEFINITION", TreeClick{}},
        {"DEFINITION", "", TreeClick{}},
        {"", "", TreeClick{}},
        // The category comparison ignores case.
        {"x", "definition", TreeClick{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree::DecideTreeClick(c.label, c.parent), c.expected) << c.label << " / " << c.parent;
}

TEST(TreeLabels, WriterFormatsAreTheDocumentedTexts)
{
    EXPECT_EQ(tree::WallSubstructureLabel(2, 1), "부분구조2 (1층 벽면)");
    EXPECT_EQ(tree::SlabSubstructureLabel(5), "부분구조5 (바닥판)");
    EXPECT_EQ(tree::WallSuperElementLabel(3), "슈퍼요소3 (벽면)");
    EXPECT_EQ(tree::SlabSuperElementLabel(4), "슈퍼요소4 (바닥판)");
}

TEST(TreeLabels, MalformedLabelsGiveAllItemsNotGarbage)
{
    // No digit where the number belongs, no "(" at all, a number too large for an int.
    EXPECT_EQ(tree::SubstructureNumber("부분구조x (1층 벽면)"), 0);
    EXPECT_EQ(tree::SubstructureNumber("부분구조7 벽면"), 0);
    EXPECT_EQ(tree::SubstructureNumber("부분구조99999999999 (1층 벽면)"), INT_MAX);
    EXPECT_EQ(tree::SuperElementNumber("슈퍼요소 (벽면)"), 0);
    EXPECT_EQ(tree::SuperElementNumber("슈퍼요소3(벽면)"), 0); // the writer's blank is part of the marker
}
