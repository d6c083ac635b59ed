// Flat rectangular 4-node shell and the geometry, plate-bending and helper routines shared with the
// shell with openings and the Q4 element.
#include "kelo/elements/Shell.h"

#include "kelo/elements/Congruence.h"

#include "platform/Error.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cmath>

namespace {

// Monomials xi^p eta^q of the 12-term ACM deflection.
const int kMono[12][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2},
                          {3, 0}, {2, 1}, {1, 2}, {0, 3}, {3, 1}, {1, 3}};

// Exponent 0 gives 1 even at s = 0, which the constant monomial needs. A negative p would also
// give 1, so MonoDeriv has to return before it can pass one.
double Pw(double s, int p)
{
    double r = 1.0;
    for (int i = 0; i < p; ++i) r *= s;
    return r;
}

// d^dx/dxi^dx d^dy/deta^dy of monomial k at (xi, eta).
double MonoDeriv(int k, int dx, int dy, double xi, double eta)
{
    const int p = kMono[k][0], q = kMono[k][1];
    // Differentiating more often than the exponent leaves zero. Returning here also keeps both
    // exponents passed to Pw at zero or above.
    if (dx > p || dy > q) return 0.0;
    double c = 1.0;
    // Multiplies up the factors that differentiation brings down: for p = 3 and dx = 2 they are 3
    // and 2, so xi^3 becomes 6 xi.
    for (int i = 0; i < dx; ++i) c *= p - i;
    for (int i = 0; i < dy; ++i) c *= q - i;
    return c * Pw(xi, p - dx) * Pw(eta, q - dy);
}

// Coefficients of the natural ACM shape functions: N_i = sum_k mono_k A(k, i), for the corner values
// (w, dw/deta, -dw/dxi) of N1..N4.
struct AcmBasis {
    // Row k is the monomial and column i the shape function. The matrix is the inverse of the one
    // that maps the 12 coefficients to the 12 corner values, and it depends only on the reference
    // square, so one copy serves plates of every size.
    double A[12][12];
    AcmBasis()
    {
        const double cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
        // The left half receives the corner conditions and the right half the identity. Reducing
        // the left half to the identity turns the right half into the inverse.
        double m[12][24] = {};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 12; ++k) {
                m[3 * c][k] = MonoDeriv(k, 0, 0, cx[c], cy[c]);
                m[3 * c + 1][k] = MonoDeriv(k, 0, 1, cx[c], cy[c]);
                m[3 * c + 2][k] = -MonoDeriv(k, 1, 0, cx[c], cy[c]);
            }
        for (int i = 0; i < 12; ++i) m[i][12 + i] = 1.0;
        for (int col = 0; col < 12; ++col) { // Gauss-Jordan with partial pivoting
            // The pivot search is required, not just a matter of accuracy. In the second column
            // the diagonal entry is dw/deta of the monomial xi, which is 0, and dividing by it
            // would fail; the search finds the value 2 in a lower row and swaps that row up.
            int piv = col;
            for (int r = col + 1; r < 12; ++r)
                if (std::abs(m[r][col]) > std::abs(m[piv][col])) piv = r;
            for (int j = 0; j < 24; ++j) std::swap(m[col][j], m[piv][j]);
            // The pivot is copied first because the division loop overwrites m[col][col] when j
            // reaches col. The factor f below is copied for the same reason.
            const double d = m[col][col];
            for (int j = 0; j < 24; ++j) m[col][j] /= d;
            for (int r = 0; r < 12; ++r) {
                if (r == col || m[r][col] == 0.0) continue;
                const double f = m[r][col];
                for (int j = 0; j < 24; ++j) m[r][j] -= f * m[col][j];
            }
        }
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) A[i][j] = m[i][12 + j];
    }
    // Physical shape functions (scaled by 1, b, a for w, thx, thy) or their natural derivatives.
    void Eval(double xi, double eta, int dx, int dy, double a, double b, double* out) const
    {
        double mono[12];
        for (int k = 0; k < 12; ++k) mono[k] = MonoDeriv(k, dx, dy, xi, eta);
        for (int i = 0; i < 12; ++i) {
            double s = 0.0;
            for (int k = 0; k < 12; ++k) s += mono[k] * A[k][i];
            // The basis is built for natural slopes, and dw/deta = b dw/dy while dw/dxi = a dw/dx.
            // A unit physical rotation is therefore a natural value of b or a: for a 6 x 4 plate
            // the thx functions are scaled by 2 and the thy functions by 3. Derivatives stay
            // natural here, so the caller divides by a and b.
            const double scale = (i % 3 == 0) ? 1.0 : (i % 3 == 1 ? b : a);
            out[i] = s * scale;
        }
    }
};

