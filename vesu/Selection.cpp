#include "vesu/Selection.h"

#include "formats/ResultFiles.h"
#include "platform/Messages.h"
#include "quarn/DBase.h"
#include "quarn/DataCtrl.h"
#include "vint/Camera.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace {

int Key(const VintPoint& p, int axis) { return axis == 0 ? p.x : p.y; }

// Appends a number as "%20.5f" would print it in the "C" locale.
void AppendFixed(std::string& out, double v)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
    const std::size_t n = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0;
    if (n < 20) out.append(20 - n, ' ');
    out.append(buf, n);
}

} // namespace

void SortIndicesByAxis(const std::vector<VintPoint>& points, std::vector<int>& indices, int axis)
{
    const int n = static_cast<int>(indices.size());
    auto key = [&](int pos) {
        return Key(points[static_cast<std::size_t>(indices[static_cast<std::size_t>(pos)])], axis);
    };
    std::vector<int> stack;
    stack.push_back(n - 1);
    stack.push_back(0);
    while (!stack.empty()) {
        const int lo = stack.back();
        stack.pop_back();
        const int hi = stack.back();
        stack.pop_back();
        if (hi - lo < 1) continue;
        const int pivot = key(hi);
        int i = lo - 1, j = hi;
        for (;;) {
            while (key(++i) < pivot) {}
            // Every key left of lo is at most the pivot (an earlier partition put it there), so j
            // stops at lo - 1 at the latest.
            while (j > 0 && key(--j) > pivot) {}
            if (i >= j) break;
            std::swap(indices[static_cast<std::size_t>(i)], indices[static_cast<std::size_t>(j)]);
        }
        std::swap(indices[static_cast<std::size_t>(i)], indices[static_cast<std::size_t>(hi)]);
        stack.push_back(hi);
        stack.push_back(i + 1);
        stack.push_back(i - 1);
        stack.push_back(lo);
    }
}

void BuildSortedIndices(const std::vector<VintPoint>& points, std::vector<int>& xIndices, std::vector<int>& yIndices)
{
    xIndices.resize(points.size());
    yIndices.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) xIndices[i] = yIndices[i] = static_cast<int>(i);
    SortIndicesByAxis(points, xIndices, 0);
    SortIndicesByAxis(points, yIndices, 1);
}

void QueryPointsInRect(const std::vector<VintPoint>& points, int xmin, int ymin, int xmax, int ymax,
                       std::vector<int>& result)
{
    result.clear();
    if (points.empty()) return;
    std::vector<int> xs, ys;
    BuildSortedIndices(points, xs, ys);
    const bool byX = xmax - xmin < ymax - ymin;
    const std::vector<int>& sorted = byX ? xs : ys;
    const int axis = byX ? 0 : 1;
    const int lower = byX ? xmin : ymin, upper = byX ? xmax : ymax;
    auto key = [&](int idx) { return Key(points[static_cast<std::size_t>(idx)], axis); };
    // First position whose key is not below the lower bound, one past the last not above the upper.
    const auto first = std::partition_point(sorted.begin(), sorted.end(), [&](int idx) { return key(idx) < lower; });
    const auto last = std::partition_point(first, sorted.end(), [&](int idx) { return key(idx) <= upper; });
    for (auto it = first; it != last; ++it) {
        const VintPoint& p = points[static_cast<std::size_t>(*it)];
        if (xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax) result.push_back(*it);
    }
}

std::string FormatNodeDisplacements(const std::vector<NodeDisplacement>& rows)
{
    std::string out;
    for (const NodeDisplacement& r : rows) {
        out += ' ';
        out += std::to_string(r.id);
        out += "   ";
        AppendFixed(out, r.dx);
        out += "   ";
        AppendFixed(out, r.dy);
        out += "   ";
        AppendFixed(out, r.dz);
        out += " \n";
    }
    return out;
}

void CNodeSelection::Add(CObjNode* node)
{
    assert(node);
    if (node) m_nodes.push_back(node);
}

bool CNodeSelection::IsNodeSelected(int id) const
{
    for (const CObjNode* n : m_nodes)
        if (n->m_nId == id) return true;
    return false;
}

