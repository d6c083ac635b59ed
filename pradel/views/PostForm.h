#pragma once
// The post-processing panel on the "후처리" tab of a model window (above the mode tree): the scale
// slider that magnifies the deformed or mode shape drawn by the structure view, the display choice
// ("변형형상보기" or "애니메이션"), and, for the animation, PLAY, STOP and the speed slider. The rules
// live in PostPanel.h; this widget holds the controls and timer 0 of the animation and applies the
// rules to the structure view of its own document (its first view). The timer belongs to the panel,
// so it stops when the model window closes.
#include "framework/VisualFx.h"
#include "pradel/analysis/PostViews.h"
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/views/PostPanel.h"

#include <QBasicTimer>
#include <QComboBox>
#include <QSlider>

class CEstView;
class QGroupBox;
class QLabel;
class QPushButton;

// A slider of the panel: a mouse move with exactly the left button held (no other button, no
// modifier) sends its notification to the panel once the slider has taken the move.
class CNotifySlider : public QSlider {
    Q_OBJECT
public:
    CNotifySlider(int message, QWidget* parent) : QSlider(Qt::Horizontal, parent), m_message(message) {}
signals:
    void Notify(int message);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_message;
};

// The scale slider (post::kScaleChanged). Every change of its position that the user makes (a drag,
// with or without a key held, a click beside the handle, the keyboard, the wheel) notifies the panel,
// so that the picture always has the scale the slider shows; positions the panel sets do not.
class CScaleSliderCtrl : public QSlider {
    Q_OBJECT
public:
    explicit CScaleSliderCtrl(QWidget* parent = nullptr);
signals:
    void Notify(int message);
};

// The speed slider (post::kSpeedChanged).
class CSpeedSliderCtrl : public CNotifySlider {
    Q_OBJECT
public:
    explicit CSpeedSliderCtrl(QWidget* parent = nullptr) : CNotifySlider(post::kSpeedChanged, parent) {}
};

// The display choice: a change of its selection notifies the panel (post::kDisplayChanged).
class CNotifyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CNotifyComboBox(QWidget* parent = nullptr);
signals:
    void Notify(int message);
};

class CPostForm : public TVisualFormView,
                  public CModelViewBase,
                  public analysis::IPostScales,
                  public post::PostPanelState {
    Q_OBJECT
public:
    // Control ids of the form.
    enum Control {
        IDC_PLAY = 1057,
        IDC_STOP = 1058,
        IDC_SPEED_GROUP = 1059,
        IDC_SPEED = 1060,
        IDC_DISPLAY = 1041,
        IDC_SCALE = 1054,
        IDC_ZERO = 1066,
        IDC_MAX = 1067,
    };

    explicit CPostForm(QWidget* parent = nullptr);
    ~CPostForm() override;

    // The set-up once the frame exists: the scale slider reset, "변형형상보기" chosen with the
    // animation controls hidden, the speed slider at 250, the factors, stopped at the first frame.
    void OnInitialUpdate() override;

    // The notifications of the controls (post::kScaleChanged, kDisplayChanged, kSpeedChanged).
    void OnNotify(int message);
    // The scale slider moved: the structure view shows the deformed shape at the slider's scale.
    void OnScaleChanged();
    // The display choice changed: "애니메이션" shows the animation controls, the other hides them
    // (a running animation goes on).
    void OnDisplayChanged();
    // The speed slider moved: the new interval, applied at once while playing.
    void OnSpeedChanged();
    void OnPlay();
    void OnStop();
    // A tick of timer 0: the structure view draws the next frame of the animation.
    void OnTimer(int id);

    // 0 hides, 1 shows STOP, PLAY, the speed group, the speed slider and its "0" and "Max" labels.
    void ShowAnimationControls(int show);
    // Scale slider 0 .. 3000 at 1500, m_nScaleValue 0.
    void ResetScaleSlider();
    // After a displacement read: the slider's ends magnify the largest displacement read by the
    // structure view to the building's height (the reset range when nothing moved).
    void SetDisplacementScaleRange() override;
    // After a mode-shape read: the slider runs from minus to plus the building's height.
    void SetModeShapeScaleRange() override;
    // After an eigenvalue run cleared the results shown: the reset range, the picture at scale 0.
    void ResetAfterResultsCleared() override;
    // After the mode tree read a mode: the slider changes to the mode-shape range unless it is on it
    // already (post::PostPanelState::ModeChosen).
    void OnModeChosen();
    // m_nInterval from the speed slider.
    void UpdateTimerInterval();

    // The structure view of the panel's document (its first view), null when there is none.
    CEstView* GetMainView() const;
    // Whether timer 0 is running.
    bool IsTimerRunning() const { return m_timer.isActive(); }

    QLabel* m_stMax = nullptr;
    QLabel* m_stZero = nullptr;
    QGroupBox* m_grpSpeed = nullptr;
    CSpeedSliderCtrl* m_sliderSpeed = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnPlay = nullptr;
    CNotifyComboBox* m_cbDisplay = nullptr;
    CScaleSliderCtrl* m_sliderScale = nullptr;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ApplyTimer(const post::TimerAction& action);
    void ApplyScaleRange(const post::SliderRange& range);
    // The slider's range (when it changes) and the structure view's scale.
    void ApplyScale(const post::ScaleSetting& setting);
    // The building height of the model shown, 0 without a view.
    float Height() const;

    QBasicTimer m_timer; // timer 0
};
