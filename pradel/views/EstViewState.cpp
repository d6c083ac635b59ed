/*
 * Copies the view state that a model file carries into a ViewBlock and back. Both functions must
 * list the same fields, or a setting is lost on the round trip; the pan translation is not
 * carried, so loading leaves it unchanged.
 */
#include "pradel/views/EstViewState.h"

ViewBlock EstViewState::ToViewBlock() const
{
    ViewBlock b;
    b.m_nGridMode = m_nGridMode;
    b.m_rotX = m_rotX;
    b.m_rotZ = m_rotZ;
    b.m_scale = m_scale;
    b.m_modelMatrix = m_modelMatrix;
    b.m_projMatrix = m_projMatrix;
    b.m_viewport = m_viewport;
    b.m_gridSpacingX = m_gridSpacingX;
    b.m_gridSpacingY = m_gridSpacingY;
    b.m_gridX = m_gridX;
    b.m_gridY = m_gridY;
    return b;
}

void EstViewState::FromViewBlock(const ViewBlock& b)
{
    m_nGridMode = b.m_nGridMode;
    m_rotX = b.m_rotX;
    m_rotZ = b.m_rotZ;
    m_scale = b.m_scale;
    m_modelMatrix = b.m_modelMatrix;
    m_projMatrix = b.m_projMatrix;
    m_viewport = b.m_viewport;
    m_gridSpacingX = b.m_gridSpacingX;
    m_gridSpacingY = b.m_gridSpacingY;
    m_gridX = b.m_gridX;
    m_gridY = b.m_gridY;
}
