// Writes the ".ads" models of the whole-run benchmarks, as a user would draw them in the modeller: plan
// lines on a grid, raised through the storeys with slabs. The ".ads" file stores no wall openings, so
// these models have none: every wall is meshed whole.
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
    ViewBlock view;
    const AdsResult r = SaveAdsFile(file, doc, view);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.detail.c_str());
        return 1;
    }
    return 0;
}
