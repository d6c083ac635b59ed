#pragma once
// The wall-opening editor's OpenGL view: the edited wall face-on, its corner plan-point numbers, and
// the openings drawn so far as dark holes. Thin widget over pradel/views/ELEScene.h.
#include "platform/qt/GlBitmapFont.h"
#include "platform/qt/GlViewBase.h"
#include "pradel/doc/Records.h"

#include <vector>

class CELEView : public platform::GlViewBase {
    Q_OBJECT
public:
    // openings: the list of the frame that holds the view (not owned; it outlives the view).
    explicit CELEView(const std::vector<OpeningRecord>* openings, QWidget* parent = nullptr);
    ~CELEView() override;

    // Takes a copy of the wall and measures it (m_height, m_width).
    void SetWall(const WallEditRecord& record);
    const WallEditRecord& Wall() const { return m_wall; }
    float WallHeight() const { return m_height; }
    float WallWidth() const { return m_width; }

protected:
    void InitGl() override;
    void ReleaseGl() override;
    void PaintGl() override;

private:
    void InitGLState();
    void SetupProjection(int w, int h);
    void RenderScene();
    void DrawWallOutline();
    void DrawWallCorners();
    void DrawOpenings();

    float m_extent = 0.0f; // half the wall's diagonal: the projection's half extent, cm
    double m_rotX = 0.0;   // degrees about x
    double m_rotZ = 0.0;   // degrees about z
    double m_scale = 1.0;  // uniform scale
    float m_height = 0.0f; // corner 0 to corner 1, cm; 0 until a wall is set
    float m_width = 0.0f;  // corner 0 to corner 3, cm
    WallEditRecord m_wall; // the edited wall, corners relative to its centre
    const std::vector<OpeningRecord>* m_pOpenings;
    platform::CGlBitmapFont m_font; // corner numbers
};
