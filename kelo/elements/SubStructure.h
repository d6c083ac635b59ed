#pragma once
#include "kelo/engine/Matrix.h"
#include "kelo/engine/Records.h"

#include <vector>

// Placeholders: substructure and super-element definitions and their placements.
class CSubStr : public CModelItem {
public:
    int id = 0; // definition id (its 1-based position among the substructure definitions)
};
class CSupEle : public CModelItem {
public:
    int id = 0; // definition id (its 1-based position among the super-element definitions)
};
// One placement of a substructure definition on model nodes ("ASSIGN SUBSTRUCTURE").
class CSubAssInfo : public CModelItem {
public:
    CSubAssInfo() = default;
    CSubAssInfo(int id_, int nodeCount_) : id(id_), nodeCount(nodeCount_), nodeIds(static_cast<size_t>(nodeCount_), 0) {}
    int id = 0;
    int nodeCount = 0;
    std::vector<int> nodeIds; // model node ids; entry k joins the k-th boundary node of the definition
    int subStrId = 0;         // SUB_ID, the placed definition
    CMatrix transform;        // constraint transform, formed by the condensation stage
};
class CSupAssInfo : public CModelItem {
public:
};
