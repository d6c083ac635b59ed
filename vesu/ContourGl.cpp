#include "vesu/ContourGl.h"

#include "vesu/VesuDoc.h"

#include <GL/gl.h>

namespace vesugl {

namespace {

void DrawContourPolygons(const ContourScene& scene, std::size_t from, std::size_t to)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (std::size_t i = from; i < to; ++i) {
        const ContourPolygon& p = scene.polygons[i];
        const std::size_t n = p.points.size();
        glColor3f(p.colour.r, p.colour.g, p.colour.b);
        glBegin(n == 3 ? GL_TRIANGLES : n == 4 ? GL_QUADS : GL_POLYGON);
        glNormal3dv(p.normal.data());
        for (const auto& q : p.points) glVertex3d(q[0], q[1], q[2]);
        glEnd();
    }
}

void DrawOutline(const std::array<std::array<double, 3>, 4>& o)
{
    glLineWidth(1.0f);
    glColor3f(0.5f, 0.5f, 0.5f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_QUADS);
    for (const auto& q : o) glVertex3d(q[0], q[1], q[2]);
    glEnd();
}

// Displaced wireframes in red: members as lines, shells as quadrilateral outlines, placements as the
// chain of their nodes.
void DrawDisplaced(const CDBase& db, int group)
{
    glColor3f(1.0f, 0.0f, 0.0f);
    auto vertex = [](const CObjNode* n) { glVertex3d(n->m_dispX, n->m_dispY, n->m_dispZ); };
    if (group == 0) {
        glBegin(GL_LINES);
        for (const CObjBeam& b : db.m_beams.m_items)
            if (b.IsValid()) {
                vertex(b.m_node[0]);
                vertex(b.m_node[1]);
            }
        glEnd();
    } else if (group == 1) {
        for (const CObjShell& s : db.m_shells.m_items) {
            if (!s.IsValid()) continue;
            glBegin(GL_LINE_LOOP);
            for (int k = 0; k < 4; ++k) vertex(s.GetNode(k));
            glEnd();
        }
    } else {
        const CVintNode& nodes = db.m_nodes;
        for (const CObjSubAssInfo& p : db.m_subAssInfo.m_items) {
            if (!p.IsValid()) continue;
            glBegin(GL_LINE_STRIP);
            for (int id : p.m_nodeIds)
                if (const CObjNode* n = nodes.FindById(id)) vertex(n);
            glEnd();
        }
    }
}

} // namespace

void DrawContourScene(const ContourScene& scene)
{
    glDisable(GL_CULL_FACE);
    std::size_t from = 0;
    for (std::size_t f = 0; f < scene.outlines.size() && f < scene.faceEnds.size(); ++f) {
        DrawContourPolygons(scene, from, scene.faceEnds[f]);
        DrawOutline(scene.outlines[f]);
        from = scene.faceEnds[f];
    }
    glEnable(GL_CULL_FACE);
}

ListBuild BuildDisplayLists(unsigned base, const CVesuDoc& doc)
{
    ListBuild out;
    const int flags = doc.m_nDisplayFlags;
    const CDBase* db = doc.GetDBase();
    if (!db) return out;
    if (flags & DisplayFlags::kDisplacement)
        for (int g = 0; g < 3; ++g) {
            glNewList(base + 5 + static_cast<unsigned>(g), GL_COMPILE);
            DrawDisplaced(*db, g);
            glEndList();
        }
    const int contourBits[3] = {DisplayFlags::kSigX, DisplayFlags::kSigY, DisplayFlags::kSigZ};
    for (int c = 0; c < 3; ++c) {
        if (!(flags & contourBits[c])) continue;
        const ContourScene scene = BuildContourScene(*db, *doc.GetAttrCtrl(), c + 1, doc.m_bSupEleStrLoaded);
        glNewList(base + 8 + static_cast<unsigned>(c), GL_COMPILE);
        if (scene.drawn) DrawContourScene(scene);
        glEndList();
        out.missingStress = out.missingStress || scene.missingStress;
        out.warnings.insert(out.warnings.end(), scene.warnings.begin(), scene.warnings.end());
    }
    return out;
}

void CallDisplayLists(unsigned base, int flags)
{
    auto call = [&](int first, int last) {
        for (int l = first; l <= last; ++l)
            glCallList(base + static_cast<unsigned>(l)); // a list never compiled draws nothing
    };
    if (flags & DisplayFlags::kModel) call(1, 4);
    if (flags & DisplayFlags::kDisplacement) call(5, 7);
    if (flags & DisplayFlags::kSigX) call(8, 8);
    if (flags & DisplayFlags::kSigY) call(9, 9);
    if (flags & DisplayFlags::kSigZ) call(10, 10);
}

} // namespace vesugl
