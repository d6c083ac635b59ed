#pragma once
// The modeller's readers of the solver's result files and the hand-over of one super element to the
// outside super-element post-processor:
//   ".dsp"  the first load case's displacements, put on the plan points and slab corners;
//   ".eig"  the periods (m_period) and one column of the mode-shape matrix, handed to the analysis
//           nodes by the solver's rule for which degrees of freedom have a row, then to the model;
//   ".etr"  one super-element placement's block, copied into "BEXIL_Input.etr" beside a
//           self-contained model of that super element, "BEXIL_Input".
// Every reader opens only a regular file (a pipe is refused, never waited on), reads nothing unless
// the solver's stamp says that the results are of the "Kelo_Input" now in the folder and, when the
// window has written one (EstViewState::m_writtenInput), of the input it wrote last, takes lines
// whole (bounded), numbers in the "C" locale (finite, within float), refuses a block with a row that
// does not read, a row too many or too few for the model, or a file cut inside it, reads a unit into
// locals before the model is touched, and names file, line and problem when it refuses a file.
// Messages go through the sink handed in. No Qt, no GL; the view redraws and interpolates the
// openings after.
#include "formats/ResultFiles.h"
#include "platform/Messages.h"
#include "pradel/doc/SixValues.h"

#include <array>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

class CPradelDoc;
struct EstViewState;

