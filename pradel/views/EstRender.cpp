/*
 * Decides what the structure view paints and how large its box is, without calling GL.
 * RenderLayers reads the document and the view state and returns the layers in paint order;
 * CEstView::RenderScene draws them front to back of that list. ComputeProjection turns the last
 * grid coordinates into a half extent and fits it to the client size. The functions keep no state,
 * so equal arguments give equal results.
 */
#include "pradel/views/EstRender.h"

#include "pradel/doc/PradelDoc.h"

#include <algorithm>
#include <cmath>

const char* LayerName(Layer layer)
{
    switch (layer) {
    case Layer::Grid: return "Grid";
    case Layer::Lines: return "Lines";
    case Layer::Outline: return "Outline";
    case Layer::Points: return "Points";
    case Layer::SelectedLines: return "SelectedLines";
    case Layer::SelectedPoints: return "SelectedPoints";
    case Layer::CopyPreview: return "CopyPreview";
    case Layer::RubberBand: return "RubberBand";
    case Layer::MirrorAxis: return "MirrorAxis";
    case Layer::MirrorCursorAxis: return "MirrorCursorAxis";
    case Layer::Loads: return "Loads";
    case Layer::WallMesh: return "WallMesh";
    case Layer::SlabMesh: return "SlabMesh";
    case Layer::Openings: return "Openings";
    case Layer::Slabs: return "Slabs";
    case Layer::UnitPlanes: return "UnitPlanes";
    case Layer::SuperElementChoice: return "SuperElementChoice";
    case Layer::Arrow: return "Arrow";
    case Layer::Supports: return "Supports";
    case Layer::WireFrame: return "WireFrame";
    case Layer::StoryNodes: return "StoryNodes";
    case Layer::DeformedShape: return "DeformedShape";
    case Layer::OpeningOutlines: return "OpeningOutlines";
    case Layer::SuperElementFaces: return "SuperElementFaces";
    case Layer::PickedUnitPlane: return "PickedUnitPlane";
    case Layer::SubstructureStory: return "SubstructureStory";
    }
    // Reached only for a value that is no enumerator. The switch has no default, so a compiler
    // that checks enum switches can report a new layer left out here.
    return "?";
}

bool ModelHasOpenings(const CPradelDoc& doc)
{
    // Reads m_unitPlanesIdx, not m_unitPlanes, so the answer depends on that list being up to
    // date. An empty list gives false.
    return std::any_of(doc.m_unitPlanesIdx.begin(), doc.m_unitPlanesIdx.end(),
                       [](const UnitPlane& p) { return p.usable && !p.openings.empty(); });
}

