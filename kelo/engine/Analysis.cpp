// The analysis object: construction, the run sequence and destruction.
#include "kelo/engine/Analysis.h"
#include "kelo/engine/AssemblyOverlap.h"

#include "formats/ResultStamp.h"
#include "kelo/core/InputReader.h"
#include "platform/Error.h"
#include "platform/Files.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace {

const char* const kResultExtensions[8] = {".dsp", ".frc", ".str", ".eig", ".sbd", ".spc", ".ssd", ".etr"};
const char* const kStiffnessScratch = "000ttt";
const char* const kRunLock = "000lock";
const char* const kPendingSuffix = ".part";
// Markers and files an earlier run leaves at its end.
const char* const kStaleFiles[] = {"000000", "000000-1", "000001", "000002", "000004",   "000005",
                                   "000006", "000007",   "000008", "000010", "thist.txt"};
// The stiffness dump: large, so it goes on the writer thread (removing a file whose pages are still
// being written out waits for the disk).
const char* const kStiffnessText = "000003";

// Writes a working-directory marker file holding `text` in place of any earlier one, and closes it at
// once. The earlier file is removed, not emptied: a file emptied and written again is sent to the disk
// at once by the file system, and the next run's removal then waits for the disk.
void WriteMarker(const char* name, const std::string& text)
{
    RemoveForRewrite(name);
    std::FILE* f = std::fopen(name, "w");
    if (!f) platform::Fail(std::string("cannot create the marker file \"") + name + "\" in the working directory");
    bool ok = std::fputs(text.c_str(), f) >= 0;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) platform::Fail(std::string("cannot write the marker file \"") + name + "\"");
}

std::string EquationCountLine(int nf, int na, int nb)
{
    char line[96];
    std::snprintf(line, sizeof line, "nf:%d na:%d nb:%d\n", nf, na, nb);
    return line;
}

// Writes `k` as text (one row per line) to the marker file "000003"; with `ahead`, the text formatted
// ahead for it.
void WriteStiffnessText(const char* name, const CMatrix& k, PrintAhead* ahead = nullptr)
{
    RemoveForRewrite(name);
    std::FILE* f = std::fopen(name, "w");
    if (!f) platform::Fail(std::string("cannot create the marker file \"") + name + "\" in the working directory");
    // At least 21 characters a term and a line end a row.
    platform::ReserveFileRoom(f, static_cast<double>(k.Rows()) * (21.0 * k.Cols() + 1.0));
    bool ok = true;
    if (ahead) ok = ahead->WriteTo(f);
    else k.Print(f);
    ok = ok && !std::ferror(f);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) platform::Fail(std::string("cannot write the marker file \"") + name + "\"");
}

// Writes the unfactorised stiffness raw to the scratch file. An empty store leaves an empty file, so
// that no image of an earlier run stays behind.
void WriteStiffnessScratch(const CMatrix& k)
{
    RemoveForRewrite(kStiffnessScratch);
    RefuseScratchWithoutRoom(kStiffnessScratch, 8.0 * static_cast<double>(k.Size()));
    if (k.Empty()) {
        std::FILE* f = std::fopen(kStiffnessScratch, "wb");
        if (!f || std::fclose(f) != 0)
            platform::Fail(std::string("cannot create the scratch file \"") + kStiffnessScratch + "\"");
        return;
    }
    k.WriteBinary(kStiffnessScratch);
}

// "000003" (with `ahead`, the text formatted ahead for it), then "000ttt".
void WriteStiffnessFiles(const CMatrix& k, PrintAhead* ahead = nullptr)
{
    WriteStiffnessText(kStiffnessText, k, ahead);
    WriteStiffnessScratch(k);
}

// The stiffness files of a run whose skyline K (one term a row) is still being assembled: the text of K
// is formatted as its columns become final (`final`; `diag` the positions of their diagonal terms),
// "000003" is made once the assembly has ended, and "000ttt" is written beside it. Nothing is written
// when the assembly does not end: the run raises its failure.
void WriteStiffnessFilesAhead(const CMatrix& k, const std::vector<long>& diag, kelo::SharedProgress& final)
{
    const int nf = static_cast<int>(diag.size());
    PrintAhead text(k, [&](long rows) {
        // The columns up to the one that holds the last of these terms (past the last one: all).
        const auto at = std::lower_bound(diag.begin(), diag.end(), rows - 1);
        return final.Await(at == diag.end() ? nf : static_cast<int>(at - diag.begin()) + 1);
    });
    if (!final.Await(nf)) return;
    WriteStiffnessFiles(k, &text);
}

