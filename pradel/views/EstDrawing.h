#pragma once
// The drawing routines of the structure view. Each fills one layer's primitives from the model and
// the view state (see EstDrawList.h); d below is the state's m_labelOffset. Panels are read from
// m_unitPlanesIdx (corners as plan-point positions); a panel the loader marked unusable, or whose
// corner names no point, is skipped by every routine.
#include "pradel/views/EstDrawList.h"
#include "pradel/views/EstRender.h"
#include "pradel/views/EstViewState.h"

#include <vector>

class CPradelDoc;

// Pre-mode layers.
void DrawGrid(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawLines(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawOutline(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawPoints(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSelectedLines(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSelectedPoints(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawCopyPreview(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawRubberBand(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawMirrorAxis(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawMirrorCursorAxis(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawLoads(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawWallMesh(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSlabMesh(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawOpenings(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSlabs(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawUnitPlanes(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSuperElementChoice(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawArrow(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSupports(const CPradelDoc& doc, const EstViewState& s, DrawList& out);

// Post-mode layers.
void DrawWireFrame(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawStoryNodes(const CPradelDoc& doc, const EstViewState& s, float level, DrawList& out);
void DrawDeformedShape(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawOpeningOutlines(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSuperElementFaces(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawPickedUnitPlane(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawSubstructureStory(const CPradelDoc& doc, const EstViewState& s, DrawList& out);
void DrawAllSlabs(const CPradelDoc& doc, const EstViewState& s, DrawList& out);

// The primitives of one layer as RenderScene draws it.
DrawList DrawLayer(const CPradelDoc& doc, const EstViewState& s, Layer layer);

// The first storey of each distinct storey height, in storey order.
std::vector<StoryRecord> DistinctStoryHeights(const std::vector<StoryRecord>& stories);

// Fills the displacement half of every opening from the displacements of its wall's corners (the
// x, y, z translations of the corner points' results), bilinear along the wall's base and height.
// A zero wall height or length gives 0 for that ratio.
void InterpolateOpeningDisplacements(CPradelDoc& doc);
