// End to end: TORVAN_Kelo_etr --batch on small frame models, results compared with closed-form
// mechanics, on the band and on the skyline path (CONTROL DATA field 5 = 0 and 1).
#include "result_files.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

constexpr double E = 2.0e4, G = 8000.0; // material 1: E, Poisson 0.25
constexpr double P = 10.0;

const char* const kMaterial = "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END OF MATERIAL ]\n";

std::string Control(int solver)
{
    return "[ CONTROL DATA ]\n0 0 CM TON " + std::to_string(solver) + "\n[ END OF CONTROL DATA ]\n";
}

// One expected value: node displacement (member == 0) or member end force (end 1 = NA, 2 = NB).
struct Expect {
    int loadCase;
    int node; // node id, or member id when member is true
    int comp; // 1..6
    double value;
    bool member = false;
    int end = 1;
    bool magnitude = false; // compare absolute values (sign convention of the closed form not fixed)
};

Expect Disp(int c, int node, int comp, double v) { return {c, node, comp, v}; }
Expect Force(int c, int member, int end, int comp, double v, bool magnitude = false)
{
    return {c, member, comp, v, true, end, magnitude};
}

struct Model {
    const char* name;
    std::string body; // everything after CONTROL DATA
    std::vector<Expect> expect;
};

void Check(const results::Run& run, const Model& m, const char* path)
{
    ASSERT_EQ(run.status, 0) << m.name << " (" << path << ")\n" << run.output;
    for (const Expect& e : m.expect) {
        ASSERT_LE(static_cast<size_t>(e.loadCase), run.cases.size()) << m.name;
        const results::Case& c = run.cases[static_cast<size_t>(e.loadCase - 1)];
        double got;
        double tol;
        if (e.member) {
            ASSERT_LE(static_cast<size_t>(e.node), c.members.size()) << m.name;
            const results::MemberForces& f = c.Member(e.node);
            got = (e.end == 1 ? f.a : f.b).v[e.comp - 1];
            tol = 2e-4 + 1e-6 * std::fabs(e.value); // four decimals in the file
        } else {
            got = c.Node(e.node).v[e.comp - 1];
            tol = 2e-9 + 2e-6 * std::fabs(e.value);
        }
        if (e.magnitude) got = std::fabs(got);
        EXPECT_NEAR(got, e.value, tol) << m.name << " (" << path << ") case " << e.loadCase
                                       << (e.member ? " member " : " node ") << e.node << " end " << e.end
                                       << " component " << e.comp;
    }
}

// Cantilever along X, L = 100, section IX 500, IY 200, IZ 300, A 100; member roll 90 degrees puts
// local y on +Z and local z on -Y, so a load along Y bends about IY and a load along Z about IZ.
const double L = 100, A = 100, J = 500, Iy = 200, Iz = 300, w = 0.1;
const std::string kCantileverSection = "[ SECTION ]\n1 BEAM 1 100 0 0 500 200 300\n[ END OF SECTION ]\n";

Model Cantilever()
{
    Model m{"cantilever",
            kMaterial + kCantileverSection +
                "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n[ END OF NODE DATA ]\n"
                "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END OF MEMBER DATA ]\n"
                "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
                "[ NODE LOAD ]\n"
                "2 1 0 10 0 0 0 0\n2 2 0 0 10 0 0 0\n2 3 10 0 0 0 0 0\n2 4 0 0 0 10 0 0\n"
                "[ END OF NODE LOAD ]\n"
                // uniform w along local -y (global -Z) as fixed-end forces
                "[ MEMBER LOAD ]\n1 5 0 5 0 0 0 83.33333333333333 0 5 0 0 0 -83.33333333333333\n"
                "[ END OF MEMBER LOAD ]\n",
            {}};
    const double uy = P * L * L * L / (3 * E * Iy), uz = P * L * L * L / (3 * E * Iz);
    m.expect = {
        Disp(1, 2, 2, uy),
        Disp(1, 2, 6, P * L * L / (2 * E * Iy)),
        Disp(1, 2, 1, 0.0),
        Force(1, 1, 1, 3, P),
        Force(1, 1, 1, 5, -P * L),
        Force(1, 1, 2, 3, -P),
        Force(1, 1, 2, 5, 0.0),
        Disp(2, 2, 3, uz),
        Disp(2, 2, 5, -P * L * L / (2 * E * Iz)),
        Disp(2, 2, 2, 0.0),
        Force(2, 1, 1, 2, -P),
        Force(2, 1, 1, 6, -P * L),
        Disp(3, 2, 1, P * L / (E * A)),
        Force(3, 1, 1, 1, -P),
        Force(3, 1, 2, 1, P),
        Disp(4, 2, 4, P * L / (G * J)),
        Force(4, 1, 1, 4, -P),
        Force(4, 1, 2, 4, P),
        Disp(5, 2, 3, -w * L * L * L * L / (8 * E * Iz)),
        Disp(5, 2, 5, w * L * L * L / (6 * E * Iz)),
        Force(5, 1, 1, 2, w * L),
        Force(5, 1, 1, 6, w * L * L / 2),
        Force(5, 1, 2, 2, 0.0),
        Force(5, 1, 2, 6, 0.0),
    };
    return m;
}

