// Reading of the definition blocks "DEFINE SUBSTRUCTURE" and "DEFINE SUPER ELEMENT": every sub-section,
// copies with the coordinate search, boundary codes and numbering, and the input errors that name the
// block (bad ids, placements that do not fit their definition, rigid beams ending inside it).
#include "../InputReading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DefinitionReaders = kelotest::InputReadingTest;

const std::string kTables = "CONTROL DATA\n1 0 CM TON 0\nEND\n"
                            "MATERIAL\n1 CONC 0.5 0 20000 0.2 0\nEND\n"
                            "SECTION\n1 COL 1 100 0 0 10 20 30\nEND\n";

} // namespace

TEST_F(DefinitionReaders, SuperElementWithEverySubsection)
{
    // Nodes 1-3 along X at y = 0 and 4-6 at y = 100 (NCOPY). The shell 1-2-5-4 is copied once along X
    // (corners 2, 3, 6 and 5 exist) and once more (corners 3 and 6 exist; the other two corners are new,
    // the first 0.00005 from node 7 and so found, the second 0.0002 off and so appended).
    const std::string text =
        kTables + "DEFINE SUPER ELEMENT\n"
                  "[ NEW SUPER ELEMENT ] 99\n1\n"
                  "[ NODE COORDINATES ]\n//ID X Y Z NCOPY DX DY DZ\n1 0 0 0 2 100 0 0\n4 0 100 0 2 100 0 0\n"
                  "7 300.00005 0.00005 0 0 0 0 0\n8 300.0002 100 0 0 0 0 0\n[ END OF NODE DATA ]\n"
                  "[ SHELL DATA ]\n1 1 2 5 4 1 10 2 100 0 0\n[ END OF SHELL DATA ]\n"
                  "[ Q4ELE DATA ]\n1 1 2 5 4 1 20 0 0 0 0\n[ END ]\n"
                  "MEMBER DATA\n1 1 1 2 2 1 1 0\nEND\n"
                  "SPRING MEMBER\n2 3 1 2 3 4 5 6\nEND\n"
                  "MASS DATA\n5 1 2 3 4 5 6\nEND\n"
                  "ASSIGN SUPER ELEMENT (not in a super element: skipped whole)\n1 2 1 2 1 0 0 0 0\nEND\n"
                  "[ CONDENSATION INFO ]\n5\n2\n[ END OF CONDENSATION INFO ]\n"
                  "VIRTUAL RIGID BEAM\n//IRLS JRLS MAT SEC LOCAL_ANG NUM N1 N2 ...\n1 1 1 1 0 3 5\n 4 2\nEND\n"
                  "END OF DEFINE SUPER ELEMENT\n";
    auto a = Read(text);
    EXPECT_EQ(a->nNode, 0); // nothing of the block reaches the model
    ASSERT_EQ(a->supEles.size(), 1u);
    const CSupEle& e = a->supEles[0];
    EXPECT_EQ(e.id, 1); // from the id line, not the NEW line
    EXPECT_EQ(e.analysisType, 1);
    EXPECT_EQ(e.materials, &a->materials);
    ASSERT_EQ(e.nodes.size(), 9u); // 8 read + 1 appended by the second copy
    EXPECT_DOUBLE_EQ(e.nodes[8].x, 300.0);
    EXPECT_DOUBLE_EQ(e.nodes[8].y, 100.0);
    EXPECT_EQ(e.nodes[8].id, 9);
    ASSERT_EQ(e.shells.size(), 3u);
    int c[4];
    e.shells[1].GetNodes(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{2, 3, 6, 5}));
    e.shells[2].GetNodes(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{3, 7, 9, 6}));
    EXPECT_EQ(e.shells[2].id, 3);
    EXPECT_EQ(e.q4Elements.size(), 1u);
    EXPECT_EQ(e.members.size(), 1u);
    EXPECT_EQ(e.springMembers.size(), 1u);
    ASSERT_EQ(e.masses.size(), 1u);
    EXPECT_EQ(e.masses[0].node, 5);
    EXPECT_EQ(e.rigidBeams.size(), 1u);
    EXPECT_EQ(e.segmentMembers.size(), 2u);
    EXPECT_EQ(e.chordMembers.size(), 1u);

    // CONDENSATION 5, 2: node 5 carries boundary numbers 1..6, node 2 7..12; the others, the appended
    // node 9 included, are numbered node by node.
    EXPECT_EQ(e.nb, 12);
    ASSERT_EQ(e.dofTable.size(), 9u);
    EXPECT_EQ(e.dofTable[4], (CDefinition::CodeRow{-1, -2, -3, -4, -5, -6}));
    EXPECT_EQ(e.dofTable[1], (CDefinition::CodeRow{-7, -8, -9, -10, -11, -12}));
    EXPECT_EQ(e.dofTable[0], (CDefinition::CodeRow{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(e.dofTable[2], (CDefinition::CodeRow{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(e.dofTable[8], (CDefinition::CodeRow{37, 38, 39, 40, 41, 42}));
    EXPECT_EQ(e.ni, 42);
}

TEST_F(DefinitionReaders, SubstructurePlacesSuperElementsWithCopies)
{
    // The super element is defined after the substructure that places it. Its three placements (NCOPY
    // 2, shift 0 200 0, record over two lines) find the nodes at y = 200 and append those at y = 400.
    const std::string text =
        kTables +
        "DEFINE SUBSTRUCTURE\n"
        "// a comment line\n"
        "NEW SUBSTRUCTURE\n1\n"
        "Q4ELE DATA (not in a substructure: skipped whole)\n1 1 2 3 4 1 20 0 0 0 0\nEND\n"
        "NODE COORDINATES\n1 0 0 0 1 100 0 0\n3 0 200 0 1 100 0 0\nEND\n"
        "ASSIGN SUPER ELEMENT\n7 2 1\n 2 1 2 0 200 0 trailing words\n// between records\n10 2 3 4 1 0 0 0 0\nEND\n"
        "CONDENSATION\n1\n2\nEND\n"
        "NEW SUBSTRUCTURE\n2\n"
        "END OF DEFINE SUBSTRUCTURE\n"
        "DEFINE SUPER ELEMENT\nNEW SUPER ELEMENT\n1\nNODE COORDINATES\n1 0 0 0 1 100 0 0\nEND\n"
        "CONDENSATION\n1\n2\nEND\nEND OF DEFINE SUPER ELEMENT\n";
    auto a = Read(text);
    ASSERT_EQ(a->subStrs.size(), 2u);
    const CSubStr& s = a->subStrs[0];
    ASSERT_EQ(s.supAssInfos.size(), 4u);
    const int ids[4] = {7, 8, 9, 10};
    const std::vector<int> lists[4] = {{1, 2}, {3, 4}, {5, 6}, {3, 4}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(s.supAssInfos[p].id, ids[p]);
        EXPECT_EQ(s.supAssInfos[p].supEleId, 1);
        EXPECT_EQ(s.supAssInfos[p].nodeIds, lists[p]) << p;
    }
    ASSERT_EQ(s.nodes.size(), 6u);
    EXPECT_DOUBLE_EQ(s.nodes[5].x, 100.0);
    EXPECT_DOUBLE_EQ(s.nodes[5].y, 400.0);
    // Appended nodes have rows and equations.
    ASSERT_EQ(s.dofTable.size(), 6u);
    EXPECT_EQ(s.nb, 12);
    EXPECT_EQ(s.ni, 24);
    EXPECT_EQ(s.dofTable[5], (CDefinition::CodeRow{19, 20, 21, 22, 23, 24}));
    // An empty definition: no nodes, no boundary, nothing internal.
    EXPECT_EQ(a->subStrs[1].id, 2);
    EXPECT_EQ(a->subStrs[1].ni, 0);
    EXPECT_EQ(a->subStrs[1].nb, 0);
}

TEST_F(DefinitionReaders, InputErrorsNameTheBlock)
{
    const std::string se2 = "DEFINE SUPER ELEMENT\nNEW SUPER ELEMENT\n1\nNODE COORDINATES\n1 0 0 0 1 100 0 0\nEND\n"
                            "CONDENSATION\n1\n2\nEND\nEND OF DEFINE SUPER ELEMENT\n"; // 2 boundary nodes
    const std::string ss = "DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n1\nNODE COORDINATES\n1 0 0 0 2 100 0 0\nEND\n";
    struct Case {
        std::string text, message;
    } cases[] = {
        {kTables + "DEFINE SUBSTRUCTURE\nCONDENSATION\n1\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:11: DEFINE SUBSTRUCTURE: \"CONDENSATION\" before the first \"NEW SUBSTRUCTURE\""},
        {kTables + ss + "CONDENSATION\n1\nEND\nCONDENSATION\n2\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:19: DEFINE SUBSTRUCTURE / CONDENSATION: a second CONDENSATION sub-section in substructure 1"},
        {kTables + ss + "CONDENSATION\n1\n1\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:18: DEFINE SUBSTRUCTURE / CONDENSATION: node 1 is listed twice"},
        {kTables + ss + "CONDENSATION\n4\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:17: DEFINE SUBSTRUCTURE / CONDENSATION: node 4 does not exist (3 nodes read so far)"},
        {kTables + ss + "CONDENSATION\n1\nEND\nNODE COORDINATES\n4 0 9 0 0 0 0 0\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:19: DEFINE SUBSTRUCTURE / NODE COORDINATES: NODE COORDINATES after CONDENSATION"},
        {kTables +
             "DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n1\nNODE COORDINATES\n1 0 0 0 0 0 0 0\n3 1 0 0 0 0 0 0\nEND\n",
         "Kelo_Input:15: DEFINE SUBSTRUCTURE / NODE COORDINATES: node id 3 out of sequence (expected 2)"},
        {kTables + ss + "SHELL DATA\n1 1 2 3 2 1 10 0 0 0 0\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:17: DEFINE SUBSTRUCTURE / SHELL DATA: shell 1: "},
        // the end nodes of a rigid beam must be boundary nodes (node 3 is internal)
        {kTables + ss +
             "VIRTUAL RIGID BEAM\n1 1 1 1 0 3 1 2 3\nEND\nCONDENSATION\n1\n2\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:16: DEFINE SUBSTRUCTURE: substructure 1: virtual rigid beam 1 ends at node 3, which is not a "
         "boundary node (CONDENSATION)"},
        // placements that do not fit their definition, checked once the whole input is read
        {kTables + ss +
             "ASSIGN SUPER ELEMENT\n1 3 1 2 3 1 0 0 0 0\nEND\nCONDENSATION\n1\nEND\nEND OF DEFINE SUBSTRUCTURE\n" + se2,
         "Kelo_Input:17: DEFINE SUBSTRUCTURE / ASSIGN SUPER ELEMENT: placement 1 lists 3 nodes, but super element 1 "
         "has 2 boundary nodes"},
        {kTables + ss + "ASSIGN SUPER ELEMENT\n1 2 1 2 2 0 0 0 0\nEND\nEND OF DEFINE SUBSTRUCTURE\n" + se2,
         "Kelo_Input:17: DEFINE SUBSTRUCTURE / ASSIGN SUPER ELEMENT: placement 1 names super element 2, which is not "
         "defined"},
        {kTables + "NODE COORDINATES\n1 0 0 0 0 0 0 0\nEND\nASSIGN SUBSTRUCTURE\n5 1 1 1 0 0 0 0\nEND\n" + ss +
             "CONDENSATION\n1\n2\nEND\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:14: ASSIGN SUBSTRUCTURE: placement 5 lists 1 nodes, but substructure 1 has 2 boundary nodes"},
    };
    for (const Case& c : cases) {
        const std::string m = Error(c.text);
        EXPECT_EQ(m.substr(0, c.message.size()), c.message) << c.text;
    }
}
