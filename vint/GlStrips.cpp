// The contour engine's member strips: a triangle or quadrilateral whose value changes along the
// member only, cut into band polygons between two chains that run down its long sides.
#include "vint/GlPostTools.h"

#include <algorithm>
#include <cstddef>

namespace {

// One side of the input polygon from its higher end to its lower end: the start corner, the knot
// crossings, the end corner.
struct Chain {
    std::vector<CHomo3DP> points;
    std::vector<double> values;
};

// The flag of the input side joining corners x and y of an n-gon whose flags[i] belongs to the side
// from corner i to corner i+1 (mod n).
int SideFlag(const int* flags, int n, int x, int y) { return (x + 1) % n == y ? flags[x] : flags[y]; }

} // namespace

void CGlContourEngine::SfdBmdFramePoly(CHomo3DP* points, double* values, int* flags, int n, std::vector<int>& sizes,
                                       std::vector<GlVtxInfo>& vertices)
{
    if (n != 3 && n != 4) return;
    const double* V = values;
    GlVtxInfo vertex;
    auto add = [&](const CHomo3DP& p, int flag, double value) {
        vertex.point = p;
        vertex.flag = flag;
        vertex.value = value;
        vertices.push_back(vertex);
    };

    // Exact comparisons of the first three values, in this order.
    int cls = 3;
    if (V[2] == V[0] && V[2] == V[1]) cls = 0;
    else if (V[2] == V[1]) cls = 1;
    else if (V[0] == V[1]) cls = 2;

    if (cls == 0) {
        for (int i = 0; i < n; ++i) add(points[i], flags[i], V[i]);
        sizes.push_back(n);
        return;
    }
    if (n == 4 && cls == 3) return;

    auto makeChain = [&](int s, int e) {
        Chain chain;
        chain.points.push_back(points[s]);
        chain.values.push_back(V[s]);
        GetRankVertices(points[s], points[e], V[s], V[e], chain.points, chain.values, nullptr);
        chain.points.push_back(points[e]);
        chain.values.push_back(V[e]);
        return chain;
    };
    auto side = [&](int x, int y) { return SideFlag(flags, n, x, y); };

    if (n == 3) {
        const int apex = cls == 1 ? 0 : cls == 2 ? 2 : 1;
        const int b1 = cls == 1 ? 1 : 0;
        const int b2 = cls == 2 ? 1 : 2;
        const bool apexAbove = V[apex] > V[b1];
        const Chain A = apexAbove ? makeChain(apex, b1) : makeChain(b1, apex);
        const Chain B = apexAbove ? makeChain(apex, b2) : makeChain(b2, apex);
        // Inside the domain both chains span the same two values and so have the same length; a
        // triangle with three different values does not, and the shorter chain bounds the walk.
        const int m = static_cast<int>(std::min(A.points.size(), B.points.size()));
        if (apexAbove) {
            add(A.points[0], side(apex, b1), A.values[0]);
            add(A.points[1], m == 2 ? side(b1, b2) : 1, A.values[1]);
            add(B.points[1], side(b2, apex), B.values[1]);
            sizes.push_back(3);
            for (int i = 1; i <= m - 2; ++i) {
                add(A.points[i], 1, A.values[i]);
                add(B.points[i], side(apex, b2), B.values[i]);
                add(B.points[i + 1], i == m - 2 ? side(b1, b2) : 1, B.values[i + 1]);
                add(A.points[i + 1], side(apex, b1), A.values[i + 1]);
                sizes.push_back(4);
            }
        } else {
            for (int i = 0; i <= m - 3; ++i) {
                add(A.points[i], i == 0 ? side(b1, b2) : 1, A.values[i]);
                add(B.points[i], side(b2, apex), B.values[i]);
                add(B.points[i + 1], 1, B.values[i + 1]);
                add(A.points[i + 1], side(apex, b1), A.values[i + 1]);
                sizes.push_back(4);
            }
            const int i = m - 2;
            add(A.points[i], i == 0 ? side(b1, b2) : 1, A.values[i]);
            add(B.points[i], side(b2, apex), B.values[i]);
            add(A.points[i + 1], side(apex, b1), A.values[i + 1]);
            sizes.push_back(3);
        }
        return;
    }

    // Quadrilateral strips: A and B run down two opposite sides from the top end to the bottom end.
    // Class 1 has its ends on sides 3-0 and 1-2, class 2 on sides 0-1 and 2-3.
    struct Ends {
        int a0, a1, b0, b1; // start and end corners of A and of B
    };
    Ends ends;
    if (cls == 1) ends = V[0] > V[1] ? Ends{0, 1, 3, 2} : Ends{1, 0, 2, 3};
    else ends = V[0] > V[3] ? Ends{0, 3, 1, 2} : Ends{3, 0, 2, 1};
    const auto [a0, a1, b0, b1] = ends;
    const Chain A = makeChain(a0, a1);
    const Chain B = makeChain(b0, b1);
    const int topEnd = side(a0, b0);
    const int bottomEnd = side(a1, b1);
    const int m = static_cast<int>(std::min(A.points.size(), B.points.size()));
    for (int i = 0; i <= m - 2; ++i) {
        add(A.points[i], i == 0 ? topEnd : 1, A.values[i]);
        add(B.points[i], side(b0, b1), B.values[i]);
        add(B.points[i + 1], i == m - 2 ? bottomEnd : 1, B.values[i + 1]);
        add(A.points[i + 1], side(a0, a1), A.values[i + 1]);
        sizes.push_back(4);
    }
}

void CGlContourEngine::ContourFramePoly(CHomo3DP* points, double* values, int n, std::vector<int>& sizes,
                                        std::vector<GlVtxInfo>& vertices)
{
    int noFlags[4] = {0, 0, 0, 0};
    SfdBmdFramePoly(points, values, noFlags, n, sizes, vertices);
}

void CGlContourEngine::ContourFramePoly(std::vector<CHomo3DP>& points, std::vector<double>& values, int n,
                                        std::vector<int>& sizes, std::vector<GlVtxInfo>& vertices)
{
    // The count must be one the strips take, and both arrays must hold that many corners.
    if (n != 3 && n != 4) return;
    if (points.size() < static_cast<std::size_t>(n) || values.size() < static_cast<size_t>(n)) return;
    ContourFramePoly(points.data(), values.data(), n, sizes, vertices);
}
