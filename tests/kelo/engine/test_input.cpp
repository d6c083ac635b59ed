// Reading of the solver input: line rules, keyword dispatch, the non-element sections and the
// messages of the validating layer. Each case writes a small "Kelo_Input" into a fresh folder and
// builds the analysis object on it.
#include "../InputReading.h"
#include "kelo/core/InputReader.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using InputTest = kelotest::InputReadingTest;

// The analysis numbers the equations right after reading; the input code of each DOF is still told by
// the sign of its number: negative retained (input -1, free), 0 restrained (input 1), positive
// condensed (input 0).
DofRow InputCodes(const DofRow& numbered)
{
    // The equation number itself is dropped and only its sign is read, so a row numbered {-7, 0,
    // 12, ...} gives the codes {-1, 1, 0, ...}. Tests can then compare restraints without
    // depending on the order in which the equations were numbered.
    DofRow codes{};
    for (size_t d = 0; d < 6; ++d) codes[d] = numbered[d] < 0 ? -1 : numbered[d] == 0 ? 1 : 0;
    return codes;
}

// Three nodes at the corners of a right angle in the plane z = 0, with tabs and leading blanks
// mixed on purpose. The last text line is followed by a blank one, so a section appended to this
// block starts on a line of its own.
const char* const kNodes3 = "[ NODE COORDINATES ]\n"
                            "//ID\tX\tY\tZ\tNCOPY\tDX\tDY\tDZ\n"
                            " 1\t0.000000\t0.000000\t0.000000\t0\t0\t0\t0\n"
                            " 2\t100\t0\t0\t0\t0\t0\t0\n"
                            " 3\t100\t100\t0\t0\t0\t0\t0\n"
                            "[ END OF NODE DATA]\n\n";

} // namespace

// ---------------------------------------------------------------- line rules and dispatch

TEST_F(InputTest, EmptyFileAndCommentsOnlyGiveEmptyModel)
{
    // The third text names a keyword behind "//" in the first column. It has to be dropped as a
    // comment before the keywords are searched, otherwise a MATERIAL section would be opened.
    for (const char* text : {"", "\n  \n", "// MATERIAL\n"}) {
        auto a = Read(text);
        EXPECT_EQ(a->nNode, 0) << text;
        EXPECT_EQ(a->nMaterial, 0);
        EXPECT_EQ(a->nLoadCase, 0);
        // The restraint table has one row per node, so a model without nodes leaves it empty
        // instead of holding a default row.
        EXPECT_TRUE(a->dofTable.empty());
        EXPECT_EQ(a->analysisType, 0);
        EXPECT_EQ(a->nMode, 0);
    }
}

// Files that are not solver input at all are refused at the line where that shows.
TEST_F(InputTest, FilesThatAreNotSolverInputAreRefused)
{
    using namespace std::string_literals;
    // The "s" suffix is needed wherever a text holds a NUL: built from a plain character pointer,
    // the string would end at the first one and the case would test a shorter input. The UTF-16
    // cases come with and without a byte-order mark. The single NUL after END stands in an open
    // section, so that message also carries the section name.
    const struct {
        std::string text, error;
    } cases[] = {
        {"just some text\n\n  // not a comment either\n", "Kelo_Input:1: no section header"},
        {"// a comment\n\nnodes 1 2 3\n", "Kelo_Input:3: no section header"},
        {"\xFF\xFE/\0/\0 \0\n\0"s, "Kelo_Input:1: the file is UTF-16 or UTF-32 text"},
        {"\xFE\xFF\0/\0/\0\n"s, "Kelo_Input:1: the file is UTF-16 or UTF-32 text"},
        {"C\0O\0N\0"s, "Kelo_Input:1: the file is UTF-16 or UTF-32 text"},
        {"\xFF\xFE\0\0/\0\0\0"s, "Kelo_Input:1: the file is UTF-16 or UTF-32 text"},
        {"CONTROL DATA\n1 0 m kN 0\nEND\0\n"s, "Kelo_Input:3: CONTROL DATA: NUL byte"},
        {"\xFF\xFE\n"s, "Kelo_Input:1: the file is UTF-16 or UTF-32 text"},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(c.text).rfind(c.error, 0), 0u) << Error(c.text);

    // A UTF-8 byte-order mark is skipped: the comment on the first line stays a comment.
    auto a = Read("\xEF\xBB\xBF// CONTROL DATA written by hand\nCONTROL DATA\n1 0 m kN 0\nEND\n");
    // The first line contains the words CONTROL DATA. Were the mark left in front of it, "//"
    // would no longer stand in the first column and the line would be taken for the section
    // header.
    EXPECT_EQ(a->analysisType, 1);
    EXPECT_EQ(a->lengthUnit, "m");
}

