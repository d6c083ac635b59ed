// Quarn's objects, groups, builders and id resolution.
#include "quarn/DataCtrl.h"
#include "quarn/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// At most this many warnings are kept; the rest are counted in one closing line.
constexpr std::size_t kMaxWarnings = 200;
} // namespace

// ---------------------------------------------------------------- objects

void CObjNode::SetData(int id, double x, double y, double z)
{
    // Model and displaced positions start out equal, so a node without loaded displacements is
    // drawn where it stands; only SetDisp moves m_dispX, m_dispY and m_dispZ away.
    m_nId = id;
    m_x = m_dispX = x;
    m_y = m_dispY = y;
    m_z = m_dispZ = z;
}

void CObjNode::GetData(int& id, double& x, double& y, double& z) const
{
    id = m_nId;
    x = m_x;
    y = m_y;
    z = m_z;
}

// The flag set here tells a node whose stress is really zero from one without results.
// UpdateNodeStr clears it on each node before it stores the new averages.
void CObjNode::SetStr(double sigX, double sigY, double sigZ)
{
    m_sigX = sigX;
    m_sigY = sigY;
    m_sigZ = sigZ;
    m_hasStress = true;
}

// The displaced position is worked out from the model position, not from the last displaced one,
// so loading again replaces the shift instead of adding to it. With x = 100, dx = 0.5 and factor
// 20, m_dispX becomes 110 while m_ux keeps the unscaled 0.5.
void CObjNode::SetDisp(double dx, double dy, double dz, double factor)
{
    m_ux = dx;
    m_uy = dy;
    m_uz = dz;
    m_dispX = m_x + dx * factor;
    m_dispY = m_y + dy * factor;
    m_dispZ = m_z + dz * factor;
}

void CObjSupEle::Init()
{
    m_nodes.clear();
    m_shells.clear();
}

// The result points into m_nodes, so it holds only until that vector grows or is cleared. An id
// that no node has gives null.
const DT_Node* CObjSupEle::FindNode(int id) const
{
    // Node ids run 1, 2, 3 ... in the solver input; look there first.
    if (id >= 1 && id <= static_cast<int>(m_nodes.size()) && m_nodes[static_cast<std::size_t>(id - 1)].id == id)
        return &m_nodes[static_cast<std::size_t>(id - 1)];
    // Reached when ids have gaps or are out of order: with ids 1 and 3, id 3 is beyond the size of
    // 2 and is found here at position 1.
    for (const DT_Node& n : m_nodes)
        if (n.id == id) return &n;
    return nullptr;
}

// All or nothing: the caller gets four corners and true, or four nulls and false, even if the
// first corners were found before one was missing.
bool CObjSupEle::GetNodesByShell(int shellId, const DT_Node* corners[4]) const
{
    for (int k = 0; k < 4; ++k) corners[k] = nullptr;
    const DT_Shell* shell = nullptr;
    for (const DT_Shell& s : m_shells)
        if (s.id == shellId) {
            shell = &s;
            break;
        }
    if (!shell) return false;
    for (int k = 0; k < 4; ++k) {
        corners[k] = FindNode(shell->nodes[k]);
        if (!corners[k]) {
            for (int j = 0; j < 4; ++j) corners[j] = nullptr;
            return false;
        }
    }
    return true;
}

// Sums the stresses per point for a later average and tracks the extremes of the single values.
// Point p of m_index must be entry p of m_points, so both grow together here and are emptied
// together in Clear.
void CObjSEStr::Add(double x, double y, double z, const double stress[3])
{
    int p = m_index.Find(x, y, z);
    if (p < 0) {
        p = static_cast<int>(m_points.size());
        m_index.Add(x, y, z);
        m_points.push_back({{0, 0, 0}, 0});
    }
    Entry& e = m_points[static_cast<std::size_t>(p)];
    for (int i = 0; i < 3; ++i) {
        e.sum[i] += stress[i];
        // The first value of the whole table seeds both extremes, so they need no starting value.
        // The count rises only after the loop, so all three components take this branch. Adding 5
        // and then -2 at one point gives maximum 5 and minimum -2, while GetStressByNode returns
        // 1.5.
        if (m_points.size() == 1 && e.count == 0) {
            m_max[i] = m_min[i] = stress[i];
        } else {
            m_max[i] = std::max(m_max[i], stress[i]);
            m_min[i] = std::min(m_min[i], stress[i]);
        }
    }
    ++e.count;
}

