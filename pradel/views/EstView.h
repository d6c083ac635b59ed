#pragma once
// The structure view: the OpenGL window that shows a model. It derives from the plain state
// (EstViewState) and draws what RenderLayers and the drawing routines decide; the mouse tools and
// modelling commands change the state and call Invalidate. The view can stand alone (tests) with
// a model handed to it, or be created by the framework by class name and given its model later.
#include "platform/qt/Document.h"
#include "platform/qt/GlBitmapFont.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/views/EstDrawList.h"
#include "pradel/views/EstMouse.h"
#include "pradel/views/EstRender.h"
#include "pradel/views/EstViewState.h"

#include <QPointer>

#include <memory>
#include <vector>

class CMirrorPlanDlg;
class CPradelDoc;

class CEstView : public platform::GlViewBase,
                 public platform::View,
                 public CModelViewBase,
                 public EstViewState,
                 private IEstViewHost {
    Q_OBJECT
public:
    explicit CEstView(QWidget* parent = nullptr, CPradelDoc* model = nullptr);
    ~CEstView() override;

    // The structure view of a document: its first view, which the child frame creates first; null
    // when there is no document or its first view is not a structure view.
    static CEstView* OfDocument(const platform::Document* doc)
    {
        return doc ? dynamic_cast<CEstView*>(doc->FirstView()) : nullptr;
    }

    // The model drawn (not owned); null draws an empty model.
    CPradelDoc* GetModel() const { return m_pModel; }
    void SetModel(CPradelDoc* model);

    // Shows a change of state: the whole picture is drawn again at the next paint.
    void Invalidate() override { update(); }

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

    // ---- Mouse tools and plan commands (EstViewTools.cpp) ----
    // Selection-mode pick at a window point (device pixels): sets m_nPickedName when anything is hit.
    void PickObject(WinPoint pt) override;
    // The grid command: the grid dialog, then the new grid.
    void OnGridLines();
    // The mirror tool: focuses this view's open mirror dialog or opens one.
    void OnMirrorCopy();
    // This view's open mirror dialog, null when none is open.
    CMirrorPlanDlg* MirrorDialog() const;
    // The drag rectangle's overlay over the view (shown only during a rectangle drag).
    QWidget* DragOverlay() const { return m_dragOverlay; }

    // ---- Loads (EstViewSeismic.cpp) ----
    // The seismic load command: back to pre-processing, the design-code dialog, and on OK the storey
    // forces stored and their load points built.
    void OnSeismicLoad();

protected:
    void InitGl() override;
    void ReleaseGl() override;
    void ResizeGl(int deviceWidth, int deviceHeight) override;
    void PaintGl() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The hand-over of a super element (EstAnalysisCommands.cpp), then the default handling.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IEstViewHost
    void DrawDragRect(WinPoint a, WinPoint b) override;
    void HideDragRect() override;
    bool IsWallEditorOpen() const override;
    bool OpenWallEditor(const WallEditRecord& record) override;

    void InitTools();
    void CloseMirrorDialog();
    CPradelDoc& EditedModel();
    WinPoint DevicePoint(const QMouseEvent* event) const;

    const CPradelDoc& Model() const;
    void Play(const DrawList& list) const;

    CPradelDoc* m_pModel = nullptr;
    platform::CGlBitmapFont m_pointFont; // point and storey-node numbers
    platform::CGlBitmapFont m_lineFont;  // line labels
    Projection m_projection;
    std::unique_ptr<CPradelDoc> m_scratch; // edited when the view has no model
    QWidget* m_dragOverlay = nullptr;      // child widget
    QPointer<CMirrorPlanDlg> m_mirrorDlg;
    bool m_bSelecting = false; // a selection-mode pass is running
    std::vector<unsigned> m_selectBuffer;
};
