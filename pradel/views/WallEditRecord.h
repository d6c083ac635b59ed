#pragma once
// The copy of a picked first-storey wall panel that the super-element tool hands to the wall-opening
// editor. Plain data; the editor owns its copy.
#include "pradel/doc/Records.h"

#include <array>
#include <vector>

struct WallEditRecord {
    int id = 0;         // the unit plane's id; 0: no panel
    int sourceLine = 0; // the unit plane's source line
    float height = 0.0f; // its storey height, cm
    int firstOfHeight = 0;
    int baseWall = 0;
    int meshNumber = 0;
    int signX = 0, signY = 0;
    std::vector<OpeningRecord> openings; // copy of the panel's openings
    Point3f centre;                      // mean of the four corner positions, cm
    // The corners in the panel's order (bottom-start, top-start, top-end, bottom-end): plan-point id
    // and position relative to the centre; results zero.
    std::array<PlanPoint, 4> corner{};
    bool operator==(const WallEditRecord&) const = default;
};
