// The shared reader of ".dsp" on texts laid out as the solver writes them (case line, blank line,
// column header, dash line, rows of a 3-wide number and six 17.9 values, '=' line).
#include "formats/ResultFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kHead =
    "  하중조건 : 1                     단위 : CM\n\n  절점   X-이동       Y-이동\n  ------------\n";
const std::string kEnd = "  ============\n";

// The third value is the first one negated, so a reader that mixes up the columns is noticed.
std::string Row(int node, double ux)
{
    // A row of values that fit their fields takes 113 characters and the terminator, so there is
    // room for some wider ones.
    char buf[160];
    std::snprintf(buf, sizeof buf, " %3d %17.9f %17.9f %17.9f %17.9f %17.9f %17.9f\n", node, ux, 0.0, -ux, 0.0, 0.0,
                  1e-6);
    return buf;
}

TEST(DisplacementCase, OneRowPerNodeUpToTheCaseEnd)
{
    // The problem text decides what is expected: an empty one means the case must be read, even
    // with no rows, as for the empty file.
    struct Case {
        const char* name;
        std::string text;
        size_t nodes;
        std::vector<int> rows; // rows read; empty with a problem when refused
        std::string problem;   // "" when read
    };
    const std::string two = Row(1, 0.5) + Row(2, -1.25);
    // The first entry has a second load case whose row must not show up in the result. In "cut
    // inside a row" the last line has all seven fields, so only its missing line end gives the cut
    // away. 1e308 is a finite double, but far beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {"as written", kHead + two + kEnd + kHead + Row(1, 9), 2, {1, 2}, ""},
        {"CRLF and blank lines among the rows",
         "  하중조건 : 1\r\n\r\n  절점\r\n  ----\r\n" + Row(1, 1) + "\r\n" + Row(2, 2) + "  ====\r\n",
         2,
         {1, 2},
         ""},
        {"nothing before the case line counts", " 1 1 2 3 4 5 6\n" + kHead + Row(1, 1) + kEnd, 1, {1}, ""},
        {"no load case at all", "", 3, {}, ""},
        {"fewer rows than nodes",
         kHead + two + kEnd,
         3,
         {},
         "t.dsp:7: load case 1 has 2 rows for the 3 nodes of the input"},
        {"more rows than nodes",
         kHead + two + Row(3, 1) + kEnd,
         2,
         {},
         "t.dsp:7: load case 1 has more rows than the 2 nodes of the input"},
        {"cut after a whole row",
         kHead + two,
         3,
         {},
         "t.dsp:6: load case 1 ends without its closing '=' line, after 2 of 3 rows"},
        {"cut inside a row",
         kHead + two + " 3 0.1 0.2 0.3 0.4 0.5 0.",
         3,
         {},
         "t.dsp:7: the file ends inside this row (it was cut short)"},
        {"the next case before the '=' line",
         kHead + Row(1, 1) + kHead + Row(1, 2),
         1,
         {},
         "t.dsp:6: load case 1 ends without its closing '=' line, after 1 of 1 rows"},
        {"a short row",
         kHead + Row(1, 1) + " 2 0 0 0 0 0\n" + Row(3, 1),
         3,
         {},
         "t.dsp:6: a displacement row holds a node number and six values, found 6 values"},
        {"a row out of order",
         kHead + Row(2, 1) + kEnd,
         2,
         {},
         "t.dsp:5: row 1 is for node 2 (the rows go in node order)"},
        {"a node number that is not an integer",
         kHead + " 1.0 0 0 0 0 0 0\n",
         1,
         {},
         "t.dsp:5: node number \"1.0\" is not an integer"},
        {"a value that is not finite",
         kHead + " 1 0 0 nan 0 0 0\n",
         1,
         {},
         "t.dsp:5: UZ \"nan\" is not a finite number"},
        {"a value beyond a float",
         kHead + " 1 0 1e308 0 0 0 0\n",
         1,
         {},
         "t.dsp:5: UY \"1e308\" is beyond the range of a result value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        // The name given here is the prefix of each expected problem, and each case gets a new
        // reader so that line numbers start again at 1.
        formats::ResultLines lines(in, "t.dsp", 1000);
        std::string problem;
        const auto dsp = formats::ReadDisplacementCase(lines, c.nodes, problem);
        // Compared before the assertion below, which ends the whole test on failure, so that the
        // actual problem text is still reported.
        EXPECT_EQ(problem, c.problem);
        ASSERT_EQ(dsp.has_value(), c.problem.empty());
        if (!dsp) continue;
        std::vector<int> rows;
        for (const auto& r : dsp->rows) rows.push_back(r.node);
        EXPECT_EQ(rows, c.rows);
    }
    // Values in file order, exactly as written.
    std::istringstream in(kHead + Row(1, -1.25) + kEnd);
    formats::ResultLines lines(in, "t.dsp", 1000);
    std::string problem;
    const auto dsp = formats::ReadDisplacementCase(lines, 1, problem);
    ASSERT_TRUE(dsp && dsp->rows.size() == 1) << problem;
    // Compared without a tolerance: the nine decimals of the row hold 1e-6 in full as 0.000001000,
    // and 1.25 is exact in binary.
    EXPECT_EQ(dsp->rows[0].value, (std::array<double, 6>{-1.25, 0.0, 1.25, 0.0, 0.0, 1e-6}));
}

TEST(DisplacementCase, ALineTooLongRefusesTheFile)
{
    std::istringstream in(kHead + Row(1, 1) + std::string(1001, '7') + "\n");
    formats::ResultLines lines(in, "t.dsp", 1000);
    std::string problem;
    EXPECT_FALSE(formats::ReadDisplacementCase(lines, 10, problem));
    EXPECT_EQ(problem, "t.dsp:6: line longer than 1000 characters");
}

TEST(PlacementBlock, CornerRowsAreReadStrictly)
{
    const std::string head = "  SUPER ELEMENT ASS\n  1 \n     7    \n";
    const struct {
        const char* name;
        std::string rows;
        std::string problem;
    } cases[] = {
        {"a missing stress", "   1 1 2\n", "t.etr:4: a corner row holds a node id and three stresses, found 3 values"},
        {"inf", "   1 1 inf 2\n", "t.etr:4: y stress \"inf\" is not a finite number"},
        {"beyond a float", "   1 1 -1e39 2\n", "t.etr:4: y stress \"-1e39\" is beyond the range of a result value"},
        {"cut inside the last row", "   1 1 2 3\n   2 1 2",
         "t.etr:5: the file ends inside this row (it was cut short)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(head + c.rows);
        formats::ResultLines lines(in, "t.etr", 1000);
        std::string problem;
        EXPECT_FALSE(formats::ReadPlacementBody(lines, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

} // namespace