// Covers the layout a modelling program writes: bracketed headers, closing lines that repeat the
// section name, column titles as comments, and runs of blanks and tabs between values. A keyword
// is found inside its header line, so "[ MATERIAL PROPERTY ]" opens the MATERIAL section.
TEST_F(InputTest, ModellerFileReadsCompletely)
{
    auto a = Read(
        std::string("[ CONTROL DATA ]\n1 0          CM         TON\t 4\n[ END OF CONTROL DATA]\n\n") + kNodes3 +
        "[ MATERIAL PROPERTY ]\n//ID\tNAME\tMASS\tWEIGHT\tE\tPOISSON\tTHERMAL\n"
        "1  C210    0.000000002448980        0.0000024000      215.8400000000        0.1670000000        "
        "0.00001\n[ END OF MATERIAL]\n\n"
        "[ SECTION ]\n1 COL40 1 1600 1333.3 1333.3 3.6e5 2.13e5 2.13e5\n[ END OF SECTION ]\n"
        "[ NODE LOAD ]\n//ID\tLDCASE\tFX\tFY\tFZ\tMX\tMY\tMZ\n 3\t1\t10\t0\t0\t0\t0\t0\n 2\t3\t0\t-5\t0\t0\t0\t1e1\n"
        "[ END OF NODE LOAD ]\n");
    EXPECT_EQ(a->analysisType, 1);
    EXPECT_EQ(a->thistFlag, 0);
    EXPECT_EQ(a->lengthUnit, "CM");
    EXPECT_EQ(a->forceUnit, "TON");
    EXPECT_EQ(a->nMode, 4);
    ASSERT_EQ(a->nNode, 3);
    EXPECT_DOUBLE_EQ(a->nodes[2].y, 100.0);
    ASSERT_EQ(a->nMaterial, 1);
    EXPECT_EQ(a->materials[0].name, "C210");
    EXPECT_DOUBLE_EQ(a->materials[0].e, 215.84);
    // The shear modulus is not in the input but derived from E and Poisson's ratio as E / (2 (1 +
    // nu)): 215.84 * 0.5 / 1.167 is about 92.48.
    EXPECT_DOUBLE_EQ(a->materials[0].g, 215.84 * 0.5 / 1.167);
    ASSERT_EQ(a->nSection, 1);
    EXPECT_EQ(a->sections[0].type, 1);
    EXPECT_DOUBLE_EQ(a->sections[0].ix, 3.6e5);
    // Load cases 1 and 3 give three cases, case 2 without loads.
    EXPECT_EQ(a->nNodeLoad, 2);
    EXPECT_EQ(a->nLoadCase, 3);
    // The moment is written as 1e1 in the file, so exponent notation is accepted for real values.
    EXPECT_DOUBLE_EQ(a->nodeLoads[1].mz, 10.0);
    // No RESTRAINT DATA: every DOF free.
    ASSERT_EQ(a->dofTable.size(), 3u);
    for (const DofRow& row : a->dofTable) EXPECT_EQ(InputCodes(row), (DofRow{-1, -1, -1, -1, -1, -1}));
}

// Each text isolates one rule on where a section starts, which lines belong to it and where it
// closes. The outcome is visible in the number of nodes and materials that were stored.
TEST_F(InputTest, LineRulesInsideSections)
{
    struct Case {
        const char* name;
        std::string text;
        int nodes;
        int materials;
    };
    // The closing test looks for the upper-case letters END anywhere in a line that is not a
    // comment. BENDY therefore ends the MATERIAL section: material 2 is not stored, and the line
    // of material 3 is passed over as text outside a section, which leaves one material.
    // Lower-case "end" has no such effect and counts as trailing text. A comment needs its "//" in
    // the first column, so " // MATERIAL" with a blank before it works as a header.
    const Case cases[] = {
        {"comment holding END does not close", "NODE COORDINATES\n// END?\n1 0 0 0 0 0 0 0\nEND\n", 1, 0},
        {"lower-case end does not close", "NODE COORDINATES\n1 0 0 0 0 0 0 0 end\n2 1 0 0 0 0 0 0\nEND\n", 2, 0},
        {"blank lines are skipped", "NODE COORDINATES\n\n   \t\n1 0 0 0 0 0 0 0\n\n2 1 0 0 0 0 0 0\nEND\n", 2, 0},
        {"material name with END closes", "MATERIAL\n1 STEEL 0 0 1 0.3 0\n2 BENDY 0 0 1 0.3 0\n3 X 0 0 1 0.3 0\nEND\n",
         0, 1},
        {"blank before // is no comment", " // MATERIAL\n1 A 0 0 1 0.3 0\nEND\n", 0, 1},
        {"END line is not dispatched again", "[ MATERIAL ]\n1 A 0 0 1 0 0\n[ END OF MATERIAL ]\n", 0, 1},
        {"missing END ends at end of file", "NODE COORDINATES\n1 0 0 0 0 0 0 0\n2 1 0 0 0 0 0 0", 2, 0},
        {"two sections append",
         "NODE COORDINATES\n1 0 0 0 0 0 0 0\nEND\nMATERIAL\n1 A 0 0 1 0 0\nEND\n"
         "NODE COORDINATES\n2 5 0 0 0 0 0 0\nEND\n",
         2, 1},
        {"values after the last field are ignored", "NODE COORDINATES\n1 0 0 0 0 0 0 0 extra words\nEND\n", 1, 0},
    };
    for (const Case& c : cases) {
        auto a = Read(c.text);
        EXPECT_EQ(a->nNode, c.nodes) << c.name;
        EXPECT_EQ(a->nMaterial, c.materials) << c.name;
    }
}