// The division needs no check for zero, because Add counts at least one value for each entry it
// creates. On false the caller's array is left untouched.
bool CObjSEStr::GetStressByNode(double x, double y, double z, double stress[3]) const
{
    const int p = m_index.Find(x, y, z);
    if (p < 0) return false;
    const Entry& e = m_points[static_cast<std::size_t>(p)];
    for (int i = 0; i < 3; ++i) stress[i] = e.sum[i] / e.count;
    return true;
}

bool CObjSEStr::GetMxMnStr(double maxStress[3], double minStress[3]) const
{
    if (m_points.empty()) return false;
    for (int i = 0; i < 3; ++i) {
        maxStress[i] = m_max[i];
        minStress[i] = m_min[i];
    }
    return true;
}

// The old extremes may stay behind: GetMxMnStr refuses while there are no points, and the next Add
// seeds them afresh.
void CObjSEStr::Clear()
{
    m_index.Clear();
    m_points.clear();
}

// ---------------------------------------------------------------- groups

void CVintNode::SetMaxStrVal(double sigX, double sigY, double sigZ)
{
    m_maxStr[0] = sigX;
    m_maxStr[1] = sigY;
    m_maxStr[2] = sigZ;
}

void CVintNode::SetMinStrVal(double sigX, double sigY, double sigZ)
{
    m_minStr[0] = sigX;
    m_minStr[1] = sigY;
    m_minStr[2] = sigZ;
}

void CVintNode::ResetStrVal()
{
    // Maximum below minimum stands for "no stresses": the first finite value compared with these
    // replaces both. UpdateNodeStr comes here when the file held no corner stresses.
    const double inf = std::numeric_limits<double>::infinity();
    SetMaxStrVal(-inf, -inf, -inf);
    SetMinStrVal(inf, inf, inf);
}

// The lookup goes through m_byId, which CheckInitData builds; a node added since then is not found
// until that runs again. The pointer is into m_items and does not survive its growth.
CObjNode* CVintNode::FindById(int id)
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &m_items[static_cast<std::size_t>(it->second)];
}

const CObjNode* CVintNode::FindById(int id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &m_items[static_cast<std::size_t>(it->second)];
}

// Only ids are stored; CheckInitData turns them into node pointers once the nodes are there.
void CVintShell::AddData(int id, int n1, int n2, int n3, int n4)
{
    CObjShell s;
    s.m_nId = id;
    s.m_nodeId[0] = n1;
    s.m_nodeId[1] = n2;
    s.m_nodeId[2] = n3;
    s.m_nodeId[3] = n4;
    m_items.push_back(s);
}

// ---------------------------------------------------------------- queries

std::vector<DT_Node> CAttrCtrl::GetNodeArray() const
{
    std::vector<DT_Node> out;
    out.reserve(m_model->m_nodes.m_items.size());
    // These are the undisplaced coordinates, in input order, and nodes marked as repeated are
    // included.
    for (const CObjNode& n : m_model->m_nodes.m_items) out.emplace_back(n.m_nId, n.m_x, n.m_y, n.m_z);
    return out;
}

// The first match wins. The pointer is into the model's own vector, so adding another super
// element may invalidate it.
CObjSupEle* CAttrCtrl::GetSupElePtr(int id) const
{
    for (CObjSupEle& e : m_model->m_supEles)
        if (e.m_nId == id) return &e;
    return nullptr;
}

CObjSubStr* CAttrCtrl::GetSubStrPtr(int id) const
{
    for (CObjSubStr& s : m_model->m_subStrs)
        if (s.m_nId == id) return &s;
    return nullptr;
}

// ---------------------------------------------------------------- building

void CDataCtrl::Warn(std::string text)
{
    // Warning 201 adds the closing line, which brings the size to 201; from then on neither branch
    // applies and the list stops growing.
    if (m_warnings.size() < kMaxWarnings) {
        m_warnings.push_back(std::move(text));
    } else if (m_warnings.size() == kMaxWarnings) {
        m_warnings.push_back("further warnings left out");
    }
}

