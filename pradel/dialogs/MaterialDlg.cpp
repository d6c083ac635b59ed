/*
 * Shows the values of a concrete grade and reports the grade chosen. A choice in the database box
 * goes to OnDatabaseChanged, which sets the name, lets TakeValues copy the numbers of the record
 * at the same position, and refreshes the fields. The box index doubles as the index into
 * m_materials, so the order of kGrades and of the caller's records has to agree.
 */
#include "pradel/dialogs/MaterialDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr const char* kTypes[] = {"Concrete", "SRC", "User Defined"};
constexpr const char* kGrades[] = {"C150", "C180", "C210", "C240", "C270", "C300"};
// Zero-based: "C150" is 0, "C180" is 1, "C210" is 2. It has to name the same position as
// kInitialValues, or the box would show one grade and the fields another.
constexpr int kInitialGrade = 2;     // "C210"
constexpr size_t kInitialValues = 2; // the values shown first: the document's third grade
} // namespace

CMaterialDlg::CMaterialDlg(std::vector<MaterialRecord> materials, QWidget* parent)
    : DataDialog(parent), m_typeBox(new QComboBox(this)), m_databaseBox(new QComboBox(this)),
      m_editNumber(new QLineEdit(this)), m_editName(new QLineEdit(this)), m_editE(new QLineEdit(this)),
      m_editPoisson(new QLineEdit(this)), m_editThermal(new QLineEdit(this)), m_editWeight(new QLineEdit(this)),
      m_materials(std::move(materials))
{
    setWindowTitle(QStringLiteral("Material Data"));
    for (const char* t : kTypes) m_typeBox->addItem(QString::fromLatin1(t));
    for (const char* g : kGrades) m_databaseBox->addItem(QString::fromLatin1(g));
    m_typeBox->setCurrentIndex(0);
    m_databaseBox->setCurrentIndex(kInitialGrade);
    // Reads m_materials, which the initializer list has already filled. It sets members only, and
    // m_chosenGrade stays empty because no choice was made.
    TakeValues(kInitialValues);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type:"), m_typeBox);
    form->addRow(QString(), m_databaseBox);
    form->addRow(QStringLiteral("Material Number:"), m_editNumber);
    form->addRow(QStringLiteral("Name:"), m_editName);
    form->addRow(QStringLiteral("Modulus of Elasticity:"), m_editE);
    form->addRow(QStringLiteral("Poisson's Ratio       :"), m_editPoisson);
    form->addRow(QStringLiteral("Thermal Coefficient  :"), m_editThermal);
    form->addRow(QStringLiteral("Weight Density         :"), m_editWeight);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(245, 281); // 163 x 173 dialog units

    // Connected after the initial selection, so that only the user's choices fill the name.
    connect(m_databaseBox, &QComboBox::currentIndexChanged, this, &CMaterialDlg::OnDatabaseChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMaterialDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMaterialDlg::reject);
}

void CMaterialDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Text(m_editNumber, m_nMaterialNumber);
    dx.Text(m_editName, m_strName);
    dx.Text(m_editE, m_E);
    dx.Text(m_editPoisson, m_poisson);
    dx.Text(m_editThermal, m_thermal);
    dx.Text(m_editWeight, m_weight);
}

// Copies the four physical values of one record and leaves number and name alone. With two
// records, position 2 fails the bounds test and the earlier values stay.
void CMaterialDlg::TakeValues(size_t position)
{
    // A document with fewer grades than the database leaves the fields as they are.
    if (position >= m_materials.size()) return;
    const MaterialRecord& m = m_materials[position];
    m_E = m.E;
    m_poisson = m.poisson;
    m_thermal = m.thermal;
    m_weight = m.weight;
}

void CMaterialDlg::OnDatabaseChanged(int index)
{
    // Qt reports -1 when a combo box has no current entry; cast to size_t, that would become a
    // huge position.
    if (index < 0) return;
    m_chosenGrade = m_databaseBox->itemText(index).toStdString();
    m_strName = m_chosenGrade;
    TakeValues(static_cast<size_t>(index));
    // Writes the members back to the widgets, so it must come after the name and the values are
    // set.
    UpdateData(false);
}

void CMaterialDlg::accept()
{
    if (!UpdateData(true)) return; // a bad field: the dialog stays and nothing is added
    // Calling an empty std::function throws, so a dialog without a hook just closes.
    if (m_onAccept) m_onAccept(m_chosenGrade);
    QDialog::accept();
}
