/*
 * Connects the post-processing controls to the scale and animation rules and passes the results to
 * the structure view. Each control sends a message number to one dispatcher; the handler asks the
 * inherited panel state for a decision, then applies it to the slider, the timer or the view's
 * displacement scale. The view is looked up afresh each time, since it may be missing. Slider
 * positions set by the panel are kept silent, so that they are not mistaken for the user's moves.
 */
#include "pradel/views/PostForm.h"

#include "pradel/views/EstView.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimerEvent>

namespace {

// Exactly the left button, no other button and no modifier.
bool LeftButtonOnly(const QMouseEvent* e)
{
    // Tests buttons(), the buttons held down, because button() names no button in a move event.
    // The keypad modifier is not in the mask and so does not block the notification.
    return e->buttons() == Qt::LeftButton &&
           (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setGeometry(x, y, w, 16);
    return l;
}

} // namespace

void CNotifySlider::mouseMoveEvent(QMouseEvent* event)
{
    // The slider takes the move first, so the handler reads the new position.
    QSlider::mouseMoveEvent(event);
    if (LeftButtonOnly(event)) emit Notify(m_message);
}

CScaleSliderCtrl::CScaleSliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // valueChanged also fires for positions set by code, which is why ApplyScaleRange() blocks the
    // slider's signals.
    connect(this, &QSlider::valueChanged, this, [this] { emit Notify(post::kScaleChanged); });
}

CNotifyComboBox::CNotifyComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Notify(post::kDisplayChanged); });
}

// The form is laid out at fixed places, as a dialog template is: the group "스케일 조정" with the
// scale slider and its "-", "0", "+" marks, the display choice, PLAY and STOP, and the group
// "애니메이션 속도 제어" with the speed slider between "0" and "Max". Group boxes are made first so
// that the controls over them stay on top.
CPostForm::CPostForm(QWidget* parent) : TVisualFormView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(164, 228);

    auto* scaleGroup = new QGroupBox(QString::fromUtf8("스케일 조정"), this);
    scaleGroup->setGeometry(8, 6, 150, 68);
    m_grpSpeed = new QGroupBox(QString::fromUtf8("애니메이션 속도 제어"), this);
    m_grpSpeed->setGeometry(8, 150, 150, 70);

    m_sliderScale = new CScaleSliderCtrl(this);
    m_sliderScale->setObjectName(QStringLiteral("IDC_SCALE"));
    m_sliderScale->setTickPosition(QSlider::TicksBelow);
    m_sliderScale->setGeometry(16, 26, 134, 26);
    Label(this, "-", 18, 52, 20);
    Label(this, "0", 73, 52, 20, Qt::AlignHCenter);
    Label(this, "+", 130, 52, 18, Qt::AlignRight);

    m_cbDisplay = new CNotifyComboBox(this);
    m_cbDisplay->setObjectName(QStringLiteral("IDC_DISPLAY"));
    m_cbDisplay->setGeometry(8, 84, 150, 24);

    m_btnPlay = new QPushButton(QStringLiteral("PLAY"), this);
    m_btnPlay->setObjectName(QStringLiteral("IDC_PLAY"));
    m_btnPlay->setGeometry(8, 116, 72, 26);
    m_btnStop = new QPushButton(QStringLiteral("STOP"), this);
    m_btnStop->setObjectName(QStringLiteral("IDC_STOP"));
    m_btnStop->setGeometry(86, 116, 72, 26);

    m_sliderSpeed = new CSpeedSliderCtrl(this);
    m_sliderSpeed->setObjectName(QStringLiteral("IDC_SPEED"));
    m_sliderSpeed->setTickPosition(QSlider::TicksBelow);
    m_sliderSpeed->setGeometry(16, 170, 134, 26);
    m_stZero = Label(this, "0", 18, 198, 20);
    m_stMax = Label(this, "Max", 110, 198, 38, Qt::AlignRight);

    connect(m_sliderScale, &CScaleSliderCtrl::Notify, this, &CPostForm::OnNotify);
    connect(m_sliderSpeed, &CNotifySlider::Notify, this, &CPostForm::OnNotify);
    connect(m_cbDisplay, &CNotifyComboBox::Notify, this, &CPostForm::OnNotify);
    connect(m_btnPlay, &QPushButton::clicked, this, &CPostForm::OnPlay);
    connect(m_btnStop, &QPushButton::clicked, this, &CPostForm::OnStop);
}

CPostForm::~CPostForm() { m_timer.stop(); }

