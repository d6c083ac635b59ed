#pragma once
// The element arrays of a model or of a substructure definition, and the one visit over them that
// numbering, assembly, counts and memory estimates go through. Each element class states its corner
// count (kCorners: the nodes whose codes it takes, a member's joints N1, N2), the DOFs it takes at each
// (kDofsPerCorner), its name in messages (kLabel), whether it is formed ahead of the assembly
// (kFormedAhead) and its corner ids (CornerIds()).
#include "kelo/elements/CutOffShell.h"
#include "kelo/elements/Member.h"
#include "kelo/elements/Q4Element.h"
#include "kelo/elements/Shell.h"
#include "kelo/elements/SpringMem.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace kelo {

// The element class of an array the visit hands over.
template <class Array>
using ElementOf = typename std::remove_cvref_t<Array>::value_type;

struct ElementSet {
    std::vector<CMember> members;
    std::vector<CShell> shells;
    std::vector<CQ4Element> q4Elements;
    std::vector<CCutOffShell> cutOffShells;
    std::vector<CSpringMem> springMembers;

    // Calls f(array) on every kind in the order they go into the stiffness: first the kinds formed
    // ahead, whose elements are added one after the other before anything else (ForEachElementKind),
    // then the kinds formed as they are added, after the placements and springs (spring members).
    template <class F>
    void ForEachKind(F&& f)
    {
        Visit<true>(*this, f);
        Visit<false>(*this, f);
    }
    template <class F>
    void ForEachKind(F&& f) const
    {
        Visit<true>(*this, f);
        Visit<false>(*this, f);
    }
    template <class F>
    void ForEachElementKind(F&& f)
    {
        Visit<true>(*this, f);
    }
    template <class F>
    void ForEachElementKind(F&& f) const
    {
        Visit<true>(*this, f);
    }

    // How many elements ForEachElementKind reaches.
    std::size_t ElementCount() const
    {
        std::size_t n = 0;
        ForEachElementKind([&](const auto& kind) { n += kind.size(); });
        return n;
    }
    // Bytes of the matrices one element of class E keeps: stiffness, mass, transformation and their
    // products, six of its order.
    template <class E>
    static constexpr double kMatrixBytes = 8.0 * 6.0 * (E::kCorners * E::kDofsPerCorner) *
                                           (E::kCorners * E::kDofsPerCorner);
    // The same for every element held.
    double MatrixBytes() const
    {
        double bytes = 0.0;
        ForEachKind([&](const auto& kind) {
            bytes += kMatrixBytes<ElementOf<decltype(kind)>> * static_cast<double>(kind.size());
        });
        return bytes;
    }
    // Bytes of the records the arrays hold (not what the records point to).
    double RecordBytes() const
    {
        double bytes = 0.0;
        ForEachKind([&](const auto& kind) {
            bytes += static_cast<double>(kind.capacity()) * static_cast<double>(sizeof(ElementOf<decltype(kind)>));
        });
        return bytes;
    }
    void Clear()
    {
        ForEachKind([](auto& kind) { kind.clear(); });
    }

private:
    // f(array) on the kinds whose kFormedAhead is `formedAhead`, in the order the set lists them.
    template <bool formedAhead, class Set, class F>
    static void Visit(Set& s, F& f)
    {
        auto kind = [&f](auto& array) {
            if constexpr (ElementOf<decltype(array)>::kFormedAhead == formedAhead) f(array);
        };
        kind(s.members);
        kind(s.shells);
        kind(s.q4Elements);
        kind(s.cutOffShells);
        kind(s.springMembers);
    }
};

} // namespace kelo
