#pragma once
// The two dialogs of the seismic load command: "Seismic Load Design Code" (code parameters, periods,
// response coefficients and direction scale factors; OK computes the storey forces) and "KS Period
// Calculator" (the code period of each direction by the formula chosen for it). The rules live in
// pradel/analysis/Seismic.h; these widgets only carry values to them and back.
#include "platform/qt/Ddx.h"
#include "pradel/analysis/Seismic.h"

class CPradelDoc;
class QButtonGroup;
class QComboBox;
class QLineEdit;

class CPeriodCalcDlg : public platform::DataDialog {
    Q_OBJECT
public:
    CPeriodCalcDlg(const CPradelDoc& doc, QWidget* parent = nullptr);

    int m_nFormulaX = 0; // the chosen formula of each direction (0-based)
    int m_nFormulaY = 0;
    float m_height = 0;  // Hn, cm
    float m_periodX = 0; // s; 0 until computed
    float m_periodY = 0;

    // OK: the period of each direction by its chosen formula; the dialog closes only when both could
    // be computed (otherwise the message has been shown and another formula can be chosen).
    void accept() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    const CPradelDoc& m_doc;
    QButtonGroup* m_groupX = nullptr;
    QButtonGroup* m_groupY = nullptr;
};

class CSeismicLoadDlg : public platform::DataDialog {
    Q_OBJECT
public:
    CSeismicLoadDlg(const CPradelDoc& doc, QWidget* parent = nullptr);

    seismic::SeismicParameters m_params; // the code parameters and the edits' values
    float m_periodSRSS = 0;              // shown only: the combined period of the last eigen results
    seismic::SeismicResult m_result;     // what the last OK computed

    // "Period Calculator": runs the calculator and takes its periods.
    void OnPeriodCalculator();
    // OK: reads the fields and computes the storey forces; the dialog closes only when they could be
    // computed (otherwise the message has been shown and the values can be corrected).
    void accept() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    const CPradelDoc& m_doc;
    QComboBox* m_cbCode = nullptr;
    QComboBox* m_cbSoil = nullptr;
    QComboBox* m_cbArea = nullptr;
    QComboBox* m_cbImportance = nullptr;
    QLineEdit* m_periodX = nullptr;
    QLineEdit* m_periodY = nullptr;
    QLineEdit* m_srss = nullptr;
    QLineEdit* m_rX = nullptr;
    QLineEdit* m_rY = nullptr;
    QLineEdit* m_scaleX = nullptr;
    QLineEdit* m_scaleY = nullptr;
};
