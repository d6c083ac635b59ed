/*
 * Fills the solver's input records by plain assignment, with no range checks, so callers pass
 * values that already hold. The shear modulus of a material is the one value computed here.
 * Records that refer to curves are filled in two stages: Set stores the curve ids and clears the
 * curve pointers, and the pointers are attached afterwards. Calling Set again therefore detaches
 * the curves.
 */
#include "kelo/core/Records.h"

void CMaterial::Set(int id_, const std::string& name_, double mass_, double weight_, double e_, double poisson_,
                    double thermal_)
{
    id = id_;
    name = name_;
    mass = mass_;
    weight = weight_;
    e = e_;
    poisson = poisson_;
    thermal = thermal_;
    // With e = 210000 and poisson = 0.3 this gives 105000 / 1.3, about 80769. Later writes to e or
    // poisson do not update g, and poisson = -1 would divide by zero.
    g = e * 0.5 / (poisson + 1.0);
}

void CSection::Set(int id_, const std::string& name_, int type_, double area_, double asy_, double asz_, double ix_,
                   double iy_, double iz_)
{
    id = id_;
    name = name_;
    type = type_;
    area = area_;
    asy = asy_;
    asz = asz_;
    ix = ix_;
    iy = iy_;
    iz = iz_;
}

void CNodeLoad::Set(int node_, int ldcase_, double fx_, double fy_, double fz_, double mx_, double my_, double mz_)
{
    node = node_;
    ldcase = ldcase_;
    fx = fx_;
    fy = fy_;
    fz = fz_;
    mx = mx_;
    my = my_;
    mz = mz_;
}

void CMemberLoad::Set(int member_, int ldcase_, const std::array<double, 12>& aml_)
{
    member = member_;
    ldcase = ldcase_;
    aml = aml_;
}

void CDynNodeLoad::Set(int firstNode_, int lastNode_, int nodeInc_, int ifx_, int ify_, int ifz_, int imx_, int imy_,
                       int imz_, double at_, double sf_, int tfId_)
{
    firstNode = firstNode_;
    lastNode = lastNode_;
    nodeInc = nodeInc_;
    ifx = ifx_;
    ify = ify_;
    ifz = ifz_;
    imx = imx_;
    imy = imy_;
    imz = imz_;
    at = at_;
    sf = sf_;
    tfId = tfId_;
    // Pointers from an earlier use would belong to the previous tfId. tfDt and line keep their
    // values.
    tfValues = nullptr;
    tfTimes = nullptr;
}

void CGrndAccLoad::Set(int dir_, double ang_, double at_, double sf_, int tfId_)
{
    dir = dir_;
    ang = ang_;
    at = at_;
    sf = sf_;
    tfId = tfId_;
    tfValues = nullptr;
    tfTimes = nullptr;
}

void CSpec::Set(int dtyp_, int styp_, double damp_, int spxId_, double sfx_, int spyId_, double sfy_, int spzId_,
                double sfz_)
{
    dtyp = dtyp_;
    styp = styp_;
    damp = damp_;
    spxId = spxId_;
    sfx = sfx_;
    spyId = spyId_;
    sfy = sfy_;
    spzId = spzId_;
    sfz = sfz_;
    valuesX = valuesY = valuesZ = nullptr;
    timesX = timesY = timesZ = nullptr;
}

// Keeps the pointers without copying the arrays, so these must outlive their use through the
// record. Call it after Set, which would clear them.
void CSpec::SetDirection(int direction, int count, const double* times, const double* values)
{
    switch (direction) {
    case 0:
        countX = count;
        timesX = times;
        valuesX = values;
        break;
    case 1:
        countY = count;
        timesY = times;
        valuesY = values;
        break;
    case 2:
        countZ = count;
        timesZ = times;
        valuesZ = values;
        break;
    default: break;
    }
}

// True means only that the direction is 0, 1 or 2; the pointers are still null when no curve was
// attached. On false the three outputs are left unwritten.
bool CSpec::GetDirection(int direction, int& count, const double*& times, const double*& values) const
{
    switch (direction) {
    case 0:
        count = countX;
        times = timesX;
        values = valuesX;
        return true;
    case 1:
        count = countY;
        times = timesY;
        values = valuesY;
        return true;
    case 2:
        count = countZ;
        times = timesZ;
        values = valuesZ;
        return true;
    default: return false;
    }
}