TEST_F(InputTest, CrLfReadsLikeLf)
{
    // The text puts the line ends where a stray carriage return would do harm: after the mode
    // count, which is the last value of its line, on the blank line that closes the node block,
    // and inside a constraint record that runs over two lines.
    std::string lf = std::string("CONTROL DATA\n2 0 MM KN 3\nEND\n") + kNodes3 +
                     "CONSTRAINT DATA\n2 2\n3 1 1 0 0 0 1 1\nEND\nRESTRAINT DATA\n1 1 1 1 1 1 1\nEND\n";
    std::string crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    auto a = Read(lf);
    auto b = Read(crlf);
    EXPECT_EQ(b->forceUnit, "KN");
    EXPECT_EQ(b->nMode, 3);
    ASSERT_EQ(b->nNode, a->nNode);
    // One record with two slaves, 2 and 3, is stored as two constraints that share the flags and
    // master 1.
    ASSERT_EQ(b->constraints.size(), 2u);
    EXPECT_EQ(b->constraints[1].master, 1);
    // Whole rows are compared here, so the equation numbers have to agree as well as the restraint
    // codes.
    EXPECT_EQ(b->dofTable, a->dofTable);
}

// The header "[ DYNAMIC NODE LOAD ]" contains both NODE LOAD and DYNAMIC NODE. The first reader
// consumes the lines up to the first END; the second continues from there, so its records need no
// header of their own.
TEST_F(InputTest, HeaderWithTwoKeywordsRunsBothReadersInTableOrder)
{
    // NODE LOAD (order 10) reads the first section, DYNAMIC NODE (14) the next one.
    auto a =
        Read(std::string(kNodes3) + "[ DYNAMIC NODE LOAD ]\n1 2 0 0 0 0 0 0\nEND\n1 3 1 1 0 0 0 0 0 0.0 2.5 1\nEND\n"
                                    "TIME FUNCTION\n1 EL EL.dat 0.02\nEND\n");
    // Only the record before the first END arrives here. Its second value is the load case, hence
    // 2.
    ASSERT_EQ(a->nodeLoads.size(), 1u);
    EXPECT_EQ(a->nodeLoads[0].ldcase, 2);
    ASSERT_EQ(a->dynNodeLoads.size(), 1u);
    // The dynamic record starts with first node, last node and node increment (1 3 1). The scale
    // factor 2.5 is the last value but one, before the time function.
    EXPECT_EQ(a->dynNodeLoads[0].lastNode, 3);
    EXPECT_DOUBLE_EQ(a->dynNodeLoads[0].sf, 2.5);
}

// Every data line of CONTROL DATA overwrites all the values, both within a section and across
// repeated sections. Nothing is merged, so the 12 modes of the second line do not survive the
// later 0. The commented END in the last section must not close it.
TEST_F(InputTest, ControlDataLastLineWins)
{
    auto a = Read("CONTROL DATA\n1 0 CM TON 0\n2 0 M KN 12\nEND\nCONTROL DATA\n0 0 MM N 0\n// END\nEND\n");
    EXPECT_EQ(a->analysisType, 0);
    EXPECT_EQ(a->lengthUnit, "MM");
    EXPECT_EQ(a->forceUnit, "N");
    EXPECT_EQ(a->nMode, 0);
}

TEST_F(InputTest, NodeCopiesContinueTheIds)
{
    // A copy count of n makes n further nodes, each one more step away from the written node. The
    // first line yields ids 1 to 3 at z = 0, 300 and 600, so the next written id has to be 4. That
    // node is at (5, 5, 5), and its single copy, moved by (-1, 0, 0.5), becomes node 5 at (4, 5,
    // 5.5).
    auto a = Read("NODE COORDINATES\n1 0 0 0 2 0 0 300\n4 5 5 5 1 -1 0 0.5\nEND\n");
    ASSERT_EQ(a->nNode, 5);
    const double z[] = {0, 300, 600};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->nodes[i].id, i + 1);
        EXPECT_DOUBLE_EQ(a->nodes[i].z, z[i]);
    }
    EXPECT_EQ(a->nodes[4].id, 5);
    EXPECT_DOUBLE_EQ(a->nodes[4].x, 4.0);
    EXPECT_DOUBLE_EQ(a->nodes[4].z, 5.5);
}

// ---------------------------------------------------------------- dynamic sections

TEST_F(InputTest, DynamicSections)
{
    // Sections that describe a single record keep the last one read, whether the records stand in
    // two sections (TIME HISTORY) or on two lines of one (SPECTRUM). Time functions and ground
    // accelerations are lists and grow with each line.
    auto a = Read(std::string(kNodes3) + "TIME HISTORY\n//NSTEP\tDT\tNMODE\tDAMP\n 700\t0.02\t1\t0.05\nEND\n"
                                         "[ TIME HISTORY DATA ]\n 500\t0.01\t3\t0.02\n[ END OF TIME HISTORY DATA ]\n"
                                         "TIME FUNCTION\n 7\tElcent\tElcent.dat 0.02\n 9\tTaft\tTaft.dat 0\nEND\n"
                                         "[ GROUND ACCELERATION DATA ]\n 1\t0\t0\t980.6\t2\nEND\n"
                                         "SPECTRUM\n0 1 0.05 1 1.0 0 0 2 0.5\n1 0 0.03 2 2.0 0 0 0 0\nEND\n");
    ASSERT_EQ(a->thists.size(), 1u);
    EXPECT_EQ(a->thists[0].nstep, 500);
    EXPECT_EQ(a->thists[0].nmode, 3);
    EXPECT_DOUBLE_EQ(a->thists[0].dt, 0.01);
    EXPECT_DOUBLE_EQ(a->thists[0].damp, 0.02);
    ASSERT_EQ(a->nTfunc, 2);
    EXPECT_EQ(a->tfuncs[1].name, "Taft");
    EXPECT_EQ(a->tfuncs[1].fileName, "Taft.dat");
    ASSERT_EQ(a->grndAccLoads.size(), 1u);
    EXPECT_EQ(a->grndAccLoads[0].dir, 1);
    // The reference is a position in the list of functions, not a written id: 2 means the second
    // entry, although the file numbers the entries 7 and 9.
    EXPECT_EQ(a->grndAccLoads[0].tfId, 2); // the function written with id 9
    ASSERT_EQ(a->specs.size(), 1u);
    // All three values come from the second SPECTRUM line. The first line would have given 0, 1
    // and 2 instead.
    EXPECT_EQ(a->specs[0].dtyp, 1);
    EXPECT_EQ(a->specs[0].spxId, 2);
    EXPECT_EQ(a->specs[0].spzId, 0);
}

