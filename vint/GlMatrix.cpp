/*
 * Builds 4x4 transforms on the CPU and maps points through them in both directions. Each builder
 * fills a local matrix t and hands it to PostMultiply, so the transform added last is the first to
 * act on a point. MapToWindow applies the model-view matrix, the projection, the divide by w and
 * the viewport in that order, and MapFromWindow goes back through the inverse of the combined
 * matrix. No state is kept between calls; m must already hold a matrix, such as the one from
 * MatIdentity, before a builder runs.
 */
#include "vint/GlMatrix.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace vint {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// m := m * t
void PostMultiply(double m[16], const double t[16]) { MatMultiply(m, t, m); }

// Four-component column vector out := m * v.
void Transform(const double m[16], const double v[4], double out[4])
{
    // out must not be the same array as v, because each row reads all of v after earlier rows have
    // been written.
    for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[r + 4] * v[1] + m[r + 8] * v[2] + m[r + 12] * v[3];
}

} // namespace

void MatIdentity(double m[16])
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatMultiply(const double a[16], const double b[16], double out[16])
{
    // PostMultiply passes m as both a and out, so writing straight into out would spoil columns of
    // a that are still to be read.
    double p[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            p[r + 4 * c] =
                a[r] * b[4 * c] + a[r + 4] * b[4 * c + 1] + a[r + 8] * b[4 * c + 2] + a[r + 12] * b[4 * c + 3];
    for (int i = 0; i < 16; ++i) out[i] = p[i];
}

void MatTranslate(double m[16], double x, double y, double z)
{
    double t[16];
    MatIdentity(t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    PostMultiply(m, t);
}

void MatRotate(double m[16], double angleDeg, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return;
    x /= len;
    y /= len;
    z /= len;
    const double c = std::cos(angleDeg * kDegToRad);
    const double s = std::sin(angleDeg * kDegToRad);
    const double k = 1.0 - c;
    double t[16];
    MatIdentity(t);
    // For 90 degrees about z, c = 0, s = 1 and k = 1 give t[1] = 1 and t[4] = -1, so (1, 0, 0)
    // turns to (0, 1, 0).
    t[0] = x * x * k + c;
    t[1] = y * x * k + z * s;
    t[2] = x * z * k - y * s;
    t[4] = x * y * k - z * s;
    t[5] = y * y * k + c;
    t[6] = y * z * k + x * s;
    t[8] = x * z * k + y * s;
    t[9] = y * z * k - x * s;
    t[10] = z * z * k + c;
    PostMultiply(m, t);
}

void MatScale(double m[16], double x, double y, double z)
{
    double t[16];
    MatIdentity(t);
    t[0] = x;
    t[5] = y;
    t[10] = z;
    PostMultiply(m, t);
}

void MatOrtho(double m[16], double left, double right, double bottom, double top, double zNear, double zFar)
{
    double t[16];
    MatIdentity(t);
    // With left = 0 and right = 10 the scale is 0.2 and the offset -1, so x = 10 lands on 1. Each
    // pair of bounds must differ, or these divisions break down.
    t[0] = 2.0 / (right - left);
    t[5] = 2.0 / (top - bottom);
    t[10] = -2.0 / (zFar - zNear);
    t[12] = -(right + left) / (right - left);
    t[13] = -(top + bottom) / (top - bottom);
    t[14] = -(zFar + zNear) / (zFar - zNear);
    PostMultiply(m, t);
}

void MatPerspective(double m[16], double fovyDeg, double aspect, double zNear, double zFar)
{
    const double f = 1.0 / std::tan(fovyDeg * kDegToRad / 2.0);
    // Starts from zeros, not identity: t[15] has to stay 0 so that t[11] alone makes the resulting
    // w equal to minus the eye z.
    double t[16] = {};
    t[0] = f / aspect;
    t[5] = f;
    t[10] = (zFar + zNear) / (zNear - zFar);
    t[11] = -1.0;
    t[14] = 2.0 * zFar * zNear / (zNear - zFar);
    PostMultiply(m, t);
}

bool MatInvert(const double m[16], double out[16])
{
    // Gauss-Jordan elimination with partial pivoting on [m | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r + 4 * c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Only an exactly zero pivot counts as singular; a nearly singular matrix is still
        // inverted, with very large entries.
        if (a[pivot][col] == 0.0) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // Copied first, since the loop below overwrites a[r][col] on its way along the row.
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r + 4 * c] = a[r][c + 4];
    return true;
}

bool MapToWindow(const double obj[3], const double modelView[16], const double projection[16], const int viewport[4],
                 double win[3])
{
    const double p[4] = {obj[0], obj[1], obj[2], 1.0};
    double eye[4], clip[4];
    Transform(modelView, p, eye);
    Transform(projection, eye, clip);
    // Only w = 0 is refused. Under a perspective projection a point behind the eye has a negative
    // w and still yields coordinates.
    if (clip[3] == 0.0) return false;
    for (int i = 0; i < 3; ++i) clip[i] = clip[i] / clip[3] * 0.5 + 0.5;
    win[0] = viewport[0] + clip[0] * viewport[2];
    win[1] = viewport[1] + clip[1] * viewport[3];
    win[2] = clip[2];
    return true;
}

bool MapFromWindow(const double win[3], const double modelView[16], const double projection[16], const int viewport[4],
                   double obj[3])
{
    double pm[16], inv[16];
    MatMultiply(projection, modelView, pm);
    if (!MatInvert(pm, inv)) return false;
    // Reverses the viewport step, so the width and height must not be 0: pixel 400 in a viewport
    // 800 wide starting at 0 becomes 0.
    const double ndc[4] = {(win[0] - viewport[0]) / viewport[2] * 2.0 - 1.0,
                           (win[1] - viewport[1]) / viewport[3] * 2.0 - 1.0, win[2] * 2.0 - 1.0, 1.0};
    double p[4];
    Transform(inv, ndc, p);
    if (p[3] == 0.0) return false;
    for (int i = 0; i < 3; ++i) obj[i] = p[i] / p[3];
    return true;
}

} // namespace vint
