// Meshes of 4-node shells against mechanics: patch tests, Kirchhoff plates, an in-plane cantilever wall,
// rigid body motions and symmetry of the element matrices in a general orientation.
#include "kelo/elements/CutOffShell.h"
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/Shell.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using shelltest::DenseModel;
using shelltest::Material;

namespace {

// Grid of nodes p(xs[i], ys[j]) (ids row by row) and one shell per cell, corners counter-clockwise.
struct Mesh {
    std::vector<CNode> nodes;
    std::vector<CShell> shells;
    // These count cells, not nodes; a row has nx + 1 nodes.
    int nx = 0, ny = 0;
    // Ids start at 1 and run along x first: with nx = 3, Id(1, 2) is 2 * 4 + 1 + 1 = 10. This
    // holds only while MakeMesh appends the nodes in that order.
    int Id(int i, int j) const { return j * (nx + 1) + i + 1; }
};

// The grid is laid out in plane coordinates, and place maps each point into space, so the same
// mesh can lie flat or stand as a wall. All nodes are made before the first shell, since Init
// looks up its corners in the list.
Mesh MakeMesh(const std::vector<double>& xs, const std::vector<double>& ys, const CMaterial& mat, double t,
              const std::function<std::array<double, 3>(double, double)>& place)
{
    Mesh m;
    m.nx = static_cast<int>(xs.size()) - 1;
    m.ny = static_cast<int>(ys.size()) - 1;
    for (double y : ys)
        for (double x : xs) {
            const auto p = place(x, y);
            m.nodes.emplace_back(static_cast<int>(m.nodes.size()) + 1, p[0], p[1], p[2]);
        }
    for (int j = 0; j < m.ny; ++j)
        for (int i = 0; i < m.nx; ++i) {
            CShell s;
            s.Init(0, static_cast<int>(m.shells.size()) + 1, m.Id(i, j), m.Id(i + 1, j), m.Id(i + 1, j + 1),
                   m.Id(i, j + 1), m.nodes, mat, t, 0);
            FormElement(s, {}, m.nodes); // dynamic type 0: no mass
            m.shells.push_back(s);
        }
    return m;
}

std::array<double, 3> Flat(double x, double y) { return {x, y, 0.0}; }

// K is the global matrix of each shell, so the sums need no further rotation. GetNodes yields N1
// to N4, the order of the 6 x 6 blocks in K.
DenseModel Assemble(const Mesh& mesh)
{
    DenseModel model(static_cast<int>(mesh.nodes.size()), 6);
    for (const CShell& s : mesh.shells) {
        std::array<int, 4> n{};
        s.GetNodes(n[0], n[1], n[2], n[3]);
        model.Add(s.K, n);
    }
    return model;
}

// Returns n + 1 values for n intervals. Multiplying before dividing lets the last one hit b
// exactly in the plate meshes (2 * 8 / 8 = 2), which the == tests for edge nodes depend on.
std::vector<double> Linspace(double a, double b, int n)
{
    std::vector<double> v;
    for (int i = 0; i <= n; ++i) v.push_back(a + (b - a) * i / n);
    return v;
}

const CMaterial kSteel = Material(2.0e5, 0.3);

} // namespace

