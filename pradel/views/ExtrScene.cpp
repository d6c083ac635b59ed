/*
 * Builds the extruded view's mesh and computes its camera and window rectangles as plain
 * functions. A rebuild meshes a scratch document, moves the resulting lists into the view state
 * and then appends the walls of each storey. Mouse moves change the angles, scale and translation
 * from which the model-view matrix is composed; they never touch the mesh.
 */
#include "pradel/views/ExtrScene.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstMouse.h"

#include <algorithm>
#include <utility>

namespace extr {
namespace {

// Passes messages on, naming the extruded view in the one a failing plan distance shows.
class ExtrMessages final : public platform::IMessages {
public:
    // Only a reference is kept, so the wrapped message sink must outlive this object.
    explicit ExtrMessages(platform::IMessages& out) : out_(out) {}
    platform::Answer Show(const std::string& text, platform::Buttons buttons, const std::string& caption) override
    {
        return out_.Show(text == mesh::kSqrtNegative ? std::string(kExtrSqrtNegative) : text, buttons, caption);
    }

private:
    platform::IMessages& out_;
};

} // namespace

void RebuildGeometry(CPradelDoc& doc, ExtrViewState& v, platform::IMessages& msgs)
{
    // The passes write into a scratch model holding the building's geometry, so the document's
    // divisions, meshes and mesh numbers, and the structure view's state, stay as they are.
    CPradelDoc work;
    work.m_stories = doc.m_stories;
    work.m_planPoints = doc.m_planPoints;
    work.m_planLines = doc.m_planLines;
    work.m_unitPlanes = doc.m_unitPlanes;
    work.m_unitPlanesIdx = doc.m_unitPlanesIdx;
    work.m_superElements = doc.m_superElements;
    // The passes work on meshNumber, so the panel's extruded number is loaded into it here and
    // copied back after them; the document's own meshNumber takes no part.
    for (UnitPlane& u : work.m_unitPlanesIdx) u.meshNumber = u.extrMeshNumber;
    EstViewState state;
    state.m_meshSize = v.m_meshSize;
    state.m_nAnalysisKind = 0;

    ExtrMessages out(msgs);
    mesh::DivideLinesByStory(work, state, out);
    mesh::BuildSuperElementMeshes(work, state, out);

    // Panels are paired by index, so the order must be the same in both lists; the double bound
    // guards against differing lengths.
    for (size_t i = 0; i < doc.m_unitPlanesIdx.size() && i < work.m_unitPlanesIdx.size(); ++i)
        doc.m_unitPlanesIdx[i].extrMeshNumber = work.m_unitPlanesIdx[i].meshNumber;
    // These assignments replace the whole lists, including the raised copies of an earlier
    // rebuild, so repeated rebuilds do not pile up walls.
    v.m_levelDivisions = std::move(work.m_levelDivisions);
    v.m_wallDivisions = std::move(work.m_wallDivisions);
    v.m_slabGridX = std::move(work.m_slabGridX);
    v.m_slabGridY = std::move(work.m_slabGridY);
    v.m_seMeshes = std::move(work.m_seMeshes);
    v.m_slabMesh = std::move(work.m_slabMesh);
    RaiseMeshesToStories(doc, v);
}

void RaiseMeshesToStories(const CPradelDoc& doc, ExtrViewState& v)
{
    // Copies are gathered apart because appending to m_seMeshes inside the loop could invalidate
    // its iterators and feed copies back in as sources.
    std::vector<SuperElementMesh> raised;
    float base = 0.0f;
    for (const StoryRecord& story : doc.m_stories) {
        for (const SuperElementMesh& m : v.m_seMeshes) {
            // The heights are compared exactly, so a mesh serves just the storeys whose height
            // equals its own to the last bit.
            if (m.story.height != story.height) continue;
            SuperElementMesh n;
            n.shells.reserve(m.shells.size());
            for (const ShellRecord& s : m.shells) {
                ShellRecord t;
                // Each z is made relative to the mesh's own bottom corner, then lifted: a corner
                // at 400 in a mesh starting at 300 lands at 700 when base is 600.
                for (size_t k = 0; k < s.corner.size(); ++k)
                    t.corner[k] = Point3f{s.corner[k].x, s.corner[k].y, s.corner[k].z - m.corner0.z + base};
                n.shells.push_back(t);
            }
            raised.push_back(std::move(n));
        }
        // Added after the storey's copies, so the storeys must be listed from the bottom up:
        // heights 300, 300 and 400 give bases 0, 300 and 600.
        base += story.height;
    }
    for (SuperElementMesh& n : raised) v.m_seMeshes.push_back(std::move(n));
}

Mat4 ModelViewMatrix(const ExtrViewState& v)
{
    return Mat4::Translation(v.m_transX, v.m_transY, v.m_transZ) * Mat4::Rotation(v.m_rotX, 1, 0, 0) *
           Mat4::Rotation(v.m_rotZ, 0, 0, 1) * Mat4::Scaling(v.m_scale, v.m_scale, v.m_scale);
}

Projection ComputeProjection(float labelOffset, int cx, int cy)
{
    // The label offset is a hundredth of the half extent, so the default 4 gives 400.
    return OrthoProjection(100.0 * static_cast<double>(labelOffset), cx, cy);
}

bool MouseMove(ExtrViewState& v, const Projection& p, WinPoint pt)
{
    switch (v.m_nMouseMode) {
    case kExtrRotate: RotateAngles(v.m_rotX, v.m_rotZ, v.m_ptLast, pt); return true;
    case kExtrZoom: ZoomScale(v.m_scale, v.m_ptLast, pt, 0.05); return true;
    case kExtrPan: {
        if (pt == v.m_ptLast) return false;
        const std::array<int, 4> viewport{0, 0, p.width, p.height};
        const Mat4 proj = ProjectionMatrix(p);
        std::array<double, 3> a{}, b{};
        // Window y grows downwards but GL's upwards, hence height minus y. The identity matrix
        // suffices because the translation is the outermost factor of ModelViewMatrix, so the
        // difference of the two points can be added to it directly.
        const bool ok =
            UnprojectFromWindow({double(v.m_ptLast.x), double(p.height - v.m_ptLast.y), 0.0}, Mat4::Identity(), proj,
                                viewport, a) &&
            UnprojectFromWindow({double(pt.x), double(p.height - pt.y), 0.0}, Mat4::Identity(), proj, viewport, b);
        if (ok) {
            v.m_transX += b[0] - a[0];
            v.m_transY += b[1] - a[1];
        }
        // The anchor advances even when unprojection fails, so the next move is measured from
        // here.
        v.m_ptLast = pt;
        return true;
    }
    default: return false;
    }
}

bool HasOpenings(const CPradelDoc& doc)
{
    return std::any_of(doc.m_unitPlanesIdx.begin(), doc.m_unitPlanesIdx.end(),
                       [](const UnitPlane& u) { return u.usable && !u.openings.empty(); });
}

float BuildingHeight(const CPradelDoc& doc)
{
    float h = 0.0f;
    for (const StoryRecord& s : doc.m_stories) h += s.height;
    return h;
}

} // namespace extr

ScreenRect ExtrudedWindowRect(int w, int h)
{
    // Each axis is decided separately; a 1920 by 1080 screen gives 510 to 1410 across and 190 to
    // 890 down.
    ScreenRect r;
    r.left = w <= 700 ? 0 : w / 2 - 450;
    r.right = w <= 700 ? w : w / 2 + 450;
    r.top = h <= 500 ? 0 : h / 2 - 350;
    r.bottom = h <= 500 ? h : h / 2 + 350;
    return r;
}

ScreenRect EditorWindowRect(int cx, int cy)
{
    // For 1920 by 1080 this gives 960 to 1460 across and 440 to 840 down.
    ScreenRect r;
    r.left = cx > 500 ? cx / 2 : 0;
    r.right = cx > 500 ? cx / 2 + 500 : cx;
    r.top = cy > 400 ? cy / 2 - 100 : 0;
    r.bottom = cy > 400 ? cy / 2 + 300 : cy;
    return r;
}