// Node numbers in these sections may point to nodes that are read later, so their existence cannot
// be demanded while the line is being read. Two springs on node 2 stay two records and are not
// merged.
TEST_F(InputTest, SpringsAndMassesMayPrecedeTheirNodes)
{
    auto a = Read(std::string("SPRING DATA\n2 1 2 3 4 5 6\n2 1 0 0 0 0 0\nEND\nMASS DATA\n3 .5 .5 .5 0 0 0\nEND\n") +
                  kNodes3);
    ASSERT_EQ(a->nSpring, 2);
    EXPECT_DOUBLE_EQ(a->springs[0].value[5], 6.0);
    ASSERT_EQ(a->nMass, 1);
    EXPECT_EQ(a->masses[0].node, 3);
}

// ---------------------------------------------------------------- restraints, constraints, placements

TEST_F(InputTest, RestraintTableCoversEveryNode)
{
    // The second RESTRAINT DATA section replaces the first one as a whole. Node 1, which only the
    // first section mentions, therefore falls back to free. The placement has one copy 50 above
    // nodes 1 and 2; no nodes exist there, so nodes 4 and 5 are created after the restraints were
    // read.
    auto a = Read(std::string(kNodes3) + "RESTRAINT DATA\n1 1 1 1 0 0 0\n3 0 0 -1 1 1 1\nEND\n" +
                  "RESTRAINT DATA\n//ID\tUX\tUY\tUZ\tRX\tRY\tRZ\n2 1 1 1 1 1 1\n3 -1 -1 -1 0 0 1\nEND\n" +
                  // placement copies after RESTRAINT DATA append two nodes
                  "ASSIGN SUBSTRUCTURE\n1 2 1 2 1 1 0 0 50\nEND\n"
                  "DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n1\nNODE COORDINATES\n1 0 0 0 1 100 0 0\nEND\n"
                  "CONDENSATION\n1\n2\nEND\nEND OF DEFINE SUBSTRUCTURE\n");
    ASSERT_EQ(a->nNode, 5);
    // The table must have grown with the appended nodes: three rows from the file and two for the
    // placement copy.
    ASSERT_EQ(a->dofTable.size(), 5u);
    const DofRow free = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(InputCodes(a->dofTable[0]), free); // the first section was discarded
    EXPECT_EQ(InputCodes(a->dofTable[1]), (DofRow{1, 1, 1, 1, 1, 1}));
    // Only the second record of node 3 counts. It mixes retained, condensed and restrained DOFs,
    // so all three codes are seen to survive the numbering.
    EXPECT_EQ(InputCodes(a->dofTable[2]), (DofRow{-1, -1, -1, 0, 0, 1}));
    EXPECT_EQ(InputCodes(a->dofTable[3]), free); // appended after RESTRAINT DATA
    EXPECT_EQ(InputCodes(a->dofTable[4]), free);
}

TEST_F(InputTest, ConstraintRecordsRunOverLines)
{
    // The record is a stream of integers: the number of slaves, the slaves, six flags, the master.
    // Line ends, blank lines and comments do not end it. The first record, 3 | 11 12 13 | 1 1 0 0
    // 0 1 | 20, is spread over several lines with an empty one between. The nineteen copies of
    // node 1 provide the twenty nodes it needs.
    auto a = Read("NODE COORDINATES\n1 0 0 0 19 0 0 10\nEND\n"
                  "CONSTRAINT DATA\n//JNUM N1 N2....\tDIGIT-CODE\tMASTER-NODE\n"
                  "3 11 12\n   13 1 1 0\n\n 0 0 1 20\n"
                  "// between records\n"
                  "1 5 1 1 1 1 1 1 4 1 6 0 0 0 0 0 0 7\n"
                  "END\n");
    // Constraints are counted per slave: three from the first record and one from each of the
    // other two. The last one is kept although its six flags are all 0.
    ASSERT_EQ(a->constraints.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->constraints[i].slave, 11 + i);
        EXPECT_EQ(a->constraints[i].master, 20);
        EXPECT_EQ(a->constraints[i].flags, (std::array<int, 6>{1, 1, 0, 0, 0, 1}));
    }
    // A record may start on the line where the previous one ended.
    EXPECT_EQ(a->constraints[3].slave, 5);
    EXPECT_EQ(a->constraints[3].master, 4);
    EXPECT_EQ(a->constraints[4].slave, 6);
    EXPECT_EQ(a->constraints[4].master, 7);
}