const AcmBasis& Acm()
{
    // Built on the first call and only read afterwards. The language guarantees a single
    // initialization even when several threads arrive together.
    static const AcmBasis basis;
    return basis;
}

// 4-point Gauss rule on [-1, 1]: exact for the polynomial integrands of the plate (degree <= 7).
const double kGp[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
// The weights add up to 2, the length of [-1, 1]. Over both directions they sum to 4, and with the
// factor a b a constant integrates to lx ly.
const double kGw[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};

double Dot(const quadshell::Point& p, const quadshell::Point& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
quadshell::Point Sub(const quadshell::Point& p, const quadshell::Point& q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}

} // namespace

namespace quadshell {

const int kShellPlateDofs[12] = {3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23};

Corners CopyCorners(const std::vector<CNode>& nodes, int n1, int n2, int n3, int n4, const std::string& what)
{
    const int ids[4] = {n1, n2, n3, n4};
    Corners c{};
    for (int i = 0; i < 4; ++i) {
        // Ids count from 1, so the check must come before ids[i] - 1 is used as an index; zero and
        // negative ids fail here too.
        if (ids[i] < 1 || ids[i] > static_cast<int>(nodes.size()))
            platform::Fail(what + ": node " + std::to_string(ids[i]) + " does not exist");
        const CNode& n = nodes[ids[i] - 1];
        c[i] = {n.x, n.y, n.z};
    }
    return c;
}

double Distance(const Point& p, const Point& q)
{
    const Point d = Sub(p, q);
    return std::sqrt(Dot(d, d));
}

std::string RectangleProblem(const Corners& c)
{
    const double s12 = Distance(c[0], c[1]), s23 = Distance(c[1], c[2]);
    const double s34 = Distance(c[2], c[3]), s41 = Distance(c[3], c[0]);
    double scale = 1.0;
    for (const Point& p : c)
        for (double v : p) scale = std::max(scale, std::abs(v));
    const double smallest = std::min({s12, s23, s34, s41});
    // Zero length is judged against the largest coordinate, taken as at least 1, because
    // subtracting large coordinates loses digits: with coordinates near 1e6 a side up to 1e-3
    // counts as zero. This return also protects the division by s12 * s41 below.
    if (smallest <= 1e-9 * scale) return "corners coincide (a side of zero length)";
    const double tol = 1e-3;
    // Opposite sides equal and parallel (N3 - N2 = N4 - N1), and a right angle at N1.
    const Point gap = Sub(Sub(c[2], c[1]), Sub(c[3], c[0]));
    const double diag = Distance(c[0], c[2]);
    const double cosine = Dot(Sub(c[1], c[0]), Sub(c[3], c[0])) / (s12 * s41);
    // The gap also catches a fourth corner out of plane and corners given in crossing order. For
    // (0,0), (1,0), (0,1), (1,1) the gap has length 2 against a diagonal of 1. The cosine limit
    // allows about 0.06 degrees away from a right angle.
    if (std::sqrt(Dot(gap, gap)) > tol * diag || std::abs(cosine) > tol)
        return "corners N1, N2, N3, N4 do not form a rectangle in this order";
    return {};
}

std::string OpeningProblem(double lx, double ly, const std::vector<double>& xOff, const std::vector<double>& xLen,
                           const std::vector<double>& yOff, const std::vector<double>& yLen)
{
    const size_t n = xOff.size();
    if (xLen.size() != n || yOff.size() != n || yLen.size() != n) return "opening lists of different lengths";
    const double tx = 1e-6 * lx, ty = 1e-6 * ly;
    for (size_t i = 0; i < n; ++i) {
        const std::string name = "opening " + std::to_string(i + 1);
        // The comparisons are written as negated conditions so that a NaN, for which every
        // comparison is false, is reported as well. The bounds test below works the same way.
        if (!(xLen[i] > 0.0) || !(yLen[i] > 0.0)) return name + " has a side that is not positive";
        if (!(xOff[i] >= -tx) || !(yOff[i] >= -ty) || !(xOff[i] + xLen[i] <= lx + tx) ||
            !(yOff[i] + yLen[i] <= ly + ty))
            return name + " reaches outside the element";
        // Comparing only with earlier openings visits each pair once, and the message names the
        // later opening first.
        for (size_t j = 0; j < i; ++j) {
            // Length shared along x, negative when the two are apart. Openings at x = 0 to 2 and x
            // = 2 to 3 give 0, so touching passes; an overlap needs more than the tolerance in
            // both directions.
            const double ox = std::min(xOff[i] + xLen[i], xOff[j] + xLen[j]) - std::max(xOff[i], xOff[j]);
            const double oy = std::min(yOff[i] + yLen[i], yOff[j] + yLen[j]) - std::max(yOff[i], yOff[j]);
            if (ox > tx && oy > ty) return name + " overlaps opening " + std::to_string(j + 1);
        }
    }
    return {};
}

Geometry CheckedGeometry(const std::vector<CNode>& nodes, int n1, int n2, int n3, int n4, const std::string& what)
{
    Geometry g;
    g.corners = CopyCorners(nodes, n1, n2, n3, n4, what);
    const std::string problem = RectangleProblem(g.corners);
    if (!problem.empty()) platform::Fail(what + ": " + problem);
    g.lx = Distance(g.corners[0], g.corners[1]);
    g.ly = Distance(g.corners[1], g.corners[2]);
    return g;
}

void QuadData::GetNodes(int& n1, int& n2, int& n3, int& n4) const
{
    n1 = node1;
    n2 = node2;
    n3 = node3;
    n4 = node4;
}

void InitQuad(QuadData& e, const std::string& kind, int dynType, int id, int n1, int n2, int n3, int n4,
              const std::vector<CNode>& nodes, const CMaterial& material, double thickness)
{
    // The check runs before the first assignment, so a failing element leaves e as it was. The
    // matrices are not touched here; they are formed by the later Cal calls.
    const Geometry g = CheckedGeometry(nodes, n1, n2, n3, n4, kind + " " + std::to_string(id));
    e.corners = g.corners;
    e.lx = g.lx;
    e.ly = g.ly;
    e.dynType = dynType;
    e.id = id;
    e.node1 = n1;
    e.node2 = n2;
    e.node3 = n3;
    e.node4 = n4;
    e.material = material;
    e.thickness = thickness;
}

std::array<Point, 3> LocalAxes(const Corners& c, double lx, double ly)
{
    const Point d1 = Sub(c[1], c[0]), d2 = Sub(c[3], c[0]);
    const Point e1 = {d1[0] / lx, d1[1] / lx, d1[2] / lx};
    // The N1-N4 side is divided by ly, which was measured on N2-N3. The two agree only within the
    // rectangle tolerance, so e2 is a unit vector, and T a true rotation, to that same accuracy.
    const Point e2 = {d2[0] / ly, d2[1] / ly, d2[2] / ly};
    const Point e3 = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    return {e1, e2, e3};
}

CMatrix BlockRotation(const std::array<Point, 3>& r, int nBlocks)
{
    CMatrix T(3 * nBlocks, 3 * nBlocks);
    for (int blk = 0; blk < nBlocks; ++blk)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) T.At(3 * blk + i + 1, 3 * blk + j + 1) = r[i][j];
    return T;
}

CMatrix PlateStiffness(double lx, double ly, double D, double nu)
{
    const double a = 0.5 * lx, b = 0.5 * ly;
    const AcmBasis& acm = Acm();
    CMatrix kp(12, 12);
    for (int gi = 0; gi < 4; ++gi)
        for (int gj = 0; gj < 4; ++gj) {
            double nxx[12], nyy[12], nxy[12];
            acm.Eval(kGp[gi], kGp[gj], 2, 0, a, b, nxx);
            acm.Eval(kGp[gi], kGp[gj], 0, 2, a, b, nyy);
            acm.Eval(kGp[gi], kGp[gj], 1, 1, a, b, nxy);
            double kx[12], ky[12], kxy[12];
            for (int i = 0; i < 12; ++i) {
                // The chain rule for the natural derivatives: two x derivatives bring 1/a^2, two y
                // derivatives 1/b^2 and the mixed one 1/(a b). The twist is doubled, which is why
                // its modulus below is (1 - nu)/2. The sign of the curvatures does not matter,
                // since they enter in products.
                kx[i] = nxx[i] / (a * a);
                ky[i] = nyy[i] / (b * b);
                kxy[i] = 2.0 * nxy[i] / (a * b);
            }
            const double w = kGw[gi] * kGw[gj] * a * b * D;
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j)
                    kp.At(i + 1, j + 1) += w * (kx[i] * kx[j] + ky[i] * ky[j] + nu * (kx[i] * ky[j] + ky[i] * kx[j]) +
                                                0.5 * (1.0 - nu) * kxy[i] * kxy[j]);
        }
    return kp;
}

