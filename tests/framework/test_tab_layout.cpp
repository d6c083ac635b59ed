// Tab strip geometry, tab widths, placing, hit testing and the drawing of one tab.
#include "framework/TabLayout.h"

#include <gtest/gtest.h>

using namespace vfx;

TEST(TabGeometry, StripsBandsFramesAndPagesForBothPositions)
{
    // With a height of 200 the bottom values count back from the lower edge: the erased strip
    // starts at 200 - 33 = 167, the invalid one at 200 - 30 = 170, and the band runs from 200 - 26
    // = 174 to 200 - 6 = 194.
    const int W = 300, H = 200;
    struct Case {
        int pos;
        Rect erase, invalid;
        Band band;
        Rect outer, inner, pageOnSize, pageLayout;
    };
    const Case cases[] = {
        {kTabsTop,
         {0, 0, 300, 30},
         {0, 0, 32000, 30},
         {6, 26},
         {0, 30, 300, 200},
         {1, 31, 299, 199},
         {1, 31, 301, 199},
         {1, 31, 299, 199}},
        {kTabsBottom,
         {0, 167, 300, 200},
         {0, 170, 32000, 200},
         {174, 194},
         {0, 0, 300, 171},
         {1, 1, 299, 170},
         {1, 0, 301, 170},
         {1, 0, 299, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(EraseStrip(c.pos, W, H), c.erase);
        // Takes no window width, which is why the expected right edge is a fixed 32000 for both
        // positions.
        EXPECT_EQ(InvalidStrip(c.pos, H), c.invalid);
        EXPECT_EQ(TabBand(c.pos, H).top, c.band.top);
        EXPECT_EQ(TabBand(c.pos, H).bottom, c.band.bottom);
        EXPECT_EQ(OuterFrame(c.pos, W, H), c.outer);
        EXPECT_EQ(InnerFrame(c.pos, W, H), c.inner);
        Rect r;
        ASSERT_TRUE(PageRectOnSize(c.pos, W, H, r));
        // The page starts at x = 1 and keeps the full width of 300, so its right edge is 301. The
        // layout variant below ends at 299 instead.
        EXPECT_EQ(r, c.pageOnSize); // width cx, not cx - 2
        ASSERT_TRUE(PageRectLayout(c.pos, W, H, r));
        EXPECT_EQ(r, c.pageLayout);
    }
    // The erased strip at the bottom is 33 high, the invalidated one 30.
    EXPECT_EQ(EraseStrip(kTabsBottom, W, H).Height(), 33);
    EXPECT_EQ(InvalidStrip(kTabsBottom, H).Height(), 30);
    // Any other position moves no page.
    Rect untouched{7, 7, 7, 7};
    // One rectangle goes through both refused calls, so the single comparison at the end shows
    // that neither wrote to it.
    EXPECT_FALSE(PageRectOnSize(2, W, H, untouched));
    EXPECT_FALSE(PageRectLayout(-1, W, H, untouched));
    EXPECT_EQ(untouched, (Rect{7, 7, 7, 7}));
}

TEST(TabGeometry, TabWidthIsTextPlusSixteenCappedAt206)
{
    // The inner width is the text plus 10, capped at 200, and the full width adds 6 more. A text
    // of 190 is the last one that fits uncapped, and 191 already gives the same 200 and 206.
    const struct {
        int text, inner, full;
    } cases[] = {{0, 10, 16}, {50, 60, 66}, {190, 200, 206}, {191, 200, 206}, {500, 200, 206}};
    for (const auto& c : cases) {
        EXPECT_EQ(TabInnerWidth(c.text), c.inner) << c.text;
        EXPECT_EQ(TabFullWidth(c.text), c.full) << c.text;
    }
}

TEST(TabGeometry, LabelIsCentredInTheBandWithTruncatedHalf)
{
    // The label starts 3 to the right of the tab, 66 + 3 = 69, and is 60 wide. The band is 20
    // high, so a text of height 13 leaves 7, and half of that truncates to 3.
    EXPECT_EQ(LabelRect(kTabsTop, 66, 60, 13, 200), (Rect{69, 10, 129, 23}));     // 7 + 7/2
    EXPECT_EQ(LabelRect(kTabsBottom, 0, 200, 13, 200), (Rect{3, 177, 203, 190})); // 174 + 3
    // The text is taller than the band. Integer division rounds -5/2 towards zero to -2; rounding
    // down would give 4 instead of 5.
    EXPECT_EQ(LabelRect(kTabsTop, 0, 10, 25, 200).top, 5);                        // 7 + (-5)/2 = 7 - 2
}

TEST(TabStrip, PlacesVisibleTabsAndLeavesHiddenOnesWithoutRoom)
{
    std::vector<TabExtent> tabs(3);
    tabs[0].textWidth = 40;
    tabs[1].textWidth = 50;
    tabs[1].visible = false;
    tabs[1].left = 999; // stale value from an earlier paint: kept
    tabs[2].textWidth = 300;
    // The first tab takes 40 + 16 = 56 and the third is capped at 206. The hidden tab adds
    // nothing, yet its right edge is set to the running position 56 while its left stays stale, so
    // its extent must not be used for drawing or hits.
    EXPECT_EQ(PlaceTabs(tabs), 56 + 206);
    EXPECT_EQ(tabs[0].left, 0);
    EXPECT_EQ(tabs[0].right, 56);
    EXPECT_EQ(tabs[1].left, 999);
    EXPECT_EQ(tabs[1].right, 56);
    EXPECT_EQ(tabs[2].left, 56);
    EXPECT_EQ(tabs[2].right, 262);
}

TEST(TabStrip, HitTestingTopAndBottom)
{
    std::vector<TabExtent> tabs(4);
    tabs[0].textWidth = 40; // 0..56
    tabs[1].textWidth = 40; // 56..112
    tabs[2].textWidth = 40; // 112..168, disabled
    tabs[2].enabled = false;
    tabs[3].textWidth = 40; // hidden: no room
    tabs[3].visible = false;
    // HitTest reads the left and right edges stored here, so the tabs have to be placed before any
    // hit is tested.
    PlaceTabs(tabs);
    const int H = 200;
    struct Case {
        int pos, x, y, expected;
    } cases[] = {
        {kTabsTop, 10, 6, 0},       {kTabsTop, 10, 26, 0},      {kTabsTop, 10, 5, -1},     {kTabsTop, 10, 27, -1},
        {kTabsTop, 10, 29, -1},     {kTabsTop, 56, 15, 0},   // shared edge: the earlier tab wins
        {kTabsTop, 57, 15, 1},      {kTabsTop, 120, 15, -1}, // disabled tab
        {kTabsTop, 169, 15, -1},    {kTabsTop, -1, 15, -1},     {kTabsBottom, 10, 174, 0}, {kTabsBottom, 60, 194, 1},
        {kTabsBottom, 10, 173, -1}, {kTabsBottom, 10, 195, -1}, {kTabsBottom, 10, 15, -1},
    };
    // Both edges of the band count as hits: 6 and 26 at the top, 174 and 194 at the bottom. One
    // pixel further out misses.
    for (const Case& c : cases)
        EXPECT_EQ(HitTest(tabs, c.pos, H, c.x, c.y), c.expected) << c.pos << " " << c.x << "," << c.y;

    // An enabled tab is hit at its own left edge, also where a disabled tab ends there.
    EXPECT_EQ(HitTest(tabs, kTabsTop, H, 0, 15), 0);
    tabs[3].visible = true;
    // Showing a tab does not move it, so the strip is placed again and the last tab gets 168 to
    // 224.
    PlaceTabs(tabs);
    ASSERT_EQ(tabs[3].left, 168);
    // x = 168 is also the right edge of the disabled tab 2. That tab is passed over and the search
    // goes on, unlike at x = 56, where the earlier tab is enabled and wins.
    EXPECT_EQ(HitTest(tabs, kTabsTop, H, 168, 15), 3);
    EXPECT_EQ(HitTest(tabs, kTabsBottom, H, 168, 180), 3);
}

TEST(TabPainting, ActiveAndInactiveTabsFollowTheOutlines)
{
    int advance = 0;
    auto ops = PaintTab(true, kTabsTop, 0, 60, 300, 200, &advance);
    // The full width, 60 + 6, is where the next tab starts. The pointer is optional and the later
    // calls leave it out.
    EXPECT_EQ(advance, 66);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].pen, Pen::Black);
    // The outline is open at the bottom, towards the page. Its right side is at 65, the last pixel
    // of a tab 66 wide.
    EXPECT_EQ(ops[0].points, (std::vector<Point>{{0, 25}, {0, 6}, {65, 6}, {65, 26}}));
    // The first tab has no highlight line to its left; the last op fills the face.
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Polyline && op.pen == Pen::WideLight) {
            EXPECT_NE(op.points.front(), (Point{0, 27}));
        }
    }
    EXPECT_EQ(ops.back().kind, DrawOp::FillRect);
    EXPECT_EQ(ops.back().rect, (Rect{3, 9, 63, 29}));

    // A later active tab draws the highlight from the strip's left end.
    ops = PaintTab(true, kTabsTop, 66, 60, 300, 200);
    bool leftLine = false;
    // Any operation may match, so the test does not depend on where in the list the highlight
    // comes. The line ends at 66, the tab's own left edge.
    for (const DrawOp& op : ops)
        leftLine |= op.kind == DrawOp::Polyline && op.points == std::vector<Point>{{0, 27}, {66, 27}};
    EXPECT_TRUE(leftLine);

    ops = PaintTab(false, kTabsBottom, 66, 60, 300, 200);
    ASSERT_EQ(ops.front().kind, DrawOp::FrameRect);
    // The frame spans the full width, 66 + 66 = 132. The face below it ends at 66 + 3 + 60 = 129.
    EXPECT_EQ(ops.front().rect, (Rect{66, 174, 132, 195}));
    EXPECT_EQ(ops.back().rect, (Rect{67, 175, 129, 192}));

    ops = PaintTab(true, kTabsBottom, 0, 60, 300, 200);
    // The same open outline turned over: it runs down from 174 to 194 and is open at the top,
    // where the pages lie.
    EXPECT_EQ(ops[0].points, (std::vector<Point>{{0, 174}, {0, 194}, {65, 194}, {65, 174}}));
    EXPECT_EQ(ops.back().rect, (Rect{3, 174, 63, 192}));
}