TEST_F(InputTest, PlacementCopiesFindOrAppendNodes)
{
    // Nodes 1-4 on z = 0, nodes 5, 6 at z = 300 right above 1 and 2 (node 6 is off by 0.00009, within
    // the tolerance); the corners above 3 and 4 do not exist and are appended.
    auto a = Read("NODE COORDINATES\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 100 100 0 0 0 0 0\n4 0 100 0 0 0 0 0\n"
                  "5 0 0 300 0 0 0 0\n6 100.00009 0 299.99991 0 0 0 0\n7 0 100.0001 300 0 0 0 0\nEND\n"
                  "ASSIGN SUBSTRUCTURE\n//ID\tJNUM\tN1\tN2\tN3\tN4...\tSUB_ID\tNCOPY\tDX\tDY\tDZ\n"
                  "10 4 1 2\n 3 4 1 2 0 0 300 trailing words are skipped\n"
                  "2147483647 4 1 2 3 4 1 0 0 0 0\n"
                  "END\n"
                  "DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n1\n[ NODE COORDINATES ]\n1 0 0 0 1 100 0 0\n"
                  "3 0 0 300 1 100 0 0\n[ END OF NODE DATA ]\n[ CONDENSATION INFO ]\n1\n2\n3\n4\nEND\n"
                  "END OF DEFINE SUBSTRUCTURE\n");
    // Placement 10 asks for two copies, which take the following ids 11 and 12; the last record
    // has none, so four placements result. A placement record may run over lines, but the rest of
    // its final line is skipped, unlike in CONSTRAINT DATA, where the next record may begin there.
    ASSERT_EQ(a->subAssInfos.size(), 4u);
    EXPECT_EQ(a->subAssInfos[3].id, 2147483647); // placement ids are free integers
    // The first copy, 300 up, finds nodes 5 and 6 above nodes 1 and 2 and appends 8 and 9 for the
    // other corners. The second copy, at z = 600, meets no existing node and appends 10 to 13. The
    // order within a list follows the order of the original corners.
    const std::vector<int> expected[3] = {{1, 2, 3, 4}, {5, 6, 8, 9}, {10, 11, 12, 13}};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(a->subAssInfos[p].id, 10 + p);
        EXPECT_EQ(a->subAssInfos[p].subStrId, 1);
        EXPECT_EQ(a->subAssInfos[p].nodeIds, expected[p]) << "placement " << p;
    }
    // 7 read + 2 for the first copy + 4 for the second; node 7 is 0.0001 off in y, so not a match.
    ASSERT_EQ(a->nNode, 13);
    EXPECT_DOUBLE_EQ(a->nodes[7].x, 100.0);
    EXPECT_DOUBLE_EQ(a->nodes[7].z, 300.0);
    EXPECT_DOUBLE_EQ(a->nodes[12].z, 600.0);
    EXPECT_EQ(a->nodes[12].id, 13);
    // The block's node section made no model nodes; its definition is registered.
    ASSERT_EQ(a->subStrs.size(), 1u);
    EXPECT_EQ(a->subStrs[0].id, 1);
}

TEST_F(InputTest, DefinitionBlocksKeepTheirInnerSections)
{
    // The copies give nodes 1 and 2 at the bottom and 3 and 4 at the top, so the element lists
    // them as 1 2 4 3 to go round its edge. The same text serves every definition, which shows
    // that node numbers start again at 1 in each.
    const std::string content = "NODE COORDINATES\n1 0 0 0 1 100 0 0\n3 0 0 300 1 100 0 0\nEND OF NODE DATA\n"
                                "Q4ELE DATA\n1 1 2 4 3 1 20 0 0 0 0\nEND\nCONDENSATION\n1\n2\nEND\n";
    auto a = Read("MATERIAL\n1 A 2.4e-9 0 200 0.2 0\nEND\n"
                  "DEFINE SUPER ELEMENT\n// NEW SUPER ELEMENT in a comment\nNEW SUPER ELEMENT\n1\n" +
                  content +
                  "MATERIAL stray words are skipped\n"
                  "NEW SUPER ELEMENT\n2 trailing\n" +
                  content +
                  "END OF DEFINE SUPER ELEMENT\n"
                  "DEFINE SUPER ELEMENT\nEND OF DEFINE SUPER ELEMENT\n"
                  "DEFINE SUPER ELEMENT\nNEW SUPER ELEMENT\n3\n" +
                  content + "END OF DEFINE SUPER ELEMENT\n");
    // Nodes inside a definition belong to that definition and leave the model's own count at 0.
    EXPECT_EQ(a->nNode, 0);
    EXPECT_EQ(a->nMaterial, 1);
    // Definition ids continue across blocks: 1 and 2 come from the first block, none from the
    // empty one, 3 from the last. The commented "NEW SUPER ELEMENT" starts no definition, and the
    // stray MATERIAL line after a closed inner section opens no section of the model.
    ASSERT_EQ(a->supEles.size(), 3u);
    EXPECT_EQ(a->supEles[2].id, 3);
}

// ---------------------------------------------------------------- errors: file, line, section, problem

