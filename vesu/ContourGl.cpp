#include "vesu/ContourGl.h"

#include "vesu/Selection.h"
#include "vesu/VesuDoc.h"

#include <GL/gl.h>

namespace vesugl {

namespace {

// Vertices of a run: big enough that a building takes a few dozen runs (a few dozen draws), small
// enough that the arrays never grow by copying and stay a few megabytes each.
constexpr std::size_t kRunVertices = 1u << 16;

void Append(std::vector<float>& to, const std::array<double, 3>& p)
{
    to.push_back(static_cast<float>(p[0]));
    to.push_back(static_cast<float>(p[1]));
    to.push_back(static_cast<float>(p[2]));
}

void Append(std::vector<float>& to, float a, float b, float c)
{
    to.push_back(a);
    to.push_back(b);
    to.push_back(c);
}

void DrawFill(GLenum mode, const std::vector<float>& points, const std::vector<float>& colours,
              const std::vector<float>& normals)
{
    if (points.empty()) return;
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glColorPointer(3, GL_FLOAT, 0, colours.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(points.size() / 3));
}

// Lines between consecutive pairs of points, in the current colour.
void DrawLines(const std::vector<float>& points)
{
    if (points.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(points.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void AddLine(std::vector<float>& to, const CObjNode* a, const CObjNode* b)
{
    Append(to, {a->m_dispX, a->m_dispY, a->m_dispZ});
    Append(to, {b->m_dispX, b->m_dispY, b->m_dispZ});
}

// Displaced wireframes in red: members as lines, shells as quadrilateral outlines, placements as the
// chain of their nodes.
void DrawDisplaced(const CDBase& db, int group)
{
    std::vector<float> lines;
    if (group == 0) {
        for (const CObjBeam& b : db.m_beams.m_items)
            if (b.IsValid()) AddLine(lines, b.m_node[0], b.m_node[1]);
    } else if (group == 1) {
        for (const CObjShell& s : db.m_shells.m_items)
            if (s.IsValid())
                for (int k = 0; k < 4; ++k) AddLine(lines, s.GetNode(k), s.GetNode((k + 1) % 4));
    } else {
        const CVintNode& nodes = db.m_nodes;
        for (const CObjSubAssInfo& p : db.m_subAssInfo.m_items) {
            if (!p.IsValid()) continue;
            const CObjNode* last = nullptr;
            for (int id : p.m_nodeIds)
                if (const CObjNode* n = nodes.FindById(id)) {
                    if (last) AddLine(lines, last, n);
                    last = n;
                }
        }
    }
    glColor3f(1.0f, 0.0f, 0.0f);
    DrawLines(lines);
}

} // namespace

void ContourBatcher::Fill::Add(const ContourPolygon& p, std::size_t i)
{
    Append(points, p.points[i]);
    Append(colours, p.colour.r, p.colour.g, p.colour.b);
    Append(normals, p.normal);
}

void ContourRuns::Delete(int c) { passes[static_cast<std::size_t>(c)] = ContourPass{}; }

void ContourRuns::DeleteAll()
{
    for (int c = 0; c < 3; ++c) Delete(c);
}

ContourBatcher::~ContourBatcher() = default;

void ContourBatcher::AddFace(const ContourPolygon* first, std::size_t count,
                             const std::array<std::array<double, 3>, 4>& outline)
{
    for (const ContourPolygon* p = first; p != first + count; ++p) {
        const std::size_t n = p->points.size();
        if (n == 4) {
            for (std::size_t i = 0; i < 4; ++i) quads_.Add(*p, i);
            continue;
        }
        for (std::size_t i = 2; i < n; ++i) {
            triangles_.Add(*p, 0);
            triangles_.Add(*p, i - 1);
            triangles_.Add(*p, i);
        }
    }
    for (const auto& corner : outline) Append(outlines_, corner);
    if (triangles_.Vertices() + quads_.Vertices() >= kRunVertices) FlushFills();
    if (outlines_.size() / 3 >= kRunVertices) FlushOutlines();
}

namespace {
// Room for a run and the faces that end it. Large blocks are only touched as they fill, so the room a
// run leaves unused costs address space, not memory.
constexpr std::size_t kRunRoom = 3 * (kRunVertices + 4096);

// The filled array, handed over; `from` is left empty with room for the next run.
std::vector<float> Take(std::vector<float>& from)
{
    std::vector<float> out = std::move(from);
    from = std::vector<float>();
    from.reserve(kRunRoom);
    return out;
}
} // namespace

ContourBatcher::ContourBatcher()
{
    for (Fill* f : {&triangles_, &quads_})
        for (std::vector<float>* v : {&f->points, &f->colours, &f->normals}) v->reserve(kRunRoom);
    outlines_.reserve(kRunRoom);
}

void ContourBatcher::FlushFills()
{
    if (triangles_.points.empty() && quads_.points.empty()) return;
    ContourRun run;
    run.trianglePoints = Take(triangles_.points);
    run.triangleColours = Take(triangles_.colours);
    run.triangleNormals = Take(triangles_.normals);
    run.quadPoints = Take(quads_.points);
    run.quadColours = Take(quads_.colours);
    run.quadNormals = Take(quads_.normals);
    pass_.fills.push_back(std::move(run));
}

void ContourBatcher::FlushOutlines()
{
    if (outlines_.empty()) return;
    pass_.outlines.push_back(Take(outlines_));
}

void ContourBatcher::Finish(ContourPass& pass)
{
    FlushFills();
    FlushOutlines();
    pass_.drawn = true;
    pass = std::move(pass_);
    pass_ = ContourPass{};
}

namespace {
void DrawPass(const ContourPass& pass)
{
    if (!pass.drawn) return;
    glDisable(GL_CULL_FACE);
    if (!pass.fills.empty()) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (const ContourRun& run : pass.fills) {
            DrawFill(GL_TRIANGLES, run.trianglePoints, run.triangleColours, run.triangleNormals);
            DrawFill(GL_QUADS, run.quadPoints, run.quadColours, run.quadNormals);
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (!pass.outlines.empty()) {
        glLineWidth(1.0f);
        glColor3f(0.5f, 0.5f, 0.5f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (const std::vector<float>& run : pass.outlines) {
            glVertexPointer(3, GL_FLOAT, 0, run.data());
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(run.size() / 3));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glEnable(GL_CULL_FACE);
}
} // namespace

ListBuild BuildDisplayLists(unsigned base, const CVesuDoc& doc, ContourRuns& runs)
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
        runs.Delete(c);
        ContourBatcher batcher;
        const ContourPassInfo pass = RunContourPass(*db, *doc.GetAttrCtrl(), c + 1, doc.m_bSupEleStrLoaded, batcher);
        if (pass.drawn) batcher.Finish(runs.passes[static_cast<std::size_t>(c)]);
        out.missingStress = out.missingStress || pass.missingStress;
        out.warnings.insert(out.warnings.end(), pass.warnings.begin(), pass.warnings.end());
    }
    return out;
}

void CallDisplayLists(unsigned base, int flags, const ContourRuns& runs)
{
    auto call = [&](int first, int last) {
        for (int l = first; l <= last; ++l)
            glCallList(base + static_cast<unsigned>(l)); // a list never compiled draws nothing
    };
    if (flags & DisplayFlags::kModel) call(1, 4);
    if (flags & DisplayFlags::kDisplacement) call(5, 7);
    const int contourBits[3] = {DisplayFlags::kSigX, DisplayFlags::kSigY, DisplayFlags::kSigZ};
    for (int c = 0; c < 3; ++c)
        if (flags & contourBits[c]) DrawPass(runs.passes[static_cast<std::size_t>(c)]);
}

void DrawSelectedNodes(const CNodeSelection& selection)
{
    GLfloat range[2] = {1.0f, 1.0f};
    GLfloat granularity = 0.0f;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    glGetFloatv(GL_POINT_SIZE_GRANULARITY, &granularity);
    glPointSize(range[0] + 20.0f * granularity);
    glColor3f(1.0f, 1.0f, 0.0f);
    std::vector<float> points;
    points.reserve(selection.Nodes().size() * 3);
    for (const CObjNode* n : selection.Nodes()) Append(points, {n->m_x, n->m_y, n->m_z});
    if (points.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace vesugl
