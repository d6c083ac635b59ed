// Shell with rectangular openings.
#include "kelo/elements/CutOffShell.h"

#include "platform/Error.h"

#include <algorithm>
#include <cmath>

void CCutOffShell::Init(int dynType_, int id_, int n1, int n2, int n3, int n4, const std::vector<CNode>& nodes,
                        const CMaterial& material_, double thickness_, const std::vector<double>& xOffsets_,
                        const std::vector<double>& xLengths_, const std::vector<double>& yOffsets_,
                        const std::vector<double>& yLengths_, int /*nOpen*/, int baseFlag_)
{
    const std::string kind = kLabel;
    // InitQuad has to come first: the opening check measures against lx and ly, which belong to
    // the quad data it fills.
    quadshell::InitQuad(*this, kind, dynType_, id_, n1, n2, n3, n4, nodes, material_, thickness_);
    const std::string problem = quadshell::OpeningProblem(lx, ly, xOffsets_, xLengths_, yOffsets_, yLengths_);
    if (!problem.empty()) platform::Fail(kind + " " + std::to_string(id_) + ": " + problem);
    baseFlag = baseFlag_;
    xOffsets = xOffsets_;
    xLengths = xLengths_;
    yOffsets = yOffsets_;
    yLengths = yLengths_;
}

// Eight 3 x 3 blocks make up the 24 x 24 matrix: one for the translations and one for the
// rotations of each of the four corners.
void CCutOffShell::CalTransMatrix() { T = quadshell::BlockRotation(quadshell::LocalAxes(corners, lx, ly), 8); }

void CCutOffShell::CalStiffMatrix()
{
    k.Resize(24, 24);
    CalPlateStiff();
    CalMembraneStiff();
}

void CCutOffShell::CalPlateStiff()
{
    quadshell::SetBlock(k, quadshell::PlateStiffness(lx, ly, thickness, material), quadshell::kShellPlateDofs);
}

// Works with unit modulus and thickness: the openings' share is taken from the full wall's N, and
// only the difference is scaled by E t / (1 - nu^2). Overlapping openings would be deducted twice,
// which is why Init rejects them.
void CCutOffShell::CalMembraneStiff()
{
    const double nu = material.poisson;
    const double a = 0.5 * lx, b = 0.5 * ly;
    CMatrix N = quadshell::MembraneStiffness(lx, ly, nu);
    double out[17 * 17];
    for (size_t i = 0; i < xOffsets.size(); ++i) {
        // From lengths measured from N1 to natural coordinates in [-1, 1]: with lx = 4, an offset
        // of 1 and a length of 2 give a = 2, xi1 = -0.5 and xi2 = 0.5.
        const double xi1 = xOffsets[i] / a - 1.0, xi2 = xi1 + xLengths[i] / a;
        const double eta1 = yOffsets[i] / b - 1.0, eta2 = eta1 + yLengths[i] / b;
        CalOpeningStiff(out, nu, xi1, xi2, eta1, eta2, a, b);
        for (int j = 1; j <= 16; ++j)
            for (int l = j; l <= 16; ++l) {
                // Only the upper triangle of out is filled, so each off-diagonal term is mirrored;
                // the test keeps the diagonal from being deducted twice.
                N.At(j, l) -= out[17 * j + l];
                if (l != j) N.At(l, j) -= out[17 * j + l];
            }
    }
    quadshell::AddMembraneTerms(k, N, thickness * material.e / (1.0 - nu * nu), baseFlag);
}

void CCutOffShell::CalMassMatrix()
{
    if (dynType == 0) return;
    m.Resize(24, 24);
    // Has to precede the plate and membrane parts, whose lumped forms read quadMass.
    CalQuadrantMass();
    CalPlateMass();
    CalMembraneMass();
}

void CCutOffShell::CalQuadrantMass()
{
    const double a = 0.5 * lx, b = 0.5 * ly;
    double area[4] = {a * b, a * b, a * b, a * b};
    for (size_t i = 0; i < xOffsets.size(); ++i) {
        const double xi1 = xOffsets[i] / a - 1.0, xi2 = xi1 + xLengths[i] / a;
        const double eta1 = yOffsets[i] / b - 1.0, eta2 = eta1 + yLengths[i] / b;
        // An opening is split at the element's centre lines. With a = 2, xi from -0.5 to 0.5 gives
        // left = 1 and right = 1; an opening wholly in one half gives 0 for the other.
        const double left = xi1 < 0.0 ? a * std::abs(std::min(xi2, 0.0) - xi1) : 0.0;
        const double right = xi2 > 0.0 ? a * std::abs(xi2 - std::max(xi1, 0.0)) : 0.0;
        const double lower = eta1 < 0.0 ? b * std::abs(std::min(eta2, 0.0) - eta1) : 0.0;
        const double upper = eta2 > 0.0 ? b * std::abs(eta2 - std::max(eta1, 0.0)) : 0.0;
        area[0] -= left * lower;
        area[1] -= right * lower;
        area[2] -= right * upper;
        area[3] -= left * upper;
    }
    // The clamp stops rounding from leaving a tiny negative mass where openings cover a whole
    // quadrant.
    for (int c = 0; c < 4; ++c) quadMass[c] = material.mass * thickness * std::max(area[c], 0.0);
}

void CCutOffShell::CalPlateMass()
{
    if (dynType == 1) {
        // Three plate freedoms per corner, so i / 3 picks the quadrant: i = 7 reads quadMass[2].
        for (int i = 0; i < 12; ++i)
            m.At(quadshell::kShellPlateDofs[i], quadshell::kShellPlateDofs[i]) = quadMass[i / 3];
    } else if (dynType == 2) {
        quadshell::SetBlock(m, quadshell::PlateConsistentMass(lx, ly, material.mass * thickness),
                            quadshell::kShellPlateDofs);
    }
}

void CCutOffShell::CalMembraneMass()
{
    if (dynType == 1) {
        // Terms run over the corners N4, N3, N1, N2.
        const int cornerOfTerm[4] = {3, 2, 0, 1};
        CMatrix mm(16, 16);
        for (int i = 1; i <= 16; ++i) {
            // Four terms per corner, the first two with the full quadrant mass and the others with
            // half: i = 7 falls in the second group, corner N3, and gets 0.5 quadMass[2].
            const double q = quadMass[cornerOfTerm[(i - 1) / 4]];
            mm.At(i, i) = (i % 4 == 1 || i % 4 == 2) ? q : 0.5 * q;
        }
        quadshell::AddMembraneTerms(m, mm, 1.0, baseFlag);
    } else if (dynType == 2) {
        quadshell::AddMembraneTerms(m, quadshell::MembraneConsistentMass(lx, ly, material.mass * thickness), 1.0,
                                    baseFlag);
    }
}

void CCutOffShell::CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    C = quadshell::ConstraintMatrix({node1, node2, node3, node4}, corners, 6, constraints, nodes);
}

// Needs k, T and C to be formed beforehand.
void CCutOffShell::CalGlobalStiff() { K = quadshell::Congruent(C, T, k); }

void CCutOffShell::CalGlobalMass()
{
    if (dynType == 0) return;
    M = quadshell::Congruent(C, T, m);
}