// Rigid offsets at both ends: joint 1 (fixed) - offset 10 - flexible 100 - offset a = 20 - joint 4.
Model Offsets()
{
    const double a = 20;
    Model m{"rigid end offsets",
            kMaterial + kCantileverSection +
                "[ NODE COORDINATES ]\n1 -10 0 0 0 0 0 0\n2 0 0 0 0 0 0 0\n3 100 0 0 0 0 0 0\n4 120 0 0 0 0 0 0\n"
                "[ END OF NODE DATA ]\n"
                "[ MEMBER DATA ]\n1 1 2 3 4 1 1 0\n[ END OF MEMBER DATA ]\n"
                "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
                "[ NODE LOAD ]\n4 1 0 10 0 0 0 0\n[ END OF NODE LOAD ]\n"
                "[ MEMBER LOAD ]\n1 2 0 5 0 0 0 83.33333333333333 0 5 0 0 0 -83.33333333333333\n"
                "[ END OF MEMBER LOAD ]\n",
            {}};
    // Case 1: P at the outer joint = P and P a at the flexible end.
    const double dB = P * L * L * L / (3 * E * Iy) + P * a * L * L / (2 * E * Iy);
    const double tB = P * L * L / (2 * E * Iy) + P * a * L / (E * Iy);
    // Case 2: uniform load on the flexible length only; the offset follows the end rotation.
    const double wB = -w * L * L * L * L / (8 * E * Iz), rB = w * L * L * L / (6 * E * Iz);
    m.expect = {
        Disp(1, 3, 2, dB),      Disp(1, 3, 6, tB),      Disp(1, 4, 2, dB + tB * a), Disp(1, 4, 6, tB),
        Disp(1, 2, 2, 0.0),     Force(1, 1, 2, 3, -P),  Force(1, 1, 2, 5, P * a),   Force(1, 1, 1, 5, -P * (L + a)),
        Disp(2, 3, 3, wB),      Disp(2, 3, 5, rB),      Disp(2, 4, 3, wB - rB * a), Disp(2, 4, 5, rB),
        Force(2, 1, 2, 2, 0.0), Force(2, 1, 2, 6, 0.0), Force(2, 1, 1, 2, w * L),   Force(2, 1, 1, 6, w * L * L / 2),
    };
    return m;
}

// Two members in line, fixed at both far ends; the first is hinged (rotation about local y released)
// at node 2, so both act as propped cantilevers: P = 6 E I / L^3 u.
Model Hinge()
{
    Model m{"hinge by end release",
            kMaterial + kCantileverSection +
                "[ NODE COORDINATES ]\n1 0 0 0 2 100 0 0\n[ END OF NODE DATA ]\n"
                "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n2 2 2 3 3 1 1 0\n[ END OF MEMBER DATA ]\n"
                "[ MEMBER END RELEASE ]\n1 0 1 0 0 0 0\n[ END OF RELEASE ]\n"
                "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n3 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
                "[ NODE LOAD ]\n2 1 0 10 0 0 0 0\n[ END OF NODE LOAD ]\n",
            {}};
    m.expect = {
        Disp(1, 2, 2, P * L * L * L / (6 * E * Iy)),
        Disp(1, 2, 6, -(P / 2) * L * L / (2 * E * Iy)),
        Force(1, 1, 2, 5, 0.0),
        Force(1, 1, 2, 3, -P / 2),
        Force(1, 1, 1, 5, -(P / 2) * L),
        Force(1, 2, 1, 3, -P / 2),
    };
    return m;
}

