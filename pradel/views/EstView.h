#pragma once
// The structure view: the OpenGL window that shows a model. It derives from the plain state
// (EstViewState) and draws what RenderLayers and the drawing routines decide; the mouse tools and
// modelling commands change the state and call Invalidate. The view can stand alone (tests) with
// a model handed to it, or be created by the framework by class name and given its model later.
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/views/EstDrawList.h"
#include "pradel/views/EstRender.h"
#include "pradel/views/EstViewState.h"
#include "platform/qt/Document.h"
#include "platform/qt/GlBitmapFont.h"
#include "platform/qt/GlViewBase.h"

class CPradelDoc;

class CEstView : public platform::GlViewBase, public platform::View, public CModelViewBase, public EstViewState {
    Q_OBJECT
public:
    explicit CEstView(QWidget* parent = nullptr, CPradelDoc* model = nullptr);
    ~CEstView() override;

    // The model drawn (not owned); null draws an empty model.
    CPradelDoc* GetModel() const { return m_pModel; }
    void SetModel(CPradelDoc* model);

    // Shows a change of state: the whole picture is drawn again at the next paint.
    void Invalidate() { update(); }

    // The substructure or super element chosen in the structure tree (0 all), shown at once.
    void SetSelectedItem(int number)
    {
        m_nSelectedItem = number;
        Invalidate();
    }

    // The fixed GL state; runs once in each new context (context current).
    void InitGLState();
    // Viewport and projection for a client of cx by cy device pixels; sets m_labelOffset.
    // Needs the context current (see UpdateProjection).
    void SetupProjection(int cx, int cy);
    // SetupProjection for the current client size inside a make-current bracket; false when the view
    // has no context yet (the projection is then set when it gets one).
    bool UpdateProjection();
    // Composes one picture in the current context (also used for selection-mode picking).
    void RenderScene();

    // The projection last set.
    const Projection& CurrentProjection() const { return m_projection; }
    // The two label fonts of this view's context.
    const platform::CGlBitmapFont& PointFont() const { return m_pointFont; }
    const platform::CGlBitmapFont& LineFont() const { return m_lineFont; }

    // Binds a handler for a command of the view's map (EstCommands.h) owned by another module.
    void BindCommand(int id, std::function<void()> handler) { OnCommand(id, std::move(handler)); }

protected:
    void InitGl() override;
    void ReleaseGl() override;
    void ResizeGl(int deviceWidth, int deviceHeight) override;
    void PaintGl() override;

private:
    const CPradelDoc& Model() const;
    void Play(const DrawList& list) const;

    CPradelDoc* m_pModel = nullptr;
    platform::CGlBitmapFont m_pointFont; // point and storey-node numbers
    platform::CGlBitmapFont m_lineFont;  // line labels
    Projection m_projection;
};
