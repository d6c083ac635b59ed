/*
 * Computes slider ranges, animation frames and mode numbers without touching a widget. The panel
 * state remembers the scale value, the kind of range in use, the frame and whether the animation
 * plays; its methods update these and return a setting or timer action for the caller to carry
 * out. Initialize() must run before frames are asked for, or each frame has scale 0.
 */
#include "pradel/views/PostPanel.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/TreeLabels.h"

#include <climits>
#include <cmath>

namespace post {

int ClampedTrunc(double v)
{
    // NaN passes both comparisons below and has no valid conversion to int, so it is caught first.
    // An infinite value is clamped like any large one.
    if (std::isnan(v)) return 0;
    if (v > kMaxScaleBound) v = kMaxScaleBound;
    if (v < -kMaxScaleBound) v = -kMaxScaleBound;
    return static_cast<int>(v); // truncation toward zero
}

SliderRange ResetScaleRange() { return {0, 3000, 1500, 300}; }

// Height 30 and largest displacement 0.0625 give a ratio of 480: the slider runs from -480 to 480,
// starts at 0 and has ticks every 6. Zero displacement would divide by zero and takes the reset
// range.
SliderRange DisplacementScaleRange(float height, float maxDisp)
{
    if (maxDisp == 0.0f) return ResetScaleRange();
    const double r = static_cast<double>(height) / static_cast<double>(maxDisp);
    return {ClampedTrunc(-r), ClampedTrunc(r), 0, ClampedTrunc(static_cast<double>(height) * 0.2)};
}

SliderRange ModeShapeScaleRange(float height)
{
    const double h = height;
    const int tick = ClampedTrunc(h * 0.2);
    // The slider starts one tick above zero, so height 30 gives -30 to 30 at position 6.
    return {ClampedTrunc(-h), ClampedTrunc(h), tick, tick};
}

float BuildingHeight(const CPradelDoc& doc) { return doc.StoryTopLevel(static_cast<int>(doc.m_stories.size())); }

// One sweep down from 1 and one back up from -1, which joins into a steady swing when repeated.
// Rounding adds up over the steps, so use the vector's size rather than a fixed count.
std::vector<float> AnimationFactors()
{
    std::vector<float> f;
    const float step = 0.1f;
    for (float v = 1.0f; v > -1.0f; v -= step) f.push_back(v);
    for (float v = -1.0f; v < 1.0f; v += step) f.push_back(v);
    return f;
}

void PostPanelState::Initialize()
{
    UpdateTimerInterval(kSpeedStart);
    m_factors = AnimationFactors();
    m_nFrame = 0;
    m_bPlaying = 0;
}

TimerAction PostPanelState::Play()
{
    m_bPlaying = 1;
    // The playing flag stays set although the timer is killed, so moving the speed slider later
    // starts the animation.
    if (m_nInterval == kStoppedInterval) return {TimerAction::Kill, 0};
    return {TimerAction::Start, m_nInterval};
}

TimerAction PostPanelState::Stop()
{
    m_bPlaying = 0;
    return {TimerAction::Kill, 0};
}

TimerAction PostPanelState::SpeedChanged(int speedPosition)
{
    UpdateTimerInterval(speedPosition);
    if (!m_bPlaying) return {};
    if (m_nInterval == kStoppedInterval) return {TimerAction::Kill, 0};
    return {TimerAction::Start, m_nInterval};
}

int PostPanelState::NextFrameScale()
{
    if (m_factors.empty()) return 0;
    // Wraps to the first frame after the last. At scale value 1500 the first frame gives 1500 and
    // the start of the upward sweep -1500.
    if (m_nFrame < 0 || static_cast<size_t>(m_nFrame) >= m_factors.size()) m_nFrame = 0;
    const float v = m_factors[static_cast<size_t>(m_nFrame)] * static_cast<float>(m_nScaleValue);
    ++m_nFrame;
    return ClampedTrunc(v);
}

SliderRange PostPanelState::ResetScale()
{
    m_nScaleValue = 0;
    m_scaleKind = ScaleKind::Reset;
    return ResetScaleRange();
}

int PostPanelState::ScaleMoved(int position)
{
    m_nScaleValue = position;
    return m_nScaleValue;
}

ScaleSetting PostPanelState::DisplacementsRead(float height, float maxDisp)
{
    const SliderRange range = maxDisp == 0.0f ? ResetScale() : DisplacementScaleRange(height, maxDisp);
    m_nScaleValue = 0;
    // Set after ResetScale(), which would leave the kind at Reset.
    m_scaleKind = ScaleKind::Displacement;
    return {true, range, m_nScaleValue};
}

ScaleSetting PostPanelState::ModeShapeRead(float height)
{
    const SliderRange range = ModeShapeScaleRange(height);
    // The picture takes the slider's starting position, so the two agree at once.
    m_nScaleValue = range.pos;
    m_scaleKind = ScaleKind::ModeShape;
    return {true, range, m_nScaleValue};
}

ScaleSetting PostPanelState::ResultsCleared()
{
    const SliderRange range = ResetScale();
    return {true, range, m_nScaleValue};
}

ScaleSetting PostPanelState::ModeChosen(float height)
{
    // Going from one mode to another keeps the magnification the user chose.
    if (m_scaleKind == ScaleKind::ModeShape) return {false, {}, m_nScaleValue};
    return ModeShapeRead(height);
}

// Reads the number left once the prefix is erased: " -7x" gives -7, and text without leading
// digits gives 0.
int ModeNumber(std::string label)
{
    tree::detail::EraseAll(label, kModePrefix);
    size_t i = 0;
    while (i < label.size() && (label[i] == ' ' || (label[i] >= '\t' && label[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < label.size() && (label[i] == '+' || label[i] == '-')) negative = label[i++] == '-';
    long long n = 0;
    for (; i < label.size() && label[i] >= '0' && label[i] <= '9'; ++i) {
        n = n * 10 + (label[i] - '0');
        // Checked after each digit, so n never grows far beyond INT_MAX and the long long cannot
        // overflow.
        if (n > INT_MAX) {
            n = INT_MAX;
            break;
        }
    }
    return static_cast<int>(negative ? -n : n);
}

ModeClick DecideModeClick(const std::string& label, const std::string& parentLabel)
{
    if (!tree::detail::EqualNoCase(parentLabel, kModeRoot)) return {};
    const int mode = ModeNumber(label);
    // Refuses labels without a number as well as zero and negative ones.
    if (mode < 1) return {};
    return {true, mode};
}

} // namespace post
