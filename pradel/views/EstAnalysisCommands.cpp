#include "pradel/views/EstAnalysisCommands.h"

#include "platform/Messages.h"
#include "platform/qt/Dialogs.h"
#include "pradel/analysis/AnalysisCommands.h"
#include "pradel/analysis/PostViews.h"
#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Programs.h"
#include "pradel/analysis/Results.h"
#include "pradel/dialogs/AnalysisOptionDlgs.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstCommands.h"
#include "pradel/views/EstDrawing.h"
#include "pradel/views/EstView.h"
#include "pradel/views/StructureTree.h"
#include "pradel/views/StructureTreeEntries.h"

#include <QMouseEvent>

#include <filesystem>
#include <memory>

namespace {

std::filesystem::path WorkingFolder()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : p;
}

// The writer's view of the document's structure tree, null when the document has none.
std::unique_ptr<StructureTreeEntries> WriterTree(CPradelDoc& doc)
{
    IStructureTree* tree = doc.FindViewOfClass<IStructureTree>();
    return tree ? std::make_unique<StructureTreeEntries>(*tree) : nullptr;
}

} // namespace

void OnEquivalentStaticAnalysis(CEstView& view)
{
    CPradelDoc* doc = view.GetModel();
    if (!doc) return;
    const auto tree = WriterTree(*doc);
    analysis::RunEquivalentStatic(*doc, view, tree.get(), WorkingFolder());
    view.Invalidate();
}

void OnEigenAnalysis(CEstView& view)
{
    CPradelDoc* doc = view.GetModel();
    if (!doc) return;
    if (view.m_meshSize == 0) {
        platform::Messages().Info(analysis::kNotMeshed);
        return;
    }
    CEigenOptionDlg dlg(&view);
    if (platform::RunModal(dlg) != QDialog::Accepted) return;
    analysis::EigenOptions o;
    o.modeCount = dlg.m_nModeCount;
    o.iterations = dlg.m_nIterations;
    o.subspace = dlg.m_nSubspace;
    o.tolerance = dlg.m_tolerance;
    const auto tree = WriterTree(*doc);
    if (analysis::RunEigen(*doc, view, o, tree.get(), doc->FindViewOfClass<analysis::IModeList>(), WorkingFolder()))
        if (auto* scales = doc->FindViewOfClass<analysis::IPostScales>()) scales->ResetAfterResultsCleared();
    view.Invalidate();
}

void OnAnalysisOptions(CEstView& view)
{
    CPradelDoc* doc = view.GetModel();
    if (!doc) return;
    CAnalysisOptionDlg dlg(&view);
    dlg.m_nMethod = doc->m_nSolver;
    if (platform::RunModal(dlg) == QDialog::Accepted) doc->m_nSolver = dlg.m_nMethod;
}

void ReadDisplacements(CEstView& view)
{
    CPradelDoc* doc = view.GetModel();
    if (!doc || !results::ReadDisplacements(*doc, view, WorkingFolder())) return;
    if (auto* scales = doc->FindViewOfClass<analysis::IPostScales>()) scales->SetDisplacementScaleRange();
    InterpolateOpeningDisplacements(*doc);
    view.Invalidate();
}

bool ReadModeShapes(CEstView& view, int mode)
{
    CPradelDoc* doc = view.GetModel();
    if (!doc || !results::ReadModeShapes(*doc, view, mode, WorkingFolder())) return false;
    InterpolateOpeningDisplacements(*doc);
    view.Invalidate();
    return true;
}

void OnModeShape(CEstView& view)
{
    ReadModeShapes(view, 1);
    CPradelDoc* doc = view.GetModel();
    if (auto* scales = doc ? doc->FindViewOfClass<analysis::IPostScales>() : nullptr) scales->SetModeShapeScaleRange();
}

void OnLButtonDblClk(CEstView& view, int x, int y)
{
    CPradelDoc* doc = view.GetModel();
    if (!doc || view.m_nAnalysisKind == 0 || view.m_nDisplayKind != estdisplay::SuperElement) return;
    view.m_nPickedName = 0;
    view.PickObject({x, y});
    if (view.m_nPickedName == 0) return;
    const std::filesystem::path folder = WorkingFolder();
    if (!results::WriteSuperElementInput(*doc, view, folder)) return;
    // Missing stresses are reported; the post-processor still gets the model.
    results::ReadStressResults(*doc, view, folder);
    analysis::LaunchSuperElementPostProcessor();
    view.Invalidate();
}

void CEstView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const WinPoint p = DevicePoint(event);
        OnLButtonDblClk(*this, p.x, p.y);
    }
    GlViewBase::mouseDoubleClickEvent(event);
}

void BindAnalysisCommands(CEstView& view)
{
    view.BindCommand(estcmd::StaticAnalysis, [&view] {
        if (CPradelDoc* doc = view.GetModel()) analysis::SetAnalysisType(*doc, 0);
    });
    for (int id : {estcmd::SpectrumAnalysis, estcmd::TimeHistoryAnalysis})
        view.BindCommand(id, [&view] {
            if (CPradelDoc* doc = view.GetModel()) analysis::SetAnalysisType(*doc, 1);
        });
    view.BindCommand(estcmd::EquivalentStatic, [&view] { OnEquivalentStaticAnalysis(view); });
    view.BindCommand(estcmd::EigenAnalysis, [&view] { OnEigenAnalysis(view); });
    view.BindCommand(estcmd::AnalysisOptions, [&view] { OnAnalysisOptions(view); });
    view.BindCommand(estcmd::StressContour, [] { analysis::LaunchStressPostProcessor(); });
    view.BindCommand(estcmd::Displacements, [&view] { ReadDisplacements(view); });
    view.BindCommand(estcmd::ModeShape, [&view] { OnModeShape(view); });
}
