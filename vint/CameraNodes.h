#pragma once
// What the camera reads of the model: a world point and the node group that zoom-to-fit measures.
// Until Vint links the post-processing data model, these are small stand-ins of Vint's own with the
// same access (GetListSize, GetDataByIdx, a node's x, y, z); the camera uses nothing else of them.
#include "vint/VintExport.h"

#include <cassert>
#include <vector>

// A world point (model units, cm).
struct VINT_API VintPoint3D {
    double x = 0.0, y = 0.0, z = 0.0;
};

// A list of nodes read by 0-based index.
class VINT_API CCameraNodes {
public:
    int GetListSize() const { return static_cast<int>(m_nodes.size()); }
    // The node at 0-based position i; valid until the list changes.
    const VintPoint3D* GetDataByIdx(int i) const
    {
        assert(i >= 0 && i < GetListSize());
        return &m_nodes[static_cast<std::size_t>(i)];
    }

    std::vector<VintPoint3D> m_nodes;
};

// The types the camera's interface names.
using CameraPoint = VintPoint3D;
using CameraNodeGroup = CCameraNodes;