// Fixed-base portal, columns h = 300 (IY 200), beam L = 600 (IY 400), axially stiff members; in-plane
// bending uses IY in columns and beam. Slope deflection with c = E Ic / h, b = E Ib / Lb.
Model Portal()
{
    const double h = 300, Lb = 600, c = E * 200 / h, b = E * 400 / Lb, H = 10, wb = 0.1;
    Model m{"portal frame",
            kMaterial +
                std::string("[ SECTION ]\n1 COL 1 1e6 0 0 500 200 300\n2 BEAM 1 1e6 0 0 500 400 300\n"
                            "[ END OF SECTION ]\n") +
                "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 0 300 0 0 0 0 0\n3 600 300 0 0 0 0 0\n4 600 0 0 0 0 0 0\n"
                "[ END OF NODE DATA ]\n"
                "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n2 2 2 3 3 1 2 0\n3 4 4 3 3 1 1 0\n[ END OF MEMBER DATA ]\n"
                "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n4 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
                "[ NODE LOAD ]\n2 1 10 0 0 0 0 0\n[ END OF NODE LOAD ]\n"
                // gravity w on the beam: local z of the beam is -Y, so the load acts along local +z
                "[ MEMBER LOAD ]\n2 2 0 0 -30 0 3000 0 0 0 -30 0 -3000 0\n[ END OF MEMBER LOAD ]\n",
            {}};
    const double psi = H * h / (12 * c * (2 - 3 * c / (2 * c + 3 * b)));
    const double sway = psi * h, turn = 3 * c * psi / (2 * c + 3 * b);
    const double theta = wb * Lb * Lb / (12 * (4 * c + 2 * b));
    m.expect = {
        Disp(1, 2, 1, sway),
        Disp(1, 3, 1, sway),
        Disp(1, 2, 6, -turn),
        Disp(1, 3, 6, -turn),
        Disp(2, 2, 6, -theta),
        Disp(2, 3, 6, theta),
        // what remains is axial: the beam shortens under the columns' shear, the columns under wb Lb / 2
        Disp(2, 2, 1, (6 * c * theta / h) * Lb / (2 * E * 1e6)),
        Disp(2, 3, 1, -(6 * c * theta / h) * Lb / (2 * E * 1e6)),
        Disp(2, 2, 2, -(wb * Lb / 2) * h / (E * 1e6)),
        Force(2, 1, 1, 5, 2 * c * theta, true),
        Force(2, 1, 2, 5, 4 * c * theta, true),
        Force(2, 2, 1, 5, 4 * c * theta, true),
        Force(2, 2, 1, 3, wb * Lb / 2, true),
        Force(2, 1, 1, 1, wb * Lb / 2, true),
    };
    return m;
}

// k1 to ground at a retained node, k2 (a spring member) to a condensed node, k3 to ground there.
Model SpringsInSeries()
{
    const double k1 = 100, k2 = 200, k3 = 300;
    Model m{"springs in series",
            "[ NODE COORDINATES ]\n1 0 0 0 1 100 0 0\n[ END OF NODE DATA ]\n"
            "[ RESTRAINT DATA ]\n1 -1 1 1 1 1 1\n2 0 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n"
            "[ SPRING DATA ]\n1 100 0 0 0 0 0\n2 300 0 0 0 0 0\n[ END OF SPRING DATA ]\n"
            "[ SPRING MEMBER ]\n1 2 200 0 0 0 0 0\n[ END OF SPRING MEMBER ]\n"
            "[ NODE LOAD ]\n1 1 10 0 0 0 0 0\n2 2 10 0 0 0 0 0\n[ END OF NODE LOAD ]\n",
            {}};
    const double kc = k1 + k2 - k2 * k2 / (k2 + k3);
    const double u1a = P / kc, u1b = (k2 * P / (k2 + k3)) / kc;
    m.expect = {
        Disp(1, 1, 1, u1a),
        Disp(1, 2, 1, k2 * u1a / (k2 + k3)),
        Disp(2, 1, 1, u1b),
        Disp(2, 2, 1, (P + k2 * u1b) / (k2 + k3)),
    };
    return m;
}

