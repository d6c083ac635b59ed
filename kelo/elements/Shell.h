#pragma once
// Flat rectangular 4-node shell (ACM plate bending + 16-term in-plane field with drilling rotations),
// and the geometry, closed forms and helpers shared by the three rectangular 4-node elements.
#include "kelo/core/Matrix.h"
#include "kelo/core/Records.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quadshell {

using Point = std::array<double, 3>;
using Corners = std::array<Point, 4>; // N1..N4 in input order

// Coordinates of the four corner nodes (1-based ids into nodes); an id outside the array fails
// naming `what`.
Corners CopyCorners(const std::vector<CNode>& nodes, int n1, int n2, int n3, int n4, const std::string& what);
double Distance(const Point& p, const Point& q);

// Corners of the element named `what` (e.g. "shell 7") with lx = |N1N2| and ly = |N2N3|; fails naming the
// element on an unknown node or corners that do not form a rectangle.
struct Geometry {
    Corners corners{};
    double lx = 0.0, ly = 0.0;
};
Geometry CheckedGeometry(const std::vector<CNode>& nodes, int n1, int n2, int n3, int n4, const std::string& what);

// The data every 4-node element keeps: dynamic type, id, corner ids and coordinates, sides (lx = |N1N2|,
// ly = |N2N3|), material copy, thickness and the matrices T, k, m, K, M, C of the element convention.
// CShell, CQ4Element and CCutOffShell derive from it besides CModelItem.
struct QuadData {
    // Corner ids N1..N4 in input order.
    void GetNodes(int& n1, int& n2, int& n3, int& n4) const;
    std::array<int, 4> CornerIds() const { return {node1, node2, node3, node4}; }

    int id = 0;
    int node1 = 0, node2 = 0, node3 = 0, node4 = 0;
    Corners corners{};
    CMaterial material;
    double lx = 0.0, ly = 0.0;
    double thickness = 0.0;
    int dynType = 0;
    CMatrix T, k, m, K, M, C;
};

// Stores the shared data after checking the geometry; `kind` names the element in messages.
void InitQuad(QuadData& e, const std::string& kind, int dynType, int id, int n1, int n2, int n3, int n4,
              const std::vector<CNode>& nodes, const CMaterial& material, double thickness);

// Empty when N1, N2, N3, N4 form a rectangle in this order (within a small relative tolerance) with
// sides of non-zero length; otherwise the reason, e.g. "corners do not form a rectangle".
std::string RectangleProblem(const Corners& c);

// Empty when every opening (x from xOff to xOff + xLen, y from yOff to yOff + yLen in the element's axes)
// has positive sides, lies inside the lx x ly element and overlaps no other opening; otherwise the reason,
// naming the opening by its 1-based number. Openings may touch.
std::string OpeningProblem(double lx, double ly, const std::vector<double>& xOff, const std::vector<double>& xLen,
                           const std::vector<double>& yOff, const std::vector<double>& yLen);

// Rows e1 (N1->N2 / lx), e2 (N1->N4 / ly) and e3 = e1 x e2 of the local frame.
std::array<Point, 3> LocalAxes(const Corners& c, double lx, double ly);
// (3 nBlocks) x (3 nBlocks) matrix with the rotation in every 3 x 3 diagonal block.
CMatrix BlockRotation(const std::array<Point, 3>& r, int nBlocks);

// ACM plate bending, 12 x 12 over (w, thx, thy) of N1..N4, exact integrals.
CMatrix PlateStiffness(double lx, double ly, double D, double nu);
// The same with D = E t^3 / (12 (1 - nu^2)) from the material and thickness.
CMatrix PlateStiffness(double lx, double ly, double thickness, const CMaterial& material);
// Assigns block(i, j) to target(dofs[i-1], dofs[j-1]).
void SetBlock(CMatrix& target, const CMatrix& block, const int* dofs);
// Consistent ACM plate mass for mass per unit area rhot.
CMatrix PlateConsistentMass(double lx, double ly, double rhot);
// Plate part of e.m over the plate DOFs `dofs` (w, thx, thy of N1..N4): a quarter of the mass on each
// of them for dynamic type 1 (lumped), the consistent ACM mass for type 2, nothing otherwise.
void SetPlateMass(QuadData& e, const int* dofs);

// Element DOF (6 per node) of each of the 16 in-plane terms: corners N4, N3, N1, N2, each u, v, dv/dx, -du/dy.
extern const int kMembraneMap[16];
// Plate DOFs of the 6-DOF shell: w, thx, thy of N1..N4.
extern const int kShellPlateDofs[12];

