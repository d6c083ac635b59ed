// The 16-term in-plane field of the rectangular shells in closed form: region stiffness, strains and
// consistent mass, all from exact integrals of products of cubic polynomials in the natural coordinates.
#include "kelo/elements/CutOffShell.h"
#include "kelo/elements/Shell.h"

namespace {

// c[0] + c[1] s + c[2] s^2 + c[3] s^3
struct Cubic {
    double c[4];
};

double Eval(const Cubic& p, double s) { return p.c[0] + s * (p.c[1] + s * (p.c[2] + s * p.c[3])); }

// The derivative is by the natural coordinate; callers account for the half sides a and b to get
// one per unit length.
Cubic Deriv(const Cubic& p) { return {{p.c[1], 2.0 * p.c[2], 3.0 * p.c[3], 0.0}}; }

Cubic Scaled(const Cubic& p, double f) { return {{f * p.c[0], f * p.c[1], f * p.c[2], f * p.c[3]}}; }

// Exact integral of p q from s1 to s2 (reversed bounds give the negated value).
double IntProd(const Cubic& p, const Cubic& q, double s1, double s2)
{
    // Two cubics multiply to degree 6, hence seven coefficients. Linear(-1) squared gives 0.25,
    // -0.5, 0.25, and from -1 to 1 the sum is 0.5 + 0 + 0.1667 = 2/3.
    double r[7] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i + j] += p.c[i] * q.c[j];
    double sum = 0.0, p1 = s1, p2 = s2;
    for (int k = 0; k < 7; ++k) {
        sum += r[k] * (p2 - p1) / (k + 1);
        p1 *= s1;
        p2 *= s2;
    }
    return sum;
}

// End polynomials on [-1, 1]; sk = -1 or +1 selects the end.
Cubic Linear(int sk) { return sk < 0 ? Cubic{{0.5, -0.5, 0.0, 0.0}} : Cubic{{0.5, 0.5, 0.0, 0.0}}; }
// Equals 1 at its own end and 0 at the other, with zero slope at both.
Cubic HermiteValue(int sk) { return sk < 0 ? Cubic{{0.5, -0.75, 0.0, 0.25}} : Cubic{{0.5, 0.75, 0.0, -0.25}}; }
// Zero at both ends, with slope 1 at its own end and slope 0 at the other.
Cubic HermiteSlope(int sk) { return sk < 0 ? Cubic{{0.25, -0.25, -0.25, 0.25}} : Cubic{{-0.25, -0.25, 0.25, 0.25}}; }

// One term of the field: a u-type term has u = fx(xi) gy(eta), v = 0; a v-type term u = 0, v = fx(xi) gy(eta).
struct Term {
    bool u;
    Cubic fx;
    Cubic gy;
};

struct Field {
    Term t[16];
    Field(double a, double b)
    {
        const int xs[4] = {-1, 1, -1, 1}; // corners N4, N3, N1, N2
        const int ys[4] = {1, 1, -1, -1};
        for (int n = 0; n < 4; ++n) {
            t[4 * n + 0] = {true, Linear(xs[n]), HermiteValue(ys[n])};
            t[4 * n + 1] = {false, HermiteValue(xs[n]), Linear(ys[n])};
            // A slope in xi is a times the slope per unit length, hence the factor a. The next
            // term takes -b because a positive rotation about z is dv/dx and equally -du/dy.
            t[4 * n + 2] = {false, Scaled(HermiteSlope(xs[n]), a), Linear(ys[n])};
            t[4 * n + 3] = {true, Linear(xs[n]), Scaled(HermiteSlope(ys[n]), -b)};
        }
    }
};

// Plane-stress stiffness between two terms, without modulus and thickness, so the result still
// needs the factor E t / (1 - nu^2). The ratios come from the area factor a b and two derivatives:
// a b / a^2 = b / a, while in a mixed pair they cancel to 1.
double RegionEntry(const Term& j, const Term& l, double nu, double xi1, double xi2, double eta1, double eta2, double a,
                   double b)
{
    const double h = 0.5 * (1.0 - nu);
    if (j.u && l.u)
        return (b / a) * IntProd(Deriv(j.fx), Deriv(l.fx), xi1, xi2) * IntProd(j.gy, l.gy, eta1, eta2) +
               h * (a / b) * IntProd(j.fx, l.fx, xi1, xi2) * IntProd(Deriv(j.gy), Deriv(l.gy), eta1, eta2);
    if (!j.u && !l.u)
        return (a / b) * IntProd(j.fx, l.fx, xi1, xi2) * IntProd(Deriv(j.gy), Deriv(l.gy), eta1, eta2) +
               h * (b / a) * IntProd(Deriv(j.fx), Deriv(l.fx), xi1, xi2) * IntProd(j.gy, l.gy, eta1, eta2);
    const Term& u = j.u ? j : l;
    const Term& v = j.u ? l : j;
    return nu * IntProd(Deriv(u.fx), v.fx, xi1, xi2) * IntProd(u.gy, Deriv(v.gy), eta1, eta2) +
           h * IntProd(u.fx, Deriv(v.fx), xi1, xi2) * IntProd(Deriv(u.gy), v.gy, eta1, eta2);
}

} // namespace

