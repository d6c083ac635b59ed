#pragma once
// Rectangular 4-node shell whose wall is pierced by axis-parallel rectangular openings: the 4-node shell
// with the openings' in-plane stiffness removed and quadrant lumped masses.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"
#include "kelo/elements/Shell.h"

#include <vector>

class CCutOffShell : public CModelItem, public quadshell::QuadData {
public:
    static constexpr int kCorners = 4;
    static constexpr int kDofsPerCorner = 6;
    static constexpr const char* kLabel = "shell with openings";
    static constexpr bool kFormedAhead = true;

    // Openings: entry i of the four lists describes opening i, in the element's axes measured from N1.
    // The lists must have equal lengths (the count argument is not consulted). Fails (naming the element
    // and the opening) on an unknown node, corners that do not form a rectangle, and openings that are
    // not positive, reach outside the element or overlap each other.
    void Init(int dynType, int id, int n1, int n2, int n3, int n4, const std::vector<CNode>& nodes,
              const CMaterial& material, double thickness, const std::vector<double>& xOffsets,
              const std::vector<double>& xLengths, const std::vector<double>& yOffsets,
              const std::vector<double>& yLengths, int nOpen, int baseFlag);

    void CalTransMatrix();
    void CalStiffMatrix();
    void CalMassMatrix();
    void CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);
    void CalGlobalStiff();
    void CalGlobalMass();

    void CalPlateStiff();
    void CalMembraneStiff();
    void CalQuadrantMass();
    void CalPlateMass();
    void CalMembraneMass();

    // Unscaled (unit modulus and thickness) in-plane stiffness of the region [xi1, xi2] x [eta1, eta2] in
    // natural coordinates; out is 17 x 17 row-major, entry (j, l) at 17 j + l for 1 <= j <= l <= 16, all
    // other entries 0. Also rewrites the scratch file "matrix.txt".
    static void CalOpeningStiff(double* out, double nu, double xi1, double xi2, double eta1, double eta2, double a,
                                double b);

    int baseFlag = 0;
    double quadMass[4] = {0.0, 0.0, 0.0, 0.0};
    std::vector<double> xOffsets, xLengths, yOffsets, yLengths;
};
