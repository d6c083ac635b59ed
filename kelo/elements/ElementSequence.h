#pragma once
// The element operations in the order every owner calls them for one element: T, k, m, the offset
// matrix (frame members only), C, K, M.
#include "kelo/core/Records.h"

#include <vector>

template <class Element>
void FormElement(Element& e, const std::vector<CConstraint>& constraints, const std::vector<CNode>& nodes)
{
    e.CalTransMatrix();
    e.CalStiffMatrix();
    e.CalMassMatrix();
    if constexpr (requires { e.CalOffsetMatrix(); }) e.CalOffsetMatrix();
    e.CalConstraintMatrix(constraints, nodes);
    e.CalGlobalStiff();
    e.CalGlobalMass();
}
