#pragma once
// The mouse of Vesu's view as plain state: the mouse mode and its points, and what a left-button
// press, a move and a release do to the camera, the rubber band and the node selection. The view
// widget feeds it window points (client pixels, y down) and redraws or repaints the band as told.
// No Qt, no GL.
#include "vint/Primitives.h"

class CCamera;
class CNodeSelection;
class CVintNode;

// The mouse modes; a mode stays in force until a command sets another.
enum SelectionMode { kModeNone = 0, kModeRotate = 1, kModePan = 2, kModeZoomWindow = 3, kModeRectSelect = 4 };

struct VesuMouseState {
    int m_nMouseMode = kModeNone; // SelectionMode
    VintPoint m_LastPoint;        // previous position while rotating or panning
    VintPoint m_BandEnd;          // moving corner of the rubber band
    VintPoint m_BandStart;        // anchored corner of the rubber band
    // The band is drawn like an exclusive-or: drawing it again erases it. Shown: drawn an odd number
    // of times since the last press.
    bool m_bBandShown = false;
};

// What the widget must do after an event.
struct MouseOutcome {
    bool redraw = false; // the scene changed (camera or selection)
    bool band = false;   // the band was drawn or erased
};

// The band's colour for the mode: green for the zoom window, cyan for the rectangle selection.
VintColorRef BandColor(int mode);
// Draws (or, drawn already, erases) the band.
void DrawRubberBand(VesuMouseState& s);

MouseOutcome OnLButtonDown(VesuMouseState& s, VintPoint point);
// leftOnly: the left button is the only button held and neither Shift nor Ctrl is down; any other
// state only keeps the cursor.
MouseOutcome OnMouseMove(VesuMouseState& s, CCamera& camera, VintPoint point, bool leftOnly);
MouseOutcome OnLButtonUp(VesuMouseState& s, CCamera& camera, CNodeSelection& selection, CVintNode* nodes,
                         VintPoint point);
