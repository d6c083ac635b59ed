#pragma once
// The rules of the post-processing panel and the mode tree on the "후처리" tab, with no window: the
// ranges of the scale slider, the interval of the animation timer from the speed slider, the
// animation factors and what each tick draws, and what a click in the mode tree means. The widgets
// (PostForm.h, ModeTree.h) hold a PostPanelState, call these functions and apply what they return
// to their controls, their timer and the structure view. No Qt.
#include <string>
#include <vector>

class CPradelDoc;

namespace post {

// The private notifications the panel's controls send to the panel.
inline constexpr int kScaleChanged = 0x401;   // the scale slider moved
inline constexpr int kDisplayChanged = 0x402; // the display choice changed
inline constexpr int kSpeedChanged = 0x403;   // the speed slider moved

// The entries of the display choice, in order; the second one shows the animation controls.
inline constexpr const char* kShowDeformed = "변형형상보기";
inline constexpr const char* kShowAnimation = "애니메이션";

// The mode tree's root label and the prefix of its entries ("Mode1", "Mode2", ...).
inline constexpr const char* kModeRoot = "MODE";
inline constexpr const char* kModePrefix = "Mode";

// The speed slider: positions 0 .. 500, 250 at the start, a tick every 50. The timer interval is
// 510 ms minus the position, so 500 ticks every 10 ms; 510 (position 0) means no ticks at all.
inline constexpr int kSpeedMin = 0;
inline constexpr int kSpeedMax = 500;
inline constexpr int kSpeedStart = 250;
inline constexpr int kSpeedTick = 50;
inline constexpr int kStoppedInterval = 510;

// The timer interval in ms for a speed slider position.
inline int TimerInterval(int speedPosition) { return kStoppedInterval - speedPosition; }

// The largest magnitude a scale slider bound or tick may take. A range is the building height over
// the largest displacement, which grows without bound as the displacement goes to 0; beyond this
// the conversion to int would be undefined and the picture meaningless anyway.
inline constexpr double kMaxScaleBound = 1e6;

// A slider's range, position and tick frequency.
struct SliderRange {
    int min = 0;
    int max = 0;
    int pos = 0;
    int tick = 0;
    bool operator==(const SliderRange&) const = default;
};

// v truncated toward zero after clamping to [-kMaxScaleBound, kMaxScaleBound]; NaN gives 0.
int ClampedTrunc(double v);

// The scale slider after a reset: 0 .. 3000 at 1500, a tick every 300.
SliderRange ResetScaleRange();
// After a displacement read: with r = height / maxDisp, trunc(-r) .. trunc(r) at 0 with a tick every
// trunc(height * 0.2), each clamped; the reset range when maxDisp is 0. height is the building's
// height (the sum of the storey heights, cm), maxDisp the largest translation read (cm).
SliderRange DisplacementScaleRange(float height, float maxDisp);
// After a mode-shape read: trunc(-height) .. trunc(height), a tick every trunc(height * 0.2), and the
// position at the first tick: a mode shape's largest value is 1, so the mode is drawn at once with
// its largest movement a fifth of the building's height (at 0 it would look like the building at rest).
SliderRange ModeShapeScaleRange(float height);
// The sum of the storey heights of the model (cm).
float BuildingHeight(const CPradelDoc& doc);

// The 40 animation factors: 1.0 stepping down by 0.1 while the running sum stays above -1.0, then
// -1.0 stepping up by 0.1 while it stays below 1.0. The sums run in single precision; in double the
// rounding of 0.1 lets one more value into each half.
std::vector<float> AnimationFactors();

// What the panel does with its animation timer after a PLAY, STOP or speed change.
struct TimerAction {
    enum Kind { Keep, Kill, Start };
    Kind kind = Keep;
    int interval = 0; // ms, for Start
    bool operator==(const TimerAction&) const = default;
};

// What the scale slider's range was last made for. A position magnifies displacements read from
// ".dsp" tens of thousands of times, and the mode shapes of ".eig" about as many times as the
// building is high, so a position of one kind means nothing for the other.
enum class ScaleKind { Reset, Displacement, ModeShape };

// What the panel applies after a result read or a mode chosen in the mode tree: the scale slider's
// new range and position (when setRange), and the deformation scale the structure view draws with,
// which is always the slider's position, so that slider and picture agree.
struct ScaleSetting {
    bool setRange = false;
    SliderRange range;
    int dispScale = 0;
    bool operator==(const ScaleSetting&) const = default;
};

// The panel's own values (the controls keep the slider positions and the display choice).
struct PostPanelState {
    int m_nScaleValue = 0;                    // last scale slider position; 0 after every reset
    ScaleKind m_scaleKind = ScaleKind::Reset; // what the scale slider's range was made for
    int m_nInterval = kStoppedInterval;       // timer interval, ms; kStoppedInterval: no ticks
    std::vector<float> m_factors;             // the animation factors
    int m_nFrame = 0;                         // 0-based index of the next factor
    int m_bPlaying = 0;                       // 1 after PLAY, 0 after STOP