// The run's time points, from a steady clock (fractions of a second count, a change of the calendar
// clock does not); a point the run did not pass counts as the point before it, so that a stage that
// did not run shows 0 in the timing file.
class RunClock {
public:
    void Mark(int i)
    {
        t_[i] = std::chrono::steady_clock::now();
        taken_[i] = true;
    }
    double Since(int later, int earlier) const
    {
        return std::chrono::duration<double>(At(later) - At(earlier)).count();
    }

private:
    std::chrono::steady_clock::time_point At(int i) const
    {
        while (i > 0 && !taken_[i]) --i;
        return t_[i];
    }
    std::chrono::steady_clock::time_point t_[12] = {};
    bool taken_[12] = {};
};

void WriteTimingFile(const RunClock& c)
{
    struct Line {
        const char* format;
        int later, earlier;
    };
    const Line lines[11] = {
        {"time:%lf\n", 11, 0},
        {"substructure & superelement:%lf\n", 1, 0},
        {"make member&global siffness & mass:%lf\n", 2, 1},
        {"matrix conndensation :%lf\n", 3, 2},
        {"write stiff to file:%lf\n", 4, 3},
        {"banfac:%lf\n", 5, 4},
        {"solver:%lf\n", 6, 5},
        {"result:%lf\n", 7, 6},
        {"Read From File:%lf\n", 8, 7},
        {"iteration :%lf\n", 9, 8},
        {"thist :%lf\n", 10, 9},
    };
    std::string text;
    for (const Line& l : lines) {
        char buf[128];
        std::snprintf(buf, sizeof buf, l.format, c.Since(l.later, l.earlier));
        text += buf;
    }
    WriteMarker("000010", text);
}

} // namespace

void RemoveForRewrite(const char* name) { ::unlink(name); }

void RefuseScratchWithoutRoom(const char* name, double bytes)
{
    // A dump that cannot fit is refused before a byte is written.
    struct statvfs fs {};
    if (statvfs(".", &fs) != 0) return;
    const double avail = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
    if (bytes <= avail) return;
    char text[256];
    std::snprintf(text, sizeof text,
                  "the scratch file \"%s\" needs %.0f MB, but only %.0f MB are free in the working directory", name,
                  std::ceil(bytes * 1e-6), std::floor(avail * 1e-6));
    platform::Fail(text);
}

CAnalysis::CAnalysis(std::string inputPath_, platform::IMessages& messages_, double memoryLimitBytes_)
    : memoryLimitBytes(memoryLimitBytes_), inputPath(std::move(inputPath_)), messages(messages_)
{
    printFlag = 1;
    std::string why;
    bool missing = false;
    inputFile.reset(platform::OpenRegularFile(inputPath, why, &missing));
    if (!inputFile) {
        if (missing) platform::Fail("입력파일이 존재하지 않습니다\n" + inputPath);
        platform::Fail("The input file \"" + inputPath + "\" " + why + ".");
    }
    // The bytes the reader is about to read, for the stamp that ties the results to them.
    const std::optional<formats::InputStamp> stamp = formats::StampOfOpenFile(inputFile.get());
    if (!stamp) platform::Fail("The input file \"" + inputPath + "\" cannot be read.");
    inputStamp = formats::EncodeStamp(*stamp);
    bool busy = false;
    if (!runLock.Acquire(kRunLock, why, busy))
        platform::Fail(busy ? "Another analysis is running in this working directory (it holds \"" +
                                  std::string(kRunLock) +
                                  "\"): its scratch files would be mixed with this run's. "
                                  "Wait until it has ended or run in another folder."
                            : why);
    // Nothing of an earlier run may pass for this run's end.
    for (const char* stale : kStaleFiles) ::unlink(stale); // files only: a folder of that name stays
    scratchWriter.Post([] { ::unlink(kStiffnessText); });
    OpenResultFiles(inputPath);
    nLoadCase = 0;
    ReadInput();
    UpdateCounts();
    NumberEquations();
    if (nMode != 0) {
        MAXA.Resize(nf, 1);
        BuildSkyline();
    } else {
        ComputeBandWidth();
    }
    eigenOrder.assign(static_cast<size_t>(nf), 0);
}

