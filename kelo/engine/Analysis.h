#pragma once
// The solver's central object: owns the whole model, every matrix and every open file of one run.
// Each stage is a member operation implemented in its own source file (Analysis*.cpp).
#include "kelo/core/CondensationFactor.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/ModelItem.h"
#include "kelo/core/ProfileSolver.h"
#include "kelo/core/Records.h"
#include "kelo/elements/ElementSet.h"
#include "kelo/elements/SubStructure.h"
#include "kelo/engine/Dynamics.h"
#include "kelo/engine/Recordsets.h"
#include "kelo/parallel/BackgroundWriter.h"
#include "kelo/parallel/Threads.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Messages.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CInputReader;
enum class IdKind;
namespace kelo {
class AssemblyOverlap;
class Progress;
} // namespace kelo
class TextWriter;

// A failure whose message the run has already shown with its own buttons (a failed factorisation):
// the program's shell ends the program with its exit code without showing the message again.
class CRunStopped : public platform::FatalError {
public:
    using platform::FatalError::FatalError;
};

// Closes a C stream when its owner goes.
struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Degree-of-freedom code row of one node: UX, UY, UZ, RX, RY, RZ.
using DofRow = std::array<int, 6>;
constexpr int kEliminatedDof = -999999;

// The model's elements are its ElementSet: `members`, `shells`, `q4Elements`, ... are the set's arrays.
class CAnalysis : public CModelItem, public kelo::ElementSet {
public:
    // Builds the whole model from the input file. Raises platform::FatalError (message naming the file,
    // line and problem) on any input error; shows messages through `messages`. `memoryLimitBytes` as
    // the member below: known while reading, so that copies whose element matrices alone pass it are
    // refused before they are made.
    explicit CAnalysis(std::string inputPath, platform::IMessages& messages = platform::Messages(),
                       double memoryLimitBytes = 0.0);
    ~CAnalysis() override;
    CAnalysis(const CAnalysis&) = delete;
    CAnalysis& operator=(const CAnalysis&) = delete;

    // Performs the solution; returns false when the user cancelled at the memory prompt.
    bool Run();

    // What a run does, decided once before its stages (Run): the factorisation's path and the work that
    // goes on beside the main thread. The threads a run has: the background writer and the page filler
    // (the whole run); with `overlaps`, the assembly, the factorisation following it and the search for
    // the equation order (joined when the factor is taken, by SKY_FAC); the stiffness text's helpers
    // (joined when "000003" is written); and, inside the kernels, the teams of the large factor's solves.
    struct RunPlan {
        enum class Path { Band, Full, Skyline };
        Path path = Path::Band;              // condensed equations: full; natural modes wanted: skyline
        bool solve = false;                  // retained equations to factorise and solve
        bool overlaps = false;               // assembled and factorised beside the element matrices (AssemblyOverlap)
        bool textAhead = false;              // the text of K formatted as its columns become final (with overlaps)
        bool casesTogether = false;          // load cases solved a few at a time through one pass of the factor
        bool stiffnessFilesTogether = false; // "000ttt" written beside "000003": K stays as assembled
    };
    // The plan of this model's run, its stores not yet prepared (textAhead is set once they are).
    RunPlan PlanRun() const;