// Brings the controls and the panel state to their starting point. Initialize() resets the frame,
// the factors and the playing flag but not the scale value, so the scale reset made before it
// stays in force.
void CPostForm::OnInitialUpdate()
{
    TVisualFormView::OnInitialUpdate();
    ResetScaleSlider();

    {
        // clear() and the first addItem() change the current index; blocked, they do not reach
        // OnDisplayChanged().
        const QSignalBlocker quiet(m_cbDisplay);
        m_cbDisplay->clear();
        m_cbDisplay->addItem(QString::fromUtf8(post::kShowDeformed));
        m_cbDisplay->addItem(QString::fromUtf8(post::kShowAnimation));
        m_cbDisplay->setCurrentIndex(0);
    }
    // Called directly because the blocked combo box did not announce its selection.
    ShowAnimationControls(0);

    // The range goes before the value, which the slider would otherwise clamp to its old range. No
    // blocker is needed here: this slider notifies only from mouse moves.
    m_sliderSpeed->setRange(post::kSpeedMin, post::kSpeedMax);
    m_sliderSpeed->setValue(post::kSpeedStart);
    m_sliderSpeed->setTickInterval(post::kSpeedTick);
    m_timer.stop();
    Initialize();
    // Read back from the slider, so the interval agrees with the position it really took.
    UpdateTimerInterval();
}

void CPostForm::OnNotify(int message)
{
    switch (message) {
    case post::kScaleChanged: OnScaleChanged(); break;
    case post::kDisplayChanged: OnDisplayChanged(); break;
    case post::kSpeedChanged: OnSpeedChanged(); break;
    default: break;
    }
}

CEstView* CPostForm::GetMainView() const { return CEstView::OfDocument(GetDocument()); }

void CPostForm::OnScaleChanged()
{
    // Stored before the view is looked up: the value is also the amplitude of the animation, so a
    // drag while playing changes the swing from the next tick on.
    ScaleMoved(m_sliderScale->value());
    CEstView* view = GetMainView();
    if (!view) return;
    view->SetDisplayKind(estdisplay::DeformedShape); // whatever was shown
    view->m_nDispScale = m_nScaleValue;
    view->Invalidate();
}

void CPostForm::OnDisplayChanged()
{
    const int selection = m_cbDisplay->currentIndex();
    if (selection == 0) ShowAnimationControls(0);
    else if (selection == 1) ShowAnimationControls(1);
}

void CPostForm::ShowAnimationControls(int show)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_btnStop, m_btnPlay, m_grpSpeed, m_sliderSpeed, m_stZero, m_stMax})
        w->setVisible(show != 0);
}

void CPostForm::ApplyScaleRange(const post::SliderRange& r)
{
    // Set by the panel, not moved by the user: no notification.
    const QSignalBlocker quiet(m_sliderScale);
    // Range before value: a fresh slider runs from 0 to 99, so setting 1500 first would leave it
    // at 99.
    m_sliderScale->setRange(r.min, r.max);
    m_sliderScale->setValue(r.pos);
    m_sliderScale->setTickInterval(r.tick);
}

void CPostForm::ApplyScale(const post::ScaleSetting& setting)
{
    // The slider is updated even when there is no view to redraw. Without setRange it keeps its
    // range and position, and only the picture's scale is applied.
    if (setting.setRange) ApplyScaleRange(setting.range);
    CEstView* view = GetMainView();
    if (!view) return;
    view->m_nDispScale = setting.dispScale;
    view->Invalidate();
}

float CPostForm::Height() const
{
    CEstView* view = GetMainView();
    // Without a view or model the height is 0, which makes the mode-shape range 0 to 0.
    return view && view->GetModel() ? post::BuildingHeight(*view->GetModel()) : 0.0f;
}

void CPostForm::ResetScaleSlider() { ApplyScaleRange(ResetScale()); }

void CPostForm::SetDisplacementScaleRange()
{
    CEstView* view = GetMainView();
    // A missing view counts as zero displacement and so leads to the reset range.
    ApplyScale(DisplacementsRead(Height(), view ? view->m_maxDisp : 0.0f));
}

void CPostForm::SetModeShapeScaleRange() { ApplyScale(ModeShapeRead(Height())); }

void CPostForm::OnModeChosen() { ApplyScale(ModeChosen(Height())); }

void CPostForm::ResetAfterResultsCleared() { ApplyScale(ResultsCleared()); }

// This method hides the inherited one of the same name, hence the qualified call.
void CPostForm::UpdateTimerInterval() { PostPanelState::UpdateTimerInterval(m_sliderSpeed->value()); }

void CPostForm::OnSpeedChanged() { ApplyTimer(SpeedChanged(m_sliderSpeed->value())); }

void CPostForm::OnPlay() { ApplyTimer(Play()); }

// The picture stays at the last frame drawn, and the frame index is kept, so PLAY goes on from
// there.
void CPostForm::OnStop() { ApplyTimer(Stop()); }

void CPostForm::ApplyTimer(const post::TimerAction& action)
{
    switch (action.kind) {
    case post::TimerAction::Kill: m_timer.stop(); break;
    // Starting a running timer restarts it with the new interval, so a speed change needs no stop
    // first.
    case post::TimerAction::Start: m_timer.start(action.interval, this); break;
    case post::TimerAction::Keep: break;
    }
}

void CPostForm::OnTimer(int id)
{
    // The id is the panel's own number 0, not the one Qt assigned; timerEvent() translates between
    // them.
    if (id != 0) return;
    CEstView* view = GetMainView();
    if (!view) { // the model window is going away
        m_timer.stop();
        return;
    }
    view->m_nDispScale = NextFrameScale();
    view->Invalidate();
}

void CPostForm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId()) OnTimer(0);
    TVisualFormView::timerEvent(event);
}