namespace quadshell {

// Has to follow the term order of Field, corners N4, N3, N1, N2, in six-DOF node numbering. The
// last two terms of a corner name the same DOF, the rotation about z.
const int kMembraneMap[16] = {19, 20, 24, 24, 13, 14, 18, 18, 1, 2, 6, 6, 7, 8, 12, 12};

// out needs room for 289 values and is indexed from 1: entry (1, 1) is out[18], entry (16, 16) is
// out[288]. Everything below the diagonal stays zero, so a caller that needs the full matrix has
// to mirror it, as MembraneStiffness does.
void MembraneRegionStiffness(double* out, double nu, double xi1, double xi2, double eta1, double eta2, double a,
                             double b)
{
    for (int i = 0; i < 17 * 17; ++i) out[i] = 0.0;
    const Field f(a, b);
    for (int j = 1; j <= 16; ++j)
        for (int l = j; l <= 16; ++l)
            out[17 * j + l] = RegionEntry(f.t[j - 1], f.t[l - 1], nu, xi1, xi2, eta1, eta2, a, b);
}

CMatrix MembraneStiffness(double lx, double ly, double nu)
{
    double out[17 * 17];
    MembraneRegionStiffness(out, nu, -1.0, 1.0, -1.0, 1.0, 0.5 * lx, 0.5 * ly);
    CMatrix F(16, 16);
    for (int j = 1; j <= 16; ++j)
        for (int l = j; l <= 16; ++l) F.At(j, l) = F.At(l, j) = out[17 * j + l];
    return F;
}

CMatrix MembraneConsistentMass(double lx, double ly, double rhot)
{
    const double a = 0.5 * lx, b = 0.5 * ly;
    const Field f(a, b);
    CMatrix mm(16, 16);
    for (int j = 1; j <= 16; ++j)
        for (int l = 1; l <= 16; ++l) {
            const Term& tj = f.t[j - 1];
            const Term& tl = f.t[l - 1];
            if (tj.u != tl.u) continue;
            // a b converts natural area to real area. The entries among the four u value terms add
            // up to rhot * a * b * 4 = rhot * lx * ly, the whole mass.
            mm.At(j, l) = rhot * a * b * IntProd(tj.fx, tl.fx, -1.0, 1.0) * IntProd(tj.gy, tl.gy, -1.0, 1.0);
        }
    return mm;
}

// Note that eta comes before xi in the arguments. Rows are the x strain, the y strain and the
// engineering shear strain; a term fills two of them, so the third relies on the clearing.
void MembraneStrainMatrix(double eta, double xi, double a, double b, double (&B)[3][16])
{
    for (auto& row : B)
        for (double& v : row) v = 0.0;
    const Field f(a, b);
    for (int j = 0; j < 16; ++j) {
        const Term& t = f.t[j];
        if (t.u) {
            B[0][j] = Eval(Deriv(t.fx), xi) * Eval(t.gy, eta) / a;
            B[2][j] = Eval(t.fx, xi) * Eval(Deriv(t.gy), eta) / b;
        } else {
            B[1][j] = Eval(t.fx, xi) * Eval(Deriv(t.gy), eta) / b;
            B[2][j] = Eval(Deriv(t.fx), xi) * Eval(t.gy, eta) / a;
        }
    }
}

} // namespace quadshell

void CCutOffShell::CalOpeningStiff(double* out, double nu, double xi1, double xi2, double eta1, double eta2, double a,
                                   double b)
{
    quadshell::MembraneRegionStiffness(out, nu, xi1, xi2, eta1, eta2, a, b);
    // The dump prints the full square, so positions below the diagonal show zeros.
    quadshell::WriteScratch("matrix.txt", [out](std::FILE* f) {
        for (int j = 1; j <= 16; ++j) {
            for (int l = 1; l <= 16; ++l) std::fprintf(f, " %15.5f", out[17 * j + l]);
            std::fprintf(f, "\n");
        }
    });
}