// Four columns (h = 300, IY = IZ = 200, IX = 500) at (+-100, +-100) under a rigid floor whose master
// carries UX, UZ and RY; the column tops keep their own rotations, so each column resists a top
// translation with 3 E I / h^3 and the floor's twist with its torsion G J / h as well.
Model RigidFloor()
{
    const double h = 300, I = 200, r2 = 2 * 100.0 * 100.0, kc = 3 * E * I / (h * h * h);
    Model m{"rigid floor",
            kMaterial + std::string("[ SECTION ]\n1 COL 1 100 0 0 500 200 200\n[ END OF SECTION ]\n") +
                "[ NODE COORDINATES ]\n"
                "1 -100 0 -100 0 0 0 0\n2 100 0 -100 0 0 0 0\n3 100 0 100 0 0 0 0\n4 -100 0 100 0 0 0 0\n"
                "5 -100 300 -100 0 0 0 0\n6 100 300 -100 0 0 0 0\n7 100 300 100 0 0 0 0\n8 -100 300 100 0 0 0 0\n"
                "9 0 300 0 0 0 0 0\n[ END OF NODE DATA ]\n"
                "[ MEMBER DATA ]\n1 1 1 5 5 1 1 0\n2 2 2 6 6 1 1 0\n3 3 3 7 7 1 1 0\n4 4 4 8 8 1 1 0\n"
                "[ END OF MEMBER DATA ]\n"
                "[ CONSTRAINT DATA ]\n4 5 6 7 8 1 0 1 0 1 0 9\n[ END OF CONSTRAINT DATA ]\n"
                "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n2 1 1 1 1 1 1\n3 1 1 1 1 1 1\n4 1 1 1 1 1 1\n"
                "[ END OF RESTRAINT DATA ]\n"
                "[ NODE LOAD ]\n9 1 10 0 0 0 0 0\n9 2 0 0 0 0 1000 0\n[ END OF NODE LOAD ]\n",
            {}};
    const double d = P / (4 * kc);
    const double th = 1000 / (4 * (kc * r2 + G * 500 / h));
    m.expect = {
        Disp(1, 9, 1, d),         Disp(1, 9, 3, 0.0),        Disp(1, 9, 5, 0.0),
        Disp(1, 5, 1, d),         Disp(1, 7, 1, d),          Disp(1, 7, 3, 0.0),
        Force(1, 1, 1, 4, 0.0),   Disp(2, 9, 5, th),         Disp(2, 9, 1, 0.0),
        Disp(2, 5, 1, th * -100), Disp(2, 5, 3, -th * -100), Disp(2, 7, 1, th * 100),
        Disp(2, 7, 3, -th * 100), Disp(2, 6, 5, th),         Force(2, 1, 1, 4, G * 500 / h * th, true),
    };
    return m;
}

// Springs only, on two slaves of a rigid floor (master 1 carries UX, UZ, RY) at (a, 0, 0) and (0, 0, b):
// no element couples the master's equations, the eccentric springs alone do. A moment M about Y turns
// the floor by theta = M / (k ((a^2 + b^2) / 2 + 2)) and moves the master by (-b, a) theta / 2.
Model EccentricSprings()
{
    const double k = 1000, a = 100, b = 50, M = 1000;
    Model m{"eccentric springs under a rigid floor",
            "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 0 0 50 0 0 0 0\n[ END OF NODE DATA ]\n"
            "[ CONSTRAINT DATA ]\n2 2 3 1 0 1 0 1 0 1\n[ END OF CONSTRAINT DATA ]\n"
            "[ SPRING DATA ]\n2 1000 1000 1000 1000 1000 1000\n3 1000 1000 1000 1000 1000 1000\n"
            "[ END OF SPRING DATA ]\n"
            "[ NODE LOAD ]\n1 1 0 0 0 0 1000 0\n[ END OF NODE LOAD ]\n",
            {}};
    const double th = M / (k * ((a * a + b * b) / 2 + 2));
    m.expect = {Disp(1, 1, 5, th), Disp(1, 1, 1, -b * th / 2), Disp(1, 1, 3, a * th / 2),
                Disp(1, 2, 3, a * th / 2 - a * th), Disp(1, 3, 1, -b * th / 2 + b * th)};
    return m;
}

