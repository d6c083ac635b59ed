#pragma once
// Quarn's plain value types: a point, a node and a shell as the builders receive them and the queries
// hand them out. Plain data, no Qt.

// A point in model coordinates (cm).
struct DT_Point3D {
    DT_Point3D() = default;
    DT_Point3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
    void Set(double px, double py, double pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    double x = 0.0, y = 0.0, z = 0.0;
};

// A node: its id (1-based as in the solver input) and its coordinates (cm).
struct DT_Node {
    DT_Node() = default;
    DT_Node(int nid, double px, double py, double pz) : id(nid), x(px), y(py), z(pz) {}
    void Set(int nid, double px, double py, double pz)
    {
        id = nid;
        x = px;
        y = py;
        z = pz;
    }
    int id = 0;
    double x = 0.0, y = 0.0, z = 0.0;
};

// A shell: its id and its four corner node ids in corner order.
struct DT_Shell {
    DT_Shell() = default;
    DT_Shell(int sid, int n1, int n2, int n3, int n4) { Set(sid, n1, n2, n3, n4); }
    void Set(int sid, int n1, int n2, int n3, int n4)
    {
        id = sid;
        nodes[0] = n1;
        nodes[1] = n2;
        nodes[2] = n3;
        nodes[3] = n4;
    }
    int id = 0;
    int nodes[4] = {0, 0, 0, 0};
};
