#pragma once
// The structure tree as the solver-input writer sees it: the generated entries of the tree.
#include "pradel/analysis/SolverInput.h"
#include "pradel/views/StructureTree.h"

class StructureTreeEntries final : public solverinput::IStructureTree {
public:
    explicit StructureTreeEntries(::IStructureTree& tree) : m_tree(tree) {}
    void RemoveGeneratedEntries() override { m_tree.ClearItems(); }
    void AddSubstructureEntry(const std::string& label) override { m_tree.AddSubstructureItem(label); }
    void AddSuperElementEntry(const std::string& label) override { m_tree.AddSuperElementItem(label); }

private:
    ::IStructureTree& m_tree; // not owned
};