CAnalysis::~CAnalysis()
{
    // The writer's jobs read the matrices below: they end before anything goes.
    scratchWriter.Close();
    eigenOrder.clear();
    dofTable.clear();
    nodes.clear();
    materials.clear();
    sections.clear();
    springs.clear();
    masses.clear();
    nodeLoads.clear();
    memberLoads.clear();
    Clear();
    thists.clear();
    tfuncs.clear();
    dynNodeLoads.clear();
    grndAccLoads.clear();
    specs.clear();
    constraints.clear();
    subAssInfos.clear();
    subStrs.clear();
    supEles.clear();

    reader.reset();
    inputFile.reset();
    for (FilePtr* f : {&dspFile, &frcFile, &strFile, &eigFile, &sbdFile, &spcFile, &ssdFile, &etrFile}) f->reset();
    // A run that did not succeed leaves its result files empty (pendingResults removes what it wrote).

    if (announceEnd) {
        try {
            messages.Info("해석이 끝났습니다.");
        } catch (...) {
            // A destructor never lets a failure of the message sink escape.
        }
    }
}

std::string CAnalysis::ResultBase(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

void CAnalysis::OpenResultFiles(const std::string& path)
{
    const std::string base = ResultBase(path);
    // An input named like one of its own results would be emptied by the first open below.
    std::vector<const char*> extensions(std::begin(kResultExtensions), std::end(kResultExtensions));
    extensions.push_back(formats::kStampExtension);
    for (const char* ext : extensions) {
        const std::string name = base + ext;
        std::error_code ec;
        if (name == path || std::filesystem::equivalent(path, name, ec))
            platform::Fail("The input file \"" + path + "\" has the name of one of its own result files (" + ext +
                           "); the run would empty it. Rename the input file.");
    }
    // Until this run has written all its results, none of the files beside the input belongs to it.
    const std::string stamp = formats::StampPathOf(path);
    if (::unlink(stamp.c_str()) != 0 && errno != ENOENT)
        platform::Fail("cannot remove the results stamp \"" + stamp + "\"");
    FilePtr* files[8] = {&dspFile, &frcFile, &strFile, &eigFile, &sbdFile, &spcFile, &ssdFile, &etrFile};
    for (int i = 0; i < 8; ++i) {
        const std::string name = base + kResultExtensions[i];
        // The result file itself is emptied now; the run writes beside it.
        std::FILE* empty = std::fopen(name.c_str(), "w");
        if (!empty || std::fclose(empty) != 0) platform::Fail("cannot create the result file \"" + name + "\"");
        const std::string pending = name + kPendingSuffix;
        files[i]->reset(std::fopen(pending.c_str(), "w"));
        if (!*files[i]) platform::Fail("cannot create the result file \"" + pending + "\"");
        pendingResults.paths.push_back(pending);
    }
}

void CAnalysis::CommitResultFiles()
{
    const std::string base = ResultBase(inputPath);
    FilePtr* files[8] = {&dspFile, &frcFile, &strFile, &eigFile, &sbdFile, &spcFile, &ssdFile, &etrFile};
    for (int i = 0; i < 8; ++i) {
        std::FILE* f = files[i]->release();
        const std::string name = base + kResultExtensions[i];
        if (f && std::fclose(f) != 0) platform::Fail("cannot write the result file \"" + name + "\"");
    }
    std::vector<std::string>& pending = pendingResults.paths;
    for (size_t i = 0; i < 8 && i < pending.size(); ++i) {
        const std::string name = base + kResultExtensions[i];
        // The earlier result goes first: a rename over an existing file makes the file system write
        // the new one out at once, and the run would wait for the disk.
        RemoveForRewrite(name.c_str());
        if (std::rename(pending[i].c_str(), name.c_str()) != 0)
            platform::Fail("cannot rename \"" + pending[i] + "\" to \"" + name + "\"");
    }
    pending.clear();
    // Last: the stamp says that the results above are complete and which input they are of.
    const std::string stamp = formats::StampPathOf(inputPath);
    const std::string part = stamp + kPendingSuffix;
    std::FILE* f = std::fopen(part.c_str(), "w");
    bool ok = f && std::fputs(inputStamp.c_str(), f) >= 0;
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(part.c_str(), stamp.c_str()) != 0) {
        std::remove(part.c_str());
        platform::Fail("cannot write the results stamp \"" + stamp + "\"");
    }
}