CMatrix PlateStiffness(double lx, double ly, double thickness, const CMaterial& material)
{
    const double nu = material.poisson;
    // For example, E = 30000, t = 0.2 and nu = 0.25 give 240 / 11.25 = 21.33.
    const double D = material.e * thickness * thickness * thickness / (12.0 * (1.0 - nu * nu));
    return PlateStiffness(lx, ly, D, nu);
}

void SetBlock(CMatrix& target, const CMatrix& block, const int* dofs)
{
    // Assigns instead of adding, so whatever the target held at these DOFs is lost. The list must
    // have an entry for each row and column of the block, counted from 1.
    for (int i = 1; i <= block.Rows(); ++i)
        for (int j = 1; j <= block.Cols(); ++j) target.At(dofs[i - 1], dofs[j - 1]) = block.At(i, j);
}

CMatrix PlateConsistentMass(double lx, double ly, double rhot)
{
    const double a = 0.5 * lx, b = 0.5 * ly;
    CMatrix mp(12, 12);
    for (int gi = 0; gi < 4; ++gi)
        for (int gj = 0; gj < 4; ++gj) {
            double n[12];
            Acm().Eval(kGp[gi], kGp[gj], 0, 0, a, b, n);
            // The shape functions are at most cubic in each direction, so their products reach
            // degree 6 and the four-point rule integrates them exactly.
            const double w = kGw[gi] * kGw[gj] * a * b * rhot;
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j) mp.At(i + 1, j + 1) += w * n[i] * n[j];
        }
    return mp;
}

