/*
 * Builds two option dialogs in code and moves their values between controls and members through
 * DoDataExchange. The method dialog turns a pair of radio buttons into m_nMethod, while the
 * eigenvalue dialog exchanges four text fields. Only the latter replaces accept(), so that OK
 * closes it just when the exchange succeeds and there is at least one mode.
 */
#include "pradel/dialogs/AnalysisOptionDlgs.h"

#include "platform/Messages.h"
#include "pradel/analysis/Preparation.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QDialogButtonBox* OkCancel(platform::DataDialog* dlg)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    // accept is virtual, so OK on the eigenvalue dialog runs CEigenOptionDlg::accept with its
    // check.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}
} // namespace

CAnalysisOptionDlg::CAnalysisOptionDlg(QWidget* parent)
    : DataDialog(parent), m_band(new QRadioButton(QStringLiteral("Band"))),
      m_skyLine(new QRadioButton(QStringLiteral("SkyLine")))
{
    setWindowTitle(QStringLiteral("Analysis Options"));
    m_band->setObjectName(QStringLiteral("1062"));
    m_skyLine->setObjectName(QStringLiteral("1061"));
    auto* group = new QGroupBox(QStringLiteral("Analysis Method"), this);
    auto* inner = new QVBoxLayout(group);
    // The layout makes the group box the parent of both buttons; sharing a parent is what makes
    // them exclude each other.
    inner->addWidget(m_band);
    inner->addWidget(m_skyLine);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));
    resize(290, 90); // 165 x 51 dialog units
}

void CAnalysisOptionDlg::DoDataExchange(platform::DataExchange& dx)
{
    // SkyLine is 1 and Band is 0. When filling the controls, any value other than 1 checks Band.
    if (dx.Saving()) m_nMethod = m_skyLine->isChecked() ? 1 : 0;
    else (m_nMethod == 1 ? m_skyLine : m_band)->setChecked(true);
}

CEigenOptionDlg::CEigenOptionDlg(QWidget* parent)
    : DataDialog(parent), m_modes(new QLineEdit(this)), m_iterations(new QLineEdit(this)),
      m_subspace(new QLineEdit(this)), m_toleranceEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("EigenValue Analysis Options"));
    m_modes->setObjectName(QStringLiteral("1003"));
    m_iterations->setObjectName(QStringLiteral("1035"));
    m_subspace->setObjectName(QStringLiteral("1037"));
    m_toleranceEdit->setObjectName(QStringLiteral("1038"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Number of Modes:"), m_modes);
    form->addRow(QStringLiteral("Number of Iterations:"), m_iterations);
    form->addRow(QStringLiteral("Subspace Dimension:"), m_subspace);
    form->addRow(QStringLiteral("Convergence Tolerance:"), m_toleranceEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    resize(370, 170); // 211 x 91 dialog units
}

void CEigenOptionDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Text(m_modes, m_nModeCount);
    dx.Text(m_iterations, m_nIterations);
    dx.Text(m_subspace, m_nSubspace);
    dx.Text(m_toleranceEdit, m_tolerance);
}

void CEigenOptionDlg::accept()
{
    // Kept because UpdateData(true) overwrites the member before the value can be checked.
    const int before = m_nModeCount;
    if (!UpdateData(true)) return;
    // With 10 stored and 0 typed, the exchange sets 0 and this branch restores 10. The field still
    // shows the 0, selected so that typing replaces it.
    if (m_nModeCount < 1) {
        // No analysis can run without a mode; ask again instead of closing.
        m_nModeCount = before;
        platform::Messages().Info(analysis::kBadModeCount);
        m_modes->setFocus(Qt::OtherFocusReason);
        m_modes->selectAll();
        return;
    }
    QDialog::accept();
}
