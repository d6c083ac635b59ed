// Q4 element: ACM plate bending and a bilinear plane-stress quadrilateral, five DOFs per corner.
#include "kelo/elements/Q4Element.h"

#include "platform/Error.h"

#include <cmath>

namespace {
// Positions in the five-DOF corner numbering. The two lists share no DOF and together cover 1 to
// 20, so the plate and membrane blocks do not overlap in k or m.
const int kPlateDofs[12] = {3, 4, 5, 8, 9, 10, 13, 14, 15, 18, 19, 20};
const int kMembraneDofs[8] = {1, 2, 6, 7, 11, 12, 16, 17};
} // namespace

void CQ4Element::Init(int dynType_, int id_, int n1, int n2, int n3, int n4, const std::vector<CNode>& nodes,
                      const CMaterial& material_, double thickness_)
{
    quadshell::InitQuad(*this, kLabel, dynType_, id_, n1, n2, n3, n4, nodes, material_, thickness_);
}

void CQ4Element::CalTransMatrix()
{
    const auto e = quadshell::LocalAxes(corners, lx, ly);
    T.Resize(20, 20);
    for (int c = 0; c < 4; ++c) {
        const int b = 5 * c;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) T.At(b + i + 1, b + j + 1) = e[i][j];
        // A corner has two rotations and none about the third axis, so they take the leading 2 x 2
        // part of the axes. For c = 2 the translations are 11 to 13 and the rotations 14 and 15.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) T.At(b + 4 + i, b + 4 + j) = e[i][j];
    }
}

void CQ4Element::CalStiffMatrix()
{
    // Sized once here, since the plate and membrane steps both write into k and do not size it
    // themselves.
    k.Resize(20, 20);
    CalPlateStiff();
    CalMembraneStiff();
}

void CQ4Element::CalPlateStiff()
{
    quadshell::SetBlock(k, quadshell::PlateStiffness(lx, ly, thickness, material), kPlateDofs);
}

void CQ4Element::CalMembraneStiff()
{
    CMatrix km;
    GaussMembraneStiff(km);
    quadshell::SetBlock(k, km, kMembraneDofs);
}

void CQ4Element::GaussMembraneStiff(CMatrix& km) const
{
    // Corner coordinates in the element's own axes (origin N1, x along N1->N2, y along N1->N4).
    const auto e = quadshell::LocalAxes(corners, lx, ly);
    CMatrix X(4, 2);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) {
            const double d = corners[c][i] - corners[0][i];
            X.At(c + 1, 1) += d * e[0][i];
            X.At(c + 1, 2) += d * e[1][i];
        }
    const double E = material.e, nu = material.poisson;
    // U is the triangular factor of the plane-stress matrix D, with U^T U = D; its (1, 2) product
    // is s * nu * s = nu E / (1 - nu^2). Summing products of U B columns thus gives B^T D B. The
    // roots need E not negative and nu between -1 and 1.
    const double s = std::sqrt(E / (1.0 - nu * nu));
    const double U[3][3] = {{s, nu * s, 0.0}, {0.0, std::sqrt(E), 0.0}, {0.0, 0.0, std::sqrt(E / (2.0 * (1.0 + nu)))}};
    // 1 / sqrt(3), the two-point Gauss abscissa. The four weights are 1 and so do not appear in
    // the sum.
    const double g = 0.5773502691896;
    const double pts[4][2] = {{-g, -g}, {g, -g}, {g, g}, {-g, g}};
    km.Resize(8, 8);
    CMatrix B;
    for (const auto& p : pts) {
        double detJ = 0.0;
        CalStrainMatrix(p[0], p[1], X, B, detJ);
        double UB[3][8] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 8; ++c)
                for (int q = 0; q < 3; ++q) UB[r][c] += U[r][q] * B.At(q + 1, c + 1);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                double sum = 0.0;
                for (int r = 0; r < 3; ++r) sum += UB[r][i] * UB[r][j];
                km.At(i + 1, j + 1) += sum * detJ * thickness;
            }
    }
}

void CQ4Element::CalStrainMatrix(const double& xi, const double& eta, const CMatrix& X, CMatrix& B, double& detJ)
{
    const double xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    double dN[2][4];
    for (int c = 0; c < 4; ++c) {
        dN[0][c] = xs[c] * (1.0 + eta * ys[c]) / 4.0;
        dN[1][c] = ys[c] * (1.0 + xi * xs[c]) / 4.0;
    }
    double J[2][2] = {};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            for (int q = 0; q < 4; ++q) J[r][c] += dN[r][q] * X.At(q + 1, c + 1);
    // Real area per unit of natural area. A 4 by 2 rectangle gives J = diag(2, 1) and detJ = 2,
    // and the four Gauss points add up to its area of 8. The corners must span an area, since the
    // inverse divides by detJ.
    detJ = J[0][0] * J[1][1] - J[1][0] * J[0][1];
    const double inv[2][2] = {{J[1][1] / detJ, -J[0][1] / detJ}, {-J[1][0] / detJ, J[0][0] / detJ}};
    B.Resize(3, 8);
    for (int c = 0; c < 4; ++c) {
        const double dx = inv[0][0] * dN[0][c] + inv[0][1] * dN[1][c];
        const double dy = inv[1][0] * dN[0][c] + inv[1][1] * dN[1][c];
        B.At(1, 2 * c + 1) = dx;
        B.At(2, 2 * c + 2) = dy;
        B.At(3, 2 * c + 1) = dy;
        B.At(3, 2 * c + 2) = dx;
    }
}

void CQ4Element::CalMassMatrix()
{
    if (dynType == 0) return;
    m.Resize(20, 20);
    CalPlateMass();
    CalMembraneMass();
}

void CQ4Element::CalPlateMass() { quadshell::SetPlateMass(*this, kPlateDofs); }

void CQ4Element::CalMembraneMass()
{
    if (dynType != 1 && dynType != 2) return;
    // A quarter of the element's mass goes to each corner in both in-plane directions. It is added
    // to what m holds, so CalMassMatrix has to size m first.
    for (int dof : kMembraneDofs) m.At(dof, dof) += material.mass * thickness * lx * ly / 4.0;
}

void CQ4Element::CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    C = quadshell::ConstraintMatrix({node1, node2, node3, node4}, corners, 5, constraints, nodes);
}

void CQ4Element::CalGlobalStiff()
{
    quadshell::WriteScratch("0000100", [this](std::FILE* f) { k.Print(f); });
    const CMatrix P = T.TransMul(k * T);
    quadshell::WriteScratch("0000101", [&P](std::FILE* f) { P.Print(f); });
    // The local matrix is turned to global axes before C acts on it; no offset matrix comes
    // between, as it does for members.
    K = (C * P).MulTrans(C);
    quadshell::WriteScratch("0000102", [this](std::FILE* f) { K.Print(f); });
}

void CQ4Element::CalGlobalMass()
{
    // CalMassMatrix forms no m for type 0, so there is nothing to transform.
    if (dynType == 0) return;
    M = quadshell::Congruent(C, T, m);
}