    // Result base: the input path without its last extension (a dot in a directory name is no extension).
    static std::string ResultBase(const std::string& inputPath);
    void OpenResultFiles(const std::string& inputPath);
    // Text of the confirmation shown before the solution: the memory the run will take.
    std::string MemoryPrompt() const;
    // Bytes the run will hold at most: the program and the model as read, the stores, the condensed
    // blocks, the element and definition matrices, the largest transient of a condensation or of a
    // placement's assembly and, in dynamic runs, the mode shapes, iteration vectors and the
    // displacement history.
    double EstimatedBytes() const;
    // The estimate without the stiffness kept in memory (KeptStiffnessBytes).
    double RunBytes() const;
    // The part of RunBytes held before the first stage: the program (kProgramBytes) and the model as
    // read (the records of nodes, elements, loads, placements and definitions).
    double ModelBytes() const;
    // The program itself in a batch run: its code and libraries, the stacks of its threads and the
    // BLAS buffers (a run of a frame of a few members peaks at 23 MB).
    static constexpr double kProgramBytes = 32e6;
    // While reading: fails when the element matrices (MatrixBytes) of the elements read so far plus
    // `more` elements of class E alone pass memoryLimitBytes (the run would be refused anyway).
    template <class E>
    void CheckElementMemory(double more) const
    {
        CheckElementBytes(MatrixBytes() + more * kMatrixBytes<E>);
    }
    // Bytes of the unfactorised band or full stiffness a dynamic run keeps beside its factor instead
    // of reading it back from "000ttt"; kept only while the estimate with it stays within the limit.
    double KeptStiffnessBytes() const;
    bool KeepsStiffness() const;
    // Brings back the unfactorised stiffness for the dynamic analyses: from keptStiffness when the run
    // kept it, otherwise from the scratch file. The skyline store is factorised apart and stays as
    // assembled.
    void RestoreStiffness();

    // Fails when a result file could not be written in full.
    void CheckResultFiles();

    // ---- reading (input reader and section readers) ----
    void ReadInput();
    void ReadControlData();
    void ReadNodeCoordinates();
    void ReadMaterial();
    void ReadSection();
    void ReadMemberData();
    void ReadRestraintData();
    void ReadSpringData();
    void ReadSpringMember();
    void ReadMassData();
    void ReadNodeLoad();
    void ReadMemberLoad();
    void ReadTimeHistory();
    void ReadTimeFunction();
    void ReadDynamicNode();
    void ReadGroundAccel();
    void ReadSpectrum();
    void ReadShellData();
    void ReadQ4EleData();
    void ReadCutOffShellData();
    void ReadBaseShearWall();
    void ReadBaseCutoffShearWall();
    void ReadMemberEndRelease();
    void ReadConstraintData();
    void ReadAssignSubstructure();
    void ReadDefineSubstructure();
    void ReadDefineSuperElement();
    int FindNodeByCoord(double x, double y, double z) const;
    // How many records of `kind` the model holds so far (what the input reader checks ids against).
    std::size_t RecordCount(IdKind kind) const;
    // Id of the node at (x, y, z) within 0.0001 per axis, appending a new node there when none exists
    // (the rule of shifted element and placement copies).
    int FindOrAppendNode(double x, double y, double z);
    void UpdateCounts();

    // ---- numbering and storage profiles ----
    void NumberEquations();
    void ComputeBandWidth();
    void BuildSkyline();
    // Element degree-of-freedom list: appends the codes of the given 1-based nodes in node order,
    // `perNode` per node (6; 5 for the Q4 element in assembly); for a constraint slave the flagged
    // DOFs carry the master's codes. An id outside the node table raises platform::FatalError.
    void AppendElementDofs(const int* nodeIds, int count, int perNode, std::vector<int>& out) const;
    std::vector<int> ElementDofs(std::initializer_list<int> nodeIds, int perNode = 6) const;
    // Calls visit(list) with the six-per-node DOF list of every element (ForEachKind's order) and then
    // of every placement.
    void ForEachElementDofList(const std::function<void(const std::vector<int>&)>& visit) const;
    // Profile of one element DOF list: the largest |a - b| over its retained equations and restrained
    // DOFs (equation 0), and the skyline heights (index = equation) that it raises.
    static int DofListSpan(const std::vector<int>& list);
    static void RaiseSkylineHeights(const std::vector<int>& list, std::vector<long>& heights);
    // Fails when a member's offset node (NA not N1, NB not N2) is used by anything else.
    void CheckOffsetNodesCarryNothingElse() const;
    // Position of the constraint record whose slave is the node (first such record), -1 for none.
    int SlaveConstraintOf(int nodeId) const;
    // The constraint records whose slave is one of the nodes, each once and in list order, found
    // through the slave index (what an element or placement needs of the whole list).
    std::vector<CConstraint> ConstraintsOfSlaves(const std::vector<int>& nodeIds) const;
    // The retained stiffness lives in the skyline store: field 5 not 0 and no condensed equations
    // (condensed equations always take the full store).
    bool SkylinePath() const { return nMode != 0 && na == 0; }