CAnalysis::PendingFiles::~PendingFiles()
{
    for (const std::string& p : paths) std::remove(p.c_str());
}

double CAnalysis::KeptStiffnessBytes() const
{
    if (analysisType == 0 || nf <= 0 || SkylinePath()) return 0.0;
    const double n = nf;
    return 8.0 * n * (na != 0 ? n : static_cast<double>(std::max(nb, 0)));
}

bool CAnalysis::KeepsStiffness() const
{
    const double kept = KeptStiffnessBytes();
    return kept > 0.0 && (memoryLimitBytes <= 0.0 || RunBytes() + kept <= memoryLimitBytes);
}

double CAnalysis::EstimatedBytes() const { return RunBytes() + (KeepsStiffness() ? KeptStiffnessBytes() : 0.0); }

void CAnalysis::CheckElementBytes(double bytes) const
{
    if (memoryLimitBytes <= 0.0 || !reader || bytes <= memoryLimitBytes) return;
    char text[256];
    std::snprintf(text, sizeof text,
                  "the element matrices alone need an estimated %.0f MB, more than the %.0f MB the analysis may "
                  "use; it is not started",
                  std::ceil(bytes * 1e-6), std::floor(memoryLimitBytes * 1e-6));
    reader->Fail(text);
}

double CAnalysis::RunBytes() const
{
    const bool dynamic = analysisType != 0;
    const double n = nf, a = na;
    double terms;
    // The global store (with the mass in dynamic runs); condensed equations always take the full one.
    // The skyline factor is made in a store of its own beside the stiffness, and the eigen stage's
    // Sturm count factorises K - mu M in one more: about one store's terms each.
    // A static run on the band store holds its nf x nb band alone (factorised in place); the band
    // path's eigen stage works on the full pencil.
    if (SkylinePath()) {
        terms = (nf > 0 && MAXA.Rows() >= nf ? MAXA.At(nf, 1) : 0.0) * (dynamic ? 4.0 : 2.0);
    } else if (na == 0 && !dynamic) {
        terms = n * std::max(0, nb);
    } else {
        terms = n * n * (dynamic ? 2.0 : 1.0);
    }
    // Condensed blocks: Kaa, its factor, Kaf and T (with T's copy in the factor's order while it is
    // solved for), and Maa, Maf.
    terms += (a * a + 3.0 * a * n) * (dynamic ? 1.5 : 1.0);
    terms += MatrixBytes() / 8.0;
    // Definitions: what each keeps once condensed (its factor, Kib, Kbb, Mbb), and the largest
    // condensation's transient stores on top (they are condensed one after the other).
    double transient = 0.0;
    auto definition = [&](const CDefinition& d) {
        const CDefinition::Storage s = d.CondensationStorage();
        terms += s.kept / 8.0;
        transient = std::max(transient, (s.peak - s.kept) / 8.0);
    };
    for (const CSubStr& d : subStrs) definition(d);
    for (const CSupEle& d : supEles) definition(d);
    // The assembly of a substructure placement of n boundary nodes: its transform C of order 6 n
    // (made for that placement alone), C K* and C K* C^T; then the same for M*.
    for (const CSubAssInfo& p : subAssInfos) {
        const double order = 6.0 * p.nodeCount;
        transient = std::max(transient, 3.0 * order * order);
    }
    terms += transient;
    if (dynamic) {
        if (SkylinePath()) {
            const double q = std::min(2.0 * nMode, n);
            terms += 4.0 * n * q; // mode shapes and iteration vectors
        } else {
            terms += n * n; // every mode shape
        }
        if (!thists.empty() && thistFlag != 0) terms += n * std::max(0, thists.front().nstep);
    }
    return terms * 8.0 + ModelBytes();
}

namespace {

// Bytes of the records a vector holds (not what they point to).
template <class T>
double Held(const std::vector<T>& v)
{
    return static_cast<double>(v.capacity()) * static_cast<double>(sizeof(T));
}

// A node's share of the model as read, beyond its record: its row of DOF codes, its entry in the
// index of points by coordinates (a cell of a hash table with its own list), the slave index.
constexpr double kNodeExtraBytes = 192.0;

} // namespace

