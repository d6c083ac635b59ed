#pragma once
// Plain value records of the solver model. Default construction zeroes every number; copies carry
// every field. Curve pointers of CSpec, CDynNodeLoad and CGrndAccLoad are borrowed from curves owned
// by the analysis (CAnalysis::curves), never freed by a record.
#include "kelo/core/ModelItem.h"

#include <array>
#include <string>

class CNode : public CModelItem {
public:
    CNode() = default;
    CNode(int id_, double x_, double y_, double z_) : id(id_), x(x_), y(y_), z(z_) {}
    void Set(int id_, double x_, double y_, double z_)
    {
        id = id_;
        x = x_;
        y = y_;
        z = z_;
    }
    int id = 0;
    double x = 0.0, y = 0.0, z = 0.0;
};

class CMaterial : public CModelItem {
public:
    // Writes every field and derives g = E / (2 (1 + nu)).
    void Set(int id_, const std::string& name_, double mass_, double weight_, double e_, double poisson_,
             double thermal_);
    int id = 0;
    std::string name;
    double mass = 0.0, weight = 0.0, e = 0.0, poisson = 0.0, thermal = 0.0, g = 0.0;
};

class CSection : public CModelItem {
public:
    void Set(int id_, const std::string& name_, int type_, double area_, double asy_, double asz_, double ix_,
             double iy_, double iz_);
    int id = 0;
    std::string name;
    int type = 0;
    double area = 0.0, asy = 0.0, asz = 0.0, ix = 0.0, iy = 0.0, iz = 0.0;
};

// Nodal springs and lumped masses share one layout: six values in the order UX, UY, UZ, RX, RY, RZ.
class CNodeSixValues : public CModelItem {
public:
    void Set(int node_, double v1, double v2, double v3, double v4, double v5, double v6)
    {
        node = node_;
        value = {v1, v2, v3, v4, v5, v6};
    }
    int node = 0;
    std::array<double, 6> value{};
};
class CSpring : public CNodeSixValues {};
class CMass : public CNodeSixValues {};

class CNodeLoad : public CModelItem {
public:
    void Set(int node_, int ldcase_, double fx_, double fy_, double fz_, double mx_, double my_, double mz_);
    int node = 0;
    int ldcase = 0;
    double fx = 0.0, fy = 0.0, fz = 0.0, mx = 0.0, my = 0.0, mz = 0.0;
};

class CMemberLoad : public CModelItem {
public:
    // aml holds AML1..AML12 at indices 0..11.
    void Set(int member_, int ldcase_, const std::array<double, 12>& aml_);
    int member = 0;
    int ldcase = 0;
    std::array<double, 12> aml{};
};

class CConstraint : public CModelItem {
public:
    CConstraint() = default;
    CConstraint(int slave_, int master_, const std::array<int, 6>& flags_)
        : slave(slave_), master(master_), flags(flags_)
    {
    }
    int slave = 0;
    int master = 0;
    std::array<int, 6> flags{}; // UX, UY, UZ, RX, RY, RZ
};

class CTfunc : public CModelItem {
public:
    void Set(const std::string& name_, const std::string& fileName_, double dt_)
    {
        name = name_;
        fileName = fileName_;
        dt = dt_;
    }
    std::string GetFileName() const { return fileName; }
    std::string name;
    std::string fileName;
    double dt = 0.0;
};

class CThist : public CModelItem {
public:
    // Argument order (nstep, nmode, damp, dt) differs from the input line order NSTEP DT NMODE DAMP.
    void Set(int nstep_, int nmode_, double damp_, double dt_)
    {
        nstep = nstep_;
        nmode = nmode_;
        damp = damp_;
        dt = dt_;
    }
    int nstep = 0;
    int nmode = 0;
    double damp = 0.0;
    double dt = 0.0;
    int line = 0; // input line of the record, 0 when not read from a file
};

class CDynNodeLoad : public CModelItem {
public:
    void Set(int firstNode_, int lastNode_, int nodeInc_, int ifx_, int ify_, int ifz_, int imx_, int imy_, int imz_,
             double at_, double sf_, int tfId_);
    int firstNode = 0, lastNode = 0, nodeInc = 0;
    int ifx = 0, ify = 0, ifz = 0, imx = 0, imy = 0, imz = 0;
    double at = 0.0, sf = 0.0;
    int tfId = 0;
    double tfDt = 0.0;
    const double* tfValues = nullptr; // borrowed
    const double* tfTimes = nullptr;  // borrowed
    int line = 0;                     // input line of the record, 0 when not read from a file
};

class CGrndAccLoad : public CModelItem {
public:
    void Set(int dir_, double ang_, double at_, double sf_, int tfId_);
    int dir = 0;
    double ang = 0.0, at = 0.0, sf = 0.0;
    int tfId = 0;
    double tfDt = 0.0;
    const double* tfValues = nullptr; // borrowed
    const double* tfTimes = nullptr;  // borrowed
    int line = 0;                     // input line of the record, 0 when not read from a file
};

class CSpec : public CModelItem {
public:
    void Set(int dtyp_, int styp_, double damp_, int spxId_, double sfx_, int spyId_, double sfy_, int spzId_,
             double sfz_);
    // direction 0, 1, 2 for X, Y, Z; any other direction changes nothing / returns false.
    void SetDirection(int direction, int count, const double* times, const double* values);
    bool GetDirection(int direction, int& count, const double*& times, const double*& values) const;

    int dtyp = 0, styp = 0;
    double damp = 0.0;
    int spxId = 0;
    double sfx = 0.0;
    int spyId = 0;
    double sfy = 0.0;
    int spzId = 0;
    double sfz = 0.0;
    int countX = 0, countY = 0, countZ = 0;
    const double* valuesX = nullptr; // borrowed
    const double* valuesY = nullptr;
    const double* valuesZ = nullptr;
    const double* timesX = nullptr;
    const double* timesY = nullptr;
    const double* timesZ = nullptr;
    int line = 0; // input line of the record, 0 when not read from a file
};