    // ---- substructures ----
    void CondenseSuperElements();
    void CondenseSubstructures();

    // ---- element matrices, assembly, condensation ----
    void CalMemberPropMatrix();
    // With `formed` the element matrices are formed on another thread meanwhile, and `columns`
    // learns how many leading columns of K are final as the elements go in (see kelo::AssemblyOverlap);
    // `assembled` is told the count of elements added after each one, and how many leading columns
    // of K are then final (as `columns` counts them).
    void CalGlobalStiffMassMatrix(kelo::Progress* formed = nullptr, kelo::Progress* columns = nullptr,
                                  const std::function<void(long, int)>* assembled = nullptr);
    // For each element in the order they are formed and added (ForEachElementKind), the lowest retained equation
    // (1-based) that it or anything added after it into K reaches; nf + 1 for none. One entry more, for what comes
    // after the elements.
    std::vector<int> LowestEquationsToCome() const;
    // The profile-reducing order of the skyline store sought from the elements' equation lists alone
    // (profile::ProfileOrderOfLists), with the tops of its columns: Run seeks it beside the element
    // matrices, and SKY_FAC takes it, when it is there, instead of seeking one from K. No order when
    // none pays or a list names a node that does not exist. `pays` is called as soon as an order is
    // known to be found (ProfileOrderOfLists). With an order, also the pairs it was sought over and,
    // for each column in it, how many elements (in the order CalGlobalStiffMassMatrix adds them) make
    // that column and those before it final in K (INT_MAX: only the end of the assembly does).
    struct ElementOrder {
        std::vector<int> order, tops;
        std::vector<int> needs;
        profile::ListCouplings couplings;
    };
    ElementOrder OrderFromElements(const std::function<void()>* pays = nullptr) const;
    // The order from the elements sought beside the assembly `early` (Run): the factorisation there in
    // the equations' own order is stopped as soon as an order is known to pay, and the order is handed
    // to it, to be factorised in as the assembly goes on. No order when the search fails.
    ElementOrder OrderBeside(kelo::AssemblyOverlap& early) const;
    // SkylineFactor::Factorise of K as numbered into skylineFactor while K is still being assembled,
    // column by column as `columns` counts them final; -1 when stopped or when K is not in shape.
    int FactoriseFollowing(kelo::Progress& columns);
    // 0-based positions of the diagonal terms of the skyline store's columns (MAXA).
    std::vector<long> SkylineDiagonals() const;
    // Makes the stiffness store (and in a dynamic run the mass store) ahead of the element matrices,
    // cleared; CalGlobalStiffMassMatrix assembles into them instead of making others. Nothing else
    // reads or frees them before.
    // With `clearStiffness` false a large stiffness store is left as it comes (only its pages are
    // filled): the assembly clears it itself, column range by column range, just ahead of
    // the first element reaching it (stiffnessUnset).
    void PrepareStiffnessStore(bool clearStiffness = true);
    void AddSprings();
    void AddSpringMembers();
    void AddMasses();
    // Constraint record whose slave is `node` (1-based id): returns its six flags and sets `master`
    // and the 6 x 6 rigid-link matrix C (slave force -> master force); nullptr and master 0 otherwise.
    const std::array<int, 6>* GetConstraint(int node, int& master, CMatrix& C) const;
    void StaticCondense();
    void DynamicMatCondense();
    void LoadMatCondense();