TEST_F(InputTest, InputErrorsNameFileLineSectionAndProblem)
{
    const std::string n3 = kNodes3; // lines 1-6
    // One character more than a line may hold, so the limit itself is tested.
    const std::string longLine(300, '1');
    struct Case {
        std::string text;
        std::string message;
    };
    // Trailing blanks count towards the line length: 12 characters and 110 blanks exceed the 119
    // of CONTROL DATA. Two values of 1.7e308 are each valid, but their sum, the z of copy 1,
    // overflows. In a record over several lines the message names the line of the offending value,
    // not the start of the record. Placements look up their nodes at once ("read so far"), whereas
    // loads are checked against the finished model ("in the file").
    const Case cases[] = {
        // line rules
        {"// comment\n" + longLine + "\n", "Kelo_Input:2: line longer than 299 characters"},
        {"NODE COORDINATES\n1 0 0 0 0 0 0 0 " + std::string(290, ' ') + "\n",
         "Kelo_Input:2: NODE COORDINATES: line longer than 299 characters"},
        {"CONTROL DATA\n0 0 CM TON 0" + std::string(110, ' ') + "\nEND\n",
         "Kelo_Input:2: CONTROL DATA: line longer than 119 characters"},
        // values
        {"NODE COORDINATES\n1 0 0 0 0 0 0\nEND\n", "Kelo_Input:2: NODE COORDINATES: missing DZ"},
        {"NODE COORDINATES\n1 0 1.0.0 0 0 0 0 0\nEND\n", "Kelo_Input:2: NODE COORDINATES: Y \"1.0.0\" is not a number"},
        {"NODE COORDINATES\n1 0 0 0 1.5 0 0 0\nEND\n",
         "Kelo_Input:2: NODE COORDINATES: NCOPY \"1.5\" is not an integer"},
        // one sign at most
        {"NODE COORDINATES\n1 0 0 0 +-5 0 0 0\nEND\n",
         "Kelo_Input:2: NODE COORDINATES: NCOPY \"+-5\" is not an integer"},
        {"NODE COORDINATES\n1 +-5 0 0 0 0 0 0\nEND\n", "Kelo_Input:2: NODE COORDINATES: X \"+-5\" is not a number"},
        {"NODE COORDINATES\n1 0 0 1e999 0 0 0 0\nEND\n", "Kelo_Input:2: NODE COORDINATES: Z \"1e999\" is out of range"},
        {"NODE COORDINATES\n1 0 0 0 0 nan 0 0\nEND\n",
         "Kelo_Input:2: NODE COORDINATES: DX \"nan\" is not a finite number"},
        {"NODE COORDINATES\n1 0 0 1.7e308 1 0 0 1.7e308\nEND\n",
         "Kelo_Input:2: NODE COORDINATES: copy 1 lies outside the range of coordinates"},
        {"NODE COORDINATES\n1 0 0 0 -1 0 0 0\nEND\n",
         "Kelo_Input:2: NODE COORDINATES: NCOPY -1 is outside 0 .. 1000000"},
        {"NODE COORDINATES\n1 0 0 0 2000000 0 0 1\nEND\n",
         "Kelo_Input:2: NODE COORDINATES: NCOPY 2000000 is outside 0 .. 1000000"},
        // words into bounded fields
        {"CONTROL DATA\n0 0 CENTIMETERS1 TON 0\nEND\n",
         "Kelo_Input:2: CONTROL DATA: first unit name \"CENTIMETERS1\" is longer than 11 characters"},
        {"MATERIAL\n1 " + std::string(52, 'M') + " 0 0 1 0 0\nEND\n",
         "Kelo_Input:2: MATERIAL: material name \"" + std::string(40, 'M') + "...\" is longer than 51 characters"},
        {"SECTION\n1 " + std::string(52, 'S') + " 1 1 1 1 1 1 1\nEND\n",
         "SECTION: section name \"" + std::string(40, 'S') + "...\" is longer than 51 characters"},
        {"TIME FUNCTION\n1 " + std::string(52, 'T') + " a.dat 0.02\nEND\n", "TIME FUNCTION: time-function name"},
        {"TIME FUNCTION\n1 El " + std::string(52, 'f') + " 0.02\nEND\n", "TIME FUNCTION: data file name"},
        // CONTROL DATA codes
        {"CONTROL DATA\n3 0 CM TON 0\nEND\n", "Kelo_Input:2: CONTROL DATA: analysis type 3 is not one of 0, 1, 2"},
        {"CONTROL DATA\n1 0 CM TON -2\nEND\n", "Kelo_Input:2: CONTROL DATA: number of modes -2 is negative"},
        // ids that must equal their position
        {"NODE COORDINATES\n1 0 0 0 2 0 0 1\n3 0 0 0 0 0 0 0\nEND\n",
         "Kelo_Input:3: NODE COORDINATES: node id 3 out of sequence (expected 4)"},
        {"MATERIAL\n2 A 0 0 1 0 0\nEND\n", "Kelo_Input:2: MATERIAL: material id 2 out of sequence (expected 1)"},
        {"SECTION\n1 A 1 1 1 1 1 1 1\n1 B 1 1 1 1 1 1 1\nEND\n",
         "Kelo_Input:3: SECTION: section id 1 out of sequence (expected 2)"},
        // restraints
        {n3 + "RESTRAINT DATA\n1 1 1 2 0 0 0\nEND\n", "Kelo_Input:9: RESTRAINT DATA: UZ 2 is not one of 1, 0, -1"},
        {n3 + "RESTRAINT DATA\n4 1 1 1 0 0 0\nEND\n",
         "Kelo_Input:9: RESTRAINT DATA: node 4 does not exist (3 nodes read so far)"},
        // constraints
        {n3 + "CONSTRAINT DATA\n1 2 1 1 1 1 1 1 1\n1 2 0 0 0 1 1 1 3\nEND\n",
         "Kelo_Input:10: CONSTRAINT DATA: node 2 is already the slave of a constraint (line 9)"},
        {n3 + "CONSTRAINT DATA\n1 2 1 1 1 1 1 1 1\n1 3 1 1 1 1 1 1 2\nEND\n",
         "Kelo_Input:10: CONSTRAINT DATA: master node 2 is the slave of a constraint (line 9)"},
        {n3 + "CONSTRAINT DATA\n1 2 1 1 1 1 1 1 1\n1 1\n 1 1 1 1 1 1 3\nEND\n",
         "Kelo_Input:10: CONSTRAINT DATA: node 1 is already the master of a constraint (line 9)"},
        {n3 + "CONSTRAINT DATA\n2 1 3\n 1 1 1 1 1 1 3\nEND\n",
         "Kelo_Input:10: CONSTRAINT DATA: node 3 is its own master"},
        {n3 + "CONSTRAINT DATA\n1 2 1 1 1 1 1 2 1\nEND\n",
         "Kelo_Input:9: CONSTRAINT DATA: RZ flag 2 is not one of 0, 1"},
        {n3 + "CONSTRAINT DATA\n2 1 2\n1 1 1 1 1 1\n",
         "Kelo_Input:10: CONSTRAINT DATA: missing MASTER-NODE (end of file inside a record)"},
        {n3 + "CONSTRAINT DATA\n2 1 2\n1 1 1 1 1 1\nEND\n",
         "Kelo_Input:11: CONSTRAINT DATA: MASTER-NODE \"END\" is not an integer"},
        // loads
        {n3 + "NODE LOAD\n1 0 1 0 0 0 0 0\nEND\n", "Kelo_Input:9: NODE LOAD: load case 0 is outside 1 .. 10000"},
        {n3 + "NODE LOAD\n1 10001 1 0 0 0 0 0\nEND\n",
         "Kelo_Input:9: NODE LOAD: load case 10001 is outside 1 .. 10000"},
        {n3 + "MEMBER LOAD\n1 -1 0 0 0 0 0 0 0 0 0 0 0 0\nEND\n", "Kelo_Input:9: MEMBER LOAD: load case -1"},
        // forward references, checked when reading is complete
        {"NODE LOAD\n9 1 1 0 0 0 0 0\nEND\n" + n3,
         "Kelo_Input:2: NODE LOAD: node 9 does not exist (3 nodes in the file)"},
        {"MEMBER LOAD\n1 1 0 0 0 0 0 0 0 0 0 0 0 0\nEND\n",
         "Kelo_Input:2: MEMBER LOAD: member 1 does not exist (0 members in the file)"},
        {n3 + "ASSIGN SUBSTRUCTURE\n1 1 3 2 0 0 0 0\nEND\nDEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n1\nEND OF DEFINE "
              "SUBSTRUCTURE\n",
         "Kelo_Input:9: ASSIGN SUBSTRUCTURE: substructure 2 does not exist (1 substructures in the file)"},
        {n3 + "ASSIGN SUBSTRUCTURE\n1 2 3 7 1 0 0 0 0\nEND\n",
         "Kelo_Input:9: ASSIGN SUBSTRUCTURE: node 7 does not exist (3 nodes read so far)"},
        // definition blocks
        {"DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n1\nNODE COORDINATES\n1 0 0 0 0 0 0 0\nEND\n",
         "Kelo_Input:1: DEFINE SUBSTRUCTURE: end of file before \"END OF DEFINE SUBSTRUCTURE\""},
        {"DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\n2\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:3: DEFINE SUBSTRUCTURE: substructure id 2 out of sequence (expected 1)"},
        {"DEFINE SUBSTRUCTURE\nNEW SUBSTRUCTURE\nX\nEND OF DEFINE SUBSTRUCTURE\n",
         "Kelo_Input:3: DEFINE SUBSTRUCTURE: definition id \"X\" is not an integer"},
        {"DEFINE SUPER ELEMENT\nMASS DATA\n1 1 1 1 1 1 1\nEND\nEND OF DEFINE SUPER ELEMENT\n",
         "Kelo_Input:2: DEFINE SUPER ELEMENT: \"MASS DATA\" before the first \"NEW SUPER ELEMENT\""},
    };
    for (const Case& c : cases) {
        const std::string got = Error(c.text);
        // The expected text may stand anywhere in the message, because some cases leave out the
        // file and line and check only the section and the problem.
        EXPECT_NE(got.find(c.message), std::string::npos) << "input:\n" << c.text << "\nmessage: " << got;
    }
}

