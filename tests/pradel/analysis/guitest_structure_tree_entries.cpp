// The writer rebuilds the generated entries of the real structure tree: materials removed and not
// added back, one entry per substructure and super element, the same after a second write.
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/DummyTree.h"
#include "pradel/views/EstViewState.h"
#include "pradel/views/StructureTreeEntries.h"

#include "tests/platform/GuiTestGuard.h"
#include "tests/pradel/analysis/MeshedBox.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Labels(const QTreeWidgetItem* group)
{
    std::vector<std::string> out;
    for (int i = 0; i < group->childCount(); ++i) out.push_back(group->child(i)->text(0).toStdString());
    return out;
}

TEST(StructureTreeEntries, WriterRebuildsTheGeneratedEntries)
{
    CDummyTree tree;
    tree.AddMaterialItem("C240");
    tree.AddSuperElementItem("stale");
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    StructureTreeEntries entries(tree);
    platform::ScriptedMessages msgs;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(solverinput::EncodeSolverInput(doc, EstViewState{}, &entries, msgs).ok);
        EXPECT_EQ(tree.Materials()->childCount(), 0);
        EXPECT_EQ(Labels(tree.Substructures()),
                  (std::vector<std::string>{"부분구조1 (1층 벽면)", "부분구조2 (바닥판)"}));
        EXPECT_EQ(Labels(tree.SuperElements()),
                  (std::vector<std::string>{"슈퍼요소1 (벽면)", "슈퍼요소2 (벽면)", "슈퍼요소3 (벽면)",
                                            "슈퍼요소4 (벽면)", "슈퍼요소5 (바닥판)"}));
        EXPECT_TRUE(tree.SuperElements()->isExpanded());
    }
    EXPECT_TRUE(msgs.All().empty());
}

} // namespace

SUITE_GUI_TEST_MAIN()
