// Substructure and super-element stages of the run: condensation of every definition before the
// global assembly, and per load case the displacement recovery of every placement with its ".ssd"
// and ".etr" blocks.
#include "kelo/engine/Analysis.h"

#include "platform/Error.h"

namespace {

CSubStr* FindSubstructure(std::vector<CSubStr>& subStrs, int id)
{
    for (CSubStr& s : subStrs)
        if (s.id == id) return &s;
    return nullptr;
}

template <class Definition>
void Condense(Definition& d)
{
    d.CalMemberPropMatrix();
    d.AssembleMatrix();
    d.CondenseStiff();
    d.CondenseMass();
}

} // namespace

void CAnalysis::CondenseSuperElements()
{
    for (CSupEle& e : supEles) Condense(e);
}

void CAnalysis::CondenseSubstructures()
{
    if (subStrs.empty()) return;
    for (CSubStr& s : subStrs) s.supEles = &supEles;
    for (CSubStr& s : subStrs) Condense(s);
    // The placements' transforms are made by the assembly, one at a time.
    for (const CSubAssInfo& p : subAssInfos) {
        const std::string problem = kelo::PlacementProblem("placement", p.id, p.nodeCount, p.subStrId, subStrs);
        if (!problem.empty()) platform::Fail("ASSIGN SUBSTRUCTURE: " + problem);
    }
}

void CAnalysis::Sub_DispResult(int)
{
    for (const CSubAssInfo& p : subAssInfos) {
        CMatrix ub(6 * p.nodeCount, 1);
        for (int k = 0; k < p.nodeCount; ++k) {
            const int n = p.nodeIds[static_cast<size_t>(k)];
            if (n < 1 || n > nodeDisp.Rows())
                platform::Fail("ASSIGN SUBSTRUCTURE: placement " + std::to_string(p.id) + " names node " +
                               std::to_string(n) + ", which has no displacements");
            for (int j = 1; j <= 6; ++j) ub.At(6 * k + j, 1) = nodeDisp.At(n, j);
        }
        CSubStr* s = FindSubstructure(subStrs, p.subStrId);
        if (!s) {
            messages.Show("Substructure pointer를 얻을수 없습니다. CAnalysis::Sub_DispResult() ",
                          platform::Buttons::Ok);
            continue;
        }
        s->RecoverDisp(ub);
        if (ssdFile) s->PrintDisp(ssdFile.get(), p.id);
        if (etrFile) s->PrintAssInfo(p.id, etrFile.get(), supEles);
    }
}
