#pragma once
// Quarn's model: the objects of the post-processing model, the groups that hold them and CDBase, the
// model that owns every group. Records are held by value in vectors and found by id; CDataCtrl
// (quarn/DataCtrl.h) builds them, resolves their ids and loads results into them. Plain C++, no Qt.
//
// Pointers between objects (a shell's corner nodes, a placement's first node and substructure, a
// super-element placement's super element) are set by CDataCtrl::CheckInitData and stay valid until
// the next builder call or the model's destruction. An object whose ids did not resolve is flagged
// invalid (IsValid() false) and skipped by the loaders and by every drawing pass.
#include "platform/PointSearch.h"
#include "quarn/Values.h"

#include <limits>
#include <unordered_map>
#include <vector>

class CObjSupEle;
class CObjSubStr;

// A group of objects of one kind, read by 0-based index.
template <class T>
class CVintBase {
public:
    int GetListSize() const { return static_cast<int>(m_items.size()); }
    // The object at 0-based position i, null outside 0 .. size - 1.
    T* GetDataByIdx(int i) { return i >= 0 && i < GetListSize() ? &m_items[static_cast<std::size_t>(i)] : nullptr; }
    const T* GetDataByIdx(int i) const
    {
        return i >= 0 && i < GetListSize() ? &m_items[static_cast<std::size_t>(i)] : nullptr;
    }

    std::vector<T> m_items; // in the order they were added
};

// A model node with its results.
class CObjNode {
public:
    void SetData(int id, double x, double y, double z);
    void GetData(int& id, double& x, double& y, double& z) const;
    // Nodal stresses (the mean over the shells that share the node).
    void SetStr(double sigX, double sigY, double sigZ);
    // Raw displacements d (kept as read) and the displaced position: coordinate + d x factor.
    void SetDisp(double dx, double dy, double dz, double factor);

    int m_nId = 0;                                      // node id (1-based)
    double m_x = 0.0, m_y = 0.0, m_z = 0.0;             // coordinates (cm)
    double m_dispX = 0.0, m_dispY = 0.0, m_dispZ = 0.0; // displaced coordinates (cm), the coordinates until set
    double m_sigX = 0.0, m_sigY = 0.0, m_sigZ = 0.0;    // x, y and shear stress (tonnes-force/cm2); 0 when none
    bool m_hasStress = false;                           // a stress file gave this node a value
    double m_ux = 0.0, m_uy = 0.0, m_uz = 0.0;          // raw displacements as read (cm), apart from any drawing scale
    bool m_valid = true;                                // false when the id was given twice (the later node is ignored)
};

// A frame member between two nodes.
class CObjBeam {
public:
    bool IsValid() const { return m_node[0] && m_node[1]; }

    int m_nId = 0;
    int m_nodeId[2] = {0, 0};                 // end node ids
    int m_section = 0;                        // section id
    CObjNode* m_node[2] = {nullptr, nullptr}; // resolved ends; null when the id did not resolve
};

// A model shell: four corners in node order.
class CObjShell {
public:
    bool IsValid() const { return m_node[0] && m_node[1] && m_node[2] && m_node[3]; }
    // Corner k (0..3); null when unresolved or k is out of range.
    CObjNode* GetNode(int k) const { return k >= 0 && k < 4 ? m_node[k] : nullptr; }

    int m_nId = 0;
    int m_nodeId[4] = {0, 0, 0, 0};
    CObjNode* m_node[4] = {nullptr, nullptr, nullptr, nullptr};
};

// A super element placed inside a substructure: its super-element id and its nodes, given as ids of
// the substructure's nodes and resolved to their coordinates (substructure axes).
class CObjSupAssInfo {
public:
    // First and second node of the list; null when the list is shorter.
    const DT_Node* GetFirstNode() const { return m_nodes.size() > 0 ? &m_nodes[0] : nullptr; }
    const DT_Node* GetSecondNode() const { return m_nodes.size() > 1 ? &m_nodes[1] : nullptr; }
    int GetSupEleId() const { return m_supEleId; }
    // The placed super element; null when no super element has the id.
    CObjSupEle* GetSupEle() const { return m_supEle; }
    // Every node id resolved and the super element found.
    bool IsValid() const { return m_valid && m_supEle; }

    int m_supEleId = 0;
    std::vector<int> m_nodeIds;   // substructure node ids, in order
    std::vector<DT_Node> m_nodes; // the resolved nodes (only when every id resolved)
    CObjSupEle* m_supEle = nullptr;
    bool m_valid = false;
};

// A substructure definition: its nodes (substructure axes), the super elements it places, its virtual
// rigid beams and its condensation nodes.
class CObjSubStr {
public:
    const std::vector<CObjSupAssInfo>& GetSupAssList() const { return m_supAss; }

