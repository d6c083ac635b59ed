#pragma once
// Equation orders that shorten the columns of a skyline store, and the measures of a store they use.
// order[k] is always the 0-based equation placed k-th.

#include <functional>
#include <vector>

namespace profile {

// Tops of the columns of the skyline store of `diag` (0-based row of each column's first term); false
// when a height is outside 1..j+1 (the tops are then clamped into the column).
bool StoreTops(const long* diag, int n, std::vector<int>& top);
// The factor work of a store whose columns have these tops: the sum of the squared column heights.
double FactorWork(const std::vector<int>& top);

// An equation order that shortens the skyline columns: Sloan's order or reverse Cuthill-McKee, whichever
// gives the less factor work, each from a pseudo-peripheral equation, component by component, on the
// graph of the non-zero off-diagonal terms of `a` (and of `m` when given; both in the skyline store of
// `diag`). order[k] is the 0-based equation placed k-th.
// Empty (the order as numbered) unless its factor work, the sum of the squared column heights, is
// below `keepBelow` times that of the store as numbered. With `tops`, no `m` and an order, also the
// top row of every column of `a` in that order (what SkylineFactor::Factorise would find from `a`).
std::vector<int> ProfileOrder(const double* a, const double* m, const long* diag, int n, double keepBelow = 0.75,
                              std::vector<int>* tops = nullptr);

// The same order sought from the couplings the elements can give, before their matrices are formed:
// every pair of equations (0-based) in one list may be coupled; list k is equations[starts[k]] up to
// equations[starts[k + 1]] (excluded). `tops` gets the tops of the columns in the order, which hold
// every term the lists can give (some may stay zero). Empty (no order) also when an equation is
// outside 0..n-1. `pays`, when given, is called (from the calling thread, and must not throw) as soon as
// an order is known to be returned, before the search has ended.
// With `couplings` and an order, also the pairs the order was sought over (ListCouplings).
struct ListCouplings;
std::vector<int> ProfileOrderOfLists(const std::vector<int>& equations, const std::vector<long>& starts,
                                     const long* diag, int n, double keepBelow, std::vector<int>& tops,
                                     const std::function<void()>* pays = nullptr, ListCouplings* couplings = nullptr);

// The pairs of equations that lists couple, by runs of consecutive equations in the same lists: run v
// is equations runs[v] .. runs[v + 1] - 1, coupled among themselves and to the equations of the runs
// next[first[v]] .. next[first[v + 1] - 1].
struct ListCouplings {
    std::vector<int> runs;
    std::vector<long> first;
    std::vector<int> next;
};

} // namespace profile
