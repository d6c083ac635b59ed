/*
 * Gathers the parameters of a seismic load calculation, runs it at OK and keeps the result.
 * CSeismicLoadDlg holds everything in m_params: the combo boxes write their factors there as soon
 * as they change, while the edits get there through DoDataExchange. CPeriodCalcDlg is opened from
 * it to work out the two periods by formula, which are then copied into m_params. In both dialogs
 * accept reads the fields first, computes next, and closes only on success. Both hold the document
 * by reference, so it must outlive them.
 */
#include "pradel/dialogs/SeismicLoadDlg.h"

#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Connecting to the QDialog slots still reaches the accept overrides of the dialogs below, because
// the slots are virtual.
QPushButton* AddOkCancel(QDialog* dlg, QBoxLayout* layout)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dlg);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return ok;
}

QLineEdit* AddEdit(QWidget* parent, QGridLayout* grid, int row, const char* label, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// The entry is selected before the caller gets the box and can connect to it, so this first
// selection runs no handler.
QComboBox* AddCombo(QWidget* parent, QGridLayout* grid, int row, const char* label, const char* name,
                    std::initializer_list<const char*> items, int selected)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    for (const char* item : items) combo->addItem(QString::fromUtf8(item));
    combo->setCurrentIndex(selected);
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, 0);
    grid->addWidget(combo, row, 1);
    return combo;
}

// The position of a text is the index given to PeriodByFormula, one less than the number it shows:
// "3." is index 2. Reordering the texts would make the dialog compute another formula than the one
// picked.
constexpr const char* kFormulas[seismic::kPeriodFormulaCount] = {
    "1. T = 0.0853Hn^(3/4)", "2. T = 0.0731Hn^(3/4)", "3. T = 0.0488Hn^(3/4)", "4. T = 0.0743Hn^(3/4)/sqrt(Ac)"};

} // namespace

// ---- KS Period Calculator ----

CPeriodCalcDlg::CPeriodCalcDlg(const CPradelDoc& doc, QWidget* parent) : DataDialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("KS Period Calculator"));
    auto* layout = new QVBoxLayout(this);
    // Builds the same box twice, first for X and then for Y; the flag picks the title, the object
    // names and the member that keeps the group.
    for (bool x : {true, false}) {
        auto* box =
            new QGroupBox(x ? QStringLiteral("X-Direction Period ") : QStringLiteral("Y-Direction Period "), this);
        auto* column = new QVBoxLayout(box);
        auto* group = new QButtonGroup(this);
        for (int k = 0; k < seismic::kPeriodFormulaCount; ++k) {
            auto* radio = new QRadioButton(QString::fromUtf8(kFormulas[k]), box);
            radio->setObjectName(QStringLiteral("%1Formula%2").arg(x ? "x" : "y").arg(k + 1));
            // The id k is what checkedId returns later, so it is the formula index itself. A group
            // for each direction keeps the two choices independent.
            group->addButton(radio, k);
            column->addWidget(radio);
        }
        (x ? m_groupX : m_groupY) = group;
        layout->addWidget(box);
    }
    AddOkCancel(this, layout);
}

// Computes X before Y, and a period of 0 means failure. If X fails, Y is not tried, so the user
// deals with one direction at a time. If only Y fails, m_periodX is already set, so the periods
// count only after the dialog was accepted.
void CPeriodCalcDlg::accept()
{
    if (!UpdateData(true)) return;
    m_height = seismic::SumStoryHeights(m_doc);
    m_periodX = seismic::PeriodByFormula(m_doc, m_nFormulaX, true, platform::Messages());
    if (m_periodX == 0) return;
    m_periodY = seismic::PeriodByFormula(m_doc, m_nFormulaY, false, platform::Messages());
    if (m_periodY == 0) return;
    QDialog::accept();
}

void CPeriodCalcDlg::DoDataExchange(platform::DataExchange& dx)
{
    if (dx.Saving()) {
        // checkedId is -1 when no button is checked; max turns that into the first formula.
        m_nFormulaX = std::max(0, m_groupX->checkedId());
        m_nFormulaY = std::max(0, m_groupY->checkedId());
    } else {
        // The index must be one of the ids given in the constructor, 0 to kPeriodFormulaCount - 1,
        // because button returns null for an unknown id.
        m_groupX->button(m_nFormulaX)->setChecked(true);
        m_groupY->button(m_nFormulaY)->setChecked(true);
    }
}

// ---- Seismic Load Design Code ----