// ---------------------------------------------------------------- node search by coordinates

// Faults of the dynamic data do not stop the reading: the dynamic stage reports them and skips the time
// history or the spectrum, and the static results are still written.
TEST_F(InputTest, DynamicDataFaultsAreLeftToTheDynamicStage)
{
    std::string manyFunctions = "TIME FUNCTION\n";
    for (int i = 1; i <= 26; ++i) manyFunctions += std::to_string(i) + " f f.dat 0.1\n";
    manyFunctions += "END\n";
    const std::string cases[] = {
        // the selector names more records than exist
        "CONTROL DATA\n1 2 CM TON 0\nEND\nNODE COORDINATES\n1 0 0 0 0 0 0 0\nEND\n"
        "DYNAMIC NODE\n1 1 1 1 0 0 0 0 0 0 1 1\nEND\nTIME FUNCTION\n1 a a 1\nEND\n",
        // a time function that does not exist, a node increment below 1
        "TIME FUNCTION\n1 a a.dat 0\nEND\n[ GROUND ACCEL ]\n1 0 0 980.6 2\nEND\n",
        "NODE COORDINATES\n1 0 0 0 2 0 0 1\nEND\nDYNAMIC NODE\n1 3 0 1 0 0 0 0 0 0 1 1\nEND\n",
        // more than twenty time functions
        manyFunctions,
    };
    // An empty error text means that the analysis object was built without complaint.
    for (const std::string& text : cases) EXPECT_EQ(Error(text), "") << text;
    // The list is not cut at the limit while reading: all 26 functions are kept, so the later
    // stage can still see that there are too many.
    EXPECT_EQ(Read(manyFunctions)->tfuncs.size(), 26u);
}

