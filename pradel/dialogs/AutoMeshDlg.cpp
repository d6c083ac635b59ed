/*
 * Asks for one mesh size and meshes the model with it. RunAutoMeshCommand runs the dialog and,
 * only after OK, hands m_meshSize to GenerateMesh; accept has by then read the field and checked
 * its range, so the generator gets a size above 0.
 */
#include "pradel/dialogs/AutoMeshDlg.h"

#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "pradel/mesh/Mesh.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CAutoMeshDlg::CAutoMeshDlg(QWidget* parent) : DataDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Auto Mesh"));
    m_edit->setObjectName(QStringLiteral("1003"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mesh Value:"), m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(210, 90); // 119 x 55 dialog units
    connect(buttons, &QDialogButtonBox::accepted, this, &CAutoMeshDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAutoMeshDlg::reject);
}

void CAutoMeshDlg::DoDataExchange(platform::DataExchange& dx) { dx.Text(m_edit, m_meshSize); }

void CAutoMeshDlg::accept()
{
    // UpdateData writes into m_meshSize before the range is checked, so the old size is kept here.
    // With 50 in the member and -5 typed, the member goes to -5 and then back to 50.
    const float before = m_meshSize;
    if (!UpdateData(true)) return;
    // The negated comparison also refuses NaN, which m_meshSize <= 0 would let through.
    if (!(m_meshSize > 0.0f)) {
        // A size that is not positive would leave every gap whole; refuse it like a bad number.
        m_meshSize = before;
        platform::Messages().Show(kMeshSizeNotPositive, platform::Buttons::Ok);
        m_edit->setFocus(Qt::OtherFocusReason);
        m_edit->selectAll();
        return;
    }
    QDialog::accept();
}

bool RunAutoMeshCommand(QWidget* parent, CPradelDoc& doc, EstViewState& state)
{
    CAutoMeshDlg dlg(parent);
    if (platform::RunModal(dlg) != QDialog::Accepted) return false;
    mesh::GenerateMesh(doc, state, dlg.m_meshSize);
    return true;
}