// Closed-form in-plane stiffness (unit modulus and thickness) of the region [xi1, xi2] x [eta1, eta2] of
// the 16-term field; out is 17 x 17 row-major, entry (j, l) at 17 j + l for 1 <= j <= l <= 16, every
// other entry 0. No heap allocation.
void MembraneRegionStiffness(double* out, double nu, double xi1, double xi2, double eta1, double eta2, double a,
                             double b);
// Adds f * S (16 x 16 over the in-plane terms) into the 24 x 24 target through kMembraneMap; a base wall
// (baseFlag 1) skips the dv/dx terms of N1 and N2 (terms 11 and 15).
void AddMembraneTerms(CMatrix& target, const CMatrix& S, double f, int baseFlag);
// Full symmetric 16 x 16 in-plane stiffness of the whole element, unit modulus and thickness.
CMatrix MembraneStiffness(double lx, double ly, double nu);
// Consistent in-plane mass, 16 x 16.
CMatrix MembraneConsistentMass(double lx, double ly, double rhot);
// Strains (ex, ey, gxy) per unit value of each term at (eta, xi): 3 x 16. No heap allocation.
void MembraneStrainMatrix(double eta, double xi, double a, double b, double (&B)[3][16]);
// The in-plane local displacements (u, v, thz of N4, N3, N1, N2) of T u, u the 24 global displacements
// of N1, N2, N3, N4: the rows of the product T u that the stresses take, formed as the product forms
// them. No heap allocation.
void LocalInPlane(const CMatrix& T, const double (&u)[24], double (&d)[12]);
// The same for many evaluations of a few shells: the nonzero terms of those rows of every shell's T,
// in column order, gathered once (a few kilobytes where the whole matrices would fill the cache), give
// the product's own sums.
class InPlaneTerms {
public:
    // Appends the terms of the next shell's T (24 x 24).
    void Add(const CMatrix& T);
    // LocalInPlane of the `shell`-th shell added.
    void Apply(size_t shell, const double (&u)[24], double (&d)[12]) const;

private:
    std::vector<unsigned> start_{0}; // the terms of row r of shell q: [start_[12 q + r], start_[12 q + r + 1])
    std::vector<unsigned char> column_;
    std::vector<double> value_;
};

// Constraint transformation of a 4-node element with dofsPerNode (5 or 6) DOFs per corner.
CMatrix ConstraintMatrix(const std::array<int, 4>& ids, const Corners& c, int dofsPerNode,
                         const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);
// C (T^T k T) C^T.
CMatrix Congruent(const CMatrix& C, const CMatrix& T, const CMatrix& k);

// Writes a scratch file in the working directory; when it cannot be written the run goes on after a
// warning through the message seam.
void WriteScratch(const char* name, const std::function<void(std::FILE*)>& body);

} // namespace quadshell

class CShell : public CModelItem, public quadshell::QuadData {
public:
    static constexpr int kCorners = 4;
    static constexpr int kDofsPerCorner = 6;
    static constexpr const char* kLabel = "shell";
    static constexpr bool kFormedAhead = true;

    // Fails (naming the shell) on an unknown node id or corners that do not form a rectangle.
    void Init(int dynType, int id, int n1, int n2, int n3, int n4, const std::vector<CNode>& nodes,
              const CMaterial& material, double thickness, int baseFlag);

    void CalTransMatrix();
    void CalStiffMatrix();
    void CalMassMatrix();
    void CalConstraintMatrix(const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes);
    void CalGlobalStiff();
    void CalGlobalMass();

    void CalPlateStiff();
    void CalMembraneStiff();
    void CalPlateMass();
    void CalMembraneMass();

    // d: local (u, v, thz) of N4, N3, N1, N2. Fills `stress` (3 x 9: sigma x, sigma y, tau xy at the nine
    // sampling points, row by row from the N4-N3 side).
    void CalStress(const double* d);
    // The same stresses into `out` (out[r][g]: component r at sampling point g), the shell left as it
    // is: shells may be evaluated on several threads at once.
    void Stresses(const double* d, double (&out)[3][9]) const;
    // The strain matrices of the nine sampling points, which depend on the shell's size alone, and
    // the stresses from them (shells of one size share them).
    void StrainMatrices(double (&B)[9][3][16]) const;
    void Stresses(const double* d, const double (&B)[9][3][16], double (&out)[3][9]) const;

    int baseFlag = 0;
    CMatrix stress;
};
