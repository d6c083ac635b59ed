// The seismic dialogs wired to the computation: the design-code dialog with its defaults, the period
// calculator's formulas, OK refused while a period is missing, and the combo selections.
#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/dialogs/SeismicLoadDlg.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstView.h"

#include "tests/platform/GuiTestGuard.h"
#include "tests/pradel/views/ModelFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SeismicDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessages(&msgs);
        fixture::AddLine(doc, {0, 0}, {600, 0});
        fixture::AddLine(doc, {600, 0}, {600, 400});
        fixture::AddLine(doc, {600, 400}, {0, 400});
        fixture::AddLine(doc, {0, 400}, {0, 0});
        fixture::Raise(doc, {300, 300}, true);
    }
    void TearDown() override
    {
        platform::SetModalHook(nullptr);
        platform::SetMessages(nullptr);
    }
    template <class W>
    static W* Child(QWidget& d, const char* name)
    {
        W* w = d.findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    platform::ScriptedMessages msgs;
    CPradelDoc doc;
};

TEST_F(SeismicDialogs, CalculatorPeriodsThenOkGiveTheWorkedForces)
{
    bool calculatorRan = false;
    platform::SetModalHook([&](QDialog& d) {
        if (auto* calc = dynamic_cast<CPeriodCalcDlg*>(&d)) {
            calc->show();
            Child<QRadioButton>(d, "xFormula4")->click();
            Child<QRadioButton>(d, "yFormula4")->click();
            calculatorRan = true;
            calc->accept();
            return calc->result();
        }
        auto& dlg = dynamic_cast<CSeismicLoadDlg&>(d);
        dlg.show();
        EXPECT_EQ(Child<QComboBox>(d, "soil")->currentText(), "S2(1.2)");
        EXPECT_EQ(Child<QComboBox>(d, "area")->currentText(), "Area1(0.11)");
        EXPECT_EQ(Child<QLineEdit>(d, "rX")->text(), "3");
        EXPECT_EQ(Child<QLineEdit>(d, "scaleX")->text(), "0.3");
        EXPECT_EQ(Child<QLineEdit>(d, "periodSRSS")->text(), "1.5");
        // OK without periods: the message, and the dialog stays for the periods.
        Child<QPushButton>(d, "ok")->click();
        EXPECT_TRUE(msgs.Contains(seismic::kPeriodFirst));
        EXPECT_TRUE(dlg.isVisible());
        Child<QPushButton>(d, "periodCalculator")->click();
        EXPECT_EQ(Child<QLineEdit>(d, "periodX")->text(), "0.211254");
        Child<QPushButton>(d, "ok")->click();
        return dlg.result();
    });
    CSeismicLoadDlg dlg(doc);
    dlg.m_periodSRSS = 1.5f;
    ASSERT_EQ(platform::RunModal(dlg), QDialog::Accepted);
    EXPECT_TRUE(calculatorRan);
    ASSERT_TRUE(dlg.m_result.ok);
    ASSERT_EQ(dlg.m_result.forcesX.size(), 2u);
    EXPECT_NEAR(dlg.m_result.forcesX[1], 0.964963, 1e-5);
    EXPECT_NEAR(dlg.m_result.forcesY[1], 2.59766, 2e-5);
}