void SetPlateMass(QuadData& e, const int* dofs)
{
    const double rhot = e.material.mass * e.thickness;
    if (e.dynType == 1) {
        // Rotations get the same number as w: with rhot = 0.5 on a 4 x 3 plate each of the 12
        // diagonal entries is 0.5 * 12 / 4 = 1.5.
        for (int i = 0; i < 12; ++i) e.m.At(dofs[i], dofs[i]) = rhot * e.lx * e.ly / 4.0;
    } else if (e.dynType == 2) {
        SetBlock(e.m, PlateConsistentMass(e.lx, e.ly, rhot), dofs);
    }
}

CMatrix ConstraintMatrix(const std::array<int, 4>& ids, const Corners& c, int dofsPerNode,
                         const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    const int n = 4 * dofsPerNode;
    CMatrix C(n, n);
    // Starting from the identity lets a corner that is no slave pass through unchanged.
    for (int i = 1; i <= n; ++i) C.At(i, i) = 1.0;
    for (int corner = 0; corner < 4; ++corner) {
        const CConstraint* match = nullptr;
        // The loop does not stop at a hit, so when a node is the slave of several constraints the
        // last one in the list is used.
        for (const CConstraint& r : constraints)
            if (r.slave == ids[corner]) match = &r;
        if (!match) continue;
        if (match->master < 1 || match->master > static_cast<int>(nodes.size()))
            platform::Fail("constraint of node " + std::to_string(match->slave) + ": master node " +
                           std::to_string(match->master) + " does not exist");
        const CNode& mn = nodes[match->master - 1];
        const double dx = c[corner][0] - mn.x, dy = c[corner][1] - mn.y, dz = c[corner][2] - mn.z;
        const int b = dofsPerNode * corner;
        // Rows are rotations and columns translations: each row adds the moment of the corner's
        // forces about the master. With dx = 2 and dy = dz = 0, a force Fz = 5 adds -10 to the
        // moment about y, and Fy = 5 adds 10 about z.
        if (match->flags[3]) {
            C.At(b + 4, b + 2) = -dz;
            C.At(b + 4, b + 3) = dy;
        }
        if (match->flags[4]) {
            C.At(b + 5, b + 1) = dz;
            C.At(b + 5, b + 3) = -dx;
        }
        // With five DOFs per corner, b + 6 would be the first DOF of the next corner, or lie
        // outside the matrix for the last one.
        if (match->flags[5] && dofsPerNode == 6) {
            C.At(b + 6, b + 1) = -dy;
            C.At(b + 6, b + 2) = dx;
        }
    }
    return C;
}

CMatrix Congruent(const CMatrix& C, const CMatrix& T, const CMatrix& k)
{
    CMatrix g;
    kelo::ShellCongruence(k, T, C, g);
    return g;
}

