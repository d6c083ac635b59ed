#pragma once
// What the structure view's commands need of the document's structure tree, so that they reach it
// through the document's view list without depending on the tree's widget. No Qt.
#include <string>

class IStructureTree {
public:
    virtual ~IStructureTree() = default;
    // Adds the label at the end of the materials; true when added.
    virtual bool AddMaterialItem(const std::string& label) = 0;
    // The entries that the solver-input writer rebuilds; each true.
    virtual bool AddSubstructureItem(const std::string& label) = 0;
    virtual bool AddSuperElementItem(const std::string& label) = 0;
    // Removes every added entry (materials, substructures, super elements).
    virtual bool ClearItems() = 0;
};
