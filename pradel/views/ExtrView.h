#pragma once
// The extruded building view: an OpenGL view of the whole building (every storey's walls as shells,
// the panel outlines, optionally the floor slabs, the openings) drawn from the view's own coarse
// mesh (pradel/views/ExtrScene.h) and the model of the active model window. Thin widget: the rules
// live in ExtrScene.
#include "platform/qt/GlViewBase.h"
#include "pradel/views/ExtrScene.h"

class CPradelDoc;

class CExtrView : public platform::GlViewBase, public ExtrViewState {
    Q_OBJECT
public:
    explicit CExtrView(QWidget* parent = nullptr);
    ~CExtrView() override;

    // Meshes the active model again at the view's mesh size and repaints.
    void RebuildGeometry();
    // The buttons of the window's bar.
    void SetMouseMode(int mode) { m_nMouseMode = mode; }
    void ToggleLight();
    void ToggleFloorView();

protected:
    void InitGl() override;
    void ResizeGl(int deviceWidth, int deviceHeight) override;
    void PaintGl() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The projection for the current client, from the active model's structure view.
    Projection CurrentProjection(const CPradelDoc& doc) const;
    void SetupExtrudedGL(const CPradelDoc& doc);
    void DrawExtrudedScene(const CPradelDoc& doc);
    void DrawWallShells(const CPradelDoc& doc);
    void DrawFloors(const CPradelDoc& doc);
    void DrawOpenings(const CPradelDoc& doc);
};
