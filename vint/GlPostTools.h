#pragma once
// The contour engine: a colour scale over a value range (ranks between knot values, four palettes)
// and the cutting of shell faces and member strips into flat band polygons. Pure computation: it
// appends to the caller's arrays and draws nothing, so it runs without any GL context. The field
// orders of these classes are part of the interface with the post-processor.
#include "vint/Primitives.h"
#include "vint/VintExport.h"

#include <vector>

// A custom knot placed by the client: knot `rank` gets `value` at the next MakeRankMap.
struct VINT_API GlRankMapKnot {
    int rank = 0;       // 1 .. rank count - 2
    double value = 0.0; // the knot value
};

// One vertex of a band polygon.
struct VINT_API GlVtxInfo {
    GlVtxInfo() = default;
    GlVtxInfo(const GlVtxInfo&) = default;
    GlVtxInfo& operator=(const GlVtxInfo&) = default;
    ~GlVtxInfo() = default;

    CHomo3DP point; // position
    int flag = 0;   // flag of the polygon edge that starts here: the input side's flag on a side, 1 on a band boundary
    double value = 0.0; // a corner's value, or the knot value of a crossing
};

class VINT_API CGlContourEngine {
public:
    static constexpr int kMaxRanks = 24; // size of the knot table
    static constexpr int kPalettes = 4;
    static constexpr int kPaletteEntries = 25; // keys in entries 0..5 and 24, quarter steps in 6..23

    CGlContourEngine();                                 // range -1..1, 12 ranks, palette 1
    CGlContourEngine(double minValue, double maxValue); // 24 ranks, palette 0
    CGlContourEngine(const CGlContourEngine&) = default;
    CGlContourEngine& operator=(const CGlContourEngine&) = default;
    virtual ~CGlContourEngine();

    // Colour table.
    void ResetColors();    // InitColorTable, then MakeColorTable
    void InitColorTable(); // the seven keys of every palette, reversed when m_bReverse is set
    void MakeColorTable(); // the quarter steps between the keys now in the table
    // Per channel from + ((to - from) / divisions) x step, the step width held in single precision.
    CGlRGB GetSubColor(CGlRGB from, CGlRGB to, int divisions, int step) const;
    CGlRGB GetSerialColor(int entry) const;        // entry 0..24 of the current palette (clamped)
    void SetSerialColor(int entry, CGlRGB colour); // an entry outside 0..24 is ignored
    CGlRGB GetRankColor(int rank) const;           // rank 0..n-1 (clamped)
    VintColorRef GetRankColorCR(int rank) const;   // the same, packed

    // Ranks and knots.
    void MakeRankMap(double minValue, double maxValue);
    void MakeRankMap(); // knots and the reversed flag from min, max, the rank count and the custom knots
    // Rank of the band holding v, searched upwards: 0 below k[0], i in (k[i-1], k[i]), -i on k[i] (i >= 1),
    // n-1 above k[n-1]; k[0] itself gives 1.
    int GetUpperRank(double v) const;
    // Rank searched downwards: n-1 above k[n-1], i in (k[i], k[i+1]), -i on k[i] (i <= n-2), 0 at or below k[0].
    int GetLowerRank(double v) const;
    void InsertKnot(int rank, double value); // places or replaces; a rank outside 1..n-2 is refused
    void DeleteKnot(int rank);
    int IsCustomRank(int rank) const;
    // 1 when a custom knot of this rank may take this value: rank 1..n-2 and the value strictly
    // between its neighbouring custom knots (or min and max).
    int IsValidKnot(int rank, double value) const;

    // Values.
    CGlRGB GetValueColor(double v) const; // colour of the rank of v; a knot value takes the band below it
    VintColorRef GetValueColorCR(double v) const;
    CGlRGB GetValueColorGrad(double v) const; // blended between the ranks around v
    VintColorRef GetValueColorGradCR(double v) const;
    double GetSubFrameValue(double v, double fraction) const; // min + (v - min) x fraction

    // Shell faces. Every call appends polygons: their sizes (3 to 5) to `sizes`, their vertices to
    // `vertices`. Each polygon starts at its highest point, so GetValueColor of its first value is its
    // band's colour. fi is the flag of the side from corner i to the next corner.
    void ContourRectangle(double s0, double s1, double s2, double s3, CHomo3DP p0, CHomo3DP p1, CHomo3DP p2,
                          CHomo3DP p3, int f0, int f1, int f2, int f3, std::vector<int>& sizes,
                          std::vector<GlVtxInfo>& vertices);
    void ContourTriangle(double s0, double s1, double s2, CHomo3DP p0, CHomo3DP p1, CHomo3DP p2, int f0, int f1, int f2,
                         std::vector<int>& sizes, std::vector<GlVtxInfo>& vertices);
    // order receives the indices of the highest, middle and lowest of three values (of equal values the
    // larger index first); flags are permuted so that flags[m] belongs to side order[m]-order[m+1 mod 3].
    void FindMinMax(double* values, int* order, int* flags) const;
    CHomo3DP FindCrossPoint(CHomo3DP a, CHomo3DP b, CHomo3DP c, CHomo3DP d) const; // mean of four points
    // Appends the crossings of the edge high-low with every knot strictly between vLow and vHigh, in
    // descending order. lowOnKnot (may be null) becomes 1 when vLow lies on a knot other than k[0] or
    // vHigh is not above vLow.
    void GetRankVertices(CHomo3DP high, CHomo3DP low, double vHigh, double vLow, std::vector<CHomo3DP>& points,
                         std::vector<double>& values, int* lowOnKnot) const;

    // Member strips: a triangle or quadrilateral (n = 3 or 4) whose value changes along the member
    // only. Same output conventions; anything else appends nothing.
    void SfdBmdFramePoly(CHomo3DP* points, double* values, int* flags, int n, std::vector<int>& sizes,
                         std::vector<GlVtxInfo>& vertices);
    void ContourFramePoly(CHomo3DP* points, double* values, int n, std::vector<int>& sizes,
                          std::vector<GlVtxInfo>& vertices);
    void ContourFramePoly(std::vector<CHomo3DP>& points, std::vector<double>& values, int n, std::vector<int>& sizes,
                          std::vector<GlVtxInfo>& vertices);

protected:
    // One triangle with its corners already sorted: vH >= vM >= vL; fHM, fML, fLH the side flags.
    void DoTriangleContour(double vH, double vM, double vL, CHomo3DP pH, CHomo3DP pM, CHomo3DP pL, int fHM, int fML,
                           int fLH, std::vector<int>& sizes, std::vector<GlVtxInfo>& vertices);

public:
    int m_bReverse = 0;                              // 1 when |min| > |max|: InitColorTable lays the keys out reversed
    CGlRGB m_colorTable[kPalettes][kPaletteEntries]; // [palette][entry]
    int m_nRank = 0;                                 // n, the number of ranks and knots (at most kMaxRanks)
    int m_nPalette = 0;                              // 0..3, the palette every colour query reads
    double m_knots[kMaxRanks] = {};                  // k[0] = min .. k[n-1] = max, ascending
    double m_min = 0.0;                              // lower end of the scale
    double m_max = 0.0;                              // upper end of the scale
    std::vector<GlRankMapKnot> m_customKnots;        // ascending rank, at most one per rank

private:
    void Construct(double minValue, double maxValue, int rankCount, int palette);
    int RankCount() const; // m_nRank within 2..kMaxRanks, so no table is read past
};