std::vector<Model> Models()
{
    return {Cantilever(), Offsets(), Hinge(), Portal(), SpringsInSeries(), RigidFloor(), EccentricSprings()};
}

// Every model on the band and the skyline path: both agree with the closed forms and with each other.
TEST(StaticEndToEnd, ClosedFormsOnBandAndSkylinePaths)
{
    for (const Model& m : Models()) {
        results::Run band(Control(0) + m.body);
        Check(band, m, "band");
        results::Run sky(Control(1) + m.body);
        Check(sky, m, "skyline");
        ASSERT_EQ(band.cases.size(), sky.cases.size()) << m.name;
        for (size_t c = 0; c < band.cases.size(); ++c) {
            ASSERT_EQ(band.cases[c].disp.size(), sky.cases[c].disp.size()) << m.name;
            for (size_t n = 0; n < band.cases[c].disp.size(); ++n)
                for (int k = 0; k < 6; ++k) {
                    const double x = band.cases[c].disp[n].v[k], y = sky.cases[c].disp[n].v[k];
                    EXPECT_NEAR(x, y, 2e-9 + 1e-7 * std::fabs(x)) << m.name << " case " << c + 1 << " node " << n + 1;
                }
        }
    }
}

// More load cases than the skyline path solves together in one pass over its factor: case c pulls
// the tip along Y with c P and along Z with (12 - c) P, so a case that took another's displacements,
// or none, shows in every component.
TEST(StaticEndToEnd, ManyLoadCasesOnTheSkylinePathEachGetTheirOwnDisplacements)
{
    constexpr int kCases = 11;
    std::string loads = "[ NODE LOAD ]\n";
    for (int c = 1; c <= kCases; ++c)
        loads +=
            "2 " + std::to_string(c) + " 0 " + std::to_string(c * P) + " " + std::to_string((12 - c) * P) + " 0 0 0\n";
    loads += "[ END OF NODE LOAD ]\n";
    Model m{"cantilever, 11 cases",
            kMaterial + kCantileverSection +
                "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n[ END OF NODE DATA ]\n"
                "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END OF MEMBER DATA ]\n"
                "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n" +
                loads,
            {}};
    for (int c = 1; c <= kCases; ++c) {
        const double py = c * P, pz = (12 - c) * P;
        m.expect.push_back(Disp(c, 2, 2, py * L * L * L / (3 * E * Iy)));
        m.expect.push_back(Disp(c, 2, 3, pz * L * L * L / (3 * E * Iz)));
        m.expect.push_back(Force(c, 1, 1, 3, py));
    }
    results::Run sky(Control(1) + m.body);
    Check(sky, m, "skyline");
    EXPECT_EQ(sky.cases.size(), static_cast<size_t>(kCases));
}

