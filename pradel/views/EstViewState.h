#pragma once
// The editing and display state of the structure view: a plain struct, so that every rule that
// decides what the view shows is a function of (model, state) and can run without a window. The GL
// widget (EstView.h) derives from it, so the mouse tools and commands reach the fields directly.
#include "pradel/doc/Records.h"
#include "pradel/doc/ViewBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A point in window coordinates (client pixels, y growing downwards).
struct WinPoint {
    int x = 0, y = 0;
    bool operator==(const WinPoint&) const = default;
};

// What the structure view needs of the modeless mirror dialog while it is open.
class IMirrorAxisSource {
public:
    virtual ~IMirrorAxisSource() = default;
    // 0: mirror about a line parallel to x ("x-Axis"); 1: about a line parallel to y ("y-Axis").
    virtual int MirrorAxis() const = 0;
    // The grid node under the cursor, shown as the dialog's cursor texts.
    virtual void ShowCursorNode(float x, float y) { (void)x, (void)y; }
    // The grid node clicked: becomes the dialog's x and y values.
    virtual void SetMirrorNode(float x, float y) { (void)x, (void)y; }
};

// Mouse tools (m_nToolMode).
namespace esttool {
constexpr int None = 0;
constexpr int Rotate = 1;
constexpr int Zoom = 2;
constexpr int Pan = 3;
constexpr int DrawLines = 4;
constexpr int RaiseStories = 5; // set when the storey-raising command starts; no mouse action
constexpr int SelectRect = 6;
constexpr int UnselectRect = 7;
constexpr int MoveCopy = 8;
constexpr int Mirror = 9;
constexpr int SuperElement = 10; // opens the wall-opening editor on a picked wall
} // namespace esttool

// What the post-mode picture shows (m_nDisplayKind).
namespace estdisplay {
constexpr int DeformedShape = 0;
constexpr int WallSubstructure = 300; // a child of the tree node "부분구조"
constexpr int SuperElement = 301;     // a child of "슈퍼요소"
constexpr int Material = 302;         // a child of "재료"
constexpr int Section = 303;          // a child of "단면"
constexpr int ModeShape = 304;        // an entry of the mode tree
} // namespace estdisplay

// Line tool stages (m_nLineStage).
constexpr int kLineStageFirstPoint = 100;
constexpr int kLineStageEndLine = 101;

// The solver input a window wrote, known by its size and the 64-bit FNV-1a hash of its bytes (the
// values of the stamp the solver leaves beside its results).
struct WrittenInputStamp {
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0;
    bool operator==(const WrittenInputStamp&) const = default;
};

// Half extent of the projection when there is no usable grid, and the label offset that goes with it.
constexpr double kDefaultHalfExtent = 400.0;

struct EstViewState {
    int m_nDisplayKind = estdisplay::DeformedShape;
    std::array<double, 16> m_modelMatrix{}; // model-view matrix last read by a projection
    std::array<double, 16> m_projMatrix{};  // projection matrix last read
    std::array<int, 4> m_viewport{};        // viewport last read
    int m_nGridMode = 2;                    // 0 absolute, 1 relative, 2 no grid entered
    std::string m_strGridX;                 // work copies of the grid texts; empty once parsed
    std::string m_strGridY;
    std::vector<float> m_gridSpacingX; // the numbers of the grid texts
    std::vector<float> m_gridSpacingY;
    std::vector<float> m_gridX; // grid line coordinates, ascending
    std::vector<float> m_gridY;
    std::vector<MeshNode> m_loadNodes;                     // storey load points of the seismic computation
    IMirrorAxisSource* m_pMirrorDlg = nullptr;             // the open mirror dialog (not owned), else null
    double m_rotX = 0.0;                                   // degrees about x
    double m_rotZ = 0.0;                                   // degrees about z
    double m_scale = 1.0;                                  // zoom factor
    double m_transX = 0.0, m_transY = 0.0, m_transZ = 0.0; // pan translation
    WinPoint m_ptDown;                                     // last point of rotate/zoom/pan; drag anchor
    WinPoint m_ptMove;                                     // moving corner of the drag rectangle
    float m_labelOffset = 4.0f;                            // 0.01 times the projection's half extent
    PlanPoint m_basePoint;                                 // line tool start / move-copy base point
    Point3f m_cursorPoint;                                 // grid node under the cursor
    PlanPoint m_foundPoint;                                // last coordinate search result
    Point3f m_mirrorPoint;                                 // mirror tool: the grid node clicked
    std::array<float, 9> m_arrow{};                        // super-element tool: pointer triangle, tip first
    int m_bShowArrow = 0;
    std::vector<PlanPoint> m_copySource;  // move-copy: selected points relative to the base
    std::vector<PlanPoint> m_copyPreview; // move-copy: preview positions
    // The ground points that the first mesh pass leaves for the node numbering. Kept apart from
    // m_copySource so that a move-copy between meshing and numbering cannot replace them.
    std::vector<PlanPoint> m_groundPoints;
    int m_nPickedName = 0;         // unit-plane id of the last successful pick, 0 none
    float m_meshSize = 0.0f;       // 0: not meshed
    int m_nDispScale = 0;          // deformation scale
    int m_nSelectedItem = 0;       // substructure / super element chosen, 0 all
    float m_maxDisp = 0.0f;        // largest absolute displacement read so far
    float m_storyNodeLevel = 0.0f; // storey level whose nodes are shown, 0 all
    int m_nToolMode = esttool::None;
    int m_bRubberBand = 0;
    int m_nLineStage = kLineStageFirstPoint;
    int m_bMirrorPicked = 0;
    int m_bShowPointNumbers = 0;
    int m_bShowLineNumbers = 1;
    int m_bShowPoints = 1;
    int m_bShowGrid = 1;
    int m_bReversePick = 0;
    int m_bShowOutline = 1;
    int m_bUnitPlaneSwitch = 0;
    // Kept by the wall-opening editor; the drawing does not rely on it (it looks at the panels).
    int m_nOpeningCount = 0;
    int m_bShowMesh = 0;
    int m_nAnalysisKind = 0; // 0 pre mode, 1 post mode, 201 static run, 202 eigenvalue run
    int m_bShowSlabs = 1;
    int m_bShowSlabMesh = 1;
    int m_bMeshDivided = 0;
    int m_bSeismicDone = 0;
    int m_bShowWallMesh = 1;
    int m_bShowStoryNodes = 0;
    int m_bWireFrame = 1;
    int m_nBaseSupport = 0; // 0 not asked, 1 yes, -1 no; non-zero draws the support symbols
    // The "Kelo_Input" this window last wrote. Every window of the program shares one folder, so
    // results are shown only when they were computed from this input; none written yet: results of
    // the input now in the folder are shown. Not part of the model file.
    std::optional<WrittenInputStamp> m_writtenInput;

    bool IsPostMode() const { return m_nAnalysisKind != 0; }

    // What the post-mode picture shows (estdisplay); the picture changes at the next paint.
    void SetDisplayKind(int kind) { m_nDisplayKind = kind; }

    // The part of the state that a model file carries, out and in.
    ViewBlock ToViewBlock() const;
    void FromViewBlock(const ViewBlock& block);
};
