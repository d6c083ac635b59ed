#pragma once
// Vesu's document window: an MDI child frame whose client area the tabbed view framework lays out
// as one single view, the post-processing view CVesuView (element 1). The frame is maximised every
// time it is shown.
#include "framework/VisualFx.h"
#include "platform/qt/Frames.h"

class CChildFrame : public platform::ChildFrame {
    Q_OBJECT
public:
    CChildFrame();
    ~CChildFrame() override;

    bool OnCreateClient(platform::CreateContext& context) override;
    void OnDestroy() override;

    TVisualFramework m_Framework;

protected:
    void showEvent(QShowEvent* event) override;
};
