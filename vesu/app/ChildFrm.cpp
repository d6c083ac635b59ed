/*
 * Adds one CVesuView to the view framework, which then creates it inside the frame; OnCreateClient
 * returns false when either step fails, and OnDestroy takes the framework down.
 */
#include "vesu/app/ChildFrm.h"

#include "vesu/VesuView.h"

#include <QMdiSubWindow>

CChildFrame::CChildFrame()
{
    // "모델이동" belongs to the document; the frame's own handler only keeps it enabled.
    OnCommand(vesucmd::ModelMove, [] {});
}

CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(platform::CreateContext& context)
{
    if (!m_Framework.AddElement(std::make_unique<TVisualElement>(1, &context, "CVesuView"))) return false;
    return m_Framework.CreateElements(this);
}

void CChildFrame::OnDestroy() { m_Framework.Destroy(); }

void CChildFrame::showEvent(QShowEvent* event)
{
    platform::ChildFrame::showEvent(event);
    // SubWindow() may be null, which skips the maximising.
    if (QMdiSubWindow* s = SubWindow(); s && !s->isMaximized()) s->showMaximized();
}