int CNodeSelection::SelectNodesInRect(const CCamera& camera, CVintNode& nodes, int x1, int y1, int x2, int y2)
{
    const int xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const int ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // The mappings cache the camera's matrices; work on a copy so that a const camera stays as it is.
    CCamera cam = camera;
    std::vector<VintPoint> points(static_cast<std::size_t>(nodes.GetListSize()));
    cam.ReadyRCToDC();
    for (int i = 0; i < nodes.GetListSize(); ++i) {
        const CObjNode* n = nodes.GetDataByIdx(i);
        cam.RCToDC(DT_Point3D(n->m_x, n->m_y, n->m_z), points[static_cast<std::size_t>(i)]);
    }
    cam.EndRCToDC();
    std::vector<int> found;
    QueryPointsInRect(points, xmin, ymin, xmax, ymax, found);
    int added = 0;
    for (int idx : found) {
        CObjNode* n = nodes.GetDataByIdx(idx);
        if (!n || !n->m_valid || IsNodeSelected(n->m_nId)) continue;
        Add(n);
        ++added;
    }
    return added;
}

bool CNodeSelection::CollectDisplacements(const CDBase& model, const std::string& basePath,
                                          std::vector<NodeDisplacement>& rows, std::string& error) const
{
    rows.clear();
    const std::string path = basePath + ".dsp";
    formats::RegularFileStream in;
    std::string why;
    bool missing = false;
    if (basePath.empty() || !in.Open(path, why, &missing)) {
        error = path + ": " + (basePath.empty() || missing ? std::string("cannot be opened") : why);
        return false;
    }
    error = m_inputStamp ? formats::CheckResultsStamp(basePath + formats::kStampExtension, *m_inputStamp, path)
                         : path + ": no model input is open";
    if (!error.empty()) return false;
    // The result rows follow the model's node order; read them into a copy of the nodes alone.
    CDBase copy;
    CAttrCtrl attr(copy);
    CDataCtrl data(copy, attr);
    for (const CObjNode& n : model.m_nodes.m_items) data.AddNode(n.m_nId, n.m_x, n.m_y, n.m_z);
    data.CheckInitData();
    // Every node starts without a value (NaN), so that the rows the reader gives values are known:
    // zero is a result (a load case that moves nothing), no row is not.
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (CObjNode& n : copy.m_nodes.m_items) n.SetDisp(none, none, none, 1.0);
    const QuarnLoad load = data.UpdateNodeDisp(in.Stream(), path, 1.0);
    if (!load.ok) {
        error = load.error;
        return false;
    }
    const auto read = [](const CObjNode& n) { return !std::isnan(n.m_ux); };
    if (std::none_of(copy.m_nodes.m_items.begin(), copy.m_nodes.m_items.end(), read)) {
        error = path + ": no first load case (the analysis solved no load case)";
        return false;
    }
    // The copy holds the same ids in the same order; a selected node is the first of its id.
    for (const CObjNode* n : m_nodes) {
        const CObjNode* d = copy.m_nodes.FindById(n->m_nId);
        if (!d || !read(*d)) {
            rows.clear();
            error = path + ": the first load case has no row for node " + std::to_string(n->m_nId);
            return false;
        }
        rows.push_back({n->m_nId, d->m_ux, d->m_uy, d->m_uz});
    }
    return true;
}

bool CNodeSelection::WriteSelectedNodeDisplacements(const CDBase& model, const std::string& basePath,
                                                    platform::IMessages& messages, const std::string& outPath) const
{
    std::vector<NodeDisplacement> rows;
    std::string error;
    if (!m_nodes.empty() && !CollectDisplacements(model, basePath, rows, error)) {
        messages.Show(std::string(kNoDisplacementResults) + "\n" + error, platform::Buttons::Ok);
        return false;
    }
    const std::string text = FormatNodeDisplacements(rows);
    // Written beside the target and renamed over it, so that a failed write leaves no half file.
    const std::string temp = outPath + ".tmp";
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out << text;
            out.flush();
            ok = static_cast<bool>(out);
        }
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, outPath, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        messages.Show(std::string(kCannotCreateNodeDisp) + "\n" + outPath, platform::Buttons::Ok);
        return false;
    }
    return true;
}