    // The set-up of a new panel: the interval for the speed slider's start position, the factors,
    // the first frame, stopped.
    void Initialize();
    // m_nInterval for a speed slider position.
    void UpdateTimerInterval(int speedPosition) { m_nInterval = TimerInterval(speedPosition); }
    // PLAY: playing in every case; ticks every m_nInterval ms, or none while the speed is at 0 (a
    // later speed change then starts them).
    TimerAction Play();
    // STOP: no more ticks; the frame keeps its place for the next PLAY.
    TimerAction Stop();
    // The speed slider moved to a position: the new interval, applied at once while playing.
    TimerAction SpeedChanged(int speedPosition);
    // One tick: the deformation scale of the next frame (the factor times m_nScaleValue, truncated),
    // and the frame advanced, wrapping after the last factor.
    int NextFrameScale();

    // The scale slider reset: 0 .. 3000 at 1500, m_nScaleValue 0, made for nothing yet.
    SliderRange ResetScale();
    // The user moved the scale slider to a position: the picture's scale from now on.
    int ScaleMoved(int position);
    // Displacements were read ("변위"): the displacement range at 0, the picture undeformed until the
    // slider moves. When nothing moved, the reset range (at 1500): every scale draws the same picture.
    ScaleSetting DisplacementsRead(float height, float maxDisp);
    // "모드 형상" read mode 1: the mode-shape range at its start position, the mode drawn at once.
    ScaleSetting ModeShapeRead(float height);
    // A mode was read through the mode tree. With the slider already on the mode-shape range it
    // keeps its place and the new mode is drawn at its scale, so modes compare at one scale;
    // otherwise (after "변위", after results were cleared, or before any read) the slider changes to
    // the mode-shape range at the position "모드 형상" gives, rather than drawing a mode at a
    // displacement magnification or at 0.
    ScaleSetting ModeChosen(float height);
    // The results shown were cleared (an eigenvalue run replaced them): the reset range, the picture
    // at scale 0, made for nothing yet.
    ScaleSetting ResultsCleared();
};

// What a click in the mode tree does.
struct ModeClick {
    bool acts = false; // false: the root, empty space or an item of another kind; nothing is read
    int mode = 0;      // the mode to show (1-based) when acts
    bool operator==(const ModeClick&) const = default;
};

// The mode number of an entry's label: the label without "Mode", read as a decimal integer as the
// standard conversion reads it (leading blanks, a sign, digits; 0 when there are none; saturating).
int ModeNumber(std::string label);
// The decision for a click on an item with this label whose parent has parentLabel (empty for the
// root or empty space): an entry under "MODE" (compared case-insensitively) with a mode of 1 or more
// shows that mode.
ModeClick DecideModeClick(const std::string& label, const std::string& parentLabel);

} // namespace post
