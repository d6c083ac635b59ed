#pragma once
// The material dialog "Material Data": a material type, a concrete grade from the database whose
// values fill the fields, a number and a name. Nothing of it is stored in the model; OK hands the
// name of the grade last chosen (empty when none was) to the caller's hook, which adds it to the
// structure tree.
#include "platform/qt/Ddx.h"
#include "pradel/doc/Records.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

class CMaterialDlg : public platform::DataDialog {
    Q_OBJECT
public:
    // materials: the document's grades; the database entries are these, by position.
    explicit CMaterialDlg(std::vector<MaterialRecord> materials, QWidget* parent = nullptr);

    int m_nMaterialNumber = 1;
    std::string m_strName;
    double m_E = 0.0;       // modulus of elasticity, tf/cm2
    double m_poisson = 0.0; // Poisson's ratio
    double m_thermal = 0.0; // thermal coefficient, 1/degree
    double m_weight = 0.0;  // weight density, tf/cm3

    // Runs at OK once every field is valid, just before the dialog closes, with the name the
    // database choice put into the name field (the grade last chosen, or empty): what is typed
    // there is not used.
    std::function<void(const std::string& name)> m_onAccept;

    // A database entry was chosen: the name becomes its text and the values those of its grade.
    void OnDatabaseChanged(int index);

    void accept() override;

    // The controls, for tests.
    QComboBox* m_typeBox;
    QComboBox* m_databaseBox;
    QLineEdit* m_editNumber;
    QLineEdit* m_editName;
    QLineEdit* m_editE;
    QLineEdit* m_editPoisson;
    QLineEdit* m_editThermal;
    QLineEdit* m_editWeight;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    void TakeValues(size_t position);

    std::vector<MaterialRecord> m_materials;
    std::string m_chosenGrade; // the database entry last chosen, empty before any choice
};