double CAnalysis::ModelBytes() const
{
    double bytes = kProgramBytes;
    auto nodeTable = [&](const std::vector<CNode>& list) {
        bytes += Held(list) + kNodeExtraBytes * static_cast<double>(list.size());
    };
    nodeTable(nodes);
    bytes += RecordBytes() + Held(constraints) + Held(springs) + Held(masses) + Held(nodeLoads) + Held(memberLoads) +
             Held(subAssInfos) + Held(subStrs) + Held(supEles);
    for (const CSubAssInfo& p : subAssInfos) bytes += Held(p.nodeIds);
    auto definition = [&](const CDefinition& d) {
        nodeTable(d.nodes);
        bytes += d.RecordBytes() + Held(d.masses) + Held(d.rigidBeams) + Held(d.segmentMembers) + Held(d.chordMembers);
    };
    for (const CSubStr& d : subStrs) {
        definition(d);
        for (const CSupAssInfo& p : d.supAssInfos) bytes += Held(p.nodeIds);
        bytes += Held(d.supAssInfos);
    }
    for (const CSupEle& d : supEles) definition(d);
    return bytes;
}

namespace {

// Displacements of case `index` (nf per case, case after case) into the nf x 1 vector d.
void SolvedCaseInto(CMatrix& d, const std::vector<double>& cases, int index, int nf)
{
    if (d.Rows() != nf || d.Cols() != 1) d.Resize(nf, 1);
    const double* from = cases.data() + static_cast<long>(index) * nf;
    std::copy(from, from + nf, d.Data());
}

} // namespace

int CAnalysis::SolveCasesTogether(int first)
{
    const int count = std::min(kCasesSolvedTogether, nLoadCase - first + 1);
    solvedCases.clear();
    if (!TakeCarriedRightHandSides(first, count, solvedCases))
        AppendCaseRightHandSides(first, count, solvedCases, true);
    WriteMarker("000008", "Solver\n");
    RequireSkylineFactor(nf);
    if (!skylineFactor.SolveCarried(solvedCases.data(), count)) skylineFactor.SolveSeveral(solvedCases.data(), count);

    solvedDisp.resize(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        SolvedCaseInto(Df, solvedCases, c, nf);
        CaseDisplacements();
        solvedDisp[static_cast<size_t>(c)] = nodeDisp;
    }
    FormMemberRows(first, solvedDisp);
    return count;
}

void CAnalysis::AppendCaseRightHandSides(int first, int count, std::vector<double>& cases, bool markers)
{
    for (int c = 0; c < count; ++c) {
        if (markers) WriteMarker("000006", "CalStaticLoadVector\n");
        CalStaticLoadVector(first + c);
        if (markers) WriteMarker("000007", "LoadMatCondense\n");
        LoadMatCondense();
        AppendSkylineRightHandSide(cases);
    }
}

bool CAnalysis::TakeCarriedRightHandSides(int first, int count, std::vector<double>& cases) const
{
    // Formed by PrepareCarriedCases from the loads as they still are: the same vectors again.
    if (first != 1 || !carriedCases.Given() || carriedCases.Count() != count ||
        carriedCases.Vectors().size() != static_cast<size_t>(nf) * static_cast<size_t>(count))
        return false;
    for (int c = 0; c < count; ++c) {
        WriteMarker("000006", "CalStaticLoadVector\n");
        WriteMarker("000007", "LoadMatCondense\n");
    }
    cases = carriedCases.Vectors();
    return true;
}

void CAnalysis::PrepareCarriedCases()
{
    const int count = std::min(kCasesSolvedTogether, nLoadCase);
    std::vector<double> cases;
    try {
        AppendCaseRightHandSides(1, count, cases, false);
    } catch (...) {
        return;
    }
    carriedCases.Give(std::move(cases), count);
}

void CAnalysis::TakeSolvedCase(int index)
{
    SolvedCaseInto(Df, solvedCases, index, nf);
    std::swap(nodeDisp, solvedDisp[static_cast<size_t>(index)]);
}

std::string CAnalysis::MemoryPrompt() const
{
    const double megabytes = EstimatedBytes() * 1e-6;
    // Condensed equations always take the full store, whatever nMode says.
    const std::string text = SkylinePath() ? "Skyline Solution 필용한 메모리:" : "필요한 메모리:";
    char buf[128];
    std::snprintf(buf, sizeof buf, " %14g MB입니다. \n해석을 수행하시겠습니까?", megabytes);
    return text + buf;
}

