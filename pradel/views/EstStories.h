#pragma once
// Storey raising: turning the ground plan into a building of wall panels and floor slabs, the rule
// of the storey-height dialog's "추가" button and the level of a storey's floor nodes. Plain functions
// over the document; no Qt, no GL. The structure view's commands call them.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"

#include <vector>

class CPradelDoc;

namespace stories {
// Largest number of storeys a building may have; keeps a mistyped count from exhausting memory.
inline constexpr int kMaxStories = 200;

inline constexpr const char* kHeightNotPositive = "층고는 0보다 커야 합니다.";
inline constexpr const char* kTooManyStories = "층수는 모두 200개를 넘을 수 없습니다.";
inline constexpr const char* kBuildingTooHigh = "층고의 합이 너무 큽니다.";
inline constexpr const char* kNoGroundForSlabs = "높이 0인 평면 점이 없어 바닥판을 만들지 않았습니다.";
} // namespace stories

// Rebuilds the building from the plan lines at ground level for the storeys given (bottom first;
// the document's m_stories is neither read nor changed). Discards every panel, slab and plan point
// above z = 0, then for each plan line and storey appends one wall panel standing on the one below,
// the upper plan points it needs, and, with createSlabs, one slab per storey over the bounding
// rectangle of the ground points. Panels and slabs of the first storey of each distinct height are
// marked firstOfHeight; the first-storey panel of a drawn line is its base wall.
//
// Lower panel corners are found by coordinates (a missing ground point is added), so lines whose
// end ids are stale still give panels whose corners all name points; new points get the largest id
// plus one. A storey list with a height that is not positive, with more than kMaxStories storeys or
// with a total height beyond float range is refused with a message and changes nothing (false).
// Slabs asked for on a plan with no point at z = 0 are not made (message; the walls are). Marks the
// document modified.
bool GenerateStories(CPradelDoc& doc, std::vector<StoryRecord> stories, bool createSlabs,
                     platform::IMessages& messages = platform::Messages());

// The storey-height dialog's "추가": appends `count` storeys numbered on from the list's length, each
// `height` high. A count of 0 adds nothing; a height that is not positive, or a list that would pass
// kMaxStories storeys, adds nothing and says why. Returns the number of storeys added.
int AddStories(std::vector<StoryRecord>& list, unsigned count, float height,
               platform::IMessages& messages = platform::Messages());

// The level (cm) of the floor nodes of storey n: the top of the first storey numbered n, reached by
// summing the heights in storey order (all heights when no storey has that number). n one past the
// last storey's number (the "전체" choice) and a document without storeys give 0, which means every
// storey's nodes.
float StoryLevel(const CPradelDoc& doc, int n);