// A repeated id is accepted here and sorted out in CheckInitData.
void CDataCtrl::AddNode(int id, double x, double y, double z)
{
    CObjNode n;
    n.SetData(id, x, y, z);
    m_model->m_nodes.m_items.push_back(n);
}

void CDataCtrl::AddBeam(int id, int n1, int n2, int section)
{
    CObjBeam b;
    b.m_nId = id;
    b.m_nodeId[0] = n1;
    b.m_nodeId[1] = n2;
    b.m_section = section;
    m_model->m_beams.m_items.push_back(b);
}

void CDataCtrl::AddSubAssInfo(int id, int subStrId, const std::vector<int>& nodeIds)
{
    CObjSubAssInfo p;
    p.SetData(id, subStrId);
    p.m_nodeIds = nodeIds;
    m_model->m_subAssInfo.m_items.push_back(std::move(p));
}

// The node ids of all placements arrive in one flat list, cut up by the counts: counts 4 and 3
// give the first placement ids 0 to 3 of the list and the second ids 4 to 6.
void CDataCtrl::AddSubStr(int id, const std::vector<DT_Node>& nodes, const std::vector<int>& supEleIds,
                          const std::vector<int>& supEleNodeCounts, const std::vector<int>& supEleNodeIds,
                          const std::vector<int>& rigidSections, const std::vector<int>& rigidNodeCounts,
                          const std::vector<int>& rigidNodeIds, const std::vector<int>& condensation)
{
    CObjSubStr s;
    s.m_nId = id;
    s.m_nodes = nodes;
    std::size_t next = 0;
    const std::size_t placements = std::min(supEleIds.size(), supEleNodeCounts.size());
    if (supEleIds.size() != supEleNodeCounts.size())
        Warn("substructure " + std::to_string(id) + ": " + std::to_string(supEleIds.size()) +
             " super-element ids but " + std::to_string(supEleNodeCounts.size()) + " node counts");
    for (std::size_t k = 0; k < placements; ++k) {
        CObjSupAssInfo a;
        a.m_supEleId = supEleIds[k];
        const int count = supEleNodeCounts[k];
        // The negative check must come before the cast, which would turn -1 into a huge number.
        // The subtraction cannot wrap, since next never passes the end of the list.
        if (count < 0 || static_cast<std::size_t>(count) > supEleNodeIds.size() - next) {
            Warn("substructure " + std::to_string(id) + ": the node list of super-element placement " +
                 std::to_string(k + 1) + " is cut short");
            // Where a later placement's ids begin is now unknown, so the rest are dropped; those
            // already cut are kept and the substructure is still added.
            break;
        }
        a.m_nodeIds.assign(supEleNodeIds.begin() + static_cast<std::ptrdiff_t>(next),
                           supEleNodeIds.begin() + static_cast<std::ptrdiff_t>(next) + count);
        next += static_cast<std::size_t>(count);
        s.m_supAss.push_back(std::move(a));
    }
    s.m_rigidSections = rigidSections;
    s.m_rigidNodeCounts = rigidNodeCounts;
    s.m_rigidNodeIds = rigidNodeIds;
    s.m_condensation = condensation;
    m_model->m_subStrs.push_back(std::move(s));
}

void CDataCtrl::AddSupEle(const CObjSupEle& supEle) { m_model->m_supEles.push_back(supEle); }

