#pragma once
// The contour pass of one stress component as plain data: every shell face cut into constant-colour
// band polygons by Vint's contour engine, and the grey outline of every face. The pass hands the faces
// one by one to a sink: the view packs them into vertex arrays for its display list (vesu/ContourGl.h)
// without keeping the pass; a ContourScene keeps it all, for tests. No GL here.
#include "vint/Primitives.h"

#include <array>
#include <string>
#include <vector>

class CDBase;
class CAttrCtrl;

// Message shown once after a pass in which a super-element corner had no stress.
inline constexpr const char* kNoStressMessage = "Stress값이 존재하지 않습니다.";

struct ContourPolygon {
    std::vector<std::array<double, 3>> points; // 3 to 5 vertices, model coordinates (cm)
    std::array<double, 3> normal{};            // unit normal of the first three points
    CGlRGB colour;                             // the engine's colour of the first vertex's value
    double value = 0.0;                        // the first vertex's value (the band's top)
    int rank = 0;                              // the colour rank of that value
};

struct ContourScene {
    bool drawn = false;                                         // false: no range (no stresses), nothing to draw
    double minValue = 0.0, maxValue = 0.0;                      // the colour scale's range
    std::vector<ContourPolygon> polygons;                       // in drawing order
    std::vector<std::array<std::array<double, 3>, 4>> outlines; // one grey quadrilateral per drawn face
    std::vector<std::size_t> faceEnds;                          // per face: polygons of all faces up to it, so
                                                                // polygons [faceEnds[f-1], faceEnds[f]) are face f's
    bool missingStress = false;                                 // a super-element corner had no stress
    std::vector<std::string> warnings;                          // faces skipped, with the reason
};

// The faces of a pass as it cuts them, in drawing order.
class ContourSink {
public:
    virtual ~ContourSink() = default;
    // One face: its band polygons [first, first + count) (valid during the call only) and its outline,
    // the four corners in order.
    virtual void AddFace(const ContourPolygon* first, std::size_t count,
                         const std::array<std::array<double, 3>, 4>& outline) = 0;
};

// What a pass reports besides its faces.
struct ContourPassInfo {
    bool drawn = false; // false: no range (no stresses), nothing to draw
    double minValue = 0.0, maxValue = 0.0;
    bool missingStress = false;        // a super-element corner had no stress
    std::vector<std::string> warnings; // faces skipped, with the reason
};

// The pass for component 1 (x stress), 2 (y stress) or 3 (shear stress): the model's shells, and for
// component 1 also the shells of the super elements placed by substructure placements (with the
// super-element stress table when `supEleStrLoaded`). A face without a stress at a corner is skipped
// and reported once (missingStress); a placement without a second node or super element is skipped
// with a warning. Nothing is shown to the user here.
ContourPassInfo RunContourPass(const CDBase& model, const CAttrCtrl& attr, int component, bool supEleStrLoaded,
                               ContourSink& sink);
// The same pass kept whole.
ContourScene BuildContourScene(const CDBase& model, const CAttrCtrl& attr, int component, bool supEleStrLoaded);