CSeismicLoadDlg::CSeismicLoadDlg(const CPradelDoc& doc, QWidget* parent) : DataDialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Seismic Load Design Code"));
    auto* layout = new QVBoxLayout(this);

    auto* code = new QGroupBox(QStringLiteral("Seismic Load Parameters"), this);
    auto* codeGrid = new QGridLayout(code);
    m_cbCode = AddCombo(code, codeGrid, 0, "Seismic Load Code :", "code", {"Korea(Arch,2000)"}, 0);
    m_cbSoil =
        AddCombo(code, codeGrid, 1, "Soil Profile Type :", "soil", {"S1(1.0)", "S2(1.2)", "S3(1.5)", "S4(2.0)"}, 1);
    m_cbArea = AddCombo(code, codeGrid, 2, "Earthquake Area :", "area", {"Area1(0.11)", "Area2(0.07)"}, 0);
    m_cbImportance = AddCombo(code, codeGrid, 3, "Importance Factor :", "importance", {"0.8", "1.0", "1.2", "1.5"}, 1);
    layout->addWidget(code);
    // The three handlers bypass DoDataExchange and nothing reads these boxes at OK. Until the user
    // changes one, m_params keeps the factor it started with, so the entries preselected above
    // have to match those starting factors.
    connect(m_cbArea, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_params.zoneFactor = seismic::ZoneFactorOf(i, m_params.zoneFactor); });
    connect(m_cbImportance, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_params.importance = seismic::ImportanceOf(i, m_params.importance); });
    connect(m_cbSoil, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_params.soilFactor = seismic::SoilFactorOf(i, m_params.soilFactor); });

    auto* structure = new QGroupBox(QStringLiteral("Structural Parameters"), this);
    auto* grid = new QGridLayout(structure);
    // Column 1 holds the X fields and column 2 the Y fields; the SRSS period has a single field.
    grid->addWidget(new QLabel(QStringLiteral("X-dir."), structure), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y-dir."), structure), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Period(Code) :"), structure), 1, 0);
    m_periodX = new QLineEdit(structure);
    m_periodY = new QLineEdit(structure);
    m_periodX->setObjectName(QStringLiteral("periodX"));
    m_periodY->setObjectName(QStringLiteral("periodY"));
    grid->addWidget(m_periodX, 1, 1);
    grid->addWidget(m_periodY, 1, 2);
    auto* calculator = new QPushButton(QStringLiteral("Period Calculator"), structure);
    calculator->setObjectName(QStringLiteral("periodCalculator"));
    connect(calculator, &QPushButton::clicked, this, &CSeismicLoadDlg::OnPeriodCalculator);
    grid->addWidget(calculator, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Period(EigenValue SRSS) : "), structure), 3, 0);
    m_srss = new QLineEdit(structure);
    m_srss->setObjectName(QStringLiteral("periodSRSS"));
    grid->addWidget(m_srss, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Response Modification Coeff. :"), structure), 4, 0);
    m_rX = new QLineEdit(structure);
    m_rY = new QLineEdit(structure);
    m_rX->setObjectName(QStringLiteral("rX"));
    m_rY->setObjectName(QStringLiteral("rY"));
    grid->addWidget(m_rX, 4, 1);
    grid->addWidget(m_rY, 4, 2);
    layout->addWidget(structure);

    auto* direction = new QGroupBox(QStringLiteral("Seismic Load Direction Factor"), this);
    auto* dirGrid = new QGridLayout(direction);
    m_scaleX = AddEdit(direction, dirGrid, 0, "Scale Factor in Global X :", "scaleX");
    m_scaleY = AddEdit(direction, dirGrid, 1, "Scale Factor in Global Y :", "scaleY");
    layout->addWidget(direction);
    AddOkCancel(this, layout);
}

// Carries the edits only, as the combo boxes have their own handlers. m_periodSRSS is not part of
// m_params, so text typed there does not affect the storey forces, though it must still be a
// number for OK to go on.
void CSeismicLoadDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Text(m_periodX, m_params.periodX);
    dx.Text(m_periodY, m_params.periodY);
    dx.Text(m_srss, m_periodSRSS);
    dx.Text(m_rX, m_params.rX);
    dx.Text(m_rY, m_params.rY);
    dx.Text(m_scaleX, m_params.scaleX);
    dx.Text(m_scaleY, m_params.scaleY);
}

void CSeismicLoadDlg::OnPeriodCalculator()
{
    CPeriodCalcDlg calc(m_doc, this);
    // Leaving the calculator without OK keeps the periods as they were.
    if (platform::RunModal(calc) != QDialog::Accepted) return;
    m_params.periodX = calc.m_periodX;
    m_params.periodY = calc.m_periodY;
    // Shows the new periods in the edits. The user can still change them, because accept reads the
    // fields again.
    UpdateData(false);
}

void CSeismicLoadDlg::accept()
{
    if (!UpdateData(true)) return;
    // The result is replaced on each attempt, including a failed one, so m_result is meaningful
    // only when its ok flag is set.
    m_result = seismic::ComputeStoryForces(m_doc, m_params, platform::Messages());
    if (!m_result.ok) return;
    QDialog::accept();
}
