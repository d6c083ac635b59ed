// The shared reader of ".dsp" on texts laid out as the solver writes them (case line, blank line,
// column header, dash line, rows of a 3-wide number and six 17.9 values, '=' line).
#include "formats/ResultFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kHead =
    "  하중조건 : 1                     단위 : CM\n\n  절점   X-이동       Y-이동\n  ------------\n";
const std::string kEnd = "  ============\n";

std::string Row(int node, double ux)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, " %3d %17.9f %17.9f %17.9f %17.9f %17.9f %17.9f\n", node, ux, 0.0, -ux, 0.0, 0.0,
                  1e-6);
    return buf;
}

TEST(DisplacementCase, FirstCaseRowsAndWhereTheyEnd)
{
    struct Case {
        const char* name;
        std::string text;
        size_t maxRows;
        std::vector<int> nodes; // rows read
        std::string badRow;     // "" when the rows ended cleanly
    };
    const Case cases[] = {
        {"as written", kHead + Row(1, 0.5) + Row(2, -1.25) + kEnd + kHead + Row(1, 9), 100, {1, 2}, ""},
        {"CRLF and blank lines among the rows",
         "  하중조건 : 1\r\n\r\n  절점\r\n  ----\r\n" + Row(1, 1) + "\r\n" + Row(2, 2),
         100,
         {1, 2},
         ""},
        {"the next case ends the first without an '=' line", kHead + Row(1, 1) + kHead + Row(1, 2), 100, {1}, ""},
        {"at most maxRows rows", kHead + Row(1, 1) + Row(2, 2) + Row(3, 3) + kEnd, 2, {1, 2}, ""},
        {"nothing before the case line counts", " 1 1 2 3 4 5 6\n" + kHead + Row(4, 1) + kEnd, 100, {4}, ""},
        {"rows only after the dash line", "  하중조건 : 1\n 1 1 2 3 4 5 6\n  ----\n" + Row(2, 1), 100, {2}, ""},
        {"a short row",
         kHead + Row(1, 1) + " 2 0 0 0 0 0\n" + Row(3, 1),
         100,
         {1},
         "t.dsp:6: a displacement row holds a node number and six values"},
        {"a node number that is not an integer",
         kHead + " 2.0 0 0 0 0 0 0\n",
         100,
         {},
         "t.dsp:5: node number \"2.0\" is not an integer"},
        {"a value that is not finite",
         kHead + " 2 0 0 nan 0 0 0\n",
         100,
         {},
         "t.dsp:5: UZ \"nan\" is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        formats::ResultLines lines(in, "t.dsp", 1000);
        const auto dsp = formats::ReadDisplacementCase(lines, c.maxRows);
        ASSERT_TRUE(dsp);
        std::vector<int> nodes;
        for (const auto& r : dsp->rows) nodes.push_back(r.node);
        EXPECT_EQ(nodes, c.nodes);
        EXPECT_EQ(dsp->badRow, c.badRow);
    }
    // Values in file order, exactly as written.
    std::istringstream in(kHead + Row(7, -1.25));
    formats::ResultLines lines(in, "t.dsp", 1000);
    const auto dsp = formats::ReadDisplacementCase(lines, 10);
    ASSERT_TRUE(dsp && dsp->rows.size() == 1);
    EXPECT_EQ(dsp->rows[0].value, (std::array<double, 6>{-1.25, 0.0, 1.25, 0.0, 0.0, 1e-6}));
}

TEST(DisplacementCase, ALineTooLongRefusesTheFile)
{
    std::istringstream in(kHead + Row(1, 1) + std::string(1001, '7') + "\n");
    formats::ResultLines lines(in, "t.dsp", 1000);
    EXPECT_FALSE(formats::ReadDisplacementCase(lines, 10));
    EXPECT_EQ(lines.Error(), "t.dsp:6: line longer than 1000 characters");
}

} // namespace
