#include "pradel/views/EstCommands.h"

#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

namespace {

template <int EstViewState::*Field>
bool Flip(CPradelDoc&, EstViewState& s)
{
    s.*Field = 1 - s.*Field;
    return true;
}

template <int Tool, bool Redraw>
bool SetTool(CPradelDoc&, EstViewState& s)
{
    s.m_nToolMode = Tool;
    return Redraw;
}

template <int RotX, int RotZ>
bool PlaneView(CPradelDoc&, EstViewState& s)
{
    s.m_rotX = RotX;
    s.m_rotZ = RotZ;
    return true;
}

template <int Kind>
bool SetAnalysisKind(CPradelDoc&, EstViewState& s)
{
    s.m_nAnalysisKind = Kind;
    return true;
}

bool UnselectAll(CPradelDoc& doc, EstViewState&)
{
    doc.m_selLines.clear();
    doc.m_selPoints.clear();
    return true;
}

bool ZoomReset(CPradelDoc&, EstViewState& s)
{
    s.m_scale = 1.0;
    return true;
}

bool ModelRectOnly(CPradelDoc&, EstViewState& s)
{
    s.m_bShowLineNumbers = 0;
    s.m_bShowPoints = 0;
    s.m_bShowGrid = 0;
    s.m_bShowOutline = 0;
    return true;
}

bool NoAction(CPradelDoc&, EstViewState&) { return false; }

// Move copy works in the plan: the view is turned back to the plane and the zoom reset (the pan stays).
bool MoveCopyTool(CPradelDoc&, EstViewState& s)
{
    s.m_rotX = 0;
    s.m_rotZ = 0;
    s.m_scale = 1.0;
    s.m_nToolMode = esttool::MoveCopy;
    return true;
}

bool SuperElementTool(CPradelDoc&, EstViewState& s)
{
    s.m_nToolMode = esttool::SuperElement;
    s.m_bShowArrow = 0;
    return false;
}

// Shows at the next pick; nothing to redraw.
bool ReversePick(CPradelDoc&, EstViewState& s)
{
    s.m_bReversePick = 1 - s.m_bReversePick;
    return false;
}

using S = EstViewState;

const std::vector<EstCommand> kTable = {
    {estcmd::GridLines, "선 그리드(&G)", "OnGridLines", nullptr},
    {estcmd::Rotate, "회전(&R)", "OnRotate", SetTool<esttool::Rotate, true>},
    {estcmd::Pan, "이동(&T)", "OnPan", SetTool<esttool::Pan, true>},
    {estcmd::Zoom, "줌 +/-", "OnZoom", SetTool<esttool::Zoom, true>},
    {estcmd::DrawLine, "선(&L)", "OnDrawLine", SetTool<esttool::DrawLines, false>},
    {estcmd::RaiseStories, "층 올리기(&X)...", "OnRaiseStories", nullptr},
    {estcmd::SelectRect, "사각형(&W)", "OnSelectRect", SetTool<esttool::SelectRect, false>},
    {estcmd::UnselectAll, "모두 해제(&A)", "OnUnselectAll", UnselectAll},
    {estcmd::UnselectRect, "사각형(&W)", "OnUnselectRect", SetTool<esttool::UnselectRect, false>},
    {estcmd::MoveCopy, "선(&L)", "OnMoveCopy", MoveCopyTool},
    {estcmd::ShowLabelOffset, "", "OnShowLabelOffset", nullptr},
    {estcmd::MirrorCopy, "선(&L)...", "OnMirrorCopy", nullptr},
    {estcmd::ViewXY, "X-Y 평면보기", "OnViewXY", PlaneView<0, 0>},
    {estcmd::ViewXZ, "X-Z 평면보기", "OnViewXZ", PlaneView<-90, 0>},
    {estcmd::ViewYZ, "Y-Z 평면보기", "OnViewYZ", PlaneView<-90, 90>},
    {estcmd::SuperElement, "생성(&G)", "OnSuperElementTool", SuperElementTool},
    {estcmd::TogglePointNumbers, "점(&N)", "OnTogglePointNumbers", Flip<&S::m_bShowPointNumbers>},
    {estcmd::ToggleLineNumbers, "선(&L)", "OnToggleLineNumbers", Flip<&S::m_bShowLineNumbers>},
    {estcmd::ZoomReset, "줌 초기화", "OnZoomReset", ZoomReset},
    {estcmd::TogglePoints, "점(&N)", "OnTogglePoints", Flip<&S::m_bShowPoints>},
    {estcmd::ToggleGrid, "선 그리드(&L)", "OnToggleGrid", Flip<&S::m_bShowGrid>},
    {estcmd::ModelRectOnly, "모델링 사각형만 보기(&Q)", "OnModelRectOnly", ModelRectOnly},
    {estcmd::ReversePick, "픽킹 반대로(&I)", "OnReversePick", ReversePick},
    {estcmd::ToggleOutline, "건물윤곽 스위치(&H)", "OnToggleOutline", Flip<&S::m_bShowOutline>},
    {estcmd::ToggleUnitPlanes, "단위평면 스위치(&U)", "OnToggleUnitPlanes", Flip<&S::m_bUnitPlaneSwitch>},
    {estcmd::GenerateMesh, "생성(&G)...", "OnGenerateMesh", nullptr},
    {estcmd::ToggleMesh, "스위치(&S)", "OnToggleMesh", Flip<&S::m_bShowMesh>},
    {estcmd::EquivalentStatic, "등가정적해석(&E)", "OnEquivalentStatic", nullptr},
    {estcmd::PreMode, "전처리 모드(&R)", "OnPreMode", SetAnalysisKind<0>},
    {estcmd::SeismicLoads, "정적지진하중(&S)...", "OnSeismicLoads", nullptr},
    {estcmd::ToggleSlabs, "바닥판 스위치(&F)", "OnToggleSlabs", Flip<&S::m_bShowSlabs>},
    {estcmd::ToggleSlabMesh, "바닥판 스위치(&F)", "OnToggleSlabMesh", Flip<&S::m_bShowSlabMesh>},
    {estcmd::Displacements, "변위(&D)", "OnDisplacements", nullptr},
    {estcmd::NodalLoads, "절점하중(&N)", "OnNodalLoads", NoAction},
    {estcmd::StaticAnalysis, "정적해석(&S)", "OnStaticAnalysis", nullptr},
    {estcmd::EigenAnalysis, "고유치해석(&E)...", "OnEigenAnalysis", nullptr},
    {estcmd::SpectrumAnalysis, "응답스펙트럼해석(&R)", "OnSpectrumAnalysis", nullptr},
    {estcmd::TimeHistoryAnalysis, "시간이력해석(&T)", "OnTimeHistoryAnalysis", nullptr},
    {estcmd::StressContour, "응력 컨투어(&C)...", "OnStressContour", nullptr},
    {estcmd::AnalysisOptions, "해석옵션(&O)...", "OnAnalysisOptions", nullptr},
    {estcmd::ModeShape, "모드 형상(&M)", "OnModeShape", nullptr},
    {estcmd::ToggleWallMesh, "벽면 스위치(&W)", "OnToggleWallMesh", Flip<&S::m_bShowWallMesh>},
    {estcmd::PostMode, "후처리 모드(&O)", "OnPostMode", SetAnalysisKind<1>},
    {estcmd::Material, "재료(&M)...", "OnMaterial", nullptr},
    {estcmd::SelectStoryNodes, "층절점 선택(&V)...", "OnSelectStoryNodes", nullptr},
    {estcmd::ToggleStoryNodes, "층절점 스위치(&S)", "OnToggleStoryNodes", Flip<&S::m_bShowStoryNodes>},
    {estcmd::ToggleWireFrame, "와이어 프레임(&W)", "OnToggleWireFrame", Flip<&S::m_bWireFrame>},
};

} // namespace

const std::vector<EstCommand>& EstCommandTable() { return kTable; }

const EstCommand* FindEstCommand(int id)
{
    for (const EstCommand& c : kTable)
        if (c.id == id) return &c;
    return nullptr;
}