void AddMembraneTerms(CMatrix& target, const CMatrix& S, double f, int baseFlag)
{
    for (int i = 1; i <= 16; ++i) {
        if (baseFlag == 1 && (i == 11 || i == 15)) continue;
        for (int j = 1; j <= 16; ++j) {
            if (baseFlag == 1 && (j == 11 || j == 15)) continue;
            // Has to add, because both rotation terms of a corner, dv/dx and -du/dy, share one
            // drilling DOF and the second would otherwise replace the first.
            target.At(kMembraneMap[i - 1], kMembraneMap[j - 1]) += f * S.At(i, j);
        }
    }
}

void WriteScratch(const char* name, const std::function<void(std::FILE*)>& body)
{
    std::FILE* f = std::fopen(name, "w");
    bool ok = f != nullptr;
    if (f) {
        body(f);
        ok = !std::ferror(f);
        // The close flushes buffered output and can fail even when the writes seemed to succeed.
        // It stands left of the && so the file is closed after a write error too.
        ok = (std::fclose(f) == 0) && ok;
    }
    if (!ok)
        platform::Messages().Show(std::string("Warning: the scratch file \"") + name +
                                      "\" could not be written; the analysis goes on without it.",
                                  platform::Buttons::Ok);
}

namespace {

// Rows of T u: u, v, thz of N4 (19, 20, 24), N3, N1, N2.
constexpr int kInPlane[12] = {19, 20, 24, 13, 14, 18, 1, 2, 6, 7, 8, 12};

void CheckTransform(const CMatrix& T)
{
    // The callers read rows through a raw pointer with a fixed stride of 24, so a T that was not
    // formed yet or has another size must stop here.
    if (T.Rows() != 24 || T.Cols() != 24)
        platform::Fail("shell: a " + std::to_string(T.Rows()) + " x " + std::to_string(T.Cols()) +
                       " transformation meets 24 displacements");
}

} // namespace

void LocalInPlane(const CMatrix& T, const double (&u)[24], double (&d)[12])
{
    CheckTransform(T);
    for (int i = 0; i < 12; ++i) {
        const double* row = T.Data() + 24L * (kInPlane[i] - 1);
        // The product passes over zero terms. Adding +0 in their place leaves the sum as it is (the
        // sum starts at +0 and so is never -0), and needs no branch.
        double sum = 0.0;
        for (int k = 0; k < 24; ++k) sum += row[k] != 0.0 ? row[k] * u[k] : 0.0;
        d[i] = sum;
    }
}

void InPlaneTerms::Add(const CMatrix& T)
{
    CheckTransform(T);
    for (int i = 0; i < 12; ++i) {
        const double* row = T.Data() + 24L * (kInPlane[i] - 1);
        for (int k = 0; k < 24; ++k)
            if (row[k] != 0.0) {
                column_.push_back(static_cast<unsigned char>(k));
                value_.push_back(row[k]);
            }
        // The list starts with one 0 and grows by 12 per shell, so the end of one row is the start
        // of the next, and an empty row simply repeats the offset.
        start_.push_back(static_cast<unsigned>(value_.size()));
    }
}

void InPlaneTerms::Apply(size_t shell, const double (&u)[24], double (&d)[12]) const
{
    // The index counts from 0 in the order of the Add calls and is not checked. A shell aligned
    // with the global axes has one term per row, so 12 products replace 288.
    const unsigned* start = &start_[12 * shell];
    for (int i = 0; i < 12; ++i) {
        double sum = 0.0;
        for (unsigned t = start[i]; t < start[i + 1]; ++t) sum += value_[t] * u[column_[t]];
        d[i] = sum;
    }
}

} // namespace quadshell

// ---------------------------------------------------------------------------------------------------
// CShell

void CShell::Init(int dynType_, int id_, int n1, int n2, int n3, int n4, const std::vector<CNode>& nodes,
                  const CMaterial& material_, double thickness_, int baseFlag_)
{
    quadshell::InitQuad(*this, kLabel, dynType_, id_, n1, n2, n3, n4, nodes, material_, thickness_);
    baseFlag = baseFlag_;
}

// Eight blocks, because each of the four corners has one triple of translations and one of
// rotations.
void CShell::CalTransMatrix() { T = quadshell::BlockRotation(quadshell::LocalAxes(corners, lx, ly), 8); }

void CShell::CalStiffMatrix()
{
    // The in-plane part is added into k, so running CalMembraneStiff twice without starting over
    // would double it. The plate part is assigned to its own DOFs.
    k.Resize(24, 24);
    CalPlateStiff();
    CalMembraneStiff();
}

