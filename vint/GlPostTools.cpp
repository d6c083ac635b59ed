// The contour engine's colour scale: palettes, knots and the value-to-colour queries.
#include "vint/GlPostTools.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kKeys = 7;
// Key colours K0..K6 of each palette in normal order (red, green, blue, 0..255).
constexpr int kKeyColors[CGlContourEngine::kPalettes][kKeys][3] = {
    {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}, {255, 0, 255}, {170, 0, 170}},
    {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {170, 255, 0}, {255, 255, 0}, {255, 127, 0}, {255, 0, 0}},
    {{0, 255, 0}, {0, 255, 170}, {0, 170, 255}, {0, 0, 255}, {170, 0, 255}, {255, 0, 170}, {255, 0, 0}},
    {{255, 255, 255}, {212, 212, 212}, {170, 170, 170}, {127, 127, 127}, {85, 85, 85}, {42, 42, 42}, {0, 0, 0}},
};
// MakeColorTable fills entries 6 to 23 with three sets of six blends, which leaves 24 for the last
// key.
constexpr int kTopEntry = 24; // where K6 sits

// Table entry of a key: K0..K5 in entries 0..5, K6 in entry 24.
int KeyEntry(int key) { return key == kKeys - 1 ? kTopEntry : key; }

// The low 8 bits of channel x 255, truncated towards zero; a channel that is not finite (a blend far
// outside the scale) packs as 0 instead of overflowing the conversion.
VintColorRef PackChannel(float channel)
{
    // Channels outside 0..1 wrap instead of saturating: 1.5 scales to 382 and packs as 126, while
    // -0.5 scales to -127 and packs as 129. fmod keeps the sign of its argument, hence the
    // correction below.
    const double scaled = std::trunc(static_cast<double>(channel) * 255.0);
    if (!std::isfinite(scaled)) return 0;
    double low = std::fmod(scaled, 256.0);
    if (low < 0.0) low += 256.0;
    return static_cast<VintColorRef>(low);
}

// Red takes the low byte and blue the third, so pure blue packs as 0xFF0000.
VintColorRef Pack(const CGlRGB& c) { return PackChannel(c.r) | PackChannel(c.g) << 8 | PackChannel(c.b) << 16; }

} // namespace

CGlContourEngine::CGlContourEngine() { Construct(-1.0, 1.0, 12, 1); }

CGlContourEngine::CGlContourEngine(double minValue, double maxValue) { Construct(minValue, maxValue, 24, 0); }

CGlContourEngine::~CGlContourEngine() = default;

void CGlContourEngine::Construct(double minValue, double maxValue, int rankCount, int palette)
{
    m_min = minValue;
    m_max = maxValue;
    // Must be cleared before ResetColors, which reads it through InitColorTable. Likewise the rank
    // count and the empty knot list must be in place before MakeRankMap.
    m_bReverse = 0;
    ResetColors();
    m_nRank = rankCount;
    m_nPalette = palette;
    m_customKnots.clear();
    MakeRankMap();
}

// The lower bound of 2 keeps the last division in MakeRankMap away from zero; the upper one
// matches the crossings that a triangle side can store.
int CGlContourEngine::RankCount() const { return std::clamp(m_nRank, 2, kMaxRanks); }

void CGlContourEngine::ResetColors()
{
    // The keys have to be written first, because the blends are computed from them.
    InitColorTable();
    MakeColorTable();
}

void CGlContourEngine::InitColorTable()
{
    for (int p = 0; p < kPalettes; ++p) {
        for (int key = 0; key < kKeys; ++key) {
            // When reversed, key 0 goes to entry 24 and key 6 to entry 0, with the rest mirrored
            // between them.
            const int entry = KeyEntry(m_bReverse ? kKeys - 1 - key : key);
            const int* rgb = kKeyColors[p][key];
            m_colorTable[p][entry].Set(rgb[0], rgb[1], rgb[2]);
        }
    }
}

void CGlContourEngine::MakeColorTable()
{
    // Entry 6j + k lies j quarters of the way from key k to the next, so entry 12 is halfway
    // between keys 0 and 1. Key 5 blends towards entry 24 because entry 6 is itself a blend.
    for (int p = 0; p < kPalettes; ++p)
        for (int j = 1; j <= 3; ++j)
            for (int k = 0; k <= 5; ++k)
                m_colorTable[p][6 * j + k] =
                    GetSubColor(m_colorTable[p][k], m_colorTable[p][k == 5 ? kTopEntry : k + 1], 4, j);
}

