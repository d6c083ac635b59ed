#pragma once
// Quarn's query object (CAttrCtrl) and builder and loader (CDataCtrl) over one model (CDBase).
// Neither owns the model; both must not outlive it. Plain C++, no Qt.
//
// Calling order: create CDBase, CAttrCtrl over it, CDataCtrl over both; add nodes, beams, placements,
// shells (CVintShell::AddData), substructures and super elements in file order; CheckInitData once;
// then load results (UpdateNodeStr, UpdateSupEleStr, UpdateNodeDisp) and query.
//
// Problems that leave the model usable (an id that does not resolve, a result row for an object the
// model lacks) are collected as warnings and the object or row is skipped; a result file that cannot
// be read (a malformed row) is refused with "file:line: problem" and changes nothing.
#include "quarn/DBase.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

class CAttrCtrl {
public:
    explicit CAttrCtrl(CDBase& model) : m_model(&model) {}

    int GetNumOfSubAss() const { return m_model->m_subAssInfo.GetListSize(); }
    // Every node of the model (id and coordinates), in model order.
    std::vector<DT_Node> GetNodeArray() const;
    // The super-element stress table (lives as long as the model).
    CObjSEStr* GetSEStrPtr() const { return &m_model->m_seStr; }
    // The super element with this id; null when none.
    CObjSupEle* GetSupElePtr(int id) const;
    // The substructure with this id; null when none.
    CObjSubStr* GetSubStrPtr(int id) const;

private:
    CDBase* m_model;
};

// The outcome of loading one result file.
struct QuarnLoad {
    bool ok = true;
    std::string error; // "file:line: problem" when not ok
};

class CDataCtrl {
public:
    CDataCtrl(CDBase& model, CAttrCtrl& attr) : m_model(&model), m_attr(&attr) {}
    virtual ~CDataCtrl() {}

    // ---- building, in file order ----
    void AddNode(int id, double x, double y, double z);
    void AddBeam(int id, int n1, int n2, int section);
    void AddSubAssInfo(int id, int subStrId, const std::vector<int>& nodeIds);
    // A substructure: its nodes and seven lists: super-element ids, their node counts, their node ids
    // (all placements one after another), rigid-beam sections, rigid-beam node counts, rigid-beam node
    // ids, condensation nodes. Counts that do not match the id lists are warned about and cut back.
    void AddSubStr(int id, const std::vector<DT_Node>& nodes, const std::vector<int>& supEleIds,
                   const std::vector<int>& supEleNodeCounts, const std::vector<int>& supEleNodeIds,
                   const std::vector<int>& rigidSections, const std::vector<int>& rigidNodeCounts,
                   const std::vector<int>& rigidNodeIds, const std::vector<int>& condensation);
    // Keeps a copy of the super element.
    void AddSupEle(const CObjSupEle& supEle);
    // Resolves every id of the model (nodes of beams, shells and placements; substructures of
    // placements; nodes and super elements of super-element placements), flags what does not resolve
    // and collects a warning for it.
    void CheckInitData();

    // ---- results (the caller opens and closes the stream; `name` is used in messages) ----
    // Each reads rows strictly (formats::Row) and refuses a first load case that stops short, has a
    // row too many or is cut inside a row. A file without a load case loads nothing and is no error.
    // ".str": the first load case, nine rows for each of the `shells` shells the solver writes
    // stresses of (its SHELL DATA and BASE SHEAR WALL shells, copies included), in order. Each node
    // gets the mean of the corner values of the shells that name it; the group's extremes become
    // those of the file's corner values. Replaces earlier stresses.
    QuarnLoad UpdateNodeStr(std::istream& in, const std::string& name, std::size_t shells);
    // ".etr": the first load case: a block for every placement, with a super-element block for each
    // super-element placement whose super element exists and a shell entry for each of its shells.
    // Each corner value is stored at its point in model coordinates: placement node + first node of
    // the super-element placement + the super element's node.
    QuarnLoad UpdateSupEleStr(std::istream& in, const std::string& name);
    // ".dsp": the first load case, one row per model node; row r is the node at position r. Raw
    // values are kept; the displaced positions use `scale`.
    QuarnLoad UpdateNodeDisp(std::istream& in, const std::string& name, double scale);

    const std::vector<std::string>& Warnings() const { return m_warnings; }
    void ClearWarnings() { m_warnings.clear(); }
    void Warn(std::string text);

private:
    CDBase* m_model;
    CAttrCtrl* m_attr;
    std::vector<std::string> m_warnings;
};
