/*
 * Turns the faces of a contour pass into OpenGL display lists and calls them by display flag.
 * BuildDisplayLists runs a pass for each selected stress component into a fresh ContourBatcher,
 * whose AddFace buffers vertices and flushes a full buffer into a run list. Finish flushes the
 * rest and compiles the numbered list that calls those runs. The run names pass to ContourRuns and
 * must stay undeleted while that list is in use. CallDisplayLists only replays what was compiled
 * earlier, whereas DrawSelectedNodes draws at once.
 */
#include "vesu/ContourGl.h"

#include "vesu/Selection.h"
#include "vesu/VesuDoc.h"

#include <GL/gl.h>

namespace vesugl {

namespace {

// Vertices of a run: big enough that a building takes a few dozen runs, small enough that a run's
// list compiles in time proportional to it and the arrays stay a few megabytes.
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

// The three arrays must be equally long, three floats per vertex, since the count comes from
// `points` alone. The caller enables the client states.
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
    // glDrawArrays reads the array during the call, even while a list is being compiled, so
    // callers may pass a local vector.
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
        // The remainder closes the outline: edges 0-1, 1-2, 2-3 and 3-0, eight points per shell.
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
                    // An id without a node leaves `last` as it was, so the chain bridges the gap:
                    // ids 4, 9, 7 with 9 unknown give one line from 4 to 7.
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

// Needs the context that owns the lists to be current. Emptying the vector keeps a second call
// from deleting names that OpenGL may have given out again.
void ContourRuns::Delete(int c)
{
    for (unsigned list : lists[static_cast<std::size_t>(c)]) glDeleteLists(list, 1);
    lists[static_cast<std::size_t>(c)].clear();
}

void ContourRuns::DeleteAll()
{
    for (int c = 0; c < 3; ++c) Delete(c);
}

ContourBatcher::ContourBatcher() = default;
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
        // Five points give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4); three points give
        // one.
        for (std::size_t i = 2; i < n; ++i) {
            triangles_.Add(*p, 0);
            triangles_.Add(*p, i - 1);
            triangles_.Add(*p, i);
        }
    }
    for (const auto& corner : outline) Append(outlines_, corner);
    // Tested after a whole face is stored, so a face is never split between runs and a run may go
    // slightly over the bound. Outlines are counted apart: at four vertices a face, they flush
    // after 16384 faces.
    if (triangles_.Vertices() + quads_.Vertices() >= kRunVertices) FlushFills();
    if (outlines_.size() / 3 >= kRunVertices) FlushOutlines();
}

void ContourBatcher::FlushFills()
{
    if (triangles_.points.empty() && quads_.points.empty()) return;
    const unsigned list = glGenLists(1);
    // OpenGL returns 0 when it can make no list; the buffers keep their vertices for a later
    // flush.
    if (list == 0) return;
    glNewList(list, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Client state calls take effect at once and are not stored in the list; the draw calls store
    // the vertex data itself, which is why the buffers can be emptied afterwards.
    DrawFill(GL_TRIANGLES, triangles_.points, triangles_.colours, triangles_.normals);
    DrawFill(GL_QUADS, quads_.points, quads_.colours, quads_.normals);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEndList();
    fillRuns_.push_back(list);
    for (Fill* f : {&triangles_, &quads_}) {
        // Both fills are emptied together, and clear() keeps the capacity, so the next run can
        // fill the same memory.
        f->points.clear();
        f->colours.clear();
        f->normals.clear();
    }
}

void ContourBatcher::FlushOutlines()
{
    if (outlines_.empty()) return;
    const unsigned list = glGenLists(1);
    if (list == 0) return;
    glNewList(list, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, outlines_.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(outlines_.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glEndList();
    outlineRuns_.push_back(list);
    outlines_.clear();
}

void ContourBatcher::Finish(unsigned list, std::vector<unsigned>& runs)
{
    // Both flushes come before glNewList because OpenGL does not allow one list to be opened while
    // another is being compiled.
    FlushFills();
    FlushOutlines();
    glNewList(list, GL_COMPILE);
    glDisable(GL_CULL_FACE);
    if (!fillRuns_.empty()) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Inside a list, glCallList stores the call and not the contents of the run, so deleting a run
    // would leave this list with nothing to draw for it.
    for (unsigned run : fillRuns_) glCallList(run);
    if (!outlineRuns_.empty()) {
        glLineWidth(1.0f);
        glColor3f(0.5f, 0.5f, 0.5f);
        // The outline runs hold plain quadrilaterals; this mode makes them appear as edges over
        // the fills drawn before.
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    for (unsigned run : outlineRuns_) glCallList(run);
    glEnable(GL_CULL_FACE);
    glEndList();
    // Ownership of the run names moves to the caller here; clearing the members leaves the batcher
    // empty for another pass.
    runs.insert(runs.end(), fillRuns_.begin(), fillRuns_.end());
    runs.insert(runs.end(), outlineRuns_.begin(), outlineRuns_.end());
    fillRuns_.clear();
    outlineRuns_.clear();
}

ListBuild BuildDisplayLists(unsigned base, const CVesuDoc& doc, ContourRuns& runs)
{
    ListBuild out;
    const int flags = doc.m_nDisplayFlags;
    const CDBase* db = doc.GetDBase();
    // Without a model, no list is touched and the result is empty.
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
        // The old runs go first because Finish appends to this same vector; the list that called
        // them is compiled anew below in either branch.
        runs.Delete(c);
        const unsigned list = base + 8 + static_cast<unsigned>(c);
        ContourBatcher batcher;
        const ContourPassInfo pass = RunContourPass(*db, *doc.GetAttrCtrl(), c + 1, doc.m_bSupEleStrLoaded, batcher);
        if (pass.drawn) {
            batcher.Finish(list, runs.lists[static_cast<std::size_t>(c)]);
        } else {
            // Compiling an empty list replaces the earlier contour, which would otherwise still be
            // called although its runs are gone.
            glNewList(list, GL_COMPILE);
            glEndList();
        }
        // One component with missing stress is enough to set the flag for the whole build, while
        // warnings gather in pass order.
        out.missingStress = out.missingStress || pass.missingStress;
        out.warnings.insert(out.warnings.end(), pass.warnings.begin(), pass.warnings.end());
    }
    return out;
}

// Flags for displacement and x stress, for example, call lists 5, 6, 7 and then 8.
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

void DrawSelectedNodes(const CNodeSelection& selection)
{
    // These starting values stand if a query writes nothing, giving a point size of 1.
    GLfloat range[2] = {1.0f, 1.0f};
    GLfloat granularity = 0.0f;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    glGetFloatv(GL_POINT_SIZE_GRANULARITY, &granularity);
    // With a smallest size of 1 and a granularity of 0.125, the points are 1 + 20 * 0.125 = 3.5
    // wide.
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