CGlRGB CGlContourEngine::GetSubColor(CGlRGB from, CGlRGB to, int divisions, int step) const
{
    const float dr = (to.r - from.r) / static_cast<float>(divisions);
    const float dg = (to.g - from.g) / static_cast<float>(divisions);
    const float db = (to.b - from.b) / static_cast<float>(divisions);
    return CGlRGB(from.r + dr * static_cast<float>(step), from.g + dg * static_cast<float>(step),
                  from.b + db * static_cast<float>(step));
}

CGlRGB CGlContourEngine::GetSerialColor(int entry) const
{
    return m_colorTable[std::clamp(m_nPalette, 0, kPalettes - 1)][std::clamp(entry, 0, kPaletteEntries - 1)];
}

void CGlContourEngine::SetSerialColor(int entry, CGlRGB colour)
{
    // An entry out of range is ignored here, whereas GetSerialColor clamps it to the nearest end.
    if (entry < 0 || entry >= kPaletteEntries) return;
    m_colorTable[std::clamp(m_nPalette, 0, kPalettes - 1)][entry] = colour;
}

CGlRGB CGlContourEngine::GetRankColor(int rank) const
{
    const int n = RankCount();
    const int a = std::clamp(rank, 0, n - 1);
    int entry = kTopEntry;
    if (a < n - 1) {
        // Spreads the ranks over the keys and their blends in colour order. With 12 ranks, rank 3
        // gives entry 13, halfway between keys 1 and 2; with 24, rank 5 gives entry 7, a quarter
        // past key 1. The last rank, and each rank under any other count, stays on the top entry.
        switch (n) {
        case 6: entry = a; break;
        case 12: entry = 12 * (a % 2) + a / 2; break;
        case 18: entry = 6 * ((a % 3) + 1) + a / 3; break;
        case 24: entry = 6 * (a % 4) + a / 4; break;
        default: break;
        }
    }
    return GetSerialColor(entry);
}

VintColorRef CGlContourEngine::GetRankColorCR(int rank) const { return Pack(GetRankColor(rank)); }

void CGlContourEngine::MakeRankMap(double minValue, double maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    MakeRankMap();
}

void CGlContourEngine::MakeRankMap()
{
    // Places the knots linearly between the minimum, the custom knots and the maximum. For a scale
    // of 0 to 10 with 6 ranks and a custom value 6 at rank 2, the knots are 0, 3, 6, 7.33, 8.67
    // and 10.
    const int n = RankCount();
    double* k = m_knots;
    k[0] = m_min;
    int last = 0; // the last rank placed
    for (const GlRankMapKnot& knot : m_customKnots) {
        // The list is kept in ascending rank within 1..n-2; anything else (a list edited by hand) is
        // passed over rather than written past the table.
        if (knot.rank <= last || knot.rank >= n - 1) continue;
        const double step = (knot.value - k[last]) / (knot.rank - last);
        for (int j = 1; j < knot.rank - last; ++j) k[last + j] = k[last] + j * step;
        k[knot.rank] = knot.value;
        last = knot.rank;
    }
    const double step = (m_max - k[last]) / (n - last - 1);
    for (int j = 1; j <= n - last - 2; ++j) k[last + j] = k[last] + j * step;
    // Stored directly, not reached by steps, so that a value equal to the maximum compares equal
    // to this knot.
    k[n - 1] = m_max;
    // This recolours nothing by itself; InitColorTable reads the flag the next time it fills the
    // table.
    m_bReverse = std::fabs(m_min) > std::fabs(m_max) ? 1 : 0;
}

// Finds the first knot above v, or returns the negated rank on an exact hit; the knots must
// ascend. With knots 0, 2, 4, a value of 3 gives 2, 2 gives -1, and 9 gives 2. A value equal to
// k[0] is not reported as a hit and gives 1.
int CGlContourEngine::GetUpperRank(double v) const
{
    const int n = RankCount();
    if (v < m_knots[0]) return 0;
    for (int i = 1; i < n; ++i) {
        if (v < m_knots[i]) return i;
        if (v == m_knots[i]) return -i;
    }
    return n - 1;
}