    int m_nId = 0;
    std::vector<DT_Node> m_nodes;
    std::vector<CObjSupAssInfo> m_supAss;
    std::vector<int> m_rigidSections;   // per rigid beam: its section id
    std::vector<int> m_rigidNodeCounts; // per rigid beam: its node count
    std::vector<int> m_rigidNodeIds;    // all rigid-beam node ids, beam after beam
    std::vector<int> m_condensation;    // condensation (boundary) node ids in order
};

// A placement of a substructure on model nodes.
class CObjSubAssInfo {
public:
    // The placement node: the model node of the first entry; null when unresolved.
    CObjNode* GetFirstNode() const { return m_firstNode; }
    // The placed substructure; null when no substructure has the id.
    CObjSubStr* GetSubStr() const { return m_subStr; }
    void GetData(int& id, int& subStrId) const
    {
        id = m_nId;
        subStrId = m_subStrId;
    }
    void SetData(int id, int subStrId)
    {
        m_nId = id;
        m_subStrId = subStrId;
    }
    bool IsValid() const { return m_valid && m_firstNode && m_subStr; }

    int m_nId = 0;
    int m_subStrId = 0;
    std::vector<int> m_nodeIds; // model node ids, in order
    CObjNode* m_firstNode = nullptr;
    CObjSubStr* m_subStr = nullptr;
    bool m_valid = false; // every node id resolved
};

// A super-element definition: nodes and shells in its own axes.
class CObjSupEle {
public:
    void AddNode(const DT_Node& node) { m_nodes.push_back(node); }
    void AddShell(const DT_Shell& shell) { m_shells.push_back(shell); }
    // Empties both lists (the id stays).
    void Init();
    // The node with this id; null when none.
    const DT_Node* FindNode(int id) const;
    // The four corner nodes of shell `shellId` of this super element; false (and nulls) when the shell
    // or one of its nodes does not exist.
    bool GetNodesByShell(int shellId, const DT_Node* corners[4]) const;

    int m_nId = 0;
    std::vector<DT_Node> m_nodes;
    std::vector<DT_Shell> m_shells;
};

// Stresses at the corners of placed super-element shells, kept by point (model coordinates, matched
// with the suite's same-point rule). A point shared by several shells holds the mean of their values.
class CObjSEStr {
public:
    // Adds one corner value at a point.
    void Add(double x, double y, double z, const double stress[3]);
    // The mean of the values stored at the point; false (stress untouched) when none is stored there.
    bool GetStressByNode(double x, double y, double z, double stress[3]) const;
    // Largest and smallest of each of the three stresses over every value the file gave; false when the
    // table is empty.
    bool GetMxMnStr(double maxStress[3], double minStress[3]) const;
    int Size() const { return static_cast<int>(m_points.size()); }
    void Clear();

private:
    struct Entry {
        double sum[3];
        int count;
    };
    platform::PointIndex m_index;
    std::vector<Entry> m_points; // by position in m_index
    double m_max[3] = {0, 0, 0}, m_min[3] = {0, 0, 0};
};

// The node group with the extremes of the nodal stresses. Before any stress is loaded the extremes
// are "none": largest -infinity, smallest +infinity.
class CVintNode : public CVintBase<CObjNode> {
public:
    void SetMaxStrVal(double sigX, double sigY, double sigZ);
    void SetMinStrVal(double sigX, double sigY, double sigZ);
    void ResetStrVal();
    // The node with this id; null when none (valid until the group changes).
    CObjNode* FindById(int id);
    const CObjNode* FindById(int id) const;

    double m_maxStr[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    double m_minStr[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity()};
    std::unordered_map<int, int> m_byId; // node id -> position, made by CheckInitData
};

class CVintBeam : public CVintBase<CObjBeam> {};

class CVintShell : public CVintBase<CObjShell> {
public:
    // Adds a shell on four node ids (resolved by CDataCtrl::CheckInitData).
    void AddData(int id, int n1, int n2, int n3, int n4);
};

class CVintSubAssInfo : public CVintBase<CObjSubAssInfo> {};

// The model. Groups in the order the drawing code knows them.
class CDBase {
public:
    CVintNode m_nodes;                 // every model node, in the order added
    CVintBeam m_beams;                 // frame members
    CVintShell m_shells;               // model shells
    CVintSubAssInfo m_subAssInfo;      // substructure placements
    std::vector<CObjSubStr> m_subStrs; // substructure definitions
    std::vector<CObjSupEle> m_supEles; // super-element definitions
    CObjSEStr m_seStr;                 // super-element corner stresses (".etr")
};