    // ---- factorisation and solution ----
    int BanFac();
    int Factor();
    void BandSolve();
    void FullSolve();
    // Skyline store (positions from MAXA): stiffness and mass terms of the upper triangle, mass read-back.
    void SKY_CAL_GSTIFF(int ir, int ic, double value);
    void SkyAddMass(int ir, int ic, double value);
    void SkyGet(int i, int j, double& out) const;
    // Factorises a copy of the skyline store `a` (K = U^T D U) into skylineFactor, in a profile-reducing
    // equation order where that pays; `a` keeps the assembled terms. 1, or 0 at the first
    // non-positive (or mechanism) pivot.
    int SKY_FAC(int n, CMatrix& a, const CMatrix& maxa, int flag = 0);
    // On the skyline path, makes skylineFactor's store for as many terms as the stiffness store holds,
    // its pages filled.
    void PrepareFactorStore();
    // In a dynamic run, makes the store of the factor's solve panels after SKY_FAC, its pages filled.
    void PreparePanelStore();
    // d = K^-1 r with skylineFactor (`a` and `maxa` are not read: the factor holds its own store).
    int SkySolve(int n, const CMatrix& a, const CMatrix& r, CMatrix& d, const CMatrix& maxa);
    // Fails unless skylineFactor holds a factor of n equations.
    void RequireSkylineFactor(int n) const;
    // Rf (checked to be nf x 1) appended to `cases`, for a solve of several right-hand sides.
    void AppendSkylineRightHandSide(std::vector<double>& cases) const;
    // The right-hand sides of `count` load cases from `first`, case after case, onto `cases`; with
    // `markers` each stage writes its marker as it goes.
    void AppendCaseRightHandSides(int first, int count, std::vector<double>& cases, bool markers);
    // The right-hand sides of cases first.. first + count - 1 from carriedCases, with the markers their
    // forming writes; false when they are not the ones carried.
    bool TakeCarriedRightHandSides(int first, int count, std::vector<double>& cases) const;
    // Forms the right-hand sides of the first load cases solved together into carriedCases, without
    // the stage markers; a failure is left to the solve, which raises it in its turn.
    void PrepareCarriedCases();
    // Judges the pivots of the factorisation `routine` against the diagonal held before it: the first
    // mechanism pivot becomes failedEquation (when before the kernel's own failure); weak pivots give
    // one warning naming the first of them.
    void JudgePivots(const char* routine, const std::vector<double>& diagonal, const std::vector<double>& pivots);
    // "equation 3 (node 2, UX)" for a retained equation.
    std::string EquationPlace(int equation) const;

    // ---- static load cases and results ----
    void CalStaticLoadVector(int loadCase);
    // On the skyline path without condensed equations, load cases from `first` on (at most
    // kCasesSolvedTogether) are loaded as the case loop loads them, markers included (the first ones are
    // taken from carriedCases, loaded already), solved with one pass over skylineFactor, their node
    // displacements and their member rows formed (FormMemberRows); kept in solvedCases and
    // solvedDisp. Returns how many.
    int SolveCasesTogether(int first);
    // Case `index` of the last SolveCasesTogether into Df and nodeDisp.
    void TakeSolvedCase(int index);
    static constexpr int kCasesSolvedTogether = 8;
    // Solves the case's results and writes them to ".dsp", ".frc" and ".str": CaseDisplacements,
    // FormMemberRows, FinishStaticCase.
    void WriteStaticResults(int loadCase);
    // nodeDisp (and Da) from Df; the result arrays shaped.
    void CaseDisplacements();
    // The case's checks, shell results, blocks of the result files and substructure results, from
    // nodeDisp; its member rows are those the last FormMemberRows formed.
    void FinishStaticCase(int loadCase);
    void Sub_DispResult(int loadCase);
    // shellForce (24 node forces per shell) and each shell's stress, from nodeDisp.
    void CalShellForces();
    void CalShellStresses();

