#pragma once
// The part of the structure view's state that travels in a model file: grid mode, camera rotation
// and zoom, the matrices and viewport last captured, and the grid. A plain struct, so that files are
// read and written without a live view; the structure view holds one and copies it in and out.
#include <array>
#include <vector>

struct ViewBlock {
    int m_nGridMode = 2; // 0 absolute, 1 relative, 2 no grid entered
    double m_rotX = 0.0;
    double m_rotZ = 0.0;
    double m_scale = 1.0;
    std::array<double, 16> m_modelMatrix{};
    std::array<double, 16> m_projMatrix{};
    std::array<int, 4> m_viewport{};
    std::vector<float> m_gridSpacingX;
    std::vector<float> m_gridSpacingY;
    std::vector<float> m_gridX; // grid line coordinates, ascending
    std::vector<float> m_gridY;

    bool operator==(const ViewBlock&) const = default;
};
