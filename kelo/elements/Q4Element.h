#pragma once
// 4-node plate element with five DOFs per corner (UX, UY, UZ, RX, RY): the ACM plate bending of the
// 4-node shell plus a bilinear plane-stress quadrilateral integrated with 2 x 2 Gauss points.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "kelo/elements/Shell.h"

#include <vector>

class CQ4Element : public CModelItem, public quadshell::QuadData {
public:
    static constexpr int kCorners = 4;
    static constexpr int kDofsPerCorner = 5;
    static constexpr const char* kLabel = "Q4 element";
    static constexpr bool kFormedAhead = true;

    // Fails (naming the element) on an unknown node id or corners that do not form a rectangle.
    void Init(int dynType, int id, int n1, int n2, int n3, int n4, const std::vector<CNode>& nodes,
              const CMaterial& material, double thickness);

    void CalTransMatrix();
    void CalStiffMatrix();
    void CalMassMatrix();
    void CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);
    // Also rewrites the scratch dumps "0000100" (k), "0000101" (T^T k T) and "0000102" (K).
    void CalGlobalStiff();
    void CalGlobalMass();

    void CalPlateStiff();
    void CalMembraneStiff();
    void CalPlateMass();
    void CalMembraneMass();

    // In-plane stiffness over u, v of N1..N4 (8 x 8), from the corners' coordinates in the element's own
    // axes.
    void GaussMembraneStiff(CMatrix& km) const;
    // Strain matrix B (3 x 8) and Jacobian determinant at (xi, eta) of the bilinear quadrilateral whose
    // corner k has coordinates X(k, 1), X(k, 2).
    static void CalStrainMatrix(const double& xi, const double& eta, const CMatrix& X, CMatrix& B, double& detJ);
};
