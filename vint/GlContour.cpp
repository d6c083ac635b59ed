// The contour engine's shell faces: a quadrilateral as four triangles around its centre, each
// triangle cut along the knot iso-lines into band polygons.
#include "vint/GlPostTools.h"

#include <algorithm>

namespace {

// A crossing's position, kept without the cost of a CHomo3DP.
struct Point {
    double x, y, z, w;
};

// Appends one polygon from its vertices (point, flag, value).
struct PolygonSink {
    std::vector<int>& sizes;
    std::vector<GlVtxInfo>& vertices;
    GlVtxInfo vertex; // reused for every vertex
    int count = 0;

    void Add(const CHomo3DP& p, int flag, double value)
    {
        vertex.point = p;
        vertex.flag = flag;
        vertex.value = value;
        vertices.push_back(vertex);
        ++count;
    }
    void Add(const Point& p, int flag, double value)
    {
        vertex.point.x = p.x;
        vertex.point.y = p.y;
        vertex.point.z = p.z;
        vertex.point.w = p.w;
        vertex.flag = flag;
        vertex.value = value;
        vertices.push_back(vertex);
        ++count;
    }
    void Close()
    {
        sizes.push_back(count);
        count = 0;
    }
};

// The flag of side {a, b} of a triangle whose flags[i] belongs to side i-(i+1 mod 3).
int TriangleSideFlag(const int* flags, int a, int b) { return (a + 1) % 3 == b ? flags[a] : flags[b]; }

} // namespace

void CGlContourEngine::ContourRectangle(double s0, double s1, double s2, double s3, CHomo3DP p0, CHomo3DP p1,
                                        CHomo3DP p2, CHomo3DP p3, int f0, int f1, int f2, int f3,
                                        std::vector<int>& sizes, std::vector<GlVtxInfo>& vertices)
{
    // Summed in extended precision so that four equal values give exactly that value.
    const double sc = static_cast<double>((static_cast<long double>(s0) + static_cast<long double>(s1) +
                                           static_cast<long double>(s2) + static_cast<long double>(s3)) /
                                          4.0L);
    const CHomo3DP pc = FindCrossPoint(p0, p2, p1, p3);
    ContourTriangle(s0, s1, sc, p0, p1, pc, f0, 0, 0, sizes, vertices);
    ContourTriangle(s1, s2, sc, p1, p2, pc, f1, 0, 0, sizes, vertices);
    ContourTriangle(s2, s3, sc, p2, p3, pc, f2, 0, 0, sizes, vertices);
    ContourTriangle(s3, s0, sc, p3, p0, pc, f3, 0, 0, sizes, vertices);
}

void CGlContourEngine::ContourTriangle(double s0, double s1, double s2, CHomo3DP p0, CHomo3DP p1, CHomo3DP p2, int f0,
                                       int f1, int f2, std::vector<int>& sizes, std::vector<GlVtxInfo>& vertices)
{
    double values[3] = {s0, s1, s2};
    const CHomo3DP points[3] = {p0, p1, p2};
    int flags[3] = {f0, f1, f2};
    int order[3];
    FindMinMax(values, order, flags);
    DoTriangleContour(values[order[0]], values[order[1]], values[order[2]], points[order[0]], points[order[1]],
                      points[order[2]], flags[0], flags[1], flags[2], sizes, vertices);
}

void CGlContourEngine::FindMinMax(double* values, int* order, int* flags) const
{
    order[0] = 2;
    order[1] = 1;
    order[2] = 0;
    // Stable sort of (2, 1, 0) by descending value: equal values keep the larger index first.
    std::stable_sort(order, order + 3, [values](int a, int b) { return values[a] > values[b]; });
    const int original[3] = {flags[0], flags[1], flags[2]};
    for (int m = 0; m < 3; ++m) flags[m] = TriangleSideFlag(original, order[m], order[(m + 1) % 3]);
}

CHomo3DP CGlContourEngine::FindCrossPoint(CHomo3DP a, CHomo3DP b, CHomo3DP c, CHomo3DP d) const
{
    auto mean = [](double p, double q, double r, double s) {
        return static_cast<double>((static_cast<long double>(p) + static_cast<long double>(q) +
                                    static_cast<long double>(r) + static_cast<long double>(s)) /
                                   4.0L);
    };
    return CHomo3DP(mean(a.x, b.x, c.x, d.x), mean(a.y, b.y, c.y, d.y), mean(a.z, b.z, c.z, d.z));
}

namespace {

// The crossings of one triangle side with the knots: at most one per knot.
struct Crossings {
    Point points[CGlContourEngine::kMaxRanks];
    double values[CGlContourEngine::kMaxRanks];
    int count = 0;

    void Add(const CHomo3DP& p, double v)
    {
        points[count] = {p.x, p.y, p.z, p.w};
        values[count] = v;
        ++count;
    }
};

// The crossings of the edge high-low with the knots k[0 .. n-1] strictly between vLow and vHigh, in
// descending order, handed to add(point, value); see CGlContourEngine::GetRankVertices.
template <class Add>
void RankVertices(const CGlContourEngine& engine, const double* k, int n, CHomo3DP high, CHomo3DP low, double vHigh,
                  double vLow, int* lowOnKnot, Add add)
{
    if (lowOnKnot) *lowOnKnot = 0;
    if (!(vHigh > vLow)) {
        if (lowOnKnot) *lowOnKnot = 1;
        return;
    }
    // The highest knot strictly below vHigh.
    int top = engine.GetLowerRank(vHigh);
    if (top < 0) top = -top - 1;
    // The lowest knot strictly above vLow.
    int bottom = engine.GetUpperRank(vLow);
    if (bottom < 0) {
        bottom = -bottom + 1;
        if (lowOnKnot) *lowOnKnot = 1;
    }
    // The rank searches answer 0 at or below k[0] and n-1 above k[n-1]; an edge lying wholly outside
    // the scale crosses no knot.
    if (!(k[0] < vHigh)) top = -1;
    if (!(vLow < k[n - 1])) bottom = n;
    if (bottom > top) return;

    CHomo3DP cur = high;
    double prev = vHigh;
    const double span = vHigh - vLow;
    for (int j = top; j >= bottom; --j) {
        const double f = (prev - k[j]) / span;
        cur.x -= (high.x - low.x) * f;
        cur.y -= (high.y - low.y) * f;
        cur.z -= (high.z - low.z) * f;
        add(cur, k[j]);
        prev = k[j];
    }
}

} // namespace

