#pragma once
// The extruded building view without its window: the view's state, its own coarse mesh of the
// building (the two mesh passes run at a fixed mesh size into lists of the view, never into the
// document's), the walls raised to every storey, the camera (transform, projection, rotate, zoom and
// pan) and the placement of the two auxiliary windows of a model on the screen. No Qt, no GL.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"
#include "pradel/views/EstRender.h"
#include "pradel/views/EstViewState.h"

#include <vector>

class CPradelDoc;
struct Mat4;

// Message of a plan distance that is not >= 0 while the extruded view meshes.
inline constexpr const char* kExtrSqrtNegative =
    "ExtrView에서 SQRT값이 음수를 반환하고 있습니다.\n소스를 확인해 보시기 바랍니다.";

// Mouse tools of the extruded view.
enum ExtrMouseMode { kExtrMouseNone = 0, kExtrRotate = 1, kExtrZoom = 2, kExtrPan = 3 };

struct ExtrViewState {
    std::vector<LevelDivision> m_levelDivisions;                // own copy of the storey levels
    std::vector<WallDivision> m_wallDivisions;                  // own wall divisions
    std::vector<float> m_slabGridX, m_slabGridY;                // own slab grid
    std::vector<SuperElementMesh> m_seMeshes;                   // own wall meshes, then the raised copies
    SlabMesh m_slabMesh;                                        // own slab mesh
    double m_transX = -43.0, m_transY = -900.0, m_transZ = 0.0; // translation, cm
    double m_rotX = -63.0;                                      // degrees about x
    double m_rotZ = 15.0;                                       // degrees about z
    double m_scale = 0.7;                                       // uniform scale
    WinPoint m_ptLast;                                          // last mouse point of a drag, client pixels
    int m_bLight = 1;                                           // lighting on
    float m_meshSize = 100.0f;                                  // mesh size of the own mesh, cm
    int m_nMouseMode = kExtrMouseNone;                          // ExtrMouseMode
    int m_bFloorView = 0;                                       // draw the floor slabs
};

namespace extr {

// Rebuilds the view's own mesh from the model: the first storey of each height, the first pass
// (levels, wall divisions, slab grid when there are slabs) and the second pass (wall meshes, copies
// of moved and mirrored panels, slab mesh when there are slabs) at the view's mesh size, unnumbered,
// then the walls raised to every storey. Of the document only the panels' extrMeshNumber changes
// (it plays the part the mesh number plays in the document's own pass).
void RebuildGeometry(CPradelDoc& doc, ExtrViewState& v, platform::IMessages& msgs = platform::Messages());

// Appends, for every storey and every mesh of the storey's height among the meshes on entry, a copy
// of the mesh's shells moved to the storey's bottom level (the sum of the heights below it).
void RaiseMeshesToStories(const CPradelDoc& doc, ExtrViewState& v);

// The view's model-view matrix: translate, rotate about x, then about z, then scale.
Mat4 ModelViewMatrix(const ExtrViewState& v);
// The projection for a client of cx by cy pixels; the half extent is that of the structure view
// (100 times its label offset).
Projection ComputeProjection(float labelOffset, int cx, int cy);

// The mouse tools on a move with only the left button held: rotate (a fifth of the movement in whole
// degrees), zoom (up +0.1, otherwise -0.05 down to 0.1) and pan (the model distance between the last
// and the new point at window depth 0, the transform not applied). False when nothing changed.
bool MouseMove(ExtrViewState& v, const Projection& p, WinPoint pt);

// True when a usable panel of the model has an opening (what decides whether openings are drawn).
bool HasOpenings(const CPradelDoc& doc);
// Sum of all storey heights (the light stands at half of it).
float BuildingHeight(const CPradelDoc& doc);

} // namespace extr

// A window rectangle in screen pixels.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};
// The extruded view's window on a w by h screen: 900 by 700 centred, or the whole screen when it is
// not larger than 700 by 500.
ScreenRect ExtrudedWindowRect(int w, int h);
// The wall-opening editor's window: 500 by 400 from the screen's centre to the right, 100 above it;
// the whole width or height on a screen not larger than 500 by 400.
ScreenRect EditorWindowRect(int cx, int cy);
