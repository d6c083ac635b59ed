#pragma once
// How the structure view composes its picture: the projection for a client size and the ordered
// list of layers for a model and a view state. The GL widget executes exactly this list.
#include "pradel/views/EstViewState.h"

#include <vector>

class CPradelDoc;

// The layers of the picture, one per drawing routine (EstDrawing.h).
enum class Layer {
    Grid,
    Lines,
    Outline,
    Points,
    SelectedLines,
    SelectedPoints,
    CopyPreview,
    RubberBand,
    MirrorAxis,
    MirrorCursorAxis,
    Loads,
    WallMesh,
    SlabMesh,
    Openings,
    Slabs,
    UnitPlanes,
    SuperElementChoice,
    Arrow,
    Supports,
    WireFrame,
    StoryNodes,
    DeformedShape,
    OpeningOutlines,
    SuperElementFaces,
    PickedUnitPlane,
    SubstructureStory,
};

const char* LayerName(Layer layer);

// The layers that one paint draws, in drawing order.
std::vector<Layer> RenderLayers(const CPradelDoc& doc, const EstViewState& state);

// True when some usable panel of the model has a wall opening.
bool ModelHasOpenings(const CPradelDoc& doc);

// Viewport and orthographic projection for a client area. Near and far are reversed (near +10c,
// far -10c, c the half extent) to go with the depth test "greater or equal" and the depth cleared
// to 0: a point nearer the viewer has the larger depth.
struct Projection {
    int width = 1, height = 1; // the viewport, from (0, 0)
    double halfExtent = kDefaultHalfExtent;
    double left = 0, right = 0, bottom = 0, top = 0, zNear = 0, zFar = 0;
    float labelOffset = 4.0f;
};

// The half extent for the view's grid: 400 without a grid, else 1.1 times the larger last grid
// coordinate. An extent that is not positive and finite (a degenerate grid) falls back to 400.
double ProjectionHalfExtent(const EstViewState& state);

// The projection for a client of cx by cy pixels; a size of 0 counts as 1.
Projection ComputeProjection(const EstViewState& state, int cx, int cy);
// The orthographic box of half extent c (the shorter side of the client) for cx by cy pixels, near
// 10c and far -10c; a size of 0 counts as 1. The views of the model's auxiliary windows use it too.
Projection OrthoProjection(double c, int cx, int cy);