// The plain scan over all nodes serves as the reference for the index, which has to return the
// same node at every step while the array keeps growing.
TEST(NodeIndex, AgreesWithTheLinearScan)
{
    // Points on a coarse lattice plus jitter around the tolerance, including exact duplicates, so that
    // the first match in array order matters.
    std::mt19937 rng(7);
    // Seven lattice values per axis, 0.00025 apart, with jitter up to 0.0002. Points of
    // neighbouring lattice cells can thus come within the tolerance of 0.0001: 0.00015 from one
    // and 0.0002 from the next differ by only 0.00005. A search confined to one cell would miss
    // such pairs.
    std::uniform_int_distribution<int> cell(-3, 3);
    const double jitter[] = {0.0, 0.00005, -0.00005, 0.0000999, -0.0000999, 0.0001, 0.00015, -0.0002};
    std::uniform_int_distribution<int> pick(0, 7);
    auto point = [&] {
        return std::array<double, 3>{cell(rng) * 0.00025 + jitter[pick(rng)], cell(rng) * 0.00025 + jitter[pick(rng)],
                                     1e4 + cell(rng) * 0.00025 + jitter[pick(rng)]};
    };
    std::vector<CNode> nodes;
    CNodeIndex index;
    for (int step = 0; step < 4000; ++step) {
        const auto p = point();
        // 0 stands for "no node here", which is unambiguous because node ids start at 1.
        int expected = 0;
        for (const CNode& n : nodes)
            if (std::abs(n.x - p[0]) < 0.0001 && std::abs(n.y - p[1]) < 0.0001 && std::abs(n.z - p[2]) < 0.0001) {
                // Several nodes may lie within the tolerance; the scan stops at the first in array
                // order, and the index must prefer that one too, even if a later node is closer.
                expected = n.id;
                break;
            }
        ASSERT_EQ(index.Find(nodes, p[0], p[1], p[2]), expected) << "step " << step;
        // The search comes before the insertion, so step 0 runs on an empty array and a point
        // cannot find itself. Every third point is searched but not added, which also exercises
        // the index on an unchanged array.
        if (step % 3 != 2) nodes.emplace_back(static_cast<int>(nodes.size()) + 1, p[0], p[1], p[2]);
    }
    nodes.resize(10); // a shorter array is indexed afresh
    // Node 10 matches its own coordinates, but an earlier node within the tolerance would be
    // returned first. Only a hit is required, not a particular id.
    EXPECT_EQ(index.Find(nodes, nodes[9].x, nodes[9].y, nodes[9].z) >= 1, true);
}

// Free-format records take a whole list on one line (a rigid floor of a hundred slaves); the lines of
// line sections keep their limit of 299 characters.
TEST_F(InputTest, FreeFormatRecordsHaveNoLineLimit)
{
    std::string nodes = "NODE COORDINATES\n";
    for (int i = 1; i <= 101; ++i) nodes += std::to_string(i) + " " + std::to_string(i * 10) + " 0 0 0 0 0 0\n";
    nodes += "END\n";
    // The line is made up of the slave count 100, the slaves 2 to 101, six flags alternating
    // between 1 and 0, and node 1 as the master.
    std::string line = "100";
    for (int i = 2; i <= 101; ++i) line += " " + std::to_string(i);
    line += " 1 0 1 0 1 0 1\n";
    // Guards the test itself: the line has 312 characters with its line end, so it really is
    // beyond the limit that applies to line sections.
    ASSERT_GT(line.size(), 300u);
    auto a = Read(nodes + "CONSTRAINT DATA\n" + line + "END\n");
    ASSERT_EQ(a->constraints.size(), 100u);
    EXPECT_EQ(a->constraints.back().slave, 101);
    EXPECT_EQ(a->constraints.back().master, 1);
    a.reset();
    // 15 characters of data and 285 blanks make 300, one more than a line section accepts, even
    // though the excess is blank.
    EXPECT_EQ(Error("NODE COORDINATES\n1 0 0 0 0 0 0 0" + std::string(285, ' ') + "\nEND\n"),
              "Kelo_Input:2: NODE COORDINATES: line longer than 299 characters");
}
