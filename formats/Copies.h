#pragma once
// The bounds of shifted copies in the solver input (NCOPY with a shift DX DY DZ), as the solver applies
// them; every reader of the file applies the same, so that none generates what the solver would refuse
// and none refuses what the solver takes. Each check is made from the counts, before a copy is made.
// Failures go through RecordReader::Fail ("file:line: section: problem"). Plain C++, no Qt.
#include "formats/RecordReader.h"

#include <cstddef>

namespace formats {

// Most openings one shell with openings may have, and most opening entries all of them may hold
// (copies included).
constexpr int kMaxOpenings = 1000;
constexpr long long kMaxOpeningEntries = kMaxRecordCount;

// Copy k of the point (x, y, z): the point plus k times the shift. Fails with "copy <k> lies outside
// the range of coordinates" when a coordinate leaves the finite doubles.
void ShiftPoint(const RecordReader& in, int k, double dx, double dy, double dz, double& x, double& y, double& z);

// Ids ID + 1 .. ID + NCOPY of placements and definition records must stay ints.
void CheckCopyIds(const RecordReader& in, int id, int ncopy);

// A 4-node element record of the model (shells, Q4 elements, shells with openings, base walls) with
// `ncopy` copies, `existing` elements of its kind read before: ids ID + k stay within the count bound,
// and the kind holds at most kMaxRecordCount elements.
void CheckElementCopies(const RecordReader& in, int id, int ncopy, std::size_t existing);

// Node entries of placements (a record of JNUM nodes and its copies count JNUM each, at least 1):
// adds them to `entries` and fails above kMaxRecordCount.
void AddPlacementEntries(const RecordReader& in, long long& entries, int ncopy, int jnum);

// Opening entries of shells with openings (NOPEN per element, copies included): adds them to
// `entries` and fails above kMaxOpeningEntries.
void AddOpeningEntries(const RecordReader& in, long long& entries, int ncopy, int nopen);

} // namespace formats
