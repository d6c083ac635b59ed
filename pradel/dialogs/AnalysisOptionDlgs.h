#pragma once
// The two option dialogs of the analysis menu. "Analysis Options": the solver's method, "Band" (0) or
// "SkyLine" (1). "EigenValue Analysis Options": the number of modes, iterations, subspace dimension
// and tolerance; only the number of modes is used, and one below 1 is refused with the eigenvalue
// command's message while the dialog stays open.
#include "platform/qt/Ddx.h"

class QLineEdit;
class QRadioButton;

class CAnalysisOptionDlg : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CAnalysisOptionDlg(QWidget* parent = nullptr);

    int m_nMethod = 1; // 0 "Band", 1 "SkyLine"

    QRadioButton* m_band;    // control 1062; for tests
    QRadioButton* m_skyLine; // control 1061

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};

class CEigenOptionDlg : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CEigenOptionDlg(QWidget* parent = nullptr);

    int m_nModeCount = 5;
    int m_nIterations = 20;
    int m_nSubspace = 0;
    double m_tolerance = 1e-6;

    QLineEdit* m_modes; // control 1003; for tests

    void accept() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    QLineEdit* m_iterations;
    QLineEdit* m_subspace;
    QLineEdit* m_toleranceEdit;
};
