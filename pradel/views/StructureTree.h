#pragma once
// What the structure view's commands need of the document's structure tree, so that they reach it
// through the document's view list without depending on the tree's widget. No Qt.
#include <string>

class IStructureTree {
public:
    virtual ~IStructureTree() = default;
    // Adds the label at the end of the materials; true when added.
    virtual bool AddMaterialItem(const std::string& label) = 0;
};
