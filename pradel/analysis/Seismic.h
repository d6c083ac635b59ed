#pragma once
// Equivalent static earthquake loads after the code set "Korea(Arch,2000)": the code period of the
// period calculator, the building weight, the base shear and its distribution over the storeys, the
// storey load points drawn as arrows, and the storey forces put on one master node per storey of the
// analysis model. Plain code over the document and the structure view's plain state: the two dialogs
// only copy their fields into SeismicParameters and call these functions. No Qt, no GL.
// Units: cm, tonnes-force, seconds.
#include "platform/Messages.h"
#include "pradel/doc/Records.h"

#include <vector>

class CPradelDoc;
struct EstViewState;

namespace seismic {

inline constexpr const char* kNoWallsForPeriod = "층정보를 먼저 생성하여야 합니다.";
inline constexpr const char* kPeriodFirst = "주기 계산을 먼저 하여야 합니다.";
inline constexpr const char* kNoStoriesForLoads = "먼저 층정보를 생성하십시오.";
inline constexpr const char* kLoadsNotBuilt = "등가지진하중이 제대로 생성되지 못했습니다.";
inline constexpr const char* kNegativePeriod = "주기는 0보다 작을 수 없습니다.";
inline constexpr const char* kResponseCoeffNotPositive = "반응수정계수는 0보다 커야 합니다.";
inline constexpr const char* kNoBuildingWeight = "건물의 중량을 계산할 수 없습니다. 벽과 바닥판을 확인하십시오.";
inline constexpr const char* kStoryForcesOutdated =
    "층정보가 지진하중 계산 후에 바뀌었습니다. 정적지진하중 명령을 다시 실행하십시오.";
// After "X " or "Y ": the period calculator's fourth formula finds no first-storey wall along the direction.
inline constexpr const char* kNoWallsAlongDirection =
    "방향으로 놓인 1층 벽이 없어 4번 식으로 주기를 계산할 수 없습니다.";
// After "X " or "Y ": one direction has a period of 0 and a scale factor that asks for its forces.
inline constexpr const char* kZeroPeriod =
    "방향의 주기가 0입니다. 주기를 계산하거나 입력하십시오. 이 방향에 지진하중을 주지 않으려면 배율을 0으로 "
    "하십시오.";

// Weight of a 15 cm concrete wall or slab of 2.4e-6 tonf/cm3, per cm2 of its area.
constexpr double kWeightPerArea = 3.6e-5;

// The code parameters of the "Seismic Load Design Code" dialog, with its initial values.
struct SeismicParameters {
    float zoneFactor = 0.11f; // A: "Area1(0.11)", "Area2(0.07)"
    float importance = 1.0f;  // I
    float soilFactor = 1.2f;  // S: "S1(1.0)" .. "S4(2.0)"
    float periodX = 0.0f;     // code periods, s; 0: not computed (refused unless that scale is 0)
    float periodY = 0.0f;
    float rX = 3.0f; // response modification coefficients
    float rY = 3.0f;
    float scaleX = 0.3f; // scale factors of the two directions
    float scaleY = 1.0f;
};

// The values of the dialog's combo boxes for a selection (0-based); any other selection keeps current.
float ZoneFactorOf(int selection, float current);
float ImportanceOf(int selection, float current);
float SoilFactorOf(int selection, float current);

// What the OK of the dialog computes.
struct SeismicResult {
    bool ok = false;               // false: a message was shown and nothing may be stored
    double coefX = 0, coefY = 0;   // dynamic coefficients C = S / (1.2 sqrt(T)); 0 without a period
    double shearX = 0, shearY = 0; // base shears V, tonf
    double weight = 0;             // building weight W, tonf
    double firstStoryWeight = 0;   // W1: first-storey walls and the first slab, tonf
    std::vector<float> forcesX;    // one force per storey, bottom first; empty for a direction
    std::vector<float> forcesY;    // whose period or scale factor is 0
};

// Hn: the sum of all storey heights, cm.
float SumStoryHeights(const CPradelDoc& doc);
// The effective horizontal section of a first-storey wall parallel to X or Y (panel of
// m_unitPlanesIdx), cm2: Ae (0.2 + r^2), Ae = 15 De, r = De / Hn limited to 0.9, De its truncated length.
float WallEffectiveArea(const CPradelDoc& doc, const UnitPlane& panel, float hn);
// The code period T = 0.0743 Hn^(3/4) / sqrt(Ac) of one direction (Hn in m, Ac the effective area of
// the first-storey walls running along it, m2). Without walls: kNoWallsForPeriod and `current` back;
// walls but none along the direction: `current` back.
float ComputeCodePeriod(const CPradelDoc& doc, bool xDirection, float current,
                        platform::IMessages& msgs = platform::Messages());

// The period calculator's formulas, 0-based: the first three T = C Hn^(3/4) with these C, the
// fourth T = 0.0743 Hn^(3/4) / sqrt(Ac) (ComputeCodePeriod); Hn in m in all four.
inline constexpr int kPeriodFormulaCount = 4;
inline constexpr double kPeriodCoefficients[3] = {0.0853, 0.0731, 0.0488};
// The period of one direction by the chosen formula. 0 (after a message) when it cannot be computed:
// no storeys (kNoWallsForPeriod), or for the fourth formula no walls at all (kNoWallsForPeriod) or
// none of the first storey along the direction (kNoWallsAlongDirection).
float PeriodByFormula(const CPradelDoc& doc, int formula, bool xDirection,
                      platform::IMessages& msgs = platform::Messages());

// The exponent of the vertical distribution for a period: 1 up to 1 s, 1.5 up to 2 s, 2 above.
double DistributionExponent(double period);
// Sum over the storeys of h(i)^k w(i), h(i) the level of the top of storey i and w(i) = W1 height(i) /
// height(1) (every storey weighs W1 in proportion to its height).
double WeightedHeightSum(const std::vector<StoryRecord>& stories, double w1, double k);
// F(i) = h(i)^k w(i) V / sum x scale, bottom storey first.
std::vector<float> DistributeBaseShear(const std::vector<StoryRecord>& stories, double v, double sum, double w1,
                                       double k, double scale);
// The building weight, W1, the dynamic coefficients and the base shears (forces left empty).
SeismicResult ComputeBaseShear(const CPradelDoc& doc, const SeismicParameters& p);
// The whole computation of the dialog's OK. Refuses (message, ok false) periods below 0, response
// coefficients not above 0, both periods 0 (kPeriodFirst), one period 0 while its scale factor is not
// (kZeroPeriod: storey forces are never computed from a period of 0 without a word; a direction is
// left without forces by its scale factor 0) and a building without weight.
SeismicResult ComputeStoryForces(const CPradelDoc& doc, const SeismicParameters& p,
                                 platform::IMessages& msgs = platform::Messages());

// Stores an accepted result: m_bSeismicDone = 1, the document's storey forces replaced, then the load
// points rebuilt. False when the load points could not be built (their message shown).
bool StoreStoryForces(CPradelDoc& doc, EstViewState& state, const SeismicResult& result,
                      platform::IMessages& msgs = platform::Messages());

// True when each non-empty force array of the document has one force per storey.
bool StoryForcesMatchStories(const CPradelDoc& doc);

// Fills state.m_loadNodes, one point per storey at the centre of the plan, carrying the storey
// forces scaled so that the longer top-storey arrow is twice the first storey's height. False (and a
// message) without storeys, with force arrays that no longer match the storeys, or without forces.
bool BuildStoryLoadPoints(const CPradelDoc& doc, EstViewState& state, platform::IMessages& msgs = platform::Messages());

// Appends to doc.m_model one master node per storey at the centre of the first floor's analysis
// nodes, carrying the storey forces, and a rigid-floor constraint tying that storey's nodes to it
// (the master itself is free in all six). False (message, model unchanged) when the force arrays no
// longer match the storeys.
bool DistributeStoryForces(CPradelDoc& doc, platform::IMessages& msgs = platform::Messages());

} // namespace seismic
