/*
 * Computes the geometry of a tab strip and its page from plain numbers, and describes the drawing
 * of a tab as a list of operations without drawing anything. PlaceTabs has to run before HitTest,
 * which reads the extents it stores in the tabs. PaintTab expects the left edge and inner width
 * that follow from the same width rules, so that drawing and hit testing agree. The strip, frame,
 * label and drawing functions treat any position other than top as bottom, whereas the page
 * functions refuse an unknown one.
 */
#include "framework/TabLayout.h"

#include <algorithm>

namespace vfx {

// The limit takes hold from a text width of 190: text 50 gives 60 and a full width of 66, text 300
// gives 200 and 206.
int TabInnerWidth(int textWidth) { return std::min(textWidth + 10, 200); }
int TabFullWidth(int textWidth) { return TabInnerWidth(textWidth) + 6; }

Rect EraseStrip(int position, int W, int H) { return position == kTabsTop ? Rect{0, 0, W, 30} : Rect{0, H - 33, W, H}; }

Rect InvalidStrip(int position, int H)
{
    // The client width is not passed in, so the strip reaches to x = 32000, beyond the right edge
    // of any narrower window.
    return position == kTabsTop ? Rect{0, 0, 32000, 30} : Rect{0, H - 30, 32000, H};
}

Band TabBand(int position, int H) { return position == kTabsTop ? Band{6, 26} : Band{H - 26, H - 6}; }

Rect OuterFrame(int position, int W, int H)
{
    return position == kTabsTop ? Rect::FromSize(0, 30, W, H - 30) : Rect::FromSize(0, 0, W, H - 29);
}

Rect InnerFrame(int position, int W, int H)
{
    // One pixel inside OuterFrame on all four sides: with H = 300 and tabs at the bottom, the
    // outer frame ends at 271 and this one at 270.
    return position == kTabsTop ? Rect::FromSize(1, 31, W - 2, H - 32) : Rect::FromSize(1, 1, W - 2, H - 31);
}

bool PageRectOnSize(int position, int cx, int cy, Rect& r)
{
    if (position == kTabsTop) r = Rect::FromSize(1, 31, cx, cy - 32);
    else if (position == kTabsBottom) r = Rect::FromSize(1, 0, cx, cy - 30);
    else return false;
    return true;
}

bool PageRectLayout(int position, int parentW, int parentH, Rect& r)
{
    // For a 400 by 300 parent this gives {1, 31, 399, 299}, the same as InnerFrame. With tabs at
    // the bottom the page starts at row 0, one row above the inner frame.
    if (position == kTabsTop) r = Rect::FromSize(1, 31, parentW - 2, parentH - 32);
    else if (position == kTabsBottom) r = Rect::FromSize(1, 0, parentW - 2, parentH - 30);
    else return false;
    return true;
}

Rect LabelRect(int position, int x, int w, int textHeight, int H)
{
    // Text taller than 20 pixels moves up instead of being cut: with tabs on top, height 13 gives
    // top 10 and height 23 gives 7 - 1 = 6.
    const int top = position == kTabsTop ? 7 + (20 - textHeight) / 2 : (H - 26) + (20 - textHeight) / 2;
    return Rect::FromSize(x + 3, top, w, textHeight);
}

int PlaceTabs(std::vector<TabExtent>& tabs)
{
    int x = 0;
    for (TabExtent& t : tabs) {
        if (t.visible) {
            t.left = x;
            x += TabFullWidth(t.textWidth);
        }
        // For text widths 50, 80 (hidden) and 30, the visible tabs span 0 to 66 and 66 to 112. The
        // hidden tab gets right = 66 and keeps its old left, which HitTest does not read.
        t.right = x;
    }
    return x;
}

int HitTest(const std::vector<TabExtent>& tabs, int position, int H, int x, int y)
{
    const Band band = TabBand(position, H);
    if (y < band.top || y > band.bottom) return -1;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        const TabExtent& t = tabs[i];
        // A disabled tab still takes up room in the strip, so a point inside it hits nothing, but
        // at a shared edge its enabled neighbour is found.
        if (!t.enabled || !t.visible) continue;
        if (t.left <= x && x <= t.right) return i;
    }
    return -1;
}

