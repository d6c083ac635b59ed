// Equation orders that shorten the skyline columns: reverse Cuthill-McKee and Sloan's order on the
// graph of the couplings, from the stiffness store or from the elements' equation lists.
#include "kelo/core/Ordering.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace profile {

// Tops of a store's columns; false when a height is outside 1..j+1.
bool StoreTops(const long* diag, int n, std::vector<int>& top)
{
    top.assign(static_cast<size_t>(n), 0);
    bool valid = true;
    for (int j = 0; j < n; ++j) {
        const long h = diag[j] - (j > 0 ? diag[j - 1] : -1);
        if (h < 1 || h > j + 1) valid = false;
        top[static_cast<size_t>(j)] = static_cast<int>(j - std::min<long>(std::max<long>(h, 1), j + 1) + 1);
    }
    return valid;
}

double FactorWork(const std::vector<int>& top)
{
    double w = 0.0;
    for (size_t c = 0; c < top.size(); ++c) {
        const double h = static_cast<double>(static_cast<long>(c) - top[c] + 1);
        w += h * h;
    }
    return w;
}

namespace {

// Graph of the non-zero off-diagonal terms, as adjacency lists (CSR). A vertex stands for one equation,
// or, with `runs`, for the run of equations runs[v] .. runs[v + 1] - 1: equations coupled to each other
// and to exactly the same others (the degrees of freedom of one node, say), which an order keeps together.
struct Graph {
    std::vector<long> first; // vertices + 1
    std::vector<int> next;
    std::vector<int> runs;     // empty, or vertices + 1
    std::vector<long> degrees; // with runs: each vertex's equations' degree
    long Degree(int v) const
    {
        return runs.empty() ? first[static_cast<size_t>(v) + 1] - first[static_cast<size_t>(v)]
                            : degrees[static_cast<size_t>(v)];
    }
    long Weight(int v) const
    {
        return runs.empty() ? 1 : runs[static_cast<size_t>(v) + 1] - runs[static_cast<size_t>(v)];
    }
    int Equations() const { return runs.empty() ? static_cast<int>(first.size()) - 1 : runs.back(); }
};

// The graph of a store is built only while it stays small beside the factorisation's work (a full
// band, say, whose order could cost as much as its factorisation and shorten nothing): the walk gives up,
// `tooLarge` set, once it holds more than `limit` coupled pairs.
Graph CouplingGraph(const double* a, const double* m, const long* diag, const std::vector<int>& top, int n,
                    double limit, bool& tooLarge)
{
    // One walk of the store: the coupled rows of every column (upper triangle), column after column;
    // then both directions.
    tooLarge = false;
    std::vector<int> rows;
    std::vector<long> count(static_cast<size_t>(n), 0); // coupled rows of each column
    for (int j = 0; j < n; ++j) {
        const size_t before = rows.size();
        const int t = top[static_cast<size_t>(j)];
        const double* ka = a + diag[j] - (j - t);
        const double* ma = m ? m + diag[j] - (j - t) : nullptr;
        // Mostly zero runs: eight terms at a time are tested by their bits (either zero counts).
        auto bits = [](const double* x, int k) {
            std::uint64_t u;
            std::memcpy(&u, x + k, sizeof u);
            return u << 1;
        };
        int i = t;
        for (; i + 8 <= j; i += 8) {
            std::uint64_t any = 0;
            for (int k = 0; k < 8; ++k) any |= bits(ka, i - t + k) | (ma ? bits(ma, i - t + k) : 0);
            if (any == 0) continue;
            for (int k = 0; k < 8; ++k)
                if (ka[i - t + k] != 0.0 || (ma && ma[i - t + k] != 0.0)) rows.push_back(i + k);
        }
        for (; i < j; ++i)
            if (ka[i - t] != 0.0 || (ma && ma[i - t] != 0.0)) rows.push_back(i);
        count[static_cast<size_t>(j)] = static_cast<long>(rows.size() - before);
        if (static_cast<double>(rows.size()) > limit) {
            tooLarge = true;
            return {};
        }
    }
    // Every pair in both directions, column after column.
    auto eachPair = [&](auto&& take) {
        const int* r = rows.data();
        for (int j = 0; j < n; ++j)
            for (long e = 0; e < count[static_cast<size_t>(j)]; ++e) take(*r++, j);
    };
    Graph g;
    g.first.assign(static_cast<size_t>(n) + 1, 0);
    eachPair([&](int i, int j) {
        ++g.first[static_cast<size_t>(j) + 1];
        ++g.first[static_cast<size_t>(i) + 1];
    });
    for (int v = 0; v < n; ++v) g.first[static_cast<size_t>(v) + 1] += g.first[static_cast<size_t>(v)];
    g.next.resize(static_cast<size_t>(g.first[static_cast<size_t>(n)]));
    std::vector<long> fill(g.first.begin(), g.first.end() - 1);
    eachPair([&](int i, int j) {
        g.next[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = j;
        g.next[static_cast<size_t>(fill[static_cast<size_t>(j)]++)] = i;
    });
    return g;
}

// Breadth-first levels from `root`: the vertices in visiting order (the whole component) and the number
// of levels; `level` must be -1 on the component and is left set there.
int Levels(const Graph& g, int root, std::vector<int>& level, std::vector<int>& visit)
{
    visit.clear();
    visit.push_back(root);
    level[static_cast<size_t>(root)] = 0;
    int depth = 0;
    for (size_t k = 0; k < visit.size(); ++k) {
        const int v = visit[k];
        const int lv = level[static_cast<size_t>(v)];
        for (long e = g.first[static_cast<size_t>(v)]; e < g.first[static_cast<size_t>(v) + 1]; ++e) {
            const int w = g.next[static_cast<size_t>(e)];
            if (level[static_cast<size_t>(w)] >= 0) continue;
            level[static_cast<size_t>(w)] = lv + 1;
            depth = std::max(depth, lv + 1);
            visit.push_back(w);
        }
    }
    return depth + 1;
}

// A vertex of the component of `start` far from the others: the lowest-degree vertex of the last level,
// taken as the new root while that adds levels.
int PseudoPeripheral(const Graph& g, int start, std::vector<int>& level, std::vector<int>& visit)
{
    int root = start;
    int depth = Levels(g, root, level, visit);
    for (;;) {
        int best = -1;
        for (int v : visit)
            if (level[static_cast<size_t>(v)] == depth - 1 && (best < 0 || g.Degree(v) < g.Degree(best))) best = v;
        for (int v : visit) level[static_cast<size_t>(v)] = -1;
        if (best == root) return root;
        const int d = Levels(g, best, level, visit);
        if (d <= depth) {
            for (int v : visit) level[static_cast<size_t>(v)] = -1;
            return best;
        }
        root = best;
        depth = d;
    }
}

// Tops of the columns of the matrix in `order` (place -> equation), from the graph.
std::vector<int> OrderedTops(const Graph& g, const std::vector<int>& order, const std::vector<int>& place)
{
    const int n = static_cast<int>(order.size());
    std::vector<int> top(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        int t = c;
        const int v = order[static_cast<size_t>(c)];
        for (long e = g.first[static_cast<size_t>(v)]; e < g.first[static_cast<size_t>(v) + 1]; ++e)
            t = std::min(t, place[static_cast<size_t>(g.next[static_cast<size_t>(e)])]);
        top[static_cast<size_t>(c)] = t;
    }
    return top;
}

// Reverse Cuthill-McKee, component by component from a pseudo-peripheral vertex.
std::vector<int> ReverseCuthillMcKee(const Graph& g)
{
    const int n = static_cast<int>(g.first.size()) - 1;
    std::vector<int> level(static_cast<size_t>(n), -1), visit, order;
    std::vector<char> placed(static_cast<size_t>(n), 0);
    order.reserve(static_cast<size_t>(n));
    std::vector<int> neighbours;
    for (int s = 0; s < n; ++s) {
        if (placed[static_cast<size_t>(s)]) continue;
        const int root = PseudoPeripheral(g, s, level, visit);
        // Cuthill-McKee: breadth first, the unplaced neighbours of each vertex by increasing degree.
        const size_t begin = order.size();
        order.push_back(root);
        placed[static_cast<size_t>(root)] = 1;
        for (size_t k = begin; k < order.size(); ++k) {
            const int v = order[k];
            neighbours.clear();
            for (long e = g.first[static_cast<size_t>(v)]; e < g.first[static_cast<size_t>(v) + 1]; ++e) {
                const int w = g.next[static_cast<size_t>(e)];
                if (!placed[static_cast<size_t>(w)]) {
                    placed[static_cast<size_t>(w)] = 1;
                    neighbours.push_back(w);
                }
            }
            std::stable_sort(neighbours.begin(), neighbours.end(),
                             [&](int x, int y) { return g.Degree(x) < g.Degree(y); });
            order.insert(order.end(), neighbours.begin(), neighbours.end());
        }
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// Tops of the columns of the matrix in `order` (of the graph's vertices), from the graph; with runs,
// of the equations, each run's in turn.
std::vector<int> TopsInOrder(const Graph& g, const std::vector<int>& order)
{
    std::vector<int> place(order.size());
    if (g.runs.empty()) {
        for (size_t c = 0; c < order.size(); ++c) place[static_cast<size_t>(order[c])] = static_cast<int>(c);
        return OrderedTops(g, order, place);
    }
    // A run's equations all start at the first place of the runs coupled to it, its own included.
    int at = 0;
    for (const int v : order) {
        place[static_cast<size_t>(v)] = at;
        at += static_cast<int>(g.Weight(v));
    }
    std::vector<int> top;
    top.reserve(static_cast<size_t>(at));
    for (const int v : order) {
        int t = place[static_cast<size_t>(v)];
        for (long e = g.first[static_cast<size_t>(v)]; e < g.first[static_cast<size_t>(v) + 1]; ++e)
            t = std::min(t, place[static_cast<size_t>(g.next[static_cast<size_t>(e)])]);
        top.insert(top.end(), static_cast<size_t>(g.Weight(v)), t);
    }
    return top;
}

// The equations of `order` (of the graph's vertices), each run's in ascending order.
std::vector<int> EquationsInOrder(const Graph& g, std::vector<int> order)
{
    if (g.runs.empty()) return order;
    std::vector<int> equations;
    equations.reserve(static_cast<size_t>(g.Equations()));
    for (const int v : order)
        for (int e = g.runs[static_cast<size_t>(v)]; e < g.runs[static_cast<size_t>(v) + 1]; ++e)
            equations.push_back(e);
    return equations;
}

// Vertices by priority, highest first (the lower vertex first among equals); a vertex's priority
// only rises while it waits.
class PriorityQueue {
public:
    explicit PriorityQueue(int n) : key_(static_cast<size_t>(n), 0), pos_(static_cast<size_t>(n), -1) {}
    bool Empty() const { return heap_.empty(); }
    // The priority of a vertex not queued.
    void Set(int v, long priority) { key_[static_cast<size_t>(v)] = priority; }
    bool Holds(int v) const { return pos_[static_cast<size_t>(v)] >= 0; }
    void Push(int v)
    {
        heap_.push_back(v);
        Up(heap_.size() - 1);
    }
    void Raise(int v, long by)
    {
        key_[static_cast<size_t>(v)] += by;
        if (Holds(v)) Up(static_cast<size_t>(pos_[static_cast<size_t>(v)]));
    }
    int Pop()
    {
        const int top = heap_.front();
        pos_[static_cast<size_t>(top)] = -1;
        const int last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) {
            heap_.front() = last;
            Down(0);
        }
        return top;
    }

private:
    bool Before(int a, int b) const
    {
        const long ka = key_[static_cast<size_t>(a)], kb = key_[static_cast<size_t>(b)];
        return ka > kb || (ka == kb && a < b);
    }
    void Place(size_t k, int v)
    {
        heap_[k] = v;
        pos_[static_cast<size_t>(v)] = static_cast<long>(k);
    }
    void Up(size_t k)
    {
        const int v = heap_[k];
        while (k > 0 && Before(v, heap_[(k - 1) / 2])) {
            Place(k, heap_[(k - 1) / 2]);
            k = (k - 1) / 2;
        }
        Place(k, v);
    }
    void Down(size_t k)
    {
        const int v = heap_[k];
        for (;;) {
            size_t c = 2 * k + 1;
            if (c >= heap_.size()) break;
            if (c + 1 < heap_.size() && Before(heap_[c + 1], heap_[c])) ++c;
            if (!Before(heap_[c], v)) break;
            Place(k, heap_[c]);
            k = c;
        }
        Place(k, v);
    }

    std::vector<long> key_;
    std::vector<long> pos_; // place in heap_, -1 when not queued
    std::vector<int> heap_;
};

// Sloan's profile-reducing order, component by component: from a pseudo-peripheral vertex towards
// the far end of its component, the next vertex placed is the one that most keeps the front of placed
// vertices narrow, weighed against its distance from the end (priority 2 x distance - (current
// degree + 1), the current degree counting the neighbours neither placed nor next to a placed one).
std::vector<int> SloanOrder(const Graph& g)
{
    const int n = static_cast<int>(g.first.size()) - 1;
    constexpr long kDistance = 2, kDegree = 1;
    std::vector<int> level(static_cast<size_t>(n), -1), visit, order;
    order.reserve(static_cast<size_t>(n));
    // Inactive, waiting (next to a placed vertex's neighbours or started), next to a placed vertex, placed.
    enum : char { kInactive, kWaiting, kActive, kPlaced };
    std::vector<char> state(static_cast<size_t>(n), kInactive);
    PriorityQueue queue(n);
    for (int s = 0; s < n; ++s) {
        if (state[static_cast<size_t>(s)] != kInactive) continue;
        const int start = PseudoPeripheral(g, s, level, visit);
        // The end: the lowest-degree vertex farthest from the start; the distances are counted from it.
        const int depth = Levels(g, start, level, visit);
        int end = -1;
        for (int v : visit)
            if (level[static_cast<size_t>(v)] == depth - 1 && (end < 0 || g.Degree(v) < g.Degree(end))) end = v;
        for (int v : visit) level[static_cast<size_t>(v)] = -1;
        Levels(g, end, level, visit);
        for (int v : visit) {
            queue.Set(v, kDistance * level[static_cast<size_t>(v)] - kDegree * (g.Degree(v) + 1));
            level[static_cast<size_t>(v)] = -1;
        }
        state[static_cast<size_t>(start)] = kWaiting;
        queue.Push(start);
        // A vertex's current degree falls by the equations of a neighbour that is placed or comes next
        // to a placed one.
        auto wake = [&](int w, long by) {
            if (state[static_cast<size_t>(w)] == kPlaced) return;
            queue.Raise(w, kDegree * by);
            if (state[static_cast<size_t>(w)] == kInactive) {
                state[static_cast<size_t>(w)] = kWaiting;
                queue.Push(w);
            }
        };
        while (!queue.Empty()) {
            const int v = queue.Pop();
            if (state[static_cast<size_t>(v)] == kWaiting)
                for (long e = g.first[static_cast<size_t>(v)]; e < g.first[static_cast<size_t>(v) + 1]; ++e)
                    wake(g.next[static_cast<size_t>(e)], g.Weight(v));
            order.push_back(v);
            state[static_cast<size_t>(v)] = kPlaced;
            for (long e = g.first[static_cast<size_t>(v)]; e < g.first[static_cast<size_t>(v) + 1]; ++e) {
                const int w = g.next[static_cast<size_t>(e)];
                if (state[static_cast<size_t>(w)] != kWaiting) continue;
                state[static_cast<size_t>(w)] = kActive;
                queue.Raise(w, kDegree * g.Weight(w));
                for (long f = g.first[static_cast<size_t>(w)]; f < g.first[static_cast<size_t>(w) + 1]; ++f)
                    wake(g.next[static_cast<size_t>(f)], g.Weight(w));
            }
        }
    }
    return order;
}

} // namespace

namespace {

// Sloan's order mostly gives the shorter columns; where reverse Cuthill-McKee does, it is kept. Empty
// unless its work is below `keepBelow` times `work`; `tops` gets the columns' tops in it. `pays` (which
// must not throw) is called as soon as reverse Cuthill-McKee's order is found to pay, as the shorter of
// the two then does, before Sloan's is sought.
std::vector<int> ShorterOrder(const Graph& g, double work, double keepBelow, std::vector<int>& tops,
                              const std::function<void()>* pays = nullptr)
{
    std::vector<int> order = ReverseCuthillMcKee(g);
    tops = TopsInOrder(g, order);
    if (pays && FactorWork(tops) < keepBelow * work) (*pays)();
    std::vector<int> sloan = SloanOrder(g);
    std::vector<int> sloanTops = TopsInOrder(g, sloan);
    if (FactorWork(sloanTops) < FactorWork(tops)) {
        order = std::move(sloan);
        tops = std::move(sloanTops);
    }
    if (!(FactorWork(tops) < keepBelow * work)) return {};
    return EquationsInOrder(g, std::move(order));
}

// The graph of the pairs within each list, its vertices the runs of consecutive equations that are in
// the same lists (and in some); `tooLarge` once it holds more than `limit` pairs of equations.
Graph ListGraph(const std::vector<int>& equations, const std::vector<long>& starts, int n, double limit, bool& tooLarge)
{
    tooLarge = false;
    const size_t lists = starts.empty() ? 0 : starts.size() - 1;
    // The lists each equation is in, in ascending order.
    std::vector<long> inFirst(static_cast<size_t>(n) + 1, 0);
    for (const int e : equations) ++inFirst[static_cast<size_t>(e) + 1];
    for (int v = 0; v < n; ++v) inFirst[static_cast<size_t>(v) + 1] += inFirst[static_cast<size_t>(v)];
    std::vector<int> in(equations.size());
    std::vector<long> fill(inFirst.begin(), inFirst.end() - 1);
    for (size_t k = 0; k < lists; ++k)
        for (long t = starts[k]; t < starts[k + 1]; ++t) {
            long& at = fill[static_cast<size_t>(equations[static_cast<size_t>(t)])];
            in[static_cast<size_t>(at++)] = static_cast<int>(k);
        }
    // Two equations are in the same lists when these sequences are equal (a list holding one twice
    // shows twice in its sequence).
    auto listsOf = [&](int v) {
        return std::span<const int>(
            in.data() + inFirst[static_cast<size_t>(v)],
            static_cast<size_t>(inFirst[static_cast<size_t>(v) + 1] - inFirst[static_cast<size_t>(v)]));
    };
    Graph g;
    g.runs.push_back(0);
    std::vector<int> runOf(static_cast<size_t>(n), 0);
    for (int v = 1; v < n; ++v) {
        const std::span<const int> mine = listsOf(v), before = listsOf(v - 1);
        if (mine.empty() || !std::equal(mine.begin(), mine.end(), before.begin(), before.end())) g.runs.push_back(v);
        runOf[static_cast<size_t>(v)] = static_cast<int>(g.runs.size()) - 1;
    }
    if (n > 0) g.runs.push_back(n);
    const int vertices = static_cast<int>(g.runs.size()) - 1;
    // Each run's partners, once each, in ascending order; the pairs of equations they stand for counted.
    g.first.assign(static_cast<size_t>(vertices) + 1, 0);
    g.degrees.assign(static_cast<size_t>(vertices), 0);
    std::vector<int> seen(static_cast<size_t>(vertices), -1);
    double pairs = 0;
    for (int r = 0; r < vertices; ++r) {
        const size_t from = g.next.size();
        seen[static_cast<size_t>(r)] = r;
        long degree = g.Weight(r) - 1;
        for (const int list : listsOf(g.runs[static_cast<size_t>(r)])) {
            const size_t k = static_cast<size_t>(list);
            for (long u = starts[k]; u < starts[k + 1]; ++u) {
                const int w = runOf[static_cast<size_t>(equations[static_cast<size_t>(u)])];
                if (seen[static_cast<size_t>(w)] == r) continue;
                seen[static_cast<size_t>(w)] = r;
                g.next.push_back(w);
                degree += g.Weight(w);
            }
        }
        std::sort(g.next.begin() + static_cast<long>(from), g.next.end());
        g.first[static_cast<size_t>(r) + 1] = static_cast<long>(g.next.size());
        g.degrees[static_cast<size_t>(r)] = degree;
        pairs += static_cast<double>(g.Weight(r)) * static_cast<double>(degree);
        if (pairs > 2 * limit) {
            tooLarge = true;
            return {};
        }
    }
    return g;
}

} // namespace

std::vector<int> ProfileOrder(const double* a, const double* m, const long* diag, int n, double keepBelow,
                              std::vector<int>* tops)
{
    if (tops) tops->clear();
    std::vector<int> top;
    if (n < 3 || !StoreTops(diag, n, top)) return {};
    // The order is sought while it costs a few per cent of the factorisation as numbered (a pair costs
    // about a thousand multiply-adds of graph work; below 1 in 20,000 the store is already about as
    // short as its couplings allow), and on any model small enough for that not to matter.
    const double work = FactorWork(top);
    bool tooLarge = false;
    const Graph g = CouplingGraph(a, m, diag, top, n, std::max(work / 20000.0, 16384.0), tooLarge);
    if (tooLarge) return {};
    std::vector<int> ordered;
    std::vector<int> order = ShorterOrder(g, work, keepBelow, ordered);
    // The graph holds the couplings of `a` alone only without a mass.
    if (!order.empty() && tops && !m) *tops = std::move(ordered);
    return order;
}

std::vector<int> ProfileOrderOfLists(const std::vector<int>& equations, const std::vector<long>& starts,
                                     const long* diag, int n, double keepBelow, std::vector<int>& tops,
                                     const std::function<void()>* pays, ListCouplings* couplings)
{
    tops.clear();
    std::vector<int> top;
    if (n < 3 || !StoreTops(diag, n, top)) return {};
    for (const int e : equations)
        if (e < 0 || e >= n) return {};
    // Sought beside the element matrices, the order may cost more than from the stiffness itself: up
    // to a fifth of the factorisation as numbered.
    const double work = FactorWork(top);
    bool tooLarge = false;
    Graph g = ListGraph(equations, starts, n, std::max(work / 5000.0, 16384.0), tooLarge);
    if (tooLarge) return {};
    std::vector<int> order = ShorterOrder(g, work, keepBelow, tops, pays);
    if (order.empty()) tops.clear();
    else if (couplings) *couplings = ListCouplings{std::move(g.runs), std::move(g.first), std::move(g.next)};
    return order;
}

} // namespace profile