TEST(ShellMechanics, MembranePatchTest)
{
    // Unequal rectangles; boundary nodes follow a field of constant normal strains plus a rigid
    // rotation, and the interior nodes must follow it too, with the same constant stresses everywhere.
    const Mesh mesh = MakeMesh({0, 1.2, 3.0, 3.7}, {0, 0.8, 2.1, 3.0}, kSteel, 0.1, Flat);
    DenseModel model = Assemble(mesh);
    // The field has strains ex and ey and a rotation w. Its shear strain is -w + w = 0, and the
    // drilling value must be w itself to agree with the slopes of u and v.
    const double ex = 2e-4, ey = -1e-4, w = 3e-4;
    auto field = [&](const CNode& n) { return std::array<double, 3>{ex * n.x - w * n.y, ey * n.y + w * n.x, w}; };
    for (const CNode& n : mesh.nodes) {
        // Out-of-plane movement is held at every node, interior ones too, so that only the
        // membrane part is solved. The four interior nodes keep their in-plane unknowns free.
        for (int d : {3, 4, 5}) model.Fix(n.id, d);
        // Exact comparison works because the coordinates are the very literals given to MakeMesh.
        const bool boundary = n.x == 0 || n.x == 3.7 || n.y == 0 || n.y == 3.0;
        if (!boundary) continue;
        const auto f = field(n);
        model.Fix(n.id, 1, f[0]);
        model.Fix(n.id, 2, f[1]);
        model.Fix(n.id, 6, f[2]);
    }
    const auto u = model.Solve();
    for (const CNode& n : mesh.nodes) {
        const auto f = field(n);
        EXPECT_NEAR(model.At(u, n.id, 1), f[0], 1e-12);
        EXPECT_NEAR(model.At(u, n.id, 2), f[1], 1e-12);
        EXPECT_NEAR(model.At(u, n.id, 6), f[2], 1e-12);
    }
    // Expected stresses: e = 219780, sigma x = e * 1.7e-4 = 37.36 and sigma y = e * -0.4e-4 =
    // -8.79.
    const double e = 2.0e5 / (1 - 0.09);
    // The shell is copied because CalStress writes into it and the mesh is const.
    for (CShell s : mesh.shells) {
        int n[4];
        s.GetNodes(n[0], n[1], n[2], n[3]);
        const int order[4] = {n[3], n[2], n[0], n[1]}; // N4, N3, N1, N2
        double d[12];
        // The third value of each corner is the drilling rotation, component 6. Global results
        // serve as local ones here because the mesh is flat and its cells lie along X and Y.
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k) d[3 * c + k] = model.At(u, order[c], k < 2 ? k + 1 : 6);
        s.CalStress(d);
        for (int g = 1; g <= 9; ++g) {
            EXPECT_NEAR(s.stress.At(1, g), e * (ex + 0.3 * ey), 1e-6);
            EXPECT_NEAR(s.stress.At(2, g), e * (ey + 0.3 * ex), 1e-6);
            EXPECT_NEAR(s.stress.At(3, g), 0.0, 1e-6);
        }
    }
}

TEST(ShellMechanics, BendingPatchTest)
{
    // Constant curvatures w = -(kx x^2 + ky y^2 + kxy x y) / 2 on the boundary: the interior follows.
    const Mesh mesh = MakeMesh({0, 0.9, 2.2, 3.0}, {0, 1.3, 1.9, 3.2}, kSteel, 0.1, Flat);
    DenseModel model = Assemble(mesh);
    const double kx = 1e-3, ky = -2e-3, kxy = 1.5e-3;
    auto w = [&](double x, double y) { return -(kx * x * x + ky * y * y + kxy * x * y) / 2; };
    // The slopes are exact derivatives of w and have to be changed with it. At the interior node
    // (0.9, 1.3), w = 4.075e-4 and wx = -1.875e-3.
    auto wx = [&](double x, double y) { return -(2 * kx * x + kxy * y) / 2; };
    auto wy = [&](double x, double y) { return -(2 * ky * y + kxy * x) / 2; };
    for (const CNode& n : mesh.nodes) {
        // The in-plane components are held everywhere, leaving deflection and two bending
        // rotations as unknowns at the interior nodes.
        for (int d : {1, 2, 6}) model.Fix(n.id, d);
        if (n.x == 0 || n.x == 3.0 || n.y == 0 || n.y == 3.2) {
            model.Fix(n.id, 3, w(n.x, n.y));
            model.Fix(n.id, 4, wy(n.x, n.y));  // rotation about x = dw/dy
            model.Fix(n.id, 5, -wx(n.x, n.y)); // rotation about y = -dw/dx
        }
    }
    const auto u = model.Solve();
    for (const CNode& n : mesh.nodes) {
        EXPECT_NEAR(model.At(u, n.id, 3), w(n.x, n.y), 1e-12);
        EXPECT_NEAR(model.At(u, n.id, 4), wy(n.x, n.y), 1e-12);
        EXPECT_NEAR(model.At(u, n.id, 5), -wx(n.x, n.y), 1e-12);
    }
}

