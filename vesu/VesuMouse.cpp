/*
 * Turns left-button events into changes of the camera, the rubber band or the selection, depending
 * on the mouse mode. A press sets the anchor, moves work from it, and a release acts only for the
 * two band modes. The returned outcome tells the caller what to repaint.
 */
#include "vesu/VesuMouse.h"

#include "vesu/Selection.h"
#include "vint/Camera.h"

VintColorRef BandColor(int mode)
{
    return mode == kModeZoomWindow ? VintColorRef{0x00FF00} : VintColorRef{0xFFFF00}; // (0,255,0), (0,255,255)
}

void DrawRubberBand(VesuMouseState& s) { s.m_bBandShown = !s.m_bBandShown; }

MouseOutcome OnLButtonDown(VesuMouseState& s, VintPoint point)
{
    MouseOutcome out;
    switch (s.m_nMouseMode) {
    case kModeRotate:
    case kModePan: s.m_LastPoint = point; break;
    case kModeZoomWindow:
    case kModeRectSelect:
        s.m_bBandShown = false;
        s.m_BandStart = s.m_BandEnd = point;
        DrawRubberBand(s);
        out.band = true;
        break;
    default: break;
    }
    return out;
}

MouseOutcome OnMouseMove(VesuMouseState& s, CCamera& camera, VintPoint point, bool leftOnly)
{
    MouseOutcome out;
    if (!leftOnly) return out;
    switch (s.m_nMouseMode) {
    case kModeRotate:
        // Motion is taken from the previous point, not from the press, so the steps add up. Moving
        // 12 pixels right adds 2.4 to m_dZRot; dividing by 5.0 keeps the fraction.
        camera.m_dZRot += (point.x - s.m_LastPoint.x) / 5.0;
        camera.m_dXRot += (point.y - s.m_LastPoint.y) / 5.0;
        s.m_LastPoint = point;
        out.redraw = true;
        break;
    case kModePan:
        camera.SetPanForMouse(s.m_LastPoint, point);
        s.m_LastPoint = point;
        out.redraw = true;
        break;
    case kModeZoomWindow:
    case kModeRectSelect:
        // Two toggles leave the shown state unchanged, so a move without a press does not bring up
        // a hidden band.
        DrawRubberBand(s); // erase
        s.m_BandEnd = point;
        DrawRubberBand(s);
        out.band = true;
        break;
    default: break;
    }
    return out;
}

MouseOutcome OnLButtonUp(VesuMouseState& s, CCamera& camera, CNodeSelection& selection, CVintNode* nodes,
                         VintPoint point)
{
    MouseOutcome out;
    if (s.m_nMouseMode != kModeZoomWindow && s.m_nMouseMode != kModeRectSelect) return out;
    // A release without its press (the press went to another window) has no band to close.
    if (!s.m_bBandShown) return out;
    s.m_BandEnd = point;
    // The band is shown here, so this toggle hides it, and a second release does nothing.
    DrawRubberBand(s);
    out.band = true;
    if (s.m_nMouseMode == kModeZoomWindow) camera.ZoomWindow(s.m_BandStart, s.m_BandEnd);
    else if (nodes)
        selection.SelectNodesInRect(camera, *nodes, s.m_BandStart.x, s.m_BandStart.y, s.m_BandEnd.x, s.m_BandEnd.y);
    out.redraw = true;
    return out;
}
