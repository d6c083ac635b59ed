#pragma once
// The rules of wall openings: checking the values of a new opening, building its corners along the
// wall's base line, undo, and committing the openings of one wall to every panel of its plan line
// (every storey, every moved or mirrored copy). Plain code: the editor window only forwards to it.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"

#include <string>
#include <vector>

class CPradelDoc;
struct EstViewState;

namespace mesh {

inline constexpr const char* kOpeningXInvalid = "X에 입력된 값이 옳지 않습니다.";
inline constexpr const char* kOpeningYInvalid = "Y에 입력된 값이 옳지 않습니다.";
inline constexpr const char* kOpeningWidthOutOfRange = "개구부의 폭이 범위 밖의 값을 취하고 있습니다.";
inline constexpr const char* kOpeningHeightOutOfRange = "개구부의 높이가 범위 밖의 값을 취하고 있습니다.";

// A value typed into the opening bar: the leading number of the text, 0 when it starts with none.
double ParseOpeningValue(const std::string& text);

// Height (corner 0 to corner 1) and width (corner 0 to corner 3) of an edited wall.
float WallHeight(const WallEditRecord& wall);
float WallWidth(const WallEditRecord& wall);

// The message that refuses an opening at x, y (from the wall's bottom-start corner along the base
// line and upwards) of width w and height h in a wall of the given size; null when it is accepted.
// A width or height that is not positive is refused too.
const char* CheckOpening(double x, double y, double h, double w, float width, float height);

// The point at distance d from corner 0 along the base line (corner 0 to corner 3), at corner 0's z.
Point3f PointAlongBase(const WallEditRecord& wall, float d);

// The opening at x, y of height h and width w, corners relative to the wall's centre as the wall's.
OpeningRecord MakeOpening(const WallEditRecord& wall, double x, double y, double h, double w);

// Checks the values against the wall's size and appends the opening; a refusal shows its message
// through msgs, changes nothing and returns false.
bool AddOpening(std::vector<OpeningRecord>& openings, const WallEditRecord& wall, double x, double y, double h,
                double w, platform::IMessages& msgs = platform::Messages());

// Removes the last opening; false when there was none.
bool UndoOpening(std::vector<OpeningRecord>& openings);

// Mode 1 adds n to state.m_nOpeningCount and returns n; mode 0 subtracts n and returns the new count;
// any other mode changes nothing and returns mode - 1.
int AdjustOpeningCount(EstViewState& state, int mode, int n);

// The mean of the four corner positions of the panel at index in doc.m_unitPlanesIdx.
Point3f PanelCentre(const CPradelDoc& doc, int index);

// Replaces the openings of every panel of the wall's plan line (the drawn line and its moved and
// mirrored copies, on every storey; in both m_unitPlanesIdx and m_unitPlanes) by the wall's openings
// mapped into that panel, and marks the document modified. Openings reaching above a lower storey's
// top are cut to 1 below it there; those starting at or above it are left out.
void CommitWallOpenings(CPradelDoc& doc, EstViewState& state, const WallEditRecord& wall);

} // namespace mesh