    // The member rows of ".frc" of one load case, or the case's failure (an end force that is not a
    // number).
    struct MemberRows {
        std::string text, failure;
    };
    // The member rows of load cases firstCase, firstCase + 1, ... into memberRows, from their node
    // displacements (one per case, as CaseDisplacements leaves it): the end forces with the case's
    // fixed-end forces, checked and formatted. Each member's matrices are fetched once for all the cases.
    void FormMemberRows(int firstCase, std::span<const CMatrix> disp);

    // The printed values of one static load case but its member rows.
    struct StaticCaseRows {
        int loadCase = 0;
        std::string lengthUnit, forceUnit;
        CMatrix nodeDisp, shellForce;
        std::vector<int> shellNodes;     // N1, N2, N3, N4 of each shell
        std::vector<double> shellStress; // per shell, the nine ".str" rows of three stresses
    };
    StaticCaseRows CaseRows(int loadCase) const;
    // The case's blocks of ".dsp", ".frc" and ".str" as text, but for the member rows of ".frc", which
    // come between frcHead and frcTail.
    struct StaticCaseText {
        int loadCase = 0;
        std::string dsp, frcHead, frcTail, str;
    };
    static StaticCaseText FormatStaticRows(const StaticCaseRows& rows);
    // The case's blocks appended to ".dsp", ".frc" and ".str", with its member rows, flushed; a file
    // that cannot be written fails naming it. Member rows that failed fail the case (nothing written
    // counts: the result files are committed only at the end of the run).
    void WriteStaticText(const StaticCaseText& text, const MemberRows& rows) const;
    // Shell rows of ".frc" (four force rows per shell) and ".str" (nine stress rows per shell).
    static void PrintShellForceRows(TextWriter& out, const StaticCaseRows& rows);
    static void PrintShellStressRows(TextWriter& out, const StaticCaseRows& rows);

    // ---- dynamics ----
    void BandEigen();
    void SkylineEigen();
    void BandMassParticipation();
    void SkylineMassParticipation();
    void BandTimeHistory();
    void SkylineTimeHistory();
    // Per load record: integrates every mode of the path under the modal loads P (one per mode) scaled
    // by the curve, and adds Phi Q to thistResult.
    void BandModalResponse(const CMatrix& P, const dynamics::TimeCurve& curve, int nstep, double dt, double damp);
    void SkylineModalResponse(const CMatrix& P, const dynamics::TimeCurve& curve, int nstep, double dt, double damp);
    void WriteTimeHistory();
    // 1 when a spectrum was computed, 0 otherwise (time history selected, no SPECTRUM, or skipped).
    int ResponseSpectrum();
    // Subspace iteration on the skyline stores in the diagonal-first layout: column j (1-based) holds
    // its diagonal at addr(j) and the terms above it, upwards, up to addr(j+1) - 1. With storeOrder
    // the stores hold the same columns in the same places in store order instead (rows ascending, the
    // diagonal last at addr(j+1) - 1); the iteration, its files and its results are the same. Failures
    // raise platform::FatalError with a message naming the cause.
    void SubspaceIteration(CMatrix& A, CMatrix& B, const CMatrix& addr, CMatrix& R, CMatrix& EIGV, int n, int nwk,
                           int nwm, int p, double rtol, int q, int nitem, bool storeOrder = false);
    // In-place L D L^T factorisation; 0, or the 1-based equation of the first non-positive pivot.
    int SkyDecompose(CMatrix& A, const CMatrix& addr, int n);
    // V := A^-1 V for every column of the n x m matrix V, with A factorised by SkyDecompose.
    void SkyReduceBack(const CMatrix& A, CMatrix& V, const CMatrix& addr, int n);
    // T := B V for every column of V; with nwm <= n, B is the diagonal B(1..n).
    void SkyMultiply(CMatrix& T, const CMatrix& B, const CMatrix& V, const CMatrix& addr, int n, int nwm);
    // Solves AR x = lambda BR x (packed upper triangles, row by row); X columns BR-orthonormal. false
    // when a diagonal term is not positive or a rotation has no real solution.
    bool GeneralizedJacobi(CMatrix& AR, CMatrix& BR, CMatrix& X, CMatrix& EIGV, CMatrix& D, int q, int nwa, double tolj,
                           int nsmax);
    void ScaleModesToUnitMax();
    void WriteModeShapes();
    void MassNormalizeModes();
    // "node 3, UY" for a retained equation number; empty when no node carries it.
    std::string DescribeEquation(int equation) const;

