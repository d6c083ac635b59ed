// Static load vectors and the static result files.
#include "kelo/core/TextWriter.h"
#include "kelo/engine/Analysis.h"

#include "kelo/elements/Congruence.h"

#include "platform/Error.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <span>
#include <string>

namespace {

// Adds `value` to the load entry of one degree of freedom code (nothing for restrained and
// eliminated codes).
void AddLoad(CAnalysis& a, int code, double value)
{
    if (code == 0 || code == kEliminatedDof) return;
    if (code > 0) a.Pa.At(code, 1) += value;
    else a.Pf.At(-code, 1) += value;
}

double Displacement(const CAnalysis& a, int code)
{
    if (code == 0 || code == kEliminatedDof) return 0.0;
    return code > 0 ? a.Da.At(code, 1) : a.Df.At(-code, 1);
}

void CheckId(int id, size_t count, const char* what)
{
    if (id < 1 || static_cast<size_t>(id) > count)
        platform::Fail(std::string(what) + " " + std::to_string(id) + " does not exist");
}

// printf onto the text of a result file (integers and strings only: no locale applies).
void Put(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof line) {
        text.append(line, static_cast<size_t>(n));
        return;
    }
    const size_t at = text.size();
    text.resize(at + static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(text.data() + at, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    text.resize(at + static_cast<size_t>(n));
}

const char* const kDspCase = "  하중조건 : %d                                                           단위 : %s\n\n";
const char* const kDspHeader = "  절점   X-이동       Y-이동       Z-이동       X-회전       Y-회전       Z-회전\n";
const char* const kDspDash = "  --------------------------------------------------------------------------------\n";
const char* const kDspEnd = "  ================================================================================\n";
const char* const kFrcCase =
    "  하중조건 : %d                                                                단위 : %s,%s\n\n";
const char* const kFrcMemberHeader =
    "  요소번호  절점   축방향력      Y-전단력     Z-전단력    비틀림모멘트   Y-모멘트    Z-모멘트\n";
const char* const kFrcMemberDash =
    "  -------------------------------------------------------------------------------------------\n";
const char* const kFrcShellHeader =
    "  요소번호  절점   X-이동       Y-이동       Z-이동       X-회전       Y-회전       Z-회전\n";
const char* const kFrcShellDash =
    "  ------------------------------------------------------------------------------------------\n";
const char* const kStrCase = "  하중조건 : %d                              단위 : %s,%s\n\n";
const char* const kStrHeader = "  요소번호  절점   X-STRESS     Y-STRESS    XY-STRESS \n";
const char* const kStrDash = "  --------------------------------------------------------\n";

} // namespace

void CAnalysis::CalStaticLoadVector(int loadCase)
{
    Pa.Resize(na, 1);
    Pf.Resize(nf, 1);

    std::vector<int> codes; // reused by every load
    CMatrix c;              // the loaded node's constraint matrix, reused
    for (const CNodeLoad& load : nodeLoads) {
        if (load.ldcase != loadCase) continue;
        CheckId(load.node, nodes.size(), "a node load names node");
        const double v[6] = {load.fx, load.fy, load.fz, load.mx, load.my, load.mz};
        double f[6];
        int master = 0;
        GetConstraint(load.node, master, c);
        if (master != 0) kelo::MulVector(c, v, f);
        else std::copy(v, v + 6, f);
        codes.clear();
        AppendElementDofs(&load.node, 1, 6, codes);
        for (int k = 1; k <= 6; ++k) AddLoad(*this, codes[static_cast<size_t>(k - 1)], f[k - 1]);
    }

    // Fixed-end forces act at the flexible ends in local axes; they reach the joints' equations the
    // way the stiffness does: G = C O T^T F (the offset adds the moment of the end forces about the
    // joints, the rigid link that about a constraint master).
    for (const CMemberLoad& load : memberLoads) {
        if (load.ldcase != loadCase) continue;
        CheckId(load.member, members.size(), "a member load names member");
        const CMember& mem = members[static_cast<size_t>(load.member - 1)];
        auto is12 = [](const CMatrix& m) { return m.Rows() == 12 && m.Cols() == 12 && !m.Empty(); };
        double g[12];
        if (is12(mem.T) && (mem.O.Empty() || is12(mem.O)) && (mem.C.Empty() || is12(mem.C))) {
            double t[12];
            kelo::TransMulVector(mem.T, load.aml.data(), g);
            for (const CMatrix* link : {&mem.O, &mem.C}) {
                if (link->Empty()) continue;
                kelo::MulVector(*link, g, t);
                std::copy(t, t + 12, g);
            }
        } else { // a member that was not formed: the products name the shapes
            CMatrix f(12, 1);
            for (int j = 1; j <= 12; ++j) f.At(j, 1) = load.aml[static_cast<size_t>(j - 1)];
            CMatrix r = mem.T.TransMul(f);
            if (!mem.O.Empty()) r = mem.O * r;
            if (!mem.C.Empty()) r = mem.C * r;
            std::copy(r.Data(), r.Data() + 12, g);
        }
        const int ends[2] = {mem.n1, mem.n2};
        codes.clear();
        AppendElementDofs(ends, 2, 6, codes);
        for (int k = 1; k <= 12; ++k) AddLoad(*this, codes[static_cast<size_t>(k - 1)], -g[k - 1]);
    }
}

void CAnalysis::WriteStaticResults(int loadCase)
{
    CaseDisplacements();
    FormMemberRows(loadCase, std::span<const CMatrix>(&nodeDisp, 1));
    FinishStaticCase(loadCase);
}

void CAnalysis::CaseDisplacements()
{
    // Every entry of the three arrays is written below; they are only made when their shape is new.
    auto shape = [](CMatrix& m, int rows, int cols) {
        if (m.Rows() != rows || m.Cols() != cols || (m.Empty() && rows * cols > 0)) m.Resize(rows, cols);
    };
    shape(nodeDisp, nNode, 6);
    shape(shellForce, static_cast<int>(shells.size()), 24);

    if (na > 0) {
        CMatrix r = Pa;
        if (nf > 0) r = Pa - Kaf * Df;
        kaaFactor.Solve(r.Data()); // r := Kaa^-1 r
        Da = r;
    }

    // Node displacements from the equations; a slave's tied DOFs follow the rigid motion of its master.
    CMatrix slaveLink; // C of the node's constraint, 6 x 6
    for (int p = 1; p <= nNode; ++p) {
        const DofRow& row = dofTable[static_cast<size_t>(p - 1)];
        for (int k = 1; k <= 6; ++k) nodeDisp.At(p, k) = Displacement(*this, row[static_cast<size_t>(k - 1)]);
        int master = 0;
        const auto* flags = GetConstraint(p, master, slaveLink);
        if (!flags || master == 0) continue;
        double um[6], t[6];
        const DofRow& mrow = dofTable[static_cast<size_t>(master - 1)];
        for (int k = 1; k <= 6; ++k) um[k - 1] = Displacement(*this, mrow[static_cast<size_t>(k - 1)]);
        kelo::TransMulVector(slaveLink, um, t);
        for (int k = 1; k <= 6; ++k)
            if ((*flags)[static_cast<size_t>(k - 1)] == 1) nodeDisp.At(p, k) = t[k - 1];
    }

    // Flexible ends of members with rigid end offsets follow their joints.
    for (const CMember& mem : members) {
        if (mem.n1 == mem.na && mem.n2 == mem.nb) continue;
        double joint[12], ends[12];
        for (int k = 1; k <= 6; ++k) {
            joint[k - 1] = nodeDisp.At(mem.n1, k);
            joint[5 + k] = nodeDisp.At(mem.n2, k);
        }
        mem.FlexibleEndDisp(joint, ends);
        for (int k = 1; k <= 6; ++k) {
            nodeDisp.At(mem.na, k) = ends[k - 1];
            nodeDisp.At(mem.nb, k) = ends[5 + k];
        }
    }
}

void CAnalysis::FinishStaticCase(int loadCase)
{
    // A result that is not a number never reaches a file: it comes from loads or stiffnesses out of range.
    auto checkFinite = [&](const CMatrix& m, const char* what, const char* const* names) {
        for (int r = 1; r <= m.Rows(); ++r)
            for (int k = 1; k <= m.Cols(); ++k)
                if (!std::isfinite(m.At(r, k))) {
                    char value[32];
                    std::snprintf(value, sizeof value, "%g", m.At(r, k));
                    platform::Fail("load case " + std::to_string(loadCase) + ": the " + names[k - 1] + " of " + what +
                                   " " + std::to_string(r) + " is " + value +
                                   "; a load, a stiffness or a property is out of range. No results are written.");
                }
    };
    static const char* const kDispNames[6] = {"displacement UX", "displacement UY", "displacement UZ",
                                              "rotation RX",     "rotation RY",     "rotation RZ"};
    checkFinite(nodeDisp, "node", kDispNames);
    CalShellForces();
    CalShellStresses();

    // The case's blocks are written now. A member end force that is not a number, or a file that
    // cannot be written, fails the run here, before any result file is committed.
    const size_t index = static_cast<size_t>(loadCase - memberRowsFirstCase);
    if (index >= memberRows.size())
        platform::Fail("the member rows of load case " + std::to_string(loadCase) + " were not formed");
    const MemberRows& rows = memberRows[index];
    if (printFlag == 1) WriteStaticText(FormatStaticRows(CaseRows(loadCase)), rows);
    else if (!rows.failure.empty()) platform::Fail(rows.failure);

    Sub_DispResult(loadCase);
}

void CAnalysis::FormMemberRows(int firstCase, std::span<const CMatrix> disp)
{
    const size_t count = disp.size();
    const int n = static_cast<int>(members.size());
    const size_t memberCount = members.size();
    memberRowsFirstCase = firstCase;
    memberRows.assign(count, MemberRows());
    // Local end forces from the flexible-end displacements, 12 per member and case. Each member's
    // matrices are a heap block of their own, fetched once for all the cases: the next member's are
    // fetched while this one's forces are formed.
    auto fetch = [](const CMatrix& m) {
        const char* p = reinterpret_cast<const char*>(m.Data());
        if (!p) return;
        for (long b = 0; b < static_cast<long>(sizeof(double)) * m.Size(); b += 64) __builtin_prefetch(p + b);
    };
    std::vector<double> force(12 * memberCount * count);
    auto forceAt = [&](size_t c, int q) { return &force[12 * (c * memberCount + static_cast<size_t>(q - 1))]; };
    for (int q = 1; q <= n; ++q) {
        const CMember& mem = members[static_cast<size_t>(q - 1)];
        if (q < n) {
            const CMember& next = members[static_cast<size_t>(q)];
            fetch(next.T);
            fetch(next.k);
        }
        for (size_t c = 0; c < count; ++c) {
            const CMatrix& d = disp[c];
            double ends[12];
            for (int k = 1; k <= 6; ++k) {
                ends[k - 1] = d.At(mem.na, k);
                ends[5 + k] = d.At(mem.nb, k);
            }
            mem.CalEndForces(ends, forceAt(c, q));
        }
    }
    // Each case's fixed-end forces join its end forces, in the order of the input.
    for (const CMemberLoad& load : memberLoads) {
        const int c = load.ldcase - firstCase;
        if (c < 0 || static_cast<size_t>(c) >= count || load.member < 1 || load.member > n) continue;
        double* f = forceAt(static_cast<size_t>(c), load.member);
        for (size_t j = 0; j < 12; ++j) f[j] += load.aml[j];
    }

    for (size_t c = 0; c < count; ++c) {
        MemberRows& out = memberRows[c];
        const int loadCase = firstCase + static_cast<int>(c);
        // A result that is not a number never reaches a file: it comes from loads or stiffnesses out of
        // range.
        for (int q = 1; q <= n && out.failure.empty(); ++q)
            for (int j = 1; j <= 12; ++j) {
                const double v = forceAt(c, q)[j - 1];
                if (std::isfinite(v)) continue;
                char value[32];
                std::snprintf(value, sizeof value, "%g", v);
                out.failure = "load case " + std::to_string(loadCase) + ": the end force " + std::to_string(j) +
                              " of member " + std::to_string(q) + " is " + value +
                              "; a load, a stiffness or a property is out of range. No results are written.";
                break;
            }
        if (!out.failure.empty()) continue;
        out.text.reserve(200 * memberCount);
        TextWriter w(out.text);
        for (int q = 1; q <= n; ++q) {
            const CMember& mem = members[static_cast<size_t>(q - 1)];
            const double* f = forceAt(c, q);
            w.Text("   ").Int(q, 3).Text("     ").Int(mem.na, 3);
            for (int j = 0; j < 6; ++j) w.Char(' ').Fixed(f[j], 12, 4);
            w.Text("\n           ").Int(mem.nb, 3);
            for (int j = 6; j < 12; ++j) w.Char(' ').Fixed(f[j], 12, 4);
            w.Text("\n\n");
        }
    }
}

CAnalysis::StaticCaseText CAnalysis::FormatStaticRows(const StaticCaseRows& rows)
{
    StaticCaseText text;
    text.loadCase = rows.loadCase;
    std::string& dsp = text.dsp;
    std::string& frc = text.frcTail;
    std::string& str = text.str;
    // Room for the whole text, so that it is not moved as it grows: a few lines of headers, then a
    // line per node, four lines per shell and nine stress lines.
    const size_t shells = rows.shellNodes.size() / 4;
    dsp.reserve(1024 + 120 * static_cast<size_t>(rows.nodeDisp.Rows()));
    frc.reserve(2048 + 480 * shells);
    str.reserve(1024 + 500 * shells);
    const int loadCase = rows.loadCase;
    const char* lu = rows.lengthUnit.c_str();
    const char* fu = rows.forceUnit.c_str();
    Put(dsp, kDspCase, loadCase, lu);
    Put(dsp, "%s", kDspHeader);
    Put(dsp, "%s", kDspDash);
    {
        TextWriter out(dsp);
        for (int r = 1; r <= rows.nodeDisp.Rows(); ++r) {
            out.Char(' ').Int(r, 3);
            for (int k = 1; k <= 6; ++k) out.Char(' ').Fixed(rows.nodeDisp.At(r, k), 17, 9);
            out.Char('\n');
        }
    }
    Put(dsp, "%s", kDspEnd);

    // The member rows (FormMemberRows) come between the head and the tail.
    Put(text.frcHead, kFrcCase, loadCase, lu, fu);
    Put(text.frcHead, "%s", kFrcMemberHeader);
    Put(text.frcHead, "%s", kFrcMemberDash);
    Put(frc, kFrcCase, loadCase, lu, fu);
    Put(frc, "%s", kFrcShellHeader);
    Put(frc, "%s", kFrcShellDash);
    Put(str, kStrCase, loadCase, lu, fu);
    Put(str, "%s", kStrHeader);
    Put(str, "%s", kStrDash);
    {
        TextWriter out(frc);
        PrintShellForceRows(out, rows);
    }
    {
        TextWriter out(str);
        PrintShellStressRows(out, rows);
    }
    return text;
}

void CAnalysis::WriteStaticText(const StaticCaseText& text, const MemberRows& rows) const
{
    std::FILE* dsp = dspFile.get();
    std::FILE* frc = frcFile.get();
    std::FILE* str = strFile.get();
    std::fwrite(text.dsp.data(), 1, text.dsp.size(), dsp);
    std::fwrite(text.frcHead.data(), 1, text.frcHead.size(), frc);
    if (!rows.failure.empty()) platform::Fail(rows.failure);
    std::fwrite(rows.text.data(), 1, rows.text.size(), frc);
    std::fwrite(text.frcTail.data(), 1, text.frcTail.size(), frc);
    std::fwrite(text.str.data(), 1, text.str.size(), str);
    // A case's block is complete in all three files before the substructure results follow.
    const std::string base = ResultBase(inputPath);
    const std::pair<std::FILE*, const char*> files[] = {{dsp, ".dsp"}, {frc, ".frc"}, {str, ".str"}};
    for (const auto& [f, ext] : files)
        if (std::fflush(f) != 0 || std::ferror(f))
            platform::Fail("cannot write the result file \"" + base + ext + "\" (load case " +
                           std::to_string(text.loadCase) + ")");
}
