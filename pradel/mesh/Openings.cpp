// Wall openings: checks, construction, undo and the commit to every panel of a wall's line.
#include "pradel/mesh/Openings.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

namespace mesh {

float WallHeight(const WallEditRecord&) { return 0.0f; }
float WallWidth(const WallEditRecord&) { return 0.0f; }
const char* CheckOpening(double, double, double, double, float, float) { return kOpeningXInvalid; }
Point3f PointAlongBase(const WallEditRecord&, float) { return {}; }
OpeningRecord MakeOpening(const WallEditRecord&, double, double, double, double) { return {}; }
bool AddOpening(std::vector<OpeningRecord>&, const WallEditRecord&, double, double, double, double,
                platform::IMessages&)
{
    return false;
}
bool UndoOpening(std::vector<OpeningRecord>& openings)
{
    if (openings.empty()) return false;
    openings.pop_back();
    return true;
}
int AdjustOpeningCount(EstViewState&, int mode, int) { return mode - 1; }
Point3f PanelCentre(const CPradelDoc&, int) { return {}; }
void CommitWallOpenings(CPradelDoc&, EstViewState&, const WallEditRecord&) {}

} // namespace mesh
