#pragma once
// Vesu's reader of the solver input "Kelo_Input" into the post-processing model (quarn/). It follows
// the solver's own reading wherever ids are made, so that every result row the solver wrote lands on
// the node, shell or placement the solver meant:
//   - node ids run 1, 2, 3 ... in file order (shifted copies of a node line included);
//   - element and placement copies find their shifted nodes among all nodes read so far with the
//     suite's same-point rule (platform/PointSearch.h), or append a node numbered after all nodes;
//   - copies of shells, placements and super-element placements are made and numbered ID + k;
//   - sections that only add nodes through their copies (base shear walls, shells with openings) are
//     followed for those nodes; the sections Vesu does not use are passed over as wholes.
// Lines, comments, section ends, free-format records and typed values follow the solver's own rules
// (formats/RecordReader.h, one set for both programs), so every file the solver accepts reads here.
// Every count is bounded, every id checked, and a malformed, short or over-long line is an error
// "file:line: section: problem"; blank lines inside a section are passed over, as the solver does.
// Plain C++, no Qt.
#include "quarn/Values.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

class CDBase;
class CDataCtrl;

struct KeloInputRead {
    bool ok = true;
    std::string error;               // "file:line: section: problem" when not ok
    std::vector<DT_Node> inputNodes; // every model node in id order (id = position + 1)
    bool hasSubAssignments = false;  // an ASSIGN SUBSTRUCTURE record was read
    std::size_t stressShells = 0;    // shells the solver writes ".str" rows for: SHELL DATA and BASE
                                     // SHEAR WALL, copies included
};

// Reads the whole input into `model` through `builder` (both fresh), ending with CheckInitData.
// `name` is the file name used in messages. When the result is not ok the model holds what was read
// before the error and must be dropped.
KeloInputRead ReadKeloInput(std::istream& in, const std::string& name, CDBase& model, CDataCtrl& builder);