// Many members, their end forces formed for the cases solved together. Every member is a cantilever
// of its own: in case 1 its tip is pulled with a force of its own, in case 2 a few carry a uniform load
// given as fixed-end forces (the last one twice), so a row printed out of order, twice or with another
// member's forces shows. An end force that overflows late in the members fails the run by name.
TEST(StaticEndToEnd, ManyMembersEachGetTheirOwnEndForces)
{
    constexpr int kMembers = 4100;
    const int loaded[] = {1, 2050, kMembers};
    std::string body = kMaterial + kCantileverSection + "[ NODE COORDINATES ]\n";
    for (int i = 1; i <= kMembers; ++i) {
        const std::string z = std::to_string(10 * i);
        body += std::to_string(2 * i - 1) + " 0 0 " + z + " 0 0 0 0\n" + std::to_string(2 * i) + " 100 0 " + z +
                " 0 0 0 0\n";
    }
    body += "[ END OF NODE DATA ]\n[ MEMBER DATA ]\n";
    for (int i = 1; i <= kMembers; ++i) {
        const std::string a = std::to_string(2 * i - 1), b = std::to_string(2 * i);
        body += std::to_string(i) + " " + a + " " + a + " " + b + " " + b + " 1 1 0\n";
    }
    body += "[ END OF MEMBER DATA ]\n[ RESTRAINT DATA ]\n";
    for (int i = 1; i <= kMembers; ++i) body += std::to_string(2 * i - 1) + " 1 1 1 1 1 1\n";
    body += "[ END OF RESTRAINT DATA ]\n[ NODE LOAD ]\n";
    auto pull = [](int i) { return i / 100.0; };
    for (int i = 1; i <= kMembers; ++i)
        body += std::to_string(2 * i) + " 1 0 " + std::to_string(pull(i)) + " 0 0 0 0\n";
    body += "[ END OF NODE LOAD ]\n[ MEMBER LOAD ]\n";
    const std::string uniform = " 2 0 5 0 0 0 83.33333333333333 0 5 0 0 0 -83.33333333333333\n";
    for (int i : loaded) body += std::to_string(i) + uniform;
    body += std::to_string(kMembers) + uniform;
    const std::string loads = body;
    body += "[ END OF MEMBER LOAD ]\n";

    Model m{"4100 cantilevers", body, {}};
    for (int i = 1; i <= kMembers; ++i) {
        const double p = pull(i);
        m.expect.push_back(Force(1, i, 1, 3, p));
        m.expect.push_back(Force(1, i, 1, 5, -p * L));
        m.expect.push_back(Force(1, i, 2, 3, -p));
        const double times = i == kMembers ? 2 : std::count(std::begin(loaded), std::end(loaded), i);
        m.expect.push_back(Force(2, i, 1, 2, times * w * L));
        m.expect.push_back(Force(2, i, 1, 6, times * w * L * L / 2));
        m.expect.push_back(Force(2, i, 2, 6, 0.0));
    }
    // The skyline path only: a held end counts as equation 0 in the band width, which makes the band
    // store of this model full.
    results::Run run(Control(1) + m.body);
    Check(run, m, "skyline");
    ASSERT_EQ(run.cases.size(), 2u);
    EXPECT_EQ(run.cases[1].members.size(), static_cast<size_t>(kMembers));

    // Member 3000's end 1 is held, so its two axial fixed-end forces reach no equation and only its
    // end force overflows.
    results::Run overflow(Control(1) + loads + "3000 3 1e308 0 0 0 0 0 0 0 0 0 0 0\n" +
                          "3000 3 1e308 0 0 0 0 0 0 0 0 0 0 0\n[ END OF MEMBER LOAD ]\n");
    EXPECT_NE(overflow.status, 0);
    EXPECT_NE(overflow.output.find("load case 3: the end force 1 of member 3000 is inf"), std::string::npos)
        << overflow.output;
    std::ifstream frc(overflow.dir / "Kelo_Input.frc");
    const std::string text((std::istreambuf_iterator<char>(frc)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("inf"), std::string::npos);
}

// The displacement table as the modeller reads it: every line under 120 bytes, the exact headers,
// four lines skipped, then one row per node that parses as "%d%f%f%f%f%f%f" with ids 1..n.
TEST(StaticEndToEnd, ResultTablesLayout)
{
    const Model m = Cantilever();
    results::Run run(Control(0) + m.body);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto dsp = results::Lines(run.dir / "Kelo_Input.dsp");
    const std::string caseLine = "  하중조건 : 1" + std::string(59, ' ') + "단위 : CM";
    const std::string header = "  절점   X-이동       Y-이동       Z-이동       X-회전       Y-회전       Z-회전";
    ASSERT_EQ(dsp.size(), 5u * 7u); // five cases of 4 header lines, 2 rows, 1 closing line
    for (int c = 0; c < 5; ++c) {
        const size_t b = static_cast<size_t>(c) * 7;
        EXPECT_EQ(dsp[b], "  하중조건 : " + std::to_string(c + 1) + std::string(59, ' ') + "단위 : CM");
        EXPECT_EQ(dsp[b + 1], "");
        EXPECT_EQ(dsp[b + 2], header);
        EXPECT_EQ(dsp[b + 3], "  " + std::string(80, '-'));
        for (int r = 1; r <= 2; ++r) {
            const std::string& row = dsp[b + 3 + static_cast<size_t>(r)];
            EXPECT_EQ(row.size(), 4u + 6u * 18u) << row;
            results::Row parsed;
            ASSERT_TRUE(results::ParseRow(row, parsed)) << row;
            EXPECT_EQ(parsed.id, r);
            char expect[16];
            std::snprintf(expect, sizeof expect, " %3d", r);
            EXPECT_EQ(row.substr(0, 4), expect);
        }
        EXPECT_EQ(dsp[b + 6], "  " + std::string(80, '='));
    }
    EXPECT_EQ(dsp[0], caseLine);
    for (const auto& line : dsp) EXPECT_LT(line.size(), 120u) << line;

    const auto frc = results::Lines(run.dir / "Kelo_Input.frc");
    ASSERT_GE(frc.size(), 12u);
    EXPECT_EQ(frc[0], "  하중조건 : 1" + std::string(64, ' ') + "단위 : CM,TON");
    EXPECT_EQ(frc[1], "");
    EXPECT_EQ(frc[2], "  요소번호  절점   축방향력      Y-전단력     Z-전단력    비틀림모멘트   Y-모멘트    Z-모멘트");
    EXPECT_EQ(frc[3], "  " + std::string(91, '-'));
    EXPECT_EQ(frc[4].substr(0, 14), "     1       1");
    EXPECT_EQ(frc[4].size(), 14u + 6u * 13u);
    EXPECT_EQ(frc[5].substr(0, 14), "             2");
    EXPECT_EQ(frc[6], "");
    EXPECT_EQ(frc[7], frc[0]);
    EXPECT_EQ(frc[8], "");
    EXPECT_EQ(frc[9], "  요소번호  절점   X-이동       Y-이동       Z-이동       X-회전       Y-회전       Z-회전");
    EXPECT_EQ(frc[10], "  " + std::string(90, '-'));
    EXPECT_EQ(frc[11], "  하중조건 : 2" + std::string(64, ' ') + "단위 : CM,TON");

    const auto str = results::Lines(run.dir / "Kelo_Input.str");
    ASSERT_EQ(str.size(), 5u * 4u); // no shells: headers only
    EXPECT_EQ(str[0], "  하중조건 : 1" + std::string(30, ' ') + "단위 : CM,TON");
    EXPECT_EQ(str[1], "");
    EXPECT_EQ(str[2], "  요소번호  절점   X-STRESS     Y-STRESS    XY-STRESS ");
    EXPECT_EQ(str[3], "  " + std::string(56, '-'));
}

// Load cases 1 and 3 only: case 2 is solved with zero loads and gets a block of zeros; a model
// without loads writes nothing.
TEST(StaticEndToEnd, MissingCaseIsZeroAndNoLoadsWritesNothing)
{
    const std::string base = Control(0) + kMaterial + kCantileverSection +
                             "[ NODE COORDINATES ]\n1 0 0 0 1 100 0 0\n[ END OF NODE DATA ]\n"
                             "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n[ END OF MEMBER DATA ]\n"
                             "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n[ END OF RESTRAINT DATA ]\n";
    results::Run run(base + "[ NODE LOAD ]\n2 1 0 10 0 0 0 0\n2 3 0 0 10 0 0 0\n[ END OF NODE LOAD ]\n");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.cases.size(), 3u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(run.cases[1].Node(2).v[k], 0.0);
    EXPECT_GT(run.cases[2].Node(2).v[2], 0.0);

    results::Run none(base);
    ASSERT_EQ(none.status, 0) << none.output;
    for (const char* ext : {".dsp", ".frc", ".str"})
        EXPECT_EQ(std::filesystem::file_size(none.dir / (std::string("Kelo_Input") + ext)), 0u) << ext;
}

} // namespace