    // The result files are written under these temporary names and take their own names only when
    // the run has succeeded (CommitResultFiles); until then the result files stay empty.
    struct PendingFiles {
        std::vector<std::string> paths;
        PendingFiles() = default;
        PendingFiles(const PendingFiles&) = delete;
        PendingFiles& operator=(const PendingFiles&) = delete;
        ~PendingFiles(); // removes the files still listed (also when the constructor fails)
    };
    void CommitResultFiles();

private:
    // CheckElementMemory's test of the element matrices' bytes.
    void CheckElementBytes(double bytes) const;

    // ---- the stages of Run, in their order; each takes the run's state ----
    struct RunThreads; // the threads a run starts beside its stages, ended when the run is left
    struct RunState;   // one run's time points, plan and threads
    // Writes the equation counts; refuses a run past the memory limit; false when the user declines
    // at the memory prompt.
    bool ConfirmRun(RunState& run);
    // Condenses the superelements and substructures into the structure's equations.
    void CondenseParts(RunState& run);
    // Prepares the stiffness and factor stores and starts the threads the plan has beside the stages.
    void StartThreads(RunState& run);
    // Forms the element matrices and assembles K and M (beside them with the plan's overlaps).
    void FormStiffness(RunState& run);
    // Hands K's text and files to the writer; condenses the static and dynamic equations.
    void CondenseStiffness(RunState& run);
    // Keeps what the dynamics need of K and factorises it on the plan's path; a mechanism stops the run.
    void FactoriseStiffness(RunState& run);
    // Solves each load case and writes its static results, in the order of the cases.
    void SolveStaticCases(RunState& run);
    // The eigen analysis, mass participation, time history and response spectrum.
    void RunDynamics(RunState& run);
    // Waits for the scratch files, writes the timings and gives the result files their names.
    void FinishRun(RunState& run);

    // ======== The state of a run, by the stage that owns it, in the order of the stages ========
    // What the stages hand on to each other and to the callers is public; what a stage keeps to itself
    // while it works (its threads, stores and hand-overs between threads) is private.

    // The assembly overlap runs the assembly and the factorisation on threads of their own.
    friend class kelo::AssemblyOverlap;
    // Tests of single stages set and inspect the private state (defined with the tests).
    friend struct CAnalysisTestAccess;

public:
    // ---- run context: what the run is given, and its background threads ----
    // A run whose estimate is above this many bytes is refused before it starts (0: no limit).
    double memoryLimitBytes = 0.0;
    std::string inputPath;
    platform::IMessages& messages;

private:
    // The run's background threads (what a run starts beside them: RunPlan, RunThreads).
    // Writes the scratch files ("000003", "000ttt", "000mmm", "NSTIF") while the run goes on. A job
    // reads its matrix in place: the matrix is not changed until scratchWriter.Wait() has returned.
    // Run ends every way out with Close; a failed file is raised by Wait before the results count.
    kelo::BackgroundWriter scratchWriter;
    // Cleared while Run is under way: a run left by a failure closes its files without the closing message.
    bool announceEnd = true;
    // One analysis per working directory: its scratch and marker files have fixed names.
    platform::DirectoryLock runLock;

public:
    // ---- reading: the model as the input file gives it (ReadInput and the section readers) ----
    int printFlag = 1;
    std::string lengthUnit;
    std::string forceUnit;

