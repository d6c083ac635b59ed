// The seismic load command of the structure view.
#include "platform/qt/Dialogs.h"
#include "pradel/analysis/Seismic.h"
#include "pradel/dialogs/SeismicLoadDlg.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstView.h"

void CEstView::OnSeismicLoad()
{
    // Post mode ends before the dialog opens, so cancelling still leaves the view in pre mode with
    // deformation scale 0; only an accepted dialog goes on to store forces.
    m_nAnalysisKind = 0;
    m_nDispScale = 0;
    Invalidate();
    CPradelDoc& doc = EditedModel();
    CSeismicLoadDlg dlg(doc, this);
    dlg.m_periodSRSS = static_cast<float>(doc.m_period);
    if (platform::RunModal(dlg) != QDialog::Accepted) return;
    seismic::StoreStoryForces(doc, *this, dlg.m_result);
    Invalidate();
}