CAnalysis::RunPlan CAnalysis::PlanRun() const
{
    RunPlan plan;
    plan.path = na != 0 ? RunPlan::Path::Full : nMode != 0 ? RunPlan::Path::Skyline : RunPlan::Path::Band;
    // With no retained equation there is nothing to factorise or solve: every retained displacement
    // is 0 and the result writers still run.
    plan.solve = nf > 0;
    // Assembled alongside the element matrices, the stiffness is cleared by the assembly just ahead of
    // its elements, so that its first columns are final (and factorised) at once.
    plan.overlaps = kelo::AssemblyOverlap::Suits(*this);
    // Each pass over the skyline factor streams all of it from memory: a few cases share one, and
    // the factorisation carries the first few through the forward substitution as it goes.
    plan.casesTogether = plan.solve && plan.path == RunPlan::Path::Skyline && nLoadCase > 1;
    // Without condensed equations K stays as assembled until it is factorised.
    plan.stiffnessFilesTogether = na == 0;
    return plan;
}

// The threads one run starts beside its stages and the ends that let go of what they read, declared
// in the order they start: leaving the run by any way ends them in the reverse order.
struct CAnalysis::RunThreads {
    explicit RunThreads(CAnalysis& a)
        : writing(a.scratchWriter, kelo::WriterScope::End::Close), carryEnd{a}, orderEnd{a}
    {
    }
    // Every way out of the run lets the writer end first: its jobs read the stores in place.
    const kelo::WriterScope writing;
    struct CarryEnd {
        CAnalysis& a;
        ~CarryEnd()
        {
            a.skylineFactor.CarryForward(nullptr);
            a.carriedCases.Clear();
        }
    } carryEnd;
    // On the skyline path the assembly follows the element matrices, and the factorisation the
    // assembly, each on a thread of its own; leaving the run stops and joins them.
    std::optional<kelo::AssemblyOverlap> overlapping;
    // Columns of K final so far, for its text formatted ahead (with RunPlan::textAhead).
    std::shared_ptr<kelo::SharedProgress> finalColumns;
    // The profile-reducing order sought from the elements' equation lists beside the assembly.
    kelo::parallel::Beside<ElementOrder> orderFromElements;
    struct OrderEnd {
        CAnalysis& a;
        ~OrderEnd() { a.elementOrder = nullptr; }
    } orderEnd;
};

// What one run holds from its first stage to its end: its time points, its plan and its threads.
struct CAnalysis::RunState {
    RunClock clock;
    RunPlan plan;
    std::optional<RunThreads> threads; // from StartThreads to the end of the run
};

bool CAnalysis::Run()
{
    // Until the run returns normally, leaving it means a failure: no closing message then.
    announceEnd = false;
    profile::UseOneBlasThread();
    RunState run; // its threads end, in the reverse order of their start, however the run is left
    if (!ConfirmRun(run)) {
        announceEnd = true;
        return false;
    }
    CondenseParts(run);                      // superelements and substructures
    run.plan = PlanRun();                    // the path and the overlaps, decided once here
    StartThreads(run);                       // stores; the writer, page filler, assembly and order threads
    FormStiffness(run);                      // element matrices, K and M
    CondenseStiffness(run);                  // K's text and files to the writer; condensed equations
    FactoriseStiffness(run);                 // the factor of K on the plan's path
    SolveStaticCases(run);                   // displacements and static results, case by case
    if (analysisType != 0) RunDynamics(run); // modes, participation, time history, spectrum
    FinishRun(run);                          // timings; the result files take their names
    announceEnd = true;
    return true;
}

bool CAnalysis::ConfirmRun(RunState& run)
{
    run.clock.Mark(0);
    // No half band width belongs to the skyline store.
    const std::string counts = EquationCountLine(nf, na, nMode != 0 && na == 0 ? 0 : nb);
    WriteMarker("000000", counts);
    if (memoryLimitBytes > 0.0 && EstimatedBytes() > memoryLimitBytes) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The analysis needs an estimated %.0f MB, more than the %.0f MB it may use; it is not "
                      "started.",
                      std::ceil(EstimatedBytes() * 1e-6), std::floor(memoryLimitBytes * 1e-6));
        platform::Fail(text);
    }
    if (!messages.Confirm(MemoryPrompt())) return false;
    WriteMarker("000000-1", counts);
    return true;
}

void CAnalysis::CondenseParts(RunState& run)
{
    CondenseSuperElements();
    CondenseSubstructures();
    run.clock.Mark(1);
}

