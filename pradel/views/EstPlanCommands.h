#pragma once
// The plan modelling commands of the structure view as plain functions over (model, view state,
// projection): the grid, plan-point and plan-line creation, the line tool, move copy, mirror copy
// and the pick of a wall for the wall-opening editor. Every function that changes the model marks
// it modified. No Qt, no GL.
//
// Plan points are matched by exact equality of x, y and z. A new plan point or plan line takes the
// largest id of its list plus one, so ids stay unique after storey raising has removed points.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"
#include "pradel/views/EstMouse.h"

#include <string>
#include <vector>

class CPradelDoc;

// Message of a mirror copy with nothing selected.
inline constexpr const char* kNothingSelected = "선택된 객체가 없습니다.";

// ---- Grid ----
// A grid text as a list of numbers: with a comma in the text every blank is removed first; the text
// is split at commas and each item converted as a decimal number in the C locale (leading blanks
// skipped, the conversion stops at the first character that cannot continue a number; an empty item,
// one without a number or one out of float's range gives 0). A text without a comma gives one number.
std::vector<float> ParseNumberList(const std::string& text);
// What is wrong with a grid text of the dialog, for the message that keeps the dialog open; empty
// when it is fine. `label` names the field ("x-Grid Lines:"). Every item must read whole as a number
// (so "abc" and "12x" are refused rather than taken for 0), and in relative mode (1) every spacing
// must be above 0, since a spacing of 0 or less folds the grid back onto itself. An empty text is
// fine: it keeps the old grid.
std::string GridTextProblem(const std::string& text, int mode, const std::string& label);
// Rebuilds m_gridX and m_gridY from the spacings: in relative mode the n + 1 lines of each direction
// start at minus half the sum and step by the spacings; in any other mode there are no grid lines.
void BuildGridLines(EstViewState& s);
// The grid command after OK with the dialog's mode (0 absolute, 1 relative) and texts. True when a
// new grid was built (the projection must follow); with either text empty the old grid lines stay.
// The mode and spacings travel in the model file, so the model is marked modified either way.
bool ApplyGridLines(CPradelDoc& doc, EstViewState& s, int mode, const std::string& xText, const std::string& yText);

// ---- Plan points and lines ----
// True when a plan point has exactly these coordinates; the first such point is copied into
// m_foundPoint.
bool FindPlanPoint(const CPradelDoc& doc, EstViewState& s, float x, float y, float z);
// A new plan point with the next id and these coordinates (not appended).
PlanPoint MakePlanPoint(const CPradelDoc& doc, float x, float y, float z);
// The plan point at these coordinates, appended (and the model marked modified) when there is none.
PlanPoint FindOrAddPlanPoint(CPradelDoc& doc, EstViewState& s, const Point3f& at);
// False for a line whose start and end coincide. Such a line is refused even as the model's first
// line (a model file that holds one still loads).
bool IsLineAcceptable(const PlanLine& line);

// ---- Line tool ----
// A left click: the grid node nearest the click becomes a plan point (found or added); the first
// click of a chain starts the rubber band, a click after a mouse movement adds the line from the
// chain's last point (when acceptable) and continues the chain from the new point. Without a grid
// node the click is ignored. True when the view must be redrawn.
bool PlaceLinePoint(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint pt);
// A mouse movement while the rubber band is on: the band follows the nearest grid node.
bool MoveRubberBand(EstViewState& s, const Projection& p, WinPoint pt);
// The right button ends the chain.
void EndLineChain(EstViewState& s);

// ---- Move copy ----
// The selected point (by id, in selection order) whose projection is nearest to pt, of equal
// distances the later; an all-zero point when none is selected. The selected points are left in
// m_copySource (ids that name no point are skipped).
PlanPoint NearestSelectedPoint(const CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint pt);
// Makes m_copySource relative to the base point in x and y and copies it into m_copyPreview.
void MakeCopyRelative(EstViewState& s, const PlanPoint& base);
// Moves the preview under the cursor (the cursor unprojected, plus each source offset).
void MoveCopyPreview(EstViewState& s, const Projection& p, WinPoint pt);
// Button up: ends the preview and copies the selected lines from m_basePoint to the grid node under
// pt, in the plane (dz = 0). Nothing is copied without a grid node.
void FinishMoveCopy(CPradelDoc& doc, EstViewState& s, const Projection& p, WinPoint pt);
// Copies every selected line by (dx, dy, dz): new end points found or added, the copy keeps the
// source line number and signs and is not drawn. Ids that name no line are skipped; the selections
// stay.
void MoveCopySelection(CPradelDoc& doc, EstViewState& s, float dx, float dy, float dz);

// ---- Mirror copy ----
// Mirrors every selected line about the line at t = c + offset / 2 (axis 1: x = t, axis 0: y = t).
// A line lying on the coordinate c itself is skipped when the offset is 0. The copy has the negated
// source line number and the sign across the axis flipped. Then both selections are emptied. With
// nothing selected only the message kNothingSelected is shown.
void MirrorCopySelection(CPradelDoc& doc, EstViewState& s, int axis, float c, float offset,
                         platform::IMessages& messages = platform::Messages());

// ---- Super-element tool ----
// The panel of m_unitPlanesIdx whose id is m_nPickedName; an empty record (id 0) when none is.
UnitPlane FindPickedUnitPlane(const CPradelDoc& doc, const EstViewState& s);
// The wall record of the picked panel (id 0 when the panel is missing or unusable).
WallEditRecord BuildPickedPlane(const CPradelDoc& doc, const EstViewState& s);
// The unit normal of the triangle: (p0 - p1) x (p1 - p2) normalised; a zero vector stays zero.
Point3f TriangleNormal(const Point3f& p0, const Point3f& p1, const Point3f& p2);
// Points the pointer triangle (m_arrow) at the record's centre from the side its normal faces, and
// shows it.
void PointAtPlane(EstViewState& s, const WallEditRecord& record);
// A left click of the super-element tool, in pre mode while no editor is open: picks a panel and
// opens the editor on it (its openings leave m_nOpeningCount until the editor gives them back).
void PickWallForEditor(CPradelDoc& doc, EstViewState& s, IEstViewHost& host, WinPoint pt);