    // Recordsets of the relational schema (never opened).
    CControlSet controlSet;
    CNodeSet nodeSet;
    CMaterialSet materialSet;
    CSectionSet sectionSet;
    C1DeleSet deleSet;
    CColumnSet columnSet;
    CGirderSet girderSet;
    CReleaseSet releaseSet;
    CSpringSet springSet;
    CSpringMemSet springMemSet;
    CMassSet massSet;
    CNodeLoadSet nodeLoadSet;
    C1DeleLoadSet deleLoadSet;
    CNodeDsp nodeDsp;
    CThistSet thistSet;
    CTfuncSet tfuncSet;
    CDynNodeLoadSet dynNodeLoadSet;
    CGrndAccLoadSet grndAccLoadSet;
    CSpecSet specSet;

    std::vector<CNode> nodes;
    std::vector<CMaterial> materials;
    std::vector<CSection> sections;
    std::vector<CSpring> springs;
    std::vector<CMass> masses;
    std::vector<CNodeLoad> nodeLoads;
    std::vector<CMemberLoad> memberLoads;
    std::vector<CThist> thists;
    std::vector<CTfunc> tfuncs;
    std::vector<CDynNodeLoad> dynNodeLoads;
    std::vector<CGrndAccLoad> grndAccLoads;
    std::vector<CSpec> specs;
    std::vector<CConstraint> constraints;
    std::vector<CSubAssInfo> subAssInfos;
    std::vector<CSubStr> subStrs;
    std::vector<CSupEle> supEles;

