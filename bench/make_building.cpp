// Writes the ".ads" models of the whole-run condensation benchmarks, as a user would draw them in the
// modeller: plan lines on a grid, raised through the storeys with slabs, a door and a window in the
// ground storey's walls.
//   make_building three FILE   3 storeys, 1800 x 1000 cm, four outer walls and an inner one at x 900
//   make_building ten FILE     10 storeys, 6 x 4 bays of 600 cm, walls on the outer grid lines and
//                              on the inner ones at x 1800 and y 1200
//   make_building grid NX NY STOREYS FILE [varied]
//                              NX x NY bays of 600 cm, a wall on every grid line, storeys of 300 cm
//                              (varied: 300, 320, 340, 360 and 380 cm in turn), no openings
#include "platform/Messages.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstStories.h"
#include "tests/pradel/views/ModelFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void AddLine(CPradelDoc& doc, float x0, float y0, float x1, float y1) { fixture::AddLine(doc, {x0, y0}, {x1, y1}); }

// An opening in the ground-storey panel of the line from (x0, y0) along +x (or +y): from `from` to
// `to` along the line, z0 to z1.
void AddOpening(CPradelDoc& doc, float x0, float y0, bool alongX, float from, float to, float z0, float z1)
{
    for (UnitPlane& p : doc.m_unitPlanes) {
        const PlanPoint& a = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(p.corner[0]))];
        const PlanPoint& d = doc.m_planPoints[static_cast<size_t>(doc.FindPlanPointIndex(p.corner[3]))];
        if (a.z != 0 || a.x != x0 || a.y != y0 || (alongX ? d.y != y0 : d.x != x0)) continue;
        auto at = [&](float s, float z) { return Point3f{alongX ? x0 + s : x0, alongX ? y0 : y0 + s, z}; };
        OpeningRecord o;
        o.corner = {at(from, z0), at(from, z1), at(to, z1), at(to, z0)};
        p.openings.push_back(o);
        return;
    }
    std::fprintf(stderr, "no ground panel from (%g, %g)\n", x0, y0);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    const bool grid = kind == "grid" && (argc == 6 || (argc == 7 && std::string(argv[6]) == "varied"));
    if (argc != 3 && !grid) {
        std::fprintf(stderr, "usage: make_building three|ten FILE\n"
                             "       make_building grid NX NY STOREYS FILE [varied]\n");
        return 2;
    }
    const char* file = grid ? argv[5] : argv[2];
    CPradelDoc doc;
    std::vector<float> heights;
    if (kind == "three") {
        AddLine(doc, 0, 0, 1800, 0);
        AddLine(doc, 1800, 0, 1800, 1000);
        AddLine(doc, 0, 1000, 1800, 1000);
        AddLine(doc, 0, 0, 0, 1000);
        AddLine(doc, 900, 0, 900, 1000);
        heights.assign(3, 300.0f);
    } else if (kind == "ten") {
        for (int i = 0; i < 6; ++i)
            for (float y : {0.0f, 1200.0f, 2400.0f}) AddLine(doc, 600.0f * i, y, 600.0f * (i + 1), y);
        for (int j = 0; j < 4; ++j)
            for (float x : {0.0f, 1800.0f, 3600.0f}) AddLine(doc, x, 600.0f * j, x, 600.0f * (j + 1));
        heights.assign(10, 300.0f);
    } else if (grid) {
        const int nx = std::atoi(argv[2]), ny = std::atoi(argv[3]), storeys = std::atoi(argv[4]);
        if (nx < 1 || ny < 1 || storeys < 1 || nx > 100 || ny > 100 || storeys > 200) {
            std::fprintf(stderr, "grid: bays from 1 to 100, storeys from 1 to 200\n");
            return 2;
        }
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i < nx; ++i) AddLine(doc, 600.0f * i, 600.0f * j, 600.0f * (i + 1), 600.0f * j);
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j < ny; ++j) AddLine(doc, 600.0f * i, 600.0f * j, 600.0f * i, 600.0f * (j + 1));
        for (int k = 0; k < storeys; ++k) heights.push_back(argc == 7 ? 300.0f + 20.0f * (k % 5) : 300.0f);
    } else {
        std::fprintf(stderr, "unknown model \"%s\"\n", argv[1]);
        return 2;
    }
    fixture::Raise(doc, heights, true);
    if (doc.m_unitPlanes.empty()) return 1;
    if (kind == "three") {
        AddOpening(doc, 0, 0, true, 300, 400, 0, 200);        // a door
        AddOpening(doc, 0, 1000, true, 1200, 1400, 100, 250); // a window
    } else if (kind == "ten") {
        AddOpening(doc, 0, 0, true, 200, 300, 0, 200);
        AddOpening(doc, 1800, 0, false, 200, 400, 100, 250);
    }
    ViewBlock view;
    const AdsResult r = SaveAdsFile(file, doc, view);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.detail.c_str());
        return 1;
    }
    return 0;
}
