// The rules of the post-processing panel and the mode tree: the animation factors, the timer interval
// from the speed slider and what PLAY, STOP and speed changes do to the timer, the scale ranges after
// a result read, and what a click in the mode tree reads.
#include "pradel/views/PostPanel.h"

#include "pradel/doc/PradelDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using post::PostPanelState;
using post::SliderRange;
using post::TimerAction;

TEST(PostPanel, FortyAnimationFactorsSwingFromPlusOneToMinusOneAndBack)
{
    const std::vector<float> f = post::AnimationFactors();
    ASSERT_EQ(f.size(), 40u);
    EXPECT_EQ(f.front(), 1.0f);
    EXPECT_NEAR(f[19], -0.9f, 1e-5f);
    EXPECT_EQ(f[20], -1.0f);
    EXPECT_NEAR(f.back(), 0.9f, 1e-5f);
    // Steps of 0.1 down and then up: the second half mirrors the first.
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_NEAR(f[i], 1.0 - 0.1 * static_cast<double>(i), 1e-5) << "factor " << i;
        EXPECT_NEAR(f[20 + i], -f[i], 1e-5) << "factor " << 20 + i;
    }
    // The same loop in double lets the rounding of 0.1 add one value to each half.
    int n = 0;
    for (double v = 1.0; v > -1.0; v -= 0.1) ++n;
    for (double v = -1.0; v < 1.0; v += 0.1) ++n;
    EXPECT_EQ(n, 42);
}

TEST(PostPanel, SpeedSliderGivesTheTimerInterval)
{
    struct Case {
        int position;
        TimerAction play;
    } cases[] = {
        {0, {TimerAction::Kill, 0}}, // no ticks: PLAY only arms the animation
        {1, {TimerAction::Start, 509}},   {100, {TimerAction::Start, 410}},
        {250, {TimerAction::Start, 260}}, // the start position
        {500, {TimerAction::Start, 10}},
    };
    for (const Case& c : cases) {
        PostPanelState s;
        s.Initialize();
        s.UpdateTimerInterval(c.position);
        EXPECT_EQ(s.Play(), c.play) << "position " << c.position;
        EXPECT_EQ(s.m_bPlaying, 1) << "position " << c.position;
    }
    PostPanelState s;
    s.Initialize();
    EXPECT_EQ(s.m_nInterval, 260);
}

TEST(PostPanel, PlayStopAndSpeedChangesDriveTheTimer)
{
    PostPanelState s;
    s.Initialize();
    // Stopped: a speed change only sets the interval.
    EXPECT_EQ(s.SpeedChanged(0), TimerAction{});
    EXPECT_EQ(s.m_nInterval, post::kStoppedInterval);
    // Armed at speed 0; moving the speed to 100 starts ticks every 410 ms.
    EXPECT_EQ(s.Play(), (TimerAction{TimerAction::Kill, 0}));
    EXPECT_EQ(s.SpeedChanged(100), (TimerAction{TimerAction::Start, 410}));
    EXPECT_EQ(s.SpeedChanged(500), (TimerAction{TimerAction::Start, 10}));
    // Back to 0 while playing: no ticks, still playing.
    EXPECT_EQ(s.SpeedChanged(0), (TimerAction{TimerAction::Kill, 0}));
    EXPECT_EQ(s.m_bPlaying, 1);
    EXPECT_EQ(s.Stop(), (TimerAction{TimerAction::Kill, 0}));
    EXPECT_EQ(s.m_bPlaying, 0);
    EXPECT_EQ(s.SpeedChanged(300), TimerAction{});
}