TEST(ShellMechanics, SquarePlateUnderCentreLoadConvergesToKirchhoff)
{
    const double a = 2.0, t = 0.02, P = 1.0, nu = 0.3, E = 2.0e5;
    // D = 1.6 / 10.92 = 0.1465, so the reference deflection alpha * P * a^2 / D is 0.3167 for the
    // simply supported plate and 0.1529 for the clamped one.
    const double D = E * t * t * t / (12 * (1 - nu * nu));
    struct Case {
        const char* name;
        bool clamped;
        double alpha;
    };
    for (const Case& c : {Case{"simply supported", false, 0.01160}, Case{"clamped", true, 0.00560}}) {
        // Larger than any error to be expected, so the first mesh passes the comparison and the
        // second has to improve on it.
        double previous = 1e9;
        // Both counts are even, which puts a node at the centre of the plate to carry the load.
        for (int n : {4, 8}) {
            const Mesh mesh = MakeMesh(Linspace(0, a, n), Linspace(0, a, n), Material(E, nu), t, Flat);
            DenseModel model = Assemble(mesh);
            for (const CNode& nd : mesh.nodes) {
                for (int d : {1, 2, 6}) model.Fix(nd.id, d);
                const bool xEdge = nd.x == 0 || nd.x == a, yEdge = nd.y == 0 || nd.y == a;
                if (!xEdge && !yEdge) continue;
                // Edge nodes lose their deflection in both cases. A corner lies on two edges, so
                // it also loses both rotations when simply supported.
                model.Fix(nd.id, 3);
                if (c.clamped) {
                    model.Fix(nd.id, 4);
                    model.Fix(nd.id, 5);
                } else {
                    if (yEdge) model.Fix(nd.id, 5); // edge along x: the slope along it is zero
                    if (xEdge) model.Fix(nd.id, 4);
                }
            }
            const int centre = mesh.Id(n / 2, n / 2);
            model.Load(centre, 3, -P);
            const auto u = model.Solve();
            const double exact = c.alpha * P * a * a / D;
            const double err = std::abs(-model.At(u, centre, 3) - exact) / exact;
            EXPECT_LT(err, previous) << c.name << " " << n << "x" << n;
            // The nonconforming ACM plate is too flexible here: about +10% (4 x 4) and +4% (8 x 8) clamped.
            EXPECT_LT(err, n == 4 ? 0.10 : 0.04) << c.name << " " << n << "x" << n;
            // The lower bound keeps a plate that is much too stiff from passing; together with the
            // error limit it leaves a narrow band, mostly on the flexible side.
            EXPECT_GT(-model.At(u, centre, 3), 0.99 * exact) << c.name;
            previous = err;
        }
    }
}

TEST(ShellMechanics, InPlaneCantileverWallConvergesToBeamTheoryWithShear)
{
    // Wall in the global X-Z plane, fixed at x = 0, shear P at x = L along Z spread over the end nodes.
    const double L = 8.0, h = 1.0, t = 0.5, E = 3.0e4, nu = 0.25, P = 10.0;
    const double I = t * h * h * h / 12, G = E / (2 * (1 + nu));
    // Bending gives 5120 / 3750 = 1.3653 and shear, with the factor 5/6, 80 / 5000 = 0.016,
    // together 1.3813.
    const double beam = P * L * L * L / (3 * E * I) + P * L / (5.0 / 6 * G * t * h);
    double previous = 1e9;
    // n cells over the height and 8 n along the length keep the cells square with side 1 / n, so
    // only their size changes from one mesh to the next.
    for (int n : {1, 2, 4}) {
        const Mesh mesh =
            MakeMesh(Linspace(0, L, 8 * n), Linspace(0, h, n), Material(E, nu), t, [](double x, double y) {
                return std::array<double, 3>{x, 0.0, y};
            });
        DenseModel model = Assemble(mesh);
        for (const CNode& nd : mesh.nodes) {
            for (int d : {2, 4, 6}) model.Fix(nd.id, d); // out-of-plane (global Y, RX, RZ)
            // At the root the nodes also lose X, Z and the rotation about Y, which is the drilling
            // rotation of a wall in the X-Z plane.
            if (nd.x == 0)
                for (int d : {1, 3, 5}) model.Fix(nd.id, d);
        }
        // End nodes take half a share, so the sum stays P: 5 + 5 for n = 1, and 2.5 + 5 + 2.5 for
        // n = 2.
        for (int j = 0; j <= n; ++j) model.Load(mesh.Id(8 * n, j), 3, P * ((j == 0 || j == n) ? 0.5 : 1.0) / n);
        const auto u = model.Solve();
        double tip = 0.0;
        // The mean over the end nodes is compared, as beam theory knows only one deflection for
        // the whole section.
        for (int j = 0; j <= n; ++j) tip += model.At(u, mesh.Id(8 * n, j), 3) / (n + 1);
        const double err = std::abs(tip - beam) / beam;
        EXPECT_LT(err, previous) << n;
        previous = err;
    }
    // After the loop previous holds the error of the finest mesh, 32 x 4 cells.
    EXPECT_LT(previous, 0.02);
}

