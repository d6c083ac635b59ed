#pragma once
// The wall-opening editor's picture without its window: the wall's size text for the status bar and
// the camera that shows the wall face-on. The rules of the openings themselves are in
// pradel/mesh/Openings.h. No Qt, no GL.
#include "pradel/doc/Records.h"

#include <string>

namespace ele {

// "Height:%g  Width:%g" with the wall's height and width, in the "C" locale.
std::string WallSizeText(float height, float width);
// Half the length of the wall's diagonal (corner 0 to corner 2): the half extent of the projection.
float HalfDiagonal(const WallEditRecord& wall);
// Rotation about z, degrees, that turns the base line (corner 0 to corner 3) to run left to right.
double FacingRotZ(const WallEditRecord& wall);

} // namespace ele