namespace {
DrawOp Line(Pen pen, std::vector<Point> pts)
{
    DrawOp op;
    op.kind = DrawOp::Polyline;
    op.pen = pen;
    op.points = std::move(pts);
    return op;
}
DrawOp RectOp(DrawOp::Kind kind, Brush b, Rect r)
{
    DrawOp op;
    op.kind = kind;
    op.brush = b;
    op.rect = r;
    return op;
}
DrawOp Fill(Brush b, Rect r) { return RectOp(DrawOp::FillRect, b, r); }
DrawOp Frame(Brush b, Rect r) { return RectOp(DrawOp::FrameRect, b, r); }
} // namespace

std::vector<DrawOp> PaintTab(bool active, int position, int x, int w, int R, int H, int* advance)
{
    std::vector<DrawOp> ops;
    // Top row of the bottom tab band, the same value as TabBand gives.
    const int y0 = H - 26;
    if (active && position == kTabsTop) {
        ops.push_back(Line(Pen::Black, {{x, 25}, {x, 6}, {x + w + 5, 6}, {x + w + 5, 26}}));
        ops.push_back(Line(Pen::WideLight, {{x + 2, 25}, {x + 2, 8}, {x + w + 2, 8}}));
        ops.push_back(Line(Pen::WideShadow, {{x + w + 4, 8}, {x + w + 4, 25}}));
        // These two lines cover the page border below the tab in the face colour, so the active
        // tab opens into its page.
        ops.push_back(Line(Pen::Face, {{x - 1, 26}, {x + w + 6, 26}}));
        ops.push_back(Line(Pen::Face, {{x - 1, 27}, {x + w + 6, 27}}));
        // The active tab also draws the border line along the rest of the strip, up to R. Inactive
        // tabs draw only within their own width.
        ops.push_back(Line(Pen::Black, {{0, 25}, {x, 25}}));
        ops.push_back(Line(Pen::Black, {{x + w + 7, 25}, {R, 25}}));
        if (x != 0) ops.push_back(Line(Pen::WideLight, {{0, 27}, {x, 27}}));
        ops.push_back(Line(Pen::WideLight, {{x + w + 6, 27}, {R, 27}}));
        // With x = 66 and w = 60 the outline runs from 66 to 131, and this fill covers 69 to 128,
        // leaving the edge lines visible.
        ops.push_back(Fill(Brush::Face, Rect::FromSize(x + 3, 9, w, 20)));
    } else if (active) {
        ops.push_back(Line(Pen::Black, {{x, y0}, {x, y0 + 20}, {x + w + 5, y0 + 20}, {x + w + 5, y0}}));
        ops.push_back(Line(Pen::WideLight, {{x + 2, y0}, {x + 2, y0 + 19}}));
        ops.push_back(Line(Pen::WideShadow, {{x + 2, y0 + 19}, {x + w + 2, y0 + 19}}));
        ops.push_back(Line(Pen::WideShadow, {{x + w + 4, y0}, {x + w + 4, y0 + 19}}));
        ops.push_back(Line(Pen::Black, {{0, y0}, {x, y0}}));
        ops.push_back(Line(Pen::Black, {{x + w + 6, y0}, {R, y0}}));
        if (x != 0) ops.push_back(Line(Pen::Shadow, {{0, y0 - 1}, {x, y0 - 1}}));
        ops.push_back(Line(Pen::Shadow, {{x + w + 4, y0 - 1}, {R, y0 - 1}}));
        ops.push_back(Fill(Brush::Face, Rect::FromSize(x + 3, y0, w, 18)));
    } else if (position == kTabsTop) {
        // The right side is exclusive, so the last column is x + w + 5, as in the active outline.
        ops.push_back(Frame(Brush::Black, {x, 6, x + w + 6, 26}));
        ops.push_back(Line(Pen::Light, {{x + 1, 7}, {x + 1, 25}}));
        ops.push_back(Line(Pen::Light, {{x + 1, 7}, {x + w + 4, 7}}));
        ops.push_back(Line(Pen::Shadow, {{x + w + 4, 7}, {x + w + 4, 25}}));
        ops.push_back(Fill(Brush::Face, {x + 2, 8, x + w + 4, 25}));
    } else {
        ops.push_back(Frame(Brush::Black, {x, y0, x + w + 6, y0 + 21}));
        ops.push_back(Line(Pen::Shadow, {{x + 1, y0 + 19}, {x + w + 4, y0 + 19}}));
        ops.push_back(Line(Pen::Shadow, {{x + w + 4, y0}, {x + w + 4, y0 + 19}}));
        ops.push_back(Fill(Brush::Face, {x + 1, y0 + 1, x + w + 3, y0 + 18}));
    }
    if (advance) *advance = w + 6;
    return ops;
}

} // namespace vfx