    int nNode = 0, nMember = 0;
    int nMaterial = 0, nSection = 0;
    int nLoadCase = 0;
    int nMass = 0, nSpring = 0, nSpringMember = 0;
    int nNodeLoad = 0, nMemberLoad = 0;
    int analysisType = 0;
    int thistFlag = 0;
    int nTfunc = 0;
    int nMode = 0;
    int controlLine = 0; // input line of CONTROL DATA's values (the time-history selector)

private:
    FilePtr inputFile;
    std::string inputStamp; // the stamp of the input's bytes (formats/ResultStamp.h), written after the results
    std::unique_ptr<CInputReader> reader; // live while the input is read

public:
    // ---- numbering and storage profiles (NumberEquations, ComputeBandWidth, BuildSkyline) ----
    std::vector<DofRow> dofTable; // empty until RESTRAINT DATA or numbering fills it
    int na = 0;                   // condensed equations
    int nf = 0;                   // retained equations
    int nb = 0;                   // half band width, diagonal included (nf in the full store)
    CMatrix MAXA;                 // the skyline store's column positions (BuildSkyline)

private:
    std::vector<int> slaveConstraint; // per node: SlaveConstraintOf, filled by NumberEquations

public:
    // ---- element matrices and assembly (CalMemberPropMatrix, CalGlobalStiffMassMatrix) ----
    CMatrix K, M;

private:
    // Raised by CalMemberPropMatrix with the count of element matrices formed, when set.
    kelo::Progress* formedElements = nullptr;
    // The assembly and the factorisation in the equations' own order started with the element
    // matrices (Run), when they were.
    kelo::AssemblyOverlap* overlap = nullptr;
    // The search for the order from the elements beside the assembly (Run, OrderBeside), when started.
    kelo::parallel::Beside<ElementOrder>* elementOrder = nullptr;
    // The stores made ahead of the element matrices (PrepareStiffnessStore).
    bool stiffnessStorePrepared = false;
    bool stiffnessUnset = false;

public:
    // ---- condensation (StaticCondense, DynamicMatCondense, LoadMatCondense) ----
    CMatrix Kaf, Kaa;
    CMatrix Maf, Maa;
    CMatrix T; // Kaa^-1 Kaf

private:
    kelo::CondensationFactor kaaFactor; // Kaa factorised by StaticCondense (Kaa is then released)

private:
    // ---- factorisation (BanFac, Factor, SKY_FAC) ----
    // The factor of the last SKY_FAC; the subspace iteration starts from it instead of factorising the
    // same stiffness again, and empties it when done.
    profile::SkylineFactor skylineFactor;
    // The first load cases solved together, handed to the skyline factorisation before or while it
    // runs, which carries them through the forward substitution as it goes.
    profile::ForwardCases carriedCases;
    // Equation (1-based) at which the last BanFac, Factor or SKY_FAC failed; 0 after a success. A
    // pivot that kept almost none of its equation's diagonal (a mechanism) fails like a negative one.
    int failedEquation = 0;
    // The unfactorised stiffness kept for the dynamic analyses (KeepsStiffness, RestoreStiffness).
    CMatrix keptStiffness;

public:
    // ---- static load cases and their results (CalStaticLoadVector to WriteStaticResults) ----
    CMatrix Pf, Pa, Rf, Df, Da;
    CMatrix nodeDisp, restrainedLoad;
    CMatrix shellForce;

private:
    // The cases of the last SolveCasesTogether.
    std::vector<double> solvedCases; // nf displacements per case, case after case
    std::vector<CMatrix> solvedDisp;
    // The member rows of the last FormMemberRows, from case memberRowsFirstCase on.
    std::vector<MemberRows> memberRows;
    int memberRowsFirstCase = 0;

public:
    // ---- dynamics (eigen analysis, mass participation, time history, response spectrum) ----
    CMatrix Phi, eigenValues, omega;
    std::vector<int> eigenOrder;
    CMatrix partFactorX, partFactorY, partFactorZ, partRatioX, partRatioY, partRatioZ;
    CMatrix thistResult;
    // Requested dynamic analyses (time history, spectrum directions) skipped with a message; the
    // other results stay valid. The batch program ends such a run with kExitSkipped.
    int skippedAnalyses = 0;
    // Time-function data per time function (index = position - 1), loaded by the dynamic analyses;
    // the load and spectrum records borrow pointers into them.
    std::vector<dynamics::TimeCurve> curves;

private:
    // Set by SubspaceIteration: whether its mass has a term off the diagonal that is not 0.
    bool subspaceMassCoupled = true;
    // The terms of M that SkylineEigen's normalisation multiplies with (built from the diagonal alone
    // when the iteration found M lumped), kept for the one SkylineMassParticipation that Run makes
    // right after it when keepEigenMassTerms is set: within Run nothing changes M in between.
    std::shared_ptr<const void> eigenMassTerms;
    bool keepEigenMassTerms = false;
    // Starting vectors of the subspace iteration without their pseudo-random components (only the last
    // vector gets them), also on the restart: for tests of what the Sturm sequence check catches.
    bool subspacePlainStart = false;

public:
    // ---- result files (OpenResultFiles; every stage writes its own; CommitResultFiles names them) ----
    FilePtr dspFile, frcFile, strFile, eigFile, sbdFile, spcFile, ssdFile, etrFile;
    PendingFiles pendingResults;
};

// Eigen decomposition of the symmetric n x n matrix A (destroyed): Householder tridiagonalisation and
// the implicit QR iteration with Wilkinson shifts. Z receives the orthonormal eigenvectors as columns,
// eigenvalues (n x 1) the eigenvalues in the same order, unsorted. Returns 0, or the 1-based position of
// the eigenvalue that did not converge within 30 sweeps.
// Stops the run before a scratch file of `bytes` is written when the working directory's file system
// has less room than that (the file is named in the message).
void RefuseScratchWithoutRoom(const char* name, double bytes);
// Removes the file `name` (not a folder) before a file of that name is written again: a new file
// rather than an emptied one, since emptying a file that still has contents makes the file system flush
// the new contents when the file is closed, and wait for the old ones.
void RemoveForRewrite(const char* name);

int HouseholderQR(int n, CMatrix& A, CMatrix& eigenvalues, CMatrix& Z);
// order[m] (m = 0..n-1) = 1-based index of the (m+1)-th smallest eigenvalue; equal values: the higher
// index first.
void SortEigenvalues(int n, CMatrix eigenvalues, std::vector<int>& order);