TEST(ShellMechanics, RigidBodyMotionsAndSymmetryInAGeneralOrientation)
{
    // A 3 x 2 rectangle turned about an oblique axis.
    const double e1[3] = {2.0 / 3, 2.0 / 3, 1.0 / 3}, e2[3] = {-2.0 / 3, 1.0 / 3, 2.0 / 3};
    const auto nodes = shelltest::Rectangle({1, -2, 3}, {e1[0], e1[1], e1[2]}, {e2[0], e2[1], e2[2]}, 3.0, 2.0);
    const CMaterial mat = Material(2.0e4, 0.2, 2.4);
    for (int dyn : {1, 2}) {
        // Symmetry is required for base walls as well, and for both the plain shell and the one
        // with an opening.
        for (int base : {0, 1}) {
            CShell s;
            s.Init(dyn, 1, 1, 2, 3, 4, nodes, mat, 0.15, base);
            CCutOffShell c;
            c.Init(dyn, 2, 1, 2, 3, 4, nodes, mat, 0.15, {0.5}, {1.0}, {0.5}, {1.0}, 1, base);
            FormElement(s, {}, nodes);
            FormElement(c, {}, nodes);
            for (const CMatrix* m : {&s.K, &s.M, &c.K, &c.M}) shelltest::ExpectSymmetric(*m);

            for (int mode = 0; mode < 6; ++mode) {
                // Translation along a global axis, or rotation about one through node 1.
                std::vector<double> u(24, 0.0);
                for (int n = 0; n < 4; ++n) {
                    // Position relative to node 1, whose coordinates are (1, -2, 3); node 1 itself
                    // thus stays in place under the rotations.
                    const double r[3] = {nodes[n].x - 1, nodes[n].y + 2, nodes[n].z - 3};
                    double* un = &u[static_cast<size_t>(6 * n)];
                    if (mode < 3) {
                        un[mode] = 1.0;
                    } else {
                        double th[3] = {0, 0, 0};
                        th[mode - 3] = 1e-3;
                        // Displacement of a small rotation, th x r. For a rotation about Z this
                        // leaves -th * r[1] in X and th * r[0] in Y. Each node must also turn by
                        // th, or the corners would bend against the motion.
                        un[0] = th[1] * r[2] - th[2] * r[1];
                        un[1] = th[2] * r[0] - th[0] * r[2];
                        un[2] = th[0] * r[1] - th[1] * r[0];
                        un[3] = th[0];
                        un[4] = th[1];
                        un[5] = th[2];
                    }
                }
                for (const CMatrix* K : {&s.K, &c.K}) {
                    const auto f = shelltest::Mul(*K, u);
                    // base walls hold dv/dx at N1 and N2: a rigid rotation is not free of force there
                    for (int i = 0; i < 24; ++i)
                        if (base == 0 || mode < 3) {
                            EXPECT_NEAR(f[static_cast<size_t>(i)], 0.0, 1e-8) << mode << " " << i;
                        }
                }
                // Zero stresses from the local in-plane values.
                CMatrix ug(24, 1);
                // Moves the zero-based vector into a one-based column so that T can turn it into
                // local axes, which CalStress expects.
                for (int i = 1; i <= 24; ++i) ug.At(i, 1) = u[static_cast<size_t>(i - 1)];
                const CMatrix loc = s.T * ug;
                // One-based places of u, v and the drilling rotation for N4, N3, N1 and N2. The
                // stress check runs for base walls under rotation too, where the force check above
                // is skipped.
                const int pick[12] = {19, 20, 24, 13, 14, 18, 1, 2, 6, 7, 8, 12};
                double d[12];
                for (int i = 0; i < 12; ++i) d[i] = loc.At(pick[i], 1);
                s.CalStress(d);
                for (int g = 1; g <= 9; ++g)
                    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(s.stress.At(r, g), 0.0, 1e-9) << mode;
            }
        }
    }
}
