// Substructure and super-element stages of the run: condensation of every definition before the
// global assembly, and per load case the displacement recovery of every placement with its ".ssd"
// and ".etr" blocks.
#include "kelo/core/TextWriter.h"
#include "kelo/engine/Analysis.h"
#include "kelo/parallel/Pipeline.h"
#include "kelo/parallel/Threads.h"

#include "platform/Error.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const CSubStr* FindSubstructure(const std::vector<CSubStr>& subStrs, int id)
{
    for (const CSubStr& s : subStrs)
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
    // Every placement is recovered and its blocks formed on its own, by helper threads where the run
    // has them (the definitions and the displacements are only read), and the blocks are written here
    // in the placements' order. A slot holds one placement's blocks; the ring keeps every helper busy
    // while this thread writes.
    struct Blocks {
        bool missing = false;
        std::string ssd, etr;
        CMatrix ub, disp;
    };
    const long count = static_cast<long>(subAssInfos.size());
    if (count == 0) return;
    const long helpers = kelo::parallel::Cores() - 1;
    // Two slots beyond the helpers: one being written, one formed ahead; each holds a placement's text.
    std::vector<Blocks> slots(static_cast<size_t>(std::min(count, std::max(0L, helpers) + 2)));
    const bool ssd = ssdFile != nullptr, etr = etrFile != nullptr;
    std::vector<quadshell::InPlaneTerms> shellTerms;
    if (etr)
        for (const CSupEle& e : supEles) shellTerms.push_back(e.ShellTerms());
    auto form = [&](long item, long slot) {
        const CSubAssInfo& p = subAssInfos[static_cast<size_t>(item)];
        Blocks& b = slots[static_cast<size_t>(slot)];
        b.ssd.clear();
        b.etr.clear();
        if (b.ub.Rows() != 6 * p.nodeCount || b.ub.Empty()) b.ub.ResizeUnset(6 * p.nodeCount, 1);
        for (int k = 0; k < p.nodeCount; ++k) {
            const int n = p.nodeIds[static_cast<size_t>(k)];
            if (n < 1 || n > nodeDisp.Rows())
                platform::Fail("ASSIGN SUBSTRUCTURE: placement " + std::to_string(p.id) + " names node " +
                               std::to_string(n) + ", which has no displacements");
            for (int j = 1; j <= 6; ++j) b.ub.At(6 * k + j, 1) = nodeDisp.At(n, j);
        }
        const CSubStr* s = FindSubstructure(subStrs, p.subStrId);
        b.missing = s == nullptr;
        if (!s) return true;
        s->RecoverDisp(b.ub, b.disp);
        if (ssd) {
            TextWriter out(b.ssd);
            s->PrintDisp(out, p.id, b.disp);
        }
        if (etr) {
            TextWriter out(b.etr);
            s->PrintAssInfo(out, p.id, b.disp, supEles, shellTerms);
        }
        return true;
    };
    kelo::parallel::OrderedPipeline pipeline(count, static_cast<long>(slots.size()), helpers, form);
    pipeline.Take([&](long, long slot) {
        const Blocks& b = slots[static_cast<size_t>(slot)];
        if (b.missing) {
            messages.Show("Substructure pointer를 얻을수 없습니다. CAnalysis::Sub_DispResult() ",
                          platform::Buttons::Ok);
            return true;
        }
        if (ssd) std::fwrite(b.ssd.data(), 1, b.ssd.size(), ssdFile.get());
        if (etr) std::fwrite(b.etr.data(), 1, b.etr.size(), etrFile.get());
        return true;
    });
}