// Mirror of GetUpperRank, searching downwards: with knots 0, 2, 4, a value of 3 gives 1 and 2
// gives -1. A result of 0 may mean below, on or just above k[0], so callers must compare with k[0]
// themselves.
int CGlContourEngine::GetLowerRank(double v) const
{
    const int n = RankCount();
    if (v > m_knots[n - 1]) return n - 1;
    for (int i = n - 2; i >= 0; --i) {
        if (m_knots[i] < v) return i;
        if (m_knots[i] == v) return -i;
    }
    return 0;
}

// Keeps the list in ascending rank with one knot per rank, replacing the value if the rank is
// present. The value is not checked against its neighbours, and m_knots changes only when
// MakeRankMap runs.
void CGlContourEngine::InsertKnot(int rank, double value)
{
    if (rank < 1 || rank > RankCount() - 2) return;
    for (auto it = m_customKnots.begin(); it != m_customKnots.end(); ++it) {
        if (it->rank == rank) {
            it->value = value;
            return;
        }
        if (it->rank > rank) {
            m_customKnots.insert(it, GlRankMapKnot{rank, value});
            return;
        }
    }
    m_customKnots.push_back(GlRankMapKnot{rank, value});
}

void CGlContourEngine::DeleteKnot(int rank)
{
    auto it = std::find_if(m_customKnots.begin(), m_customKnots.end(),
                           [rank](const GlRankMapKnot& k) { return k.rank == rank; });
    if (it != m_customKnots.end()) m_customKnots.erase(it);
}

int CGlContourEngine::IsCustomRank(int rank) const
{
    return std::any_of(m_customKnots.begin(), m_customKnots.end(),
                       [rank](const GlRankMapKnot& k) { return k.rank == rank; })
               ? 1
               : 0;
}

int CGlContourEngine::IsValidKnot(int rank, double value) const
{
    if (rank < 1 || rank > RankCount() - 2) return 0;
    double lower = m_min;
    double upper = m_max;
    bool upperFound = false;
    for (const GlRankMapKnot& k : m_customKnots) {
        // The ascending list makes the last smaller rank and the first larger one the nearest
        // neighbours. A knot at the same rank is passed over, so a replacement value is tested
        // against its neighbours only.
        if (k.rank < rank) lower = k.value;
        else if (k.rank > rank && !upperFound) {
            upper = k.value;
            upperFound = true;
        }
    }
    return lower < value && value < upper ? 1 : 0;
}

// The sign only marks an exact hit, so abs drops it; a value between two knots takes the colour of
// the upper one.
CGlRGB CGlContourEngine::GetValueColor(double v) const { return GetRankColor(std::abs(GetUpperRank(v))); }

VintColorRef CGlContourEngine::GetValueColorCR(double v) const { return GetRankColorCR(std::abs(GetUpperRank(v))); }

CGlRGB CGlContourEngine::GetValueColorGrad(double v) const
{
    const int r = GetUpperRank(v);
    if (r < 0) return GetRankColor(-r);
    // Below k[0] there is no lower neighbour to blend with: the colour of rank 0.
    if (r == 0) return GetRankColor(0);
    // Between knots 2 and 4, a value of 3 gives 0.5. Above the last knot t exceeds 1 and the blend
    // runs on past the top colour.
    const float t = static_cast<float>((v - m_knots[r - 1]) / (m_knots[r] - m_knots[r - 1]));
    const CGlRGB lo = GetRankColor(r - 1);
    const CGlRGB hi = GetRankColor(r);
    return CGlRGB(lo.r + (hi.r - lo.r) * t, lo.g + (hi.g - lo.g) * t, lo.b + (hi.b - lo.b) * t);
}

VintColorRef CGlContourEngine::GetValueColorGradCR(double v) const
{
    const int r = GetUpperRank(v);
    if (r < 0) return GetRankColorCR(-r);
    return Pack(GetValueColorGrad(v));
}

// Fraction 0 gives the minimum and 1 gives v: with a minimum of -10, v = 30 and 0.25 give 0.
double CGlContourEngine::GetSubFrameValue(double v, double fraction) const { return m_min + (v - m_min) * fraction; }