void CShell::CalPlateStiff()
{
    quadshell::SetBlock(k, quadshell::PlateStiffness(lx, ly, thickness, material), quadshell::kShellPlateDofs);
}

void CShell::CalMembraneStiff()
{
    const double nu = material.poisson;
    quadshell::AddMembraneTerms(k, quadshell::MembraneStiffness(lx, ly, nu), thickness * material.e / (1.0 - nu * nu),
                                baseFlag);
}

void CShell::CalMassMatrix()
{
    // Without dynamics m stays as it was, and CalGlobalMass returns on the same condition, so
    // neither m nor M may be relied on then.
    if (dynType == 0) return;
    m.Resize(24, 24);
    CalPlateMass();
    CalMembraneMass();
}

void CShell::CalPlateMass() { quadshell::SetPlateMass(*this, quadshell::kShellPlateDofs); }

void CShell::CalMembraneMass()
{
    const double rhot = material.mass * thickness;
    if (dynType == 1) {
        CMatrix mm(16, 16);
        // Each translation gets a quarter of the mass. The two rotation terms get an eighth each
        // and meet on the drilling DOF, giving a quarter again; on a base wall N1 and N2 lose one
        // of them and keep an eighth.
        for (int i = 1; i <= 16; ++i) mm.At(i, i) = (i % 4 == 1 || i % 4 == 2) ? 0.25 : 0.125;
        quadshell::AddMembraneTerms(m, mm, rhot * lx * ly, baseFlag);
    } else if (dynType == 2) {
        quadshell::AddMembraneTerms(m, quadshell::MembraneConsistentMass(lx, ly, rhot), 1.0, baseFlag);
    }
}

void CShell::CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    C = quadshell::ConstraintMatrix({node1, node2, node3, node4}, corners, 6, constraints, nodes);
}

// Needs k, T and C, so the stiffness, transformation and constraint matrices have to be formed
// first.
void CShell::CalGlobalStiff() { K = quadshell::Congruent(C, T, k); }

void CShell::CalGlobalMass()
{
    if (dynType == 0) return;
    M = quadshell::Congruent(C, T, m);
}

void CShell::StrainMatrices(double (&B)[9][3][16]) const
{
    // The points run from the N4-N3 side down and from left to right, so entries 0, 2, 6 and 8 are
    // the corners N4, N3, N1 and N2.
    int g = 0;
    for (double eta : {1.0, 0.0, -1.0})
        for (double xi : {-1.0, 0.0, 1.0}) quadshell::MembraneStrainMatrix(eta, xi, 0.5 * lx, 0.5 * ly, B[g++]);
}

void CShell::Stresses(const double* d, double (&out)[3][9]) const
{
    double B[9][3][16];
    StrainMatrices(B);
    Stresses(d, B, out);
}

void CShell::Stresses(const double* d, const double (&B)[9][3][16], double (&out)[3][9]) const
{
    double d16[16];
    for (int c = 0; c < 4; ++c) {
        d16[4 * c] = d[3 * c];
        d16[4 * c + 1] = d[3 * c + 1];
        d16[4 * c + 2] = d[3 * c + 2];
        // The field has two rotation terms per corner but the shell only one drilling rotation, so
        // thz feeds both, matching how the stiffness was assembled.
        d16[4 * c + 3] = d[3 * c + 2];
    }
    const double nu = material.poisson;
    const double e = material.e / (1.0 - nu * nu);
    for (int g = 0; g < 9; ++g) {
        double eps[3] = {0.0, 0.0, 0.0};
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 16; ++j) eps[r] += B[g][r][j] * d16[j];
        out[0][g] = e * (eps[0] + nu * eps[1]);
        out[1][g] = e * (nu * eps[0] + eps[1]);
        // The third strain is the full shear angle, so the factor equals E / (2 (1 + nu)): E =
        // 30000 and nu = 0.25 give e = 32000 and a shear modulus of 12000.
        out[2][g] = e * 0.5 * (1.0 - nu) * eps[2];
    }
}

void CShell::CalStress(const double* d)
{
    double out[3][9];
    Stresses(d, out);
    // The table is resized only when its shape is wrong; every entry is overwritten below, so
    // nothing remains from an earlier load case.
    if (stress.Rows() != 3 || stress.Cols() != 9 || stress.Empty()) stress.Resize(3, 9);
    for (int r = 0; r < 3; ++r)
        for (int g = 0; g < 9; ++g) stress.At(r + 1, g + 1) = out[r][g];
}