void CGlContourEngine::GetRankVertices(CHomo3DP high, CHomo3DP low, double vHigh, double vLow,
                                       std::vector<CHomo3DP>& points, std::vector<double>& values, int* lowOnKnot) const
{
    RankVertices(*this, m_knots, RankCount(), high, low, vHigh, vLow, lowOnKnot, [&](const CHomo3DP& p, double v) {
        points.push_back(p);
        values.push_back(v);
    });
}

void CGlContourEngine::DoTriangleContour(double vH, double vM, double vL, CHomo3DP pH, CHomo3DP pM, CHomo3DP pL,
                                         int fHM, int fML, int fLH, std::vector<int>& sizes,
                                         std::vector<GlVtxInfo>& vertices)
{
    Crossings x, u, w; // crossings of the long, upper and lower sides
    int t = 0;
    const int n = RankCount();
    RankVertices(*this, m_knots, n, pH, pL, vH, vL, nullptr, [&](const CHomo3DP& p, double v) { x.Add(p, v); });
    RankVertices(*this, m_knots, n, pH, pM, vH, vM, &t, [&](const CHomo3DP& p, double v) { u.Add(p, v); });
    RankVertices(*this, m_knots, n, pM, pL, vM, vL, nullptr, [&](const CHomo3DP& p, double v) { w.Add(p, v); });
    const Point *xp = x.points, *up = u.points, *wp = w.points;
    const double *xv = x.values, *uv = u.values, *wv = w.values;
    // A middle corner on k[0] with the lowest corner below the scale also closes a band at M (inside
    // the scale no lower corner can lie below k[0]).
    if (vM == m_knots[0] && vL < vM) t = 1;
    const int a = x.count;
    const int b = u.count;
    const int c = w.count;

    PolygonSink out{sizes, vertices, GlVtxInfo{}};
    if (a == 0) {
        out.Add(pH, fHM, vH);
        out.Add(pM, fML, vM);
        out.Add(pL, fLH, vL);
        out.Close();
        return;
    }
    // The cursor into the long side; every crossing is the top of one polygon and the bottom of the
    // one before. Reads are held inside the list whatever the values.
    int i = 0;
    auto X = [&](int flag) { out.Add(xp[std::min(i, a - 1)], flag, xv[std::min(i, a - 1)]); };
    auto lowerBands = [&]() {
        for (int j = 0; j <= c - 2; ++j) {
            X(1);
            ++i;
            out.Add(wp[j], fML, wv[j]);
            out.Add(wp[j + 1], 1, wv[j + 1]);
            X(fLH);
            out.Close();
        }
        X(1);
        out.Add(wp[c - 1], fML, wv[c - 1]);
        out.Add(pL, fLH, vL);
        out.Close();
    };

    if (b > 0) {
        out.Add(pH, fHM, vH);
        out.Add(up[0], 1, uv[0]);
        X(fLH);
        out.Close();
        for (int j = 0; j <= b - 2; ++j) {
            X(1);
            ++i;
            out.Add(up[j], fHM, uv[j]);
            out.Add(up[j + 1], 1, uv[j + 1]);
            X(fLH);
            out.Close();
        }
    }

    if (t == 0) {
        if (b > 0 && c > 0) {
            X(1);
            ++i;
            out.Add(up[b - 1], fHM, uv[b - 1]);
            out.Add(pM, fML, vM);
            out.Add(wp[0], 1, wv[0]);
            X(fLH);
            out.Close();
            lowerBands();
        } else if (b > 0) {
            X(1);
            out.Add(up[b - 1], fHM, uv[b - 1]);
            out.Add(pM, fML, vM);
            out.Add(pL, fLH, vL);
            out.Close();
        } else if (c > 0) {
            out.Add(pH, fHM, vH);
            out.Add(pM, fML, vM);
            out.Add(wp[0], 1, wv[0]);
            X(fLH);
            out.Close();
            lowerBands();
        } else {
            out.Add(pH, fHM, vH);
            out.Add(pM, fML, vM);
            out.Add(pL, fLH, vL);
            out.Close();
        }
        return;
    }

    // The middle corner lies on a knot (or level with the highest corner).
    if (b > 0) {
        X(1);
        ++i;
        out.Add(up[b - 1], fHM, uv[b - 1]);
        if (a != b) {
            out.Add(pM, 1, vM);
            X(fLH);
        } else {
            out.Add(pM, fML, vM);
            out.Add(pL, fLH, vL);
        }
        out.Close();
    } else if (a != c) {
        out.Add(pH, fHM, vH);
        out.Add(pM, 1, vM);
        X(fLH);
        out.Close();
    }
    if (c > 0) {
        if (a == c) {
            out.Add(pH, fHM, vH);
        } else {
            X(1);
            ++i;
        }
        out.Add(pM, fML, vM);
        out.Add(wp[0], 1, wv[0]);
        X(fLH);
        out.Close();
        lowerBands();
    } else if (b != a) {
        X(1);
        out.Add(pM, fML, vM);
        out.Add(pL, fLH, vL);
        out.Close();
    }
}
