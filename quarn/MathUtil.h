#pragma once
// Small geometric and container helpers of Quarn. Plain C++.
#include "quarn/Values.h"

#include <vector>

class CMathUtil {
public:
    // Unit normal of the plane through a, b, c (right-handed: (b - a) x (c - a)); (0, 0, 0) when the
    // points are on one line.
    static void calcNormal(const DT_Point3D& a, const DT_Point3D& b, const DT_Point3D& c, double normal[3]);
};

// A stack of ints.
class CStack {
public:
    void Init() { m_items.clear(); }
    void Push(int v) { m_items.push_back(v); }
    // The top value, removed; 0 when the stack is empty.
    int Pop();
    bool IsEmpty() const { return m_items.empty(); }

private:
    std::vector<int> m_items;
};
