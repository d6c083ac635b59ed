/*
 * Implements the document's lookups and the data derived from its stored lists. Panels exist
 * twice: m_unitPlanes names its corners by point id, while m_unitPlanesIdx holds positions in
 * m_planPoints. RebuildIndexedPlanes makes the second from the first and must run again after
 * points are reordered or removed, or panels change; PanelCorner and DescribeUnusablePanels rely
 * on its result.
 */
#include "pradel/doc/PradelDoc.h"

#include <algorithm>
#include <unordered_map>

CPradelDoc::CPradelDoc() { InitDefaultMaterials(); }

void CPradelDoc::InitDefaultMaterials()
{
    struct Grade {
        const char* name;
        double E;
    };
    static const Grade kGrades[] = {{"C150", 182.42}, {"C180", 199.83}, {"C210", 215.84},
                                    {"C240", 230.74}, {"C270", 244.74}, {"C300", 257.98}};
    // Clearing first lets the defaults be restored at any time without doubling the six grades.
    m_materials.clear();
    for (const Grade& g : kGrades) m_materials.push_back(MaterialRecord{g.name, g.E, 0.167, 1.0e-5, 2.4e-6});
}

void CPradelDoc::SetModifiedFlag(bool modified)
{
    m_bModified = modified;
    // The hook runs on every call, even when the flag keeps its value, and after the new state is
    // stored.
    if (m_modifiedHook) m_modifiedHook(modified);
}

int CPradelDoc::FindPlanPointIndex(int id) const
{
    for (size_t i = 0; i < m_planPoints.size(); ++i)
        if (m_planPoints[i].id == id) return static_cast<int>(i);
    return -1;
}

int CPradelDoc::FindPlanPointAt(float x, float y, float z) const
{
    for (size_t i = 0; i < m_planPoints.size(); ++i) {
        const PlanPoint& p = m_planPoints[i];
        // Exact comparison without tolerance: a point that differs in the last bit is not found.
        // Of several points at one place, the first is returned.
        if (p.x == x && p.y == y && p.z == z) return static_cast<int>(i);
    }
    return -1;
}

// Expects a panel of m_unitPlanesIdx; one from m_unitPlanes would have its ids misread as
// positions. The pointer refers into m_planPoints and is invalid once that vector reallocates.
const PlanPoint* CPradelDoc::PanelCorner(const UnitPlane& indexedPanel, int k) const
{
    if (k < 0 || k > 3) return nullptr;
    const int pos = indexedPanel.corner[static_cast<size_t>(k)];
    if (pos < 0 || static_cast<size_t>(pos) >= m_planPoints.size()) return nullptr;
    return &m_planPoints[static_cast<size_t>(pos)];
}

std::vector<float> StoryLevels(const std::vector<StoryRecord>& stories)
{
    // Level 0 is the ground, so there is one level more than storeys: heights 300 and 280 give 0,
    // 300, 580.
    std::vector<float> levels(1, 0.0f);
    levels.reserve(stories.size() + 1);
    for (const StoryRecord& s : stories) levels.push_back(levels.back() + s.height);
    return levels;
}

size_t StoryPosition(const std::vector<StoryRecord>& stories, int number)
{
    size_t k = 0;
    while (k < stories.size() && stories[k].number != number) ++k;
    // Equals stories.size() when no storey has the number; check before indexing.
    return k;
}

float CPradelDoc::StoryTopLevel(int k) const
{
    if (k <= 0) return 0.0f;
    const std::vector<float> levels = StoryLevels(m_stories);
    // k counts from 1, since entry 0 is the ground. Values above the storey count give the top of
    // the building: k = 5 with two storeys reads entry 2.
    return levels[std::min(static_cast<size_t>(k), levels.size() - 1)];
}

void CPradelDoc::RebuildIndexedPlanes()
{
    // Position of the first point of each id, looked up once: a tall building has as many points
    // as panels, and a search per corner would make rebuilding quadratic.
    std::unordered_map<int, int> firstAt;
    firstAt.reserve(m_planPoints.size());
    // emplace keeps an existing entry, so a duplicate id leads to its first point, as in
    // FindPlanPointIndex: ids 5, 9, 5 give 5 at 0 and 9 at 1.
    for (size_t i = 0; i < m_planPoints.size(); ++i) firstAt.emplace(m_planPoints[i].id, static_cast<int>(i));
    m_unitPlanesIdx.clear();
    m_unitPlanesIdx.reserve(m_unitPlanes.size());
    for (UnitPlane& panel : m_unitPlanes) {
        UnitPlane indexed = panel;
        indexed.extrMeshNumber = 0;
        bool usable = true;
        for (int& c : indexed.corner) {
            const auto it = firstAt.find(c);
            c = it == firstAt.end() ? -1 : it->second;
            if (c < 0) usable = false;
        }
        panel.usable = usable;
        indexed.usable = usable;
        // Unusable panels are kept too, so both lists stay equal in length and order.
        m_unitPlanesIdx.push_back(std::move(indexed));
    }
}

std::string CPradelDoc::DescribeUnusablePanels() const
{
    std::unordered_map<int, int> ids;
    for (const PlanPoint& p : m_planPoints) ids.emplace(p.id, 0);
    std::string text;
    size_t count = 0;
    for (const UnitPlane& panel : m_unitPlanes) {
        if (panel.usable) continue;
        // Further panels are counted for the totals but not described.
        if (++count > kListedPanels) continue;
        std::string missing;
        for (size_t k = 0; k < panel.corner.size(); ++k) {
            // An id repeated among the corners is reported once: corners 7, 7, 3, 4 with 7 missing
            // give just "7".
            const int c = panel.corner[k];
            const bool named = std::find(panel.corner.begin(), panel.corner.begin() + static_cast<long>(k), c) !=
                               panel.corner.begin() + static_cast<long>(k);
            if (!ids.count(c) && !named) missing += (missing.empty() ? "" : ", ") + std::to_string(c);
        }
        text += (text.empty() ? "" : ", ") + std::string("패널 ") + std::to_string(panel.id) + " (모서리 점 " +
                (missing.empty() ? std::string("?") : missing) + " 없음)";
    }
    if (count > kListedPanels) text += " 외 " + std::to_string(count - kListedPanels) + "개";
    return count == 0 ? std::string() : "모두 " + std::to_string(count) + "개: " + text;
}

void CPradelDoc::ReattachLineEnds()
{
    for (PlanLine& line : m_planLines) {
        for (PlanPoint* end : {&line.start, &line.end}) {
            const int pos = FindPlanPointAt(end->x, end->y, end->z);
            // Id 0 marks an end that lies on no point; ids read from a file start at 1.
            end->id = pos < 0 ? 0 : m_planPoints[static_cast<size_t>(pos)].id;
        }
    }
}