TEST_F(SeismicDialogs, SelectionsAndTypedValues)
{
    platform::SetModalHook([&](QDialog& d) {
        auto& dlg = dynamic_cast<CSeismicLoadDlg&>(d);
        dlg.show();
        Child<QComboBox>(d, "area")->setCurrentIndex(1);
        Child<QComboBox>(d, "soil")->setCurrentIndex(3);
        Child<QComboBox>(d, "importance")->setCurrentIndex(3);
        Child<QLineEdit>(d, "periodX")->setText("0.5");
        Child<QLineEdit>(d, "rY")->setText("0"); // refused: the dialog stays
        Child<QPushButton>(d, "ok")->click();
        EXPECT_TRUE(msgs.Contains(seismic::kResponseCoeffNotPositive));
        EXPECT_TRUE(dlg.isVisible());
        Child<QLineEdit>(d, "rY")->setText("3");
        // No Y period while Y's scale factor asks for forces: said, and the dialog stays.
        Child<QPushButton>(d, "ok")->click();
        EXPECT_TRUE(msgs.Contains(std::string("Y ") + seismic::kZeroPeriod));
        EXPECT_TRUE(dlg.isVisible());
        Child<QLineEdit>(d, "scaleY")->setText("0");
        Child<QPushButton>(d, "ok")->click();
        return dlg.result();
    });
    CSeismicLoadDlg dlg(doc);
    ASSERT_EQ(platform::RunModal(dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.m_params.zoneFactor, 0.07f);
    EXPECT_EQ(dlg.m_params.soilFactor, 2.0f);
    EXPECT_EQ(dlg.m_params.importance, 1.5f);
    // Fx = A C I W / R x scale, shared 1 : 2 by the two equal storeys (k = 1).
    const double c = 2.0 / (1.2 * std::sqrt(0.5)), v = 0.07 * c * 1.5 * 60.48 / 3;
    ASSERT_EQ(dlg.m_result.forcesX.size(), 2u);
    EXPECT_NEAR(dlg.m_result.forcesX[0], v * 0.3 / 3, 1e-5 * v);
    EXPECT_TRUE(dlg.m_result.forcesY.empty()); // Y left out by its scale factor
}

// The calculator computes the formula chosen for each direction, the first one when the user just
// presses OK: Hn = 6 m, so Hn^(3/4) = 3.83366 and formula 1 gives 0.0853 x 3.83366 = 0.32701 s,
// formula 3 0.0488 x 3.83366 = 0.18708 s. A formula that cannot be computed keeps the dialog open.
TEST_F(SeismicDialogs, CalculatorComputesTheChosenFormula)
{
    int round = 0;
    platform::SetModalHook([&](QDialog& d) {
        auto& calc = dynamic_cast<CPeriodCalcDlg&>(d);
        calc.show();
        if (round++ == 1) {
            Child<QRadioButton>(d, "xFormula3")->click();
            Child<QRadioButton>(d, "yFormula4")->click();
        }
        Child<QPushButton>(d, "ok")->click();
        if (calc.isVisible()) calc.reject();
        return calc.result();
    });
    struct {
        float x, y;
    } expected[] = {{0.32701f, 0.32701f}, {0.18708f, 0.32391f}};
    for (const auto& e : expected) {
        CPeriodCalcDlg calc(doc);
        ASSERT_EQ(platform::RunModal(calc), QDialog::Accepted);
        EXPECT_NEAR(calc.m_periodX, e.x, 0.5e-5);
        EXPECT_NEAR(calc.m_periodY, e.y, 0.5e-5);
        EXPECT_EQ(calc.m_height, 600.0f);
    }
    EXPECT_TRUE(msgs.All().empty());

    // Formula 4 with no first-storey wall along Y: the message, and the dialog stays open.
    CPradelDoc alongX;
    fixture::AddLine(alongX, {0, 0}, {600, 0});
    fixture::Raise(alongX, {300, 300}, true);
    platform::SetModalHook([&](QDialog& d) {
        d.show();
        Child<QRadioButton>(d, "yFormula4")->click();
        Child<QPushButton>(d, "ok")->click();
        EXPECT_TRUE(d.isVisible());
        d.reject();
        return d.result();
    });
    CPeriodCalcDlg calc(alongX);
    EXPECT_EQ(platform::RunModal(calc), QDialog::Rejected);
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{std::string("Y ") + seismic::kNoWallsAlongDirection});
}

TEST_F(SeismicDialogs, TheCommandStoresTheForcesOnlyOnOk)
{
    CEstView view(nullptr, &doc);
    view.m_nAnalysisKind = 1;
    int answer = QDialog::Rejected;
    platform::SetModalHook([&](QDialog& d) {
        auto& dlg = dynamic_cast<CSeismicLoadDlg&>(d);
        dlg.show();
        Child<QLineEdit>(d, "periodX")->setText("0.5");
        Child<QLineEdit>(d, "periodY")->setText("0.5");
        if (answer == QDialog::Accepted) Child<QPushButton>(d, "ok")->click();
        else dlg.reject();
        return dlg.result();
    });
    ASSERT_TRUE(view.Execute(estcmd::SeismicLoads));
    EXPECT_EQ(view.m_nAnalysisKind, 0); // back to pre-processing in any case
    EXPECT_EQ(view.m_bSeismicDone, 0);
    EXPECT_TRUE(doc.m_storyForceX.force.empty());

    answer = QDialog::Accepted;
    ASSERT_TRUE(view.Execute(estcmd::SeismicLoads));
    EXPECT_EQ(view.m_bSeismicDone, 1);
    ASSERT_EQ(doc.m_storyForceX.force.size(), 2u);
    EXPECT_NEAR(doc.m_storyForceX.force[0], 0.313616, 1e-5);
    EXPECT_EQ(view.m_loadNodes.size(), 2u);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
