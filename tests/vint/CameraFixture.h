#pragma once
// A node group of the post-processing model holding the given points (ids 1, 2, ...), for camera
// fits.
#include "quarn/DBase.h"
#include "quarn/Values.h"

#include <vector>

inline CVintNode NodeGroup(const std::vector<DT_Point3D>& points)
{
    CVintNode group;
    for (const DT_Point3D& p : points) {
        CObjNode node;
        node.SetData(static_cast<int>(group.m_items.size()) + 1, p.x, p.y, p.z);
        group.m_items.push_back(node);
    }
    return group;
}
