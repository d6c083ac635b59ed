// Modal time history and response spectrum.
//
// Faulty dynamic data (a missing or unreadable data file, a selector or id naming nothing, a damping
// ratio of 1 or more, a mode that is not positive, ...) do not end the run: the stage shows one message
// naming the problem, computes nothing and leaves the other result files as they are.
#include "kelo/engine/Analysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char* const kThistFile = "thist.txt";
const char* const kDirectionNames[3] = {"X", "Y", "Z"};
// Largest number of entries of the displacement history (equations x steps).
constexpr double kMaxHistoryEntries = 1.0e8;

std::string Num(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

// A fault of a record read from the input, in the reader's form "file:line: SECTION: problem"; the
// problem alone for records made otherwise (line 0).
std::string At(const CAnalysis& a, int line, const char* section, const std::string& problem)
{
    if (line <= 0) return problem;
    return a.inputPath + ":" + std::to_string(line) + ": " + section + ": " + problem;
}

// The message of a skipped stage: a located fault comes first, in the reader's form.
std::string SkipText(const CAnalysis& a, const std::string& stage, const std::string& why)
{
    if (why.rfind(a.inputPath + ":", 0) == 0) return why + "; " + stage + " is skipped.";
    std::string text = stage + " is skipped: " + why + ".";
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Retained equation (1-based) of a degree-of-freedom code, 0 for any other code.
int RetainedEquation(int code) { return code < 0 && code != kEliminatedDof ? -code : 0; }

// Loads the data of time function `id` (1-based, checked by the caller) once per analysis; returns a
// message on failure. The curve table is sized once, so pointers handed out before stay valid.
std::string LoadCurve(CAnalysis& a, int id)
{
    if (a.curves.size() != a.tfuncs.size()) {
        a.curves.clear();
        a.curves.resize(a.tfuncs.size());
    }
    dynamics::TimeCurve& c = a.curves[static_cast<size_t>(id - 1)];
    if (c.loaded) return {};
    const CTfunc& tf = a.tfuncs[static_cast<size_t>(id - 1)];
    const std::string why = dynamics::ReadCurve(tf.GetFileName(), tf.dt, c);
    if (!why.empty()) return "time function " + std::to_string(id) + ": " + why;
    return {};
}

const dynamics::TimeCurve& Curve(const CAnalysis& a, int id) { return a.curves[static_cast<size_t>(id - 1)]; }

std::string CheckFunctionId(const CAnalysis& a, int id, const std::string& what)
{
    const int n = static_cast<int>(a.tfuncs.size());
    if (id < 1 || id > n)
        return what + " names time function " + std::to_string(id) + ", but " +
               (n == 0 ? std::string("no time function was read") : "the time functions are 1 to " + std::to_string(n));
    return {};
}

// The modes of the path must be positive: the modal equations divide by them.
std::string CheckEigenvalues(const CAnalysis& a, int modes)
{
    if (a.eigenValues.Rows() < modes || a.Phi.Rows() != a.nf || a.Phi.Cols() < modes)
        return "the mode shapes of the eigenvalue analysis are missing";
    for (int i = 1; i <= modes; ++i) {
        const double lambda = a.eigenValues.At(i, 1);
        if (!(lambda > 0.0) || !std::isfinite(lambda))
            return "eigenvalue " + std::to_string(i) + " is " + Num(lambda) + "; every mode needs a positive one";
    }
    return {};
}

// Validates the time-history data and the selected load records and loads their time functions.
std::string PrepareTimeHistory(CAnalysis& a, int modes)
{
    if (a.thists.empty())
        return At(a, a.controlLine, "CONTROL DATA",
                  "the time-history selector " + std::to_string(a.thistFlag) +
                      " asks for a time history, but the input has no TIME HISTORY record");
    const CThist& th = a.thists.front();
    if (th.nstep < 0)
        return At(a, th.line, "TIME HISTORY", "NSTEP " + std::to_string(th.nstep) + " of TIME HISTORY is negative");
    if (!(th.dt > 0.0) || !std::isfinite(th.dt))
        return At(a, th.line, "TIME HISTORY", "DT " + Num(th.dt) + " of TIME HISTORY is not positive");
    if (!(th.damp >= 0.0 && th.damp < 1.0))
        return At(a, th.line, "TIME HISTORY",
                  "damping ratio " + Num(th.damp) + " of TIME HISTORY is outside 0 to 1 (1 excluded)");
    // The histories of all equations and of all modes are held in memory.
    const double entries = static_cast<double>(std::max(a.nf, modes)) * th.nstep;
    if (entries > kMaxHistoryEntries)
        return "NSTEP " + std::to_string(th.nstep) + " over " + std::to_string(std::max(a.nf, modes)) +
               " equations needs " + Num(entries * 8.0 / 1e6) + " MB for one history, more than " +
               Num(kMaxHistoryEntries * 8.0 / 1e6) + " MB";

    const bool nodal = a.thistFlag > 0;
    const long long wanted = nodal ? a.thistFlag : -static_cast<long long>(a.thistFlag);
    const long long have = static_cast<long long>(nodal ? a.dynNodeLoads.size() : a.grndAccLoads.size());
    const char* kind = nodal ? "DYNAMIC NODE" : "GROUND ACCEL";
    if (wanted > have)
        return At(a, a.controlLine, "CONTROL DATA",
                  "the selector names " + std::to_string(wanted) + " " + kind + " records, but " +
                      std::to_string(have) + (have == 1 ? " was" : " were") + " read");

    const int nNodes = static_cast<int>(a.dofTable.size());
    for (long long r = 0; r < wanted; ++r) {
        const std::string what = std::string(kind) + " record " + std::to_string(r + 1);
        int tf, line;
        if (nodal) {
            const CDynNodeLoad& d = a.dynNodeLoads[static_cast<size_t>(r)];
            line = d.line;
            if (d.lastNode > d.firstNode && d.nodeInc < 1)
                return At(a, line, kind, what + ": node increment INC " + std::to_string(d.nodeInc) + " is below 1");
            if (d.lastNode < d.firstNode)
                return At(a, line, kind,
                          what + ": last node N2 " + std::to_string(d.lastNode) + " is below the first node N1 " +
                              std::to_string(d.firstNode));
            if (d.firstNode < 1 || d.lastNode > nNodes)
                return At(a, line, kind,
                          what + ": nodes " + std::to_string(d.firstNode) + " to " + std::to_string(d.lastNode) +
                              " are not within the nodes 1 to " + std::to_string(nNodes));
            for (int flag : {d.ifx, d.ify, d.ifz, d.imx, d.imy, d.imz})
                if (flag != 0 && flag != 1)
                    return At(a, line, kind, what + ": load flag " + std::to_string(flag) + " is not 0 or 1");
            tf = d.tfId;
        } else {
            const CGrndAccLoad& g = a.grndAccLoads[static_cast<size_t>(r)];
            line = g.line;
            if (g.dir < 0 || g.dir > 5)
                return At(a, line, kind, what + ": direction DIR " + std::to_string(g.dir) + " is not 0 to 5");
            tf = g.tfId;
        }
        std::string why = CheckFunctionId(a, tf, what);
        if (!why.empty()) why = At(a, line, kind, why);
        if (why.empty()) why = LoadCurve(a, tf);
        if (!why.empty()) return why;
    }
    return CheckEigenvalues(a, modes);
}

// Load vector of one selected record (F over the retained equations).
CMatrix LoadVector(const CAnalysis& a, size_t record, bool nodal, bool skyline)
{
    CMatrix F(a.nf, 1);
    if (nodal) {
        const CDynNodeLoad& d = a.dynNodeLoads[record];
        const int flags[6] = {d.ifx, d.ify, d.ifz, d.imx, d.imy, d.imz};
        const long long step = d.lastNode > d.firstNode ? d.nodeInc : 1;
        for (long long n = d.firstNode; n <= d.lastNode; n += step)
            for (int c = 0; c < 6; ++c) {
                const int k = RetainedEquation(a.dofTable[static_cast<size_t>(n - 1)][static_cast<size_t>(c)]);
                if (flags[c] == 1 && k > 0) F.At(k, 1) += d.sf;
            }
        return F;
    }
    // Support acceleration: F = -SF M r, r = 1 at the retained equations of the direction.
    const CGrndAccLoad& g = a.grndAccLoads[record];
    std::vector<int> dirEquations;
    for (const DofRow& row : a.dofTable)
        if (const int k = RetainedEquation(row[static_cast<size_t>(g.dir)]); k > 0) dirEquations.push_back(k);
    for (int i = 1; i <= a.nf; ++i) {
        double sum = 0.0;
        for (int k : dirEquations) {
            double m;
            if (skyline) {
                a.SkyGet(i, k, m);
            } else {
                m = a.M.At(i, k);
            }
            sum += m;
        }
        F.At(i, 1) = -g.sf * sum;
    }
    return F;
}

// Shared by the two paths: the modes are the first `modes` columns of Phi with their eigenvalues.
void ModalResponse(CAnalysis& a, int modes, const CMatrix& P, const dynamics::TimeCurve& curve, int nstep, double dt,
                   double damp)
{
    if (a.nf == 0 || nstep == 0 || modes == 0) return;
    CMatrix Q(modes, nstep);
    for (int i = 1; i <= modes; ++i) {
        const double p = P.At(i, 1);
        if (p == 0.0) continue;
        dynamics::ModalHistory(std::sqrt(a.eigenValues.At(i, 1)), damp, p, curve, nstep, dt, &Q.At(i, 1));
    }
    if (modes == a.Phi.Cols()) {
        a.thistResult = a.thistResult + a.Phi * Q;
        return;
    }
    CMatrix phi(a.nf, modes);
    for (int r = 1; r <= a.nf; ++r)
        for (int c = 1; c <= modes; ++c) phi.At(r, c) = a.Phi.At(r, c);
    a.thistResult = a.thistResult + phi * Q;
}

void TimeHistory(CAnalysis& a, bool skyline)
{
    if (a.thistFlag == 0) return;
    const int modes = skyline ? a.Phi.Cols() : a.nf;
    const std::string why = PrepareTimeHistory(a, modes);
    if (!why.empty()) {
        std::remove(kThistFile); // no earlier run's history stays behind as if it were this one's
        ++a.skippedAnalyses;
        a.messages.Info(SkipText(a, "the time history", why));
        return;
    }
    const CThist& th = a.thists.front();
    a.thistResult.Resize(a.nf, th.nstep);

    const bool nodal = a.thistFlag > 0;
    const size_t count = static_cast<size_t>(nodal ? a.thistFlag : -static_cast<long long>(a.thistFlag));
    // Every selected record carries its curve before the integration.
    for (size_t r = 0; r < count; ++r) {
        const int tf = nodal ? a.dynNodeLoads[r].tfId : a.grndAccLoads[r].tfId;
        const dynamics::TimeCurve& c = Curve(a, tf);
        const double* times = c.times.empty() ? nullptr : c.times.data();
        if (nodal) {
            a.dynNodeLoads[r].tfDt = c.dt;
            a.dynNodeLoads[r].tfValues = c.values.data();
            a.dynNodeLoads[r].tfTimes = times;
        } else {
            a.grndAccLoads[r].tfDt = c.dt;
            a.grndAccLoads[r].tfValues = c.values.data();
            a.grndAccLoads[r].tfTimes = times;
        }
    }
    for (size_t r = 0; r < count; ++r) {
        const CMatrix F = LoadVector(a, r, nodal, skyline);
        const CMatrix P = a.nf > 0 && modes > 0 ? a.Phi.TransMul(F) : CMatrix(modes, 1);
        const dynamics::TimeCurve& c = Curve(a, nodal ? a.dynNodeLoads[r].tfId : a.grndAccLoads[r].tfId);
        if (skyline) {
            a.SkylineModalResponse(P, c, th.nstep, th.dt, th.damp);
        } else {
            a.BandModalResponse(P, c, th.nstep, th.dt, th.damp);
        }
    }
    a.WriteTimeHistory();
}

} // namespace

void CAnalysis::BandTimeHistory() { TimeHistory(*this, false); }

void CAnalysis::SkylineTimeHistory() { TimeHistory(*this, true); }

void CAnalysis::BandModalResponse(const CMatrix& P, const dynamics::TimeCurve& curve, int nstep, double dt, double damp)
{
    ModalResponse(*this, nf, P, curve, nstep, dt, damp);
}

void CAnalysis::SkylineModalResponse(const CMatrix& P, const dynamics::TimeCurve& curve, int nstep, double dt,
                                     double damp)
{
    ModalResponse(*this, Phi.Cols(), P, curve, nstep, dt, damp);
}

void CAnalysis::WriteTimeHistory()
{
    std::FILE* f = std::fopen(kThistFile, "w");
    bool ok = f != nullptr;
    if (f) {
        thistResult.Print(f);
        ok = !std::ferror(f);
        if (std::fclose(f) != 0) ok = false;
    }
    if (!ok) {
        std::remove(kThistFile);
        ++skippedAnalyses;
        messages.Info(std::string("The time history could not be written to \"") + kThistFile + "\".");
    }
}

namespace {

// Validates the SPECTRUM record and its curves and attaches the curves; returns a message on failure.
std::string PrepareSpectrum(CAnalysis& a)
{
    CSpec& sp = a.specs.front();
    if (sp.dtyp < 0 || sp.dtyp > 2)
        return At(a, sp.line, "SPECTRUM", "DTYP " + std::to_string(sp.dtyp) + " of SPECTRUM is not 0, 1 or 2");
    if (sp.styp < 0 || sp.styp > 1)
        return At(a, sp.line, "SPECTRUM", "STYP " + std::to_string(sp.styp) + " of SPECTRUM is not 0 or 1");
    const int ids[3] = {sp.spxId, sp.spyId, sp.spzId};
    bool usable[3] = {true, true, true};
    for (int d = 0; d < 3; ++d) {
        if (ids[d] < 1 || !usable[d]) continue;
        const std::string what = std::string("SPECTRUM curve ") + kDirectionNames[d];
        std::string why = CheckFunctionId(a, ids[d], what);
        if (why.empty() && a.tfuncs[static_cast<size_t>(ids[d] - 1)].dt > 0.0)
            why = what + " is time function " + std::to_string(ids[d]) + ", whose DT " +
                  Num(a.tfuncs[static_cast<size_t>(ids[d] - 1)].dt) +
                  " > 0 makes its file a list of samples without periods";
        if (!why.empty()) why = At(a, sp.line, "SPECTRUM", why);
        if (why.empty()) why = LoadCurve(a, ids[d]);
        if (why.empty()) continue;
        if (d == 1) return why;
        // The file holds the Y result: a faulty X or Z curve costs only its own direction.
        usable[d] = false;
        ++a.skippedAnalyses;
        a.messages.Info(SkipText(a, std::string("the response spectrum of direction ") + kDirectionNames[d], why));
    }
    if (a.nf == 0) return {};
    if (std::string why = CheckEigenvalues(a, a.nf); !why.empty()) return why;
    if (static_cast<int>(a.eigenOrder.size()) != a.nf || a.omega.Rows() < a.nf)
        return "the frequencies of the eigenvalue analysis are missing";
    for (const CMatrix* g : {&a.partFactorX, &a.partFactorY, &a.partFactorZ})
        if (g->Rows() < a.nf) return "the participation factors of the modes are missing";
    for (int d = 0; d < 3; ++d) {
        if (ids[d] < 1 || !usable[d]) continue;
        const dynamics::TimeCurve& c = Curve(a, ids[d]);
        sp.SetDirection(d, c.Count(), c.times.data(), c.values.data());
    }
    return {};
}

// Peak response of the retained equations for the spectrum of direction d.
std::vector<double> DirectionResponse(const CAnalysis& a, int d)
{
    const CSpec& sp = a.specs.front();
    const double scale[3] = {sp.sfx, sp.sfy, sp.sfz};
    const CMatrix* gamma[3] = {&a.partFactorX, &a.partFactorY, &a.partFactorZ};
    int count = 0;
    const double* periods = nullptr;
    const double* values = nullptr;
    sp.GetDirection(d, count, periods, values);

    const int nf = a.nf;
    std::vector<double> x(static_cast<size_t>(nf) * nf);
    std::vector<double> w(static_cast<size_t>(nf));
    for (int m = 1; m <= nf; ++m) {
        const int mode = a.eigenOrder[static_cast<size_t>(m - 1)];
        const double wm = std::sqrt(a.eigenValues.At(mode, 1));
        w[static_cast<size_t>(m - 1)] = wm;
        const double y = scale[d] * dynamics::SpectrumValue(periods, values, count, 1.0 / a.omega.At(m, 1));
        const double sd = sp.dtyp == 0 ? y / (wm * wm) : sp.dtyp == 1 ? y / wm : y;
        const double factor = gamma[d]->At(m, 1) * sd;
        for (int i = 1; i <= nf; ++i) x[static_cast<size_t>(i - 1) * nf + (m - 1)] = a.Phi.At(i, mode) * factor;
    }
    return dynamics::CombineModes(x, nf, nf, sp.styp, w, sp.damp);
}

} // namespace

int CAnalysis::ResponseSpectrum()
{
    if (thistFlag != 0 || specs.empty()) return 0;
    if (const std::string why = PrepareSpectrum(*this); !why.empty()) {
        ++skippedAnalyses;
        messages.Info(SkipText(*this, "the response spectrum", why));
        return 0;
    }
    const CSpec& sp = specs.front();
    if (nf == 0 || sp.spyId < 1) return 1;
    // The file holds the Y direction; the X and Z curves are checked and attached but have no output,
    // so their combinations are not formed.
    const std::vector<double> ry = DirectionResponse(*this, 1);
    std::FILE* f = spcFile.get();
    if (!f) return 1;
    for (int i = 0; i < nf; i += 3) {
        const int last = std::min(nf, i + 3);
        for (int k = i; k < last; ++k) std::fprintf(f, "%lf ", ry[static_cast<size_t>(k)]);
        std::fputc('\n', f);
    }
    return 1;
}