TEST(PostPanel, TicksScaleTheShapeByTheFactorsAndKeepTheirPlace)
{
    PostPanelState s;
    s.Initialize();
    s.m_nScaleValue = 1500;
    std::vector<int> scales;
    for (int i = 0; i < 41; ++i) scales.push_back(s.NextFrameScale());
    EXPECT_EQ(scales[0], 1500);
    EXPECT_EQ(scales[20], -1500);
    // trunc of 1499.99.. or 1350.0..: the truncation keeps within one unit of the factor times the scale.
    for (int i = 0; i < 40; ++i)
        EXPECT_LE(std::fabs(scales[static_cast<size_t>(i)] - 1500.0 * s.m_factors[static_cast<size_t>(i)]), 1.0)
            << "frame " << i;
    EXPECT_EQ(scales[40], 1500); // a full cycle is 40 ticks
    EXPECT_EQ(s.m_nFrame, 1);

    // STOP and PLAY keep the frame.
    s.Play();
    s.NextFrameScale();
    s.Stop();
    s.Play();
    EXPECT_EQ(s.m_nFrame, 2);

    // With the scale slider at 0 (right after a result read) every frame is undeformed.
    s.m_nScaleValue = 0;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(s.NextFrameScale(), 0);

    // A panel without factors draws undeformed rather than reading past them.
    PostPanelState empty;
    empty.m_nScaleValue = 1500;
    EXPECT_EQ(empty.NextFrameScale(), 0);
}

