#pragma once
// 4x4 matrices in double precision, computed the way OpenGL 1.1 and GLU compute them, so that the
// camera can build its matrices on the CPU, map points without asking GL, and then load exactly
// these matrices into GL. Pure functions, no GL call.
//
// Storage is GL's: 16 doubles in column-major order, element (row r, column c) at index r + 4c.
// Every builder post-multiplies the matrix it is given (m := m * T), as glTranslated, glRotated,
// glScaled, glOrtho and gluPerspective do with the current matrix.
#include "vint/VintExport.h"

namespace vint {

VINT_API void MatIdentity(double m[16]);
// out := a * b; out may be a or b.
VINT_API void MatMultiply(const double a[16], const double b[16], double out[16]);
VINT_API void MatTranslate(double m[16], double x, double y, double z);
// Rotation by angle degrees about the axis (x, y, z), normalised first; a zero axis leaves m.
VINT_API void MatRotate(double m[16], double angleDeg, double x, double y, double z);
VINT_API void MatScale(double m[16], double x, double y, double z);
VINT_API void MatOrtho(double m[16], double left, double right, double bottom, double top, double zNear, double zFar);
// fovyDeg is the vertical field of view in degrees; aspect is width / height.
VINT_API void MatPerspective(double m[16], double fovyDeg, double aspect, double zNear, double zFar);
// General inverse; false (and out untouched) when m is singular.
VINT_API bool MatInvert(const double m[16], double out[16]);

// World point to window coordinates (x, y from the viewport's lower left corner, z in 0..1), as
// gluProject: false when the point projects to w = 0.
VINT_API bool MapToWindow(const double obj[3], const double modelView[16], const double projection[16],
                          const int viewport[4], double win[3]);
// Window coordinates back to a world point, as gluUnProject: false when the product of the two
// matrices is singular or the point lies at infinity.
VINT_API bool MapFromWindow(const double win[3], const double modelView[16], const double projection[16],
                            const int viewport[4], double obj[3]);

} // namespace vint