std::vector<Layer> RenderLayers(const CPradelDoc& doc, const EstViewState& s)
{
    std::vector<Layer> layers;
    // Post-processing and modelling share no layer except Supports, which is added after both
    // branches.
    if (s.IsPostMode()) {
        if (s.m_bWireFrame) layers.push_back(Layer::WireFrame);
        if (s.m_bShowStoryNodes) {
            // Storey nodes take precedence over the display kind: while they are shown, no result
            // layer is listed. A kind that none of the branches names adds nothing either, which
            // leaves the wire frame, if it is on, and the supports.
            layers.push_back(Layer::StoryNodes);
        } else if (s.m_nDisplayKind == estdisplay::DeformedShape || s.m_nDisplayKind == estdisplay::ModeShape) {
            layers.push_back(Layer::DeformedShape);
        } else if (s.m_nDisplayKind == estdisplay::SuperElement) {
            if (s.m_bWireFrame) layers.push_back(Layer::OpeningOutlines);
            layers.push_back(Layer::SuperElementFaces);
            layers.push_back(Layer::PickedUnitPlane);
        } else if (s.m_nDisplayKind == estdisplay::WallSubstructure) {
            if (s.m_bWireFrame) layers.push_back(Layer::OpeningOutlines);
            layers.push_back(Layer::SubstructureStory);
        }
    } else {
        if ((s.m_nGridMode == 0 || s.m_nGridMode == 1) && s.m_bShowGrid) layers.push_back(Layer::Grid);
        if (!doc.m_planLines.empty()) layers.push_back(Layer::Lines);
        if (!doc.m_unitPlanes.empty() && s.m_bShowOutline) layers.push_back(Layer::Outline);
        if (!doc.m_planPoints.empty() && s.m_bShowPoints) layers.push_back(Layer::Points);
        // The selections follow the plain lines and points on purpose. The view's depth test is
        // GL_GEQUAL, so where two shapes coincide at equal depth the one drawn later stays
        // visible.
        if (!doc.m_selLines.empty()) layers.push_back(Layer::SelectedLines);
        if (!doc.m_selPoints.empty()) layers.push_back(Layer::SelectedPoints);
        if (!s.m_copyPreview.empty()) layers.push_back(Layer::CopyPreview);
        if (s.m_bRubberBand) layers.push_back(Layer::RubberBand);
        if (s.m_pMirrorDlg) {
            layers.push_back(Layer::MirrorAxis);
            layers.push_back(Layer::MirrorCursorAxis);
        }
        if (!s.m_loadNodes.empty()) layers.push_back(Layer::Loads);
        // The mesh replaces the openings, slabs, panels and super-element choice. With m_bShowMesh
        // on and both mesh flags off, none of these layers appears.
        if (s.m_bShowMesh) {
            if (s.m_bShowWallMesh) layers.push_back(Layer::WallMesh);
            if (s.m_bShowSlabMesh) layers.push_back(Layer::SlabMesh);
        } else {
            if (ModelHasOpenings(doc)) layers.push_back(Layer::Openings);
            // The super-element tool hides the slabs and gets SuperElementChoice further down
            // instead.
            if (!doc.m_superElements.empty() && s.m_bShowSlabs && s.m_nToolMode != esttool::SuperElement)
                layers.push_back(Layer::Slabs);
            if (!doc.m_unitPlanes.empty()) layers.push_back(Layer::UnitPlanes);
            if (s.m_nToolMode == esttool::SuperElement) {
                layers.push_back(Layer::SuperElementChoice);
                if (s.m_bShowArrow == 1) layers.push_back(Layer::Arrow);
            }
        }
    }
    if (s.m_nBaseSupport != 0) layers.push_back(Layer::Supports);
    return layers;
}

double ProjectionHalfExtent(const EstViewState& s)
{
    // One axis with two coordinates is enough to use the grid; the default applies only when both
    // have fewer.
    if (s.m_gridX.size() < 2 && s.m_gridY.size() < 2) return kDefaultHalfExtent;
    // Both arrays are built together; should one be empty all the same, the other decides.
    double top = -HUGE_VAL;
    // back() counts as the largest coordinate, so the arrays must be ascending. Last values of
    // 3000 in x and 2000 in y give c = 3300.
    if (!s.m_gridX.empty()) top = std::max(top, static_cast<double>(s.m_gridX.back()));
    if (!s.m_gridY.empty()) top = std::max(top, static_cast<double>(s.m_gridY.back()));
    const double c = 1.1 * top;
    // Catches a last coordinate of zero or below as well as an infinite one. A NaN never replaces
    // top in std::max, so the other axis decides, or top stays at minus infinity and ends here.
    if (!std::isfinite(c) || c <= 0.0) return kDefaultHalfExtent;
    return c;
}

Projection OrthoProjection(double c, int cx, int cy)
{
    Projection p;
    // Negative sizes become 1 too, which keeps the divisions by w and h below defined.
    p.width = cx <= 0 ? 1 : cx;
    p.height = cy <= 0 ? 1 : cy;
    p.halfExtent = c;
    const double w = p.width, h = p.height;
    // The shorter side spans -c to c and the longer one is stretched by the aspect ratio, so
    // shapes keep their proportions. With c = 400 and 800 by 600 pixels, x runs from about -533.3
    // to 533.3 and y from -400 to 400.
    if (h < w) {
        p.left = -c * w / h;
        p.right = c * w / h;
        p.bottom = -c;
        p.top = c;
    } else {
        p.left = -c;
        p.right = c;
        p.bottom = -c * h / w;
        p.top = c * h / w;
    }
    p.zNear = 10.0 * c;
    p.zFar = -10.0 * c;
    // One hundredth of the half extent, so labels keep the same relative distance at any model
    // size; c = 400 gives 4.
    p.labelOffset = static_cast<float>(0.01 * c);
    return p;
}

Projection ComputeProjection(const EstViewState& s, int cx, int cy)
{
    return OrthoProjection(ProjectionHalfExtent(s), cx, cy);
}
