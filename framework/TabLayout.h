#pragma once
// Window-free geometry of the tab window's strip: where the strip, the tab band, the page frames and
// the pages lie, how wide each tab is, which tab a point hits, and the line-by-line drawing of one
// tab. Everything is in client coordinates of the tab window (origin at the top left), with measured
// text widths handed in, so it is exact and testable without fonts.
//
// Rectangles follow the Windows convention: right and bottom are exclusive. Lines follow the GDI
// convention: a line from a to b does not draw b itself.
#include <vector>

namespace vfx {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
    static Rect FromSize(int x, int y, int cx, int cy) { return {x, y, x + cx, y + cy}; }
};

enum TabPosition { kTabsTop = 0, kTabsBottom = 1 };

// Inner width w of a tab for a label text of the given width: text + 10, at most 200.
int TabInnerWidth(int textWidth);
// Full width of a tab in the strip: w + 6.
int TabFullWidth(int textWidth);

// Strip filled with the button face when the background is erased (W by H client).
Rect EraseStrip(int position, int W, int H);
// Strip invalidated after a change of labels, flags or the active tab.
Rect InvalidStrip(int position, int H);
// Vertical band [top, bottom] (both included) of the tab outlines and of hit testing.
struct Band {
    int top = 0, bottom = 0;
};
Band TabBand(int position, int H);
// Outer and inner 3-D frame of the page area.
Rect OuterFrame(int position, int W, int H);
Rect InnerFrame(int position, int W, int H);
// Page rectangle after a size change to cx by cy (note: the width is cx, not cx - 2).
// Returns false (and leaves r) for a position other than top or bottom: nothing moves then.
bool PageRectOnSize(int position, int cx, int cy, Rect& r);
// Page rectangle of a layout pass computed from the parent's client size W' by H'.
bool PageRectLayout(int position, int parentW, int parentH, Rect& r);
// Rectangle of a tab's label: left x + 3, width w, height h (the text height), centred in the
// 20-pixel band with the quotient truncated toward zero.
Rect LabelRect(int position, int x, int w, int textHeight, int H);

// One tab as far as the strip is concerned. left and right are written by PlaceTabs (painting).
struct TabExtent {
    int textWidth = 0;
    bool enabled = true;
    bool visible = true;
    int left = 0;
    int right = 0;
};

// Lays the tabs out from x = 0 in list order as painting does: a visible tab gets left = x and adds
// its full width; every tab, visible or not, gets right = x. Returns the strip's total width.
int PlaceTabs(std::vector<TabExtent>& tabs);

// Index of the enabled, visible tab whose extent holds (x, y) with y inside the tab band (ends
// included; the earlier tab wins at a shared edge), or -1.
int HitTest(const std::vector<TabExtent>& tabs, int position, int H, int x, int y);

// Drawing of one tab, as a list of primitive operations in paint order.
enum class Pen { Black, Light, WideLight, Face, Shadow, WideShadow };
enum class Brush { Black, Face };
struct DrawOp {
    enum Kind { Polyline, FillRect, FrameRect } kind = Polyline;
    Pen pen = Pen::Black;      // Polyline
    Brush brush = Brush::Face; // FillRect / FrameRect
    std::vector<Point> points; // Polyline: a to b to c ..., last point excluded
    Rect rect;                 // FillRect / FrameRect
    bool operator==(const DrawOp&) const = default;
};
// The ops that draw one tab whose left edge is x and inner width w, in a client W wide (R = W) and
// H high. Returns the tab's full width (w + 6) through advance.
std::vector<DrawOp> PaintTab(bool active, int position, int x, int w, int R, int H, int* advance = nullptr);

} // namespace vfx