void CAnalysis::StartThreads(RunState& run)
{
    RunThreads& threads = run.threads.emplace(*this);
    RunPlan& plan = run.plan;
    WriteMarker("000001", "CalMemberPropMatrix\n");
    PrepareStiffnessStore(!plan.overlaps);
    PrepareFactorStore();
    if (plan.casesTogether) skylineFactor.CarryForward(&carriedCases);
    // There the text of K is also formatted as its columns become final, and its files are written
    // once the assembly has ended.
    plan.textAhead = plan.overlaps && K.Cols() == 1 && K.Rows() > 0 && scratchWriter.Start();
    if (plan.textAhead) threads.finalColumns = std::make_shared<kelo::SharedProgress>();
    if (plan.overlaps) {
        try {
            threads.overlapping.emplace(*this, threads.finalColumns);
        } catch (const std::system_error&) {
            // No thread to be had: the assembly and the factorisation run in turn, on this thread
            // (the assembly clears the stiffness left unset as it goes).
            plan.overlaps = plan.textAhead = false;
            threads.finalColumns.reset();
        }
    }
    if (threads.finalColumns)
        scratchWriter.Post([this, finalColumns = threads.finalColumns, diag = SkylineDiagonals()] {
            WriteStiffnessFilesAhead(K, diag, *finalColumns);
        });
    // Beside them, the profile-reducing order is sought from the elements' equation lists; one that
    // pays (SKY_FAC takes it) stops the factorisation in the equations' own order at once, which then
    // goes on in that order as the assembly goes on.
    // (Without a thread for it, SKY_FAC seeks its order itself.)
    if (plan.overlaps)
        threads.orderFromElements =
            kelo::parallel::Beside<ElementOrder>([this, early = &*threads.overlapping] { return OrderBeside(*early); },
                                                 kelo::parallel::Beside<ElementOrder>::kOwnThread);
    elementOrder = threads.orderFromElements.Valid() ? &threads.orderFromElements : nullptr;
}

void CAnalysis::FormStiffness(RunState& run)
{
    CalMemberPropMatrix();
    WriteMarker("000002", "CalGlobalStiffMassMatrix\n");
    if (run.threads->overlapping) run.threads->overlapping->FinishAssembly();
    else CalGlobalStiffMassMatrix();
    run.clock.Mark(2);
    if (run.plan.casesTogether) PrepareCarriedCases();
}

void CAnalysis::CondenseStiffness(RunState& run)
{
    // Without condensed equations K stays as assembled until it is factorised: "000ttt" is written
    // beside "000003" rather than after it.
    const bool stiffnessFilesTogether = run.plan.stiffnessFilesTogether;
    if (!run.plan.textAhead)
        scratchWriter.Post([this, stiffnessFilesTogether] {
            if (stiffnessFilesTogether) WriteStiffnessFiles(K);
            else WriteStiffnessText(kStiffnessText, K);
        });
    // The condensation replaces the stiffness store.
    if (na != 0 && nf != 0) scratchWriter.Wait();
    StaticCondense();
    WriteMarker("000004", "DynamicMatCondense\n");
    DynamicMatCondense();
    WriteMarker("000005", "BanFac\n");
    run.clock.Mark(3);
}

void CAnalysis::FactoriseStiffness(RunState& run)
{
    const RunPlan& plan = run.plan;
    if (!plan.stiffnessFilesTogether) scratchWriter.Post([this] { WriteStiffnessScratch(K); });
    if (plan.solve && KeepsStiffness()) keptStiffness = K;
    // The band and full factorisations work in place on the store the writer reads; SKY_FAC
    // factorises a copy.
    if (plan.path != RunPlan::Path::Skyline) scratchWriter.Wait();
    run.clock.Mark(4);
    if (plan.solve) {
        const char* failure = nullptr;
        switch (plan.path) {
        case RunPlan::Path::Full:
            if (Factor() < 0) failure = " Factor에서 죽었음.. ";
            break;
        case RunPlan::Path::Skyline:
            if (SKY_FAC(nf, K, MAXA, 0) == 0) failure = " SKY_FAC에서 죽었음. ";
            else PreparePanelStore();
            break;
        case RunPlan::Path::Band:
            if (BanFac() < 0) failure = " BanFac에서 죽었음.. ";
            break;
        }
        if (failure) {
            const std::string text = std::string(failure) + "\n" + EquationPlace(failedEquation) +
                                     ": the structure is a mechanism there (a part or a degree of freedom "
                                     "without stiffness, or a missing support)";
            messages.Show(text, platform::Buttons::OkCancel);
            throw CRunStopped(text);
        }
    }
    run.clock.Mark(5);
}