namespace results {

inline constexpr const char* kDisplacementFile = "Kelo_Input.dsp";
inline constexpr const char* kEigenFile = "Kelo_Input.eig";
inline constexpr const char* kStressFile = "Kelo_Input.etr";
inline constexpr const char* kSuperElementInputFile = "BEXIL_Input";
inline constexpr const char* kSuperElementResultsFile = "BEXIL_Input.etr";

inline constexpr const char* kNoDisplacementFile = "변위 출력화일을 찾을 수 없습니다.";
inline constexpr const char* kNoEigenFile = "고유치해석 화일을 찾을 수 없습니다.";
inline constexpr const char* kNoModeShape = "모드 쉐입 데이터가 읽히지 않았습니다.";
inline constexpr const char* kNoStressFile = "전체구조물 응력분포 출력화일을 찾을 수 없습니다.";
// A refused result file (the detail names file, line and problem).
inline constexpr const char* kBadResultFile = "해석 결과 화일을 읽을 수 없습니다.";
// The result files were not computed from the "Kelo_Input" now in the folder (the detail names the
// file and the reason): the stamp the solver leaves beside them (formats/ResultStamp.h) is missing,
// damaged or of another input.
inline constexpr const char* kResultsNotOfInput =
    "현재 해석 입력파일의 해석 결과가 없습니다. 먼저 해석을 실행하십시오.";
// The hand-over files could not be written, or the picked wall's block is not in the stress file.
inline constexpr const char* kCannotWriteHandOver = "슈퍼요소 후처리 입력파일을 저장할 수 없습니다.";
inline constexpr const char* kNoStressBlock = "선택한 슈퍼요소의 응력 결과를 찾을 수 없습니다.";

// Lines of a result file (formats/ResultFiles.h): counted, bounded in length, "\r\n" read as "\n".
class ResultLines : public formats::ResultLines {
public:
    static constexpr size_t kMaxLine = 1 << 20;
    ResultLines(std::istream& in, std::string name) : formats::ResultLines(in, std::move(name), kMaxLine) {}
};

// Stores six values (per-axis order, as SixValues keeps them) at the node position (x, y, z): in the
// first corner at exactly that position of the first slab record that has one, and in the first plan
// point at exactly that position. Exact float comparison, as every match of the model.
void TransferToModel(CPradelDoc& doc, float x, float y, float z, const SixValues<float>& values);

// ---- Displacements ----

struct DisplacementRow {
    int node = 0;
    SixValues<double> value;
};

// The rows of the first load case (formats::ReadDisplacementCase): after its case line, header and
// dash line, one row " id ux uy uz rx ry rz" per node, in node order, up to the case's "=" line. No
// rows when the file has no load case. Nothing on a refused file, with the reason in error.
std::optional<std::vector<DisplacementRow>> ParseDisplacements(ResultLines& lines, size_t nodes, std::string& error);

// Reads folder/kDisplacementFile into the model: each row whose number is an analysis node's id goes
// to the model at that node's position; state.m_maxDisp grows to the largest translation read. False
// (with a message, nothing changed) when the file is missing, not of the input, refused or holds no
// load case.
bool ReadDisplacements(CPradelDoc& doc, EstViewState& state, const std::filesystem::path& folder,
                       platform::IMessages& msgs = platform::Messages());

// ---- Periods and mode shapes ----

// The period rows " mode angular cyclic period" from the current line on, up to a blank line or the
// end of the file (at most kMaxModes). The period is the row's fourth word. Nothing, with the reason
// in error, when a row does not read or the modes are out of order.
inline constexpr size_t kMaxModes = 100000;
std::optional<std::vector<double>> ReadPeriods(ResultLines& lines, std::string& error);

// Column `mode` (1-based) of the mode-shape matrix from its column-number line on: one value per row
// "<n>자유도 v1 v2 ..." (n = 1, 2, ...; one value per column), up to the line holding "END". At most
// maxRows + 1 values are taken, so that a column too long shows. Empty when the matrix has no such
// column. Nothing, with the reason in error, when a row does not read or the file ends before "END".
std::optional<std::vector<double>> ReadModeShapeColumn(ResultLines& lines, int mode, size_t maxRows,
                                                       std::string& error);

struct EigenResults {
    std::optional<std::vector<double>> periods; // set when the mode table was found
    bool hasMatrix = false;                     // the mode-shape banner was found
    std::vector<double> column;
};

// The whole ".eig" walk: lines holding "--" are passed over; after the line holding "angular" one
// line is dropped and the periods read; after "Mode Shape Matrix" one line is dropped and the column
// of `mode` read, and reading stops. Nothing on a refused file, with the reason in error.
std::optional<EigenResults> ParseEigenFile(ResultLines& lines, int mode, size_t maxRows, std::string& error);

// The degrees of freedom that have a row of the mode-shape matrix, in the solver's order: per
// analysis node in array order, UX, UY, UZ, RX, RY, RZ with restraint code -1 and not tied to a
// master by a constraint (a slave with that flag set). Pairs of node position and degree of freedom.
std::vector<std::pair<size_t, Dof>> ModeShapeDofs(const CPradelDoc& doc);

// Reads folder/kEigenFile: doc.m_period becomes the square root of the sum of the squared periods
// read; the column of `mode` is handed to the analysis nodes' results (ModeShapeDofs) and then
// copied to the model. A missing file or one not of the input, a missing column, a column longer or
// shorter than ModeShapeDofs, or a refused file shows its message and changes no node result (the
// periods may have been taken).
bool ReadModeShapes(CPradelDoc& doc, const EstViewState& state, int mode, const std::filesystem::path& folder,
                    platform::IMessages& msgs = platform::Messages());

// Each analysis node's results, narrowed to float, to the model at its position.
void CopyNodeResultsToModel(CPradelDoc& doc);

// ---- Hand-over of one super element ----

// The text of "BEXIL_Input" for super element `selected` (the tree's m_nSelectedItem): its own mesh
// (or, for a number above the last own mesh, the first mesh of that number) as a self-contained
// model. Nothing when no mesh matches.
std::optional<std::string> EncodeSuperElementInput(const CPradelDoc& doc, int selected);

// Writes folder/kSuperElementInputFile whole (through a temporary); false with a message when no
// mesh matches or the file cannot be written.
bool WriteSuperElementInput(const CPradelDoc& doc, const EstViewState& state, const std::filesystem::path& folder,
                            platform::IMessages& msgs = platform::Messages());

struct StressBlockKey {
    int placement = 0;      // S: the storey's wall placement id in the stress file
    int superElementAt = 0; // A: 1-based position of the super-element placement in the substructure
};

// The block of the picked wall (state.m_nPickedName) for super element state.m_nSelectedItem:
// nothing when a lookup fails (no panel, no storey at its top, no placement, no substructure, no
// matching super-element placement).
std::optional<StressBlockKey> LocateStressBlock(const CPradelDoc& doc, const EstViewState& state);

// From just after the matched placement header: reads this placement's block
// (formats::ReadPlacementBody), finds super-element placement `superElementAt` in it and gives the
// text of "BEXIL_Input.etr" with it. Nothing when the block has no such placement, that placement has
// another number of shells than `shells` (the super element's mesh), the block is malformed or the
// file ends inside it; the reason in error.
std::optional<std::string> WriteSuperElementResults(ResultLines& lines, int placement, int superElementAt,
                                                    size_t shells, std::string& error);

// Finds the picked wall's placement in folder/kStressFile and writes folder/kSuperElementResultsFile
// whole. False with a message when the stress file is missing, not of the input or refused, the block
// is not there or the file cannot be written; then no "BEXIL_Input.etr" is left from an earlier
// hand-over.
bool ReadStressResults(const CPradelDoc& doc, const EstViewState& state, const std::filesystem::path& folder,
                       platform::IMessages& msgs = platform::Messages());

} // namespace results