// Run this after the last Add call: it stores pointers into the model's vectors, which another Add
// may reallocate. Nodes are indexed first because everything below looks them up. It may be run
// again, as it overwrites or clears what it resolved before.
void CDataCtrl::CheckInitData()
{
    CDBase& m = *m_model;
    CVintNode& nodes = m.m_nodes;
    nodes.m_byId.clear();
    for (std::size_t p = 0; p < nodes.m_items.size(); ++p) {
        CObjNode& n = nodes.m_items[p];
        // emplace leaves an existing entry alone, so the first node with an id keeps it and the
        // later one becomes invalid.
        n.m_valid = nodes.m_byId.emplace(n.m_nId, static_cast<int>(p)).second;
        if (!n.m_valid) Warn("node " + std::to_string(n.m_nId) + " is given twice; the later one is ignored");
    }

    for (CObjBeam& b : m.m_beams.m_items)
        for (int k = 0; k < 2; ++k) {
            // A missing node stays null in m_node, which is what marks the member as unusable. Two
            // missing ends give two warnings.
            b.m_node[k] = nodes.FindById(b.m_nodeId[k]);
            if (!b.m_node[k])
                Warn("member " + std::to_string(b.m_nId) + ": node " + std::to_string(b.m_nodeId[k]) +
                     " does not exist; the member is skipped");
        }

    for (CObjShell& s : m.m_shells.m_items)
        for (int k = 0; k < 4; ++k) {
            s.m_node[k] = nodes.FindById(s.m_nodeId[k]);
            if (!s.m_node[k])
                Warn("shell " + std::to_string(s.m_nId) + ": node " + std::to_string(s.m_nodeId[k]) +
                     " does not exist; the shell is skipped");
        }

    for (CObjSubStr& s : m.m_subStrs) {
        int k = 0;
        for (CObjSupAssInfo& a : s.m_supAss) {
            ++k;
            const std::string what =
                "substructure " + std::to_string(s.m_nId) + ", super-element placement " + std::to_string(k);
            a.m_valid = true;
            a.m_nodes.clear();
            for (int id : a.m_nodeIds) {
                const DT_Node* n = nullptr;
                // These ids refer to the substructure's own node list, not to the model's nodes.
                for (const DT_Node& c : s.m_nodes)
                    if (c.id == id) {
                        n = &c;
                        break;
                    }
                if (!n) {
                    Warn(what + ": node " + std::to_string(id) + " does not exist; the placement is skipped");
                    a.m_valid = false;
                    break;
                }
                a.m_nodes.push_back(*n);
            }
            // Drops a half-filled list, so that m_nodes holds either every node of the placement
            // or none.
            if (!a.m_valid) a.m_nodes.clear();
            // Looked up even if the nodes failed, because UpdateSupEleStr matches the file's
            // blocks to the placements whose super element exists, valid or not.
            a.m_supEle = m_attr->GetSupElePtr(a.m_supEleId);
            if (!a.m_supEle)
                Warn(what + ": super element " + std::to_string(a.m_supEleId) +
                     " does not exist; the placement is skipped");
        }
    }

    for (CObjSubAssInfo& p : m.m_subAssInfo.m_items) {
        const std::string what = "substructure placement " + std::to_string(p.m_nId);
        p.m_valid = true;
        for (int id : p.m_nodeIds)
            if (!nodes.FindById(id)) {
                Warn(what + ": node " + std::to_string(id) + " does not exist; the placement is skipped");
                p.m_valid = false;
                break;
            }
        // This node is the placement's origin: UpdateSupEleStr adds its coordinates to those
        // inside the substructure.
        p.m_firstNode = p.m_valid && !p.m_nodeIds.empty() ? nodes.FindById(p.m_nodeIds.front()) : nullptr;
        // Only an empty id list gets here; a missing node has already cleared m_valid.
        if (p.m_valid && !p.m_firstNode) {
            Warn(what + ": no nodes; the placement is skipped");
            p.m_valid = false;
        }
        // m_valid speaks for the nodes alone; a missing substructure shows as a null m_subStr.
        p.m_subStr = m_attr->GetSubStrPtr(p.m_subStrId);
        if (!p.m_subStr)
            Warn(what + ": substructure " + std::to_string(p.m_subStrId) + " does not exist; the placement is skipped");
    }
}

// ---------------------------------------------------------------- helpers

void CMathUtil::calcNormal(const DT_Point3D& a, const DT_Point3D& b, const DT_Point3D& c, double normal[3])
{
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    // Cross product of the edges a-b and a-c, so the corner order sets the direction. Points
    // (0,0,0), (2,0,0), (0,3,0) give (0,0,6) and the normal (0,0,1); swapping b and c turns it to
    // (0,0,-1).
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Coincident or collinear points have no normal and yield the zero vector instead of a
    // division by zero.
    for (int i = 0; i < 3; ++i) normal[i] = len > 0.0 ? n[i] / len : 0.0;
}

// An empty stack gives 0, which looks the same as a stored 0.
int CStack::Pop()
{
    if (m_items.empty()) return 0;
    const int v = m_items.back();
    m_items.pop_back();
    return v;
}