void CAnalysis::SolveStaticCases(RunState& run)
{
    const RunPlan& plan = run.plan;
    int solvedFirst = 0, solvedCount = 0;
    for (int i = 1; i <= nLoadCase; ++i) {
        if (plan.casesTogether) {
            if (i >= solvedFirst + solvedCount) {
                solvedFirst = i;
                solvedCount = SolveCasesTogether(i);
            }
            TakeSolvedCase(i - solvedFirst);
        } else {
            WriteMarker("000006", "CalStaticLoadVector\n");
            CalStaticLoadVector(i);
            WriteMarker("000007", "LoadMatCondense\n");
            LoadMatCondense();
            WriteMarker("000008", "Solver\n");
            if (!plan.solve) Df.Resize(nf, 1);
            else if (plan.path == RunPlan::Path::Full) FullSolve();
            else if (plan.path == RunPlan::Path::Skyline) SkySolve(nf, K, Rf, Df, MAXA);
            else BandSolve();
        }
        run.clock.Mark(6);
        if (plan.casesTogether) FinishStaticCase(i);
        else WriteStaticResults(i);
        run.clock.Mark(7);
        scratchWriter.Check();
    }
    std::vector<double>().swap(solvedCases);
    std::vector<CMatrix>().swap(solvedDisp);
    std::vector<MemberRows>().swap(memberRows);
    // The eigen stage works with the factor alone.
    skylineFactor.CarryForward(nullptr);
    carriedCases.Clear();
}

void CAnalysis::RunDynamics(RunState& run)
{
    RestoreStiffness();
    run.clock.Mark(8);
    if (nMode != 0) {
        // The participation takes the eigen stage's terms of M, which stays as it is in between.
        struct KeepMassTerms {
            CAnalysis& a;
            explicit KeepMassTerms(CAnalysis& analysis) : a(analysis) { a.keepEigenMassTerms = true; }
            ~KeepMassTerms()
            {
                a.keepEigenMassTerms = false;
                a.eigenMassTerms.reset();
            }
        } keep(*this);
        SkylineEigen();
        SkylineMassParticipation();
        run.clock.Mark(9);
        SkylineTimeHistory();
    } else {
        BandEigen();
        BandMassParticipation();
        run.clock.Mark(9);
        BandTimeHistory();
        ResponseSpectrum();
    }
    run.clock.Mark(10);
}

void CAnalysis::FinishRun(RunState& run)
{
    // A scratch file that could not be written fails the run before any result counts.
    scratchWriter.Wait();
    run.clock.Mark(11);
    WriteTimingFile(run.clock);
    CheckResultFiles();
    CommitResultFiles();
}

// Brings back the unfactorised stiffness: the copy the run kept, or the scratch file written before
// the factorisation.
void CAnalysis::RestoreStiffness()
{
    if (nf == 0) return;
    if (SkylinePath()) return; // SKY_FAC factorised a copy: K is still the assembled stiffness
    scratchWriter.Wait();      // "000ttt" in full, and K no longer read by the writer
    if (na != 0) {
        if (!keptStiffness.Empty()) K = std::move(keptStiffness);
        else K.ReadBinary(kStiffnessScratch);
    } else if (!keptStiffness.Empty()) {
        K.Resize(nf, nf);
        K.SetBanded(keptStiffness.Data(), nb);
    } else {
        K.Resize(nf, nf);
        K.ReadBanded(kStiffnessScratch, nb);
    }
    keptStiffness = CMatrix();
}

// A result file that could not be written in full is reported instead of being passed off as a result.
void CAnalysis::CheckResultFiles()
{
    const std::string base = ResultBase(inputPath);
    FilePtr* files[8] = {&dspFile, &frcFile, &strFile, &eigFile, &sbdFile, &spcFile, &ssdFile, &etrFile};
    for (int i = 0; i < 8; ++i) {
        std::FILE* f = files[i]->get();
        if (f && (std::fflush(f) != 0 || std::ferror(f)))
            platform::Fail("cannot write the result file \"" + base + kResultExtensions[i] + "\"");
    }
}