TEST(PostPanel, ScaleRangesAfterResultReads)
{
    const SliderRange reset{0, 3000, 1500, 300};
    EXPECT_EQ(post::ResetScaleRange(), reset);
    struct Case {
        const char* name;
        float height, maxDisp;
        SliderRange expected;
    } cases[] = {
        {"no displacement read", 600, 0, reset},
        {"two storeys, 0.5 cm", 600, 0.5f, {-1200, 1200, 0, 120}},
        {"three storeys, 2 cm", 900, 2, {-450, 450, 0, 180}},
        {"truncated toward zero", 700, 3, {-233, 233, 0, 140}},
        {"very small displacement", 600, 1e-30f, {-1000000, 1000000, 0, 120}},
        {"smallest subnormal", 600, std::numeric_limits<float>::denorm_min(), {-1000000, 1000000, 0, 120}},
        {"no storeys", 0, 0.5f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(post::DisplacementScaleRange(c.height, c.maxDisp), c.expected) << c.name;

    // At the end of the range the largest displacement is drawn as long as the building is high.
    const SliderRange r = post::DisplacementScaleRange(600, 0.37f);
    EXPECT_NEAR(r.max * 0.37, 600.0, 0.37);

    // A mode shape starts at the first tick: its largest value (1) drawn as a fifth of the height.
    EXPECT_EQ(post::ModeShapeScaleRange(600), (SliderRange{-600, 600, 120, 120}));
    EXPECT_EQ(post::ModeShapeScaleRange(1e12f), (SliderRange{-1000000, 1000000, 1000000, 1000000}));
    EXPECT_EQ(post::ClampedTrunc(std::nan("")), 0);
}

// The slider and the picture agree after every read and every mode chosen: a mode is never drawn at
// the magnification of displacements (about 60,000 for a building that moves 1 cm per 600 cm), nor
// the slider moved while the picture keeps the old scale; a mode read or chosen anew is drawn at once
// at the mode-shape start position (a click after "변위" used to leave it at 0, the building at rest).
TEST(PostPanel, TheSliderAndThePictureAgreeAfterEveryReadAndModeChosen)
{
    const float height = 600.0f;
    const post::SliderRange displacement = post::DisplacementScaleRange(height, 0.01f); // +-60000
    const post::SliderRange mode = post::ModeShapeScaleRange(height);                   // +-600
    enum class Step { Displacements, ModeShape, ModeChosen, Cleared, Move };
    struct Case {
        const char* name;
        std::vector<std::pair<Step, int>> steps; // Move: the position the user drags to
        // after the last step: the range the slider shows, and the scale the picture has
        post::SliderRange range;
        int position, scale;
    } cases[] = {
        {"a mode chosen after 변위 and a drag to its end",
         {{Step::Displacements, 0}, {Step::Move, 60000}, {Step::ModeChosen, 0}},
         mode,
         120,
         120},
        {"a mode chosen before any read", {{Step::ModeChosen, 0}}, mode, 120, 120},
        {"a mode chosen after an eigenvalue run cleared 변위",
         {{Step::Displacements, 0}, {Step::Move, 60000}, {Step::Cleared, 0}, {Step::ModeChosen, 0}},
         mode,
         120,
         120},
        {"another mode chosen keeps the mode scale",
         {{Step::ModeShape, 0}, {Step::Move, 250}, {Step::ModeChosen, 0}},
         mode,
         250,
         250},
        {"모드 형상 after a drag", {{Step::ModeShape, 0}, {Step::Move, 250}, {Step::ModeShape, 0}}, mode, 120, 120},
        {"모드 형상 after 변위",
         {{Step::Displacements, 0}, {Step::Move, -30000}, {Step::ModeShape, 0}},
         mode,
         120,
         120},
        {"변위 after a mode", {{Step::ModeShape, 0}, {Step::Move, 250}, {Step::Displacements, 0}}, displacement, 0, 0},
        {"a drag after 변위", {{Step::Displacements, 0}, {Step::Move, 1234}}, displacement, 1234, 1234},
    };
    for (const Case& c : cases) {
        PostPanelState s;
        s.Initialize();
        post::SliderRange range = s.ResetScale();
        int position = range.pos, scale = 0;
        for (const auto& [step, value] : c.steps) {
            post::ScaleSetting set;
            switch (step) {
            case Step::Displacements: set = s.DisplacementsRead(height, 0.01f); break;
            case Step::ModeShape: set = s.ModeShapeRead(height); break;
            case Step::ModeChosen: set = s.ModeChosen(height); break;
            case Step::Cleared: set = s.ResultsCleared(); break;
            case Step::Move:
                set = {false, {}, s.ScaleMoved(value)};
                position = value;
                break;
            }
            if (set.setRange) {
                range = set.range;
                position = set.range.pos;
            }
            scale = set.dispScale;
        }
        EXPECT_EQ(range, c.range) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
        EXPECT_EQ(scale, c.scale) << c.name;
        EXPECT_EQ(scale, position) << c.name << ": the picture's scale is the slider's position";
        EXPECT_EQ(s.m_nScaleValue, position) << c.name << ": the animation swings about the slider's scale";
    }

    // Displacements that are all zero keep the reset range; any scale draws the model at rest.
    PostPanelState s;
    EXPECT_EQ(s.DisplacementsRead(height, 0.0f), (post::ScaleSetting{true, post::ResetScaleRange(), 0}));
    EXPECT_EQ(s.ModeChosen(height), (post::ScaleSetting{true, mode, 120}));
    // Results cleared: as for displacements all zero, the reset range with nothing to magnify.
    s.ScaleMoved(300);
    EXPECT_EQ(s.ResultsCleared(), (post::ScaleSetting{true, post::ResetScaleRange(), 0}));
    EXPECT_EQ(s.m_scaleKind, post::ScaleKind::Reset);
}

TEST(PostPanel, BuildingHeightIsTheSumOfTheStoreyHeights)
{
    CPradelDoc doc;
    EXPECT_EQ(post::BuildingHeight(doc), 0.0f);
    doc.m_stories = {{1, 300.0f}, {2, 300.0f}, {3, 350.0f}};
    EXPECT_EQ(post::BuildingHeight(doc), 950.0f);
}

TEST(PostPanel, AClickUnderTheModeRootReadsThatMode)
{
    struct Case {
        const char* label;
        const char* parent;
        post::ModeClick expected;
    } cases[] = {
        {"Mode3", "MODE", {true, 3}},
        {"Mode1", "MODE", {true, 1}},
        {"Mode12", "MODE", {true, 12}},
        {"Mode2", "mode", {true, 2}}, // the parent compares without case
        {"MODE", "", {}},             // the root only selects
        {"", "", {}},                 // empty space
        {"Mode2", "DEFINITION", {}},  // not a mode entry
        {"Mode0", "MODE", {}},        // no such mode
        {"Mode", "MODE", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post::DecideModeClick(c.label, c.parent), c.expected) << c.label << " under " << c.parent;

    struct Number {
        const char* label;
        int n;
    } numbers[] = {{"Mode3", 3},  {"Mode 7", 7}, {"Mode-2", -2},
                   {"Mode4x", 4}, {"mode3", 0},  {"Mode99999999999", 2147483647}};
    for (const Number& c : numbers) EXPECT_EQ(post::ModeNumber(c.label), c.n) << c.label;
}

} // namespace
