#pragma once
// Plain value records of the building model. A default-constructed record has every number zero
// (except where a comment says otherwise) and every list empty; copies carry every field and every
// list element. Units: centimetres and tonnes-force.
#include "pradel/doc/SixValues.h"

#include <array>
#include <string>
#include <vector>

struct Point3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const Point3f&) const = default;
};

struct Point2f {
    float x = 0.0f, y = 0.0f;
    bool operator==(const Point2f&) const = default;
};

// One storey. `height` is the storey's own height; the level of the top of storey k is the sum of the
// heights of storeys 1..k, the ground at z = 0.
struct StoryRecord {
    int number = 0;
    float height = 0.0f;
    bool operator==(const StoryRecord&) const = default;
};

// A point of the plan (z = 0) or a raised point.
struct PlanPoint {
    int id = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    SixValues<float> result; // displacements read back from the solver
    bool operator==(const PlanPoint&) const = default;
};

// A line of the plan. Only id and coordinates of the two end copies are meaningful.
struct PlanLine {
    int id = 0;
    PlanPoint start;
    PlanPoint end;
    int sourceLine = 0; // own id when drawn; kept by a move copy; negated by a mirror copy
    int drawn = 0;      // 1 drawn by the user, 0 a copy
    int signX = 0, signY = 0;
    bool operator==(const PlanLine&) const = default;
};

// A rectangular wall opening; corners bottom-start, top-start, top-end, bottom-end.
struct OpeningRecord {
    std::array<Point3f, 4> corner{};
    std::array<Point3f, 4> displacement{};
    bool operator==(const OpeningRecord&) const = default;
};

// One wall panel between two storey levels under one plan line.
struct UnitPlane {
    int id = 0;
    // Bottom-start, top-start, top-end, bottom-end: plan-point ids in m_unitPlanes, positions in
    // m_planPoints in m_unitPlanesIdx (-1 where the id names no point).
    std::array<int, 4> corner{};
    int sourceLine = 0;
    float height = 0.0f;
    int firstOfHeight = 0;
    int baseWall = 0;
    int meshNumber = 0;
    int extrMeshNumber = 0; // the extruded view's mesh number; not stored in files
    int signX = 0, signY = 0;
    std::vector<OpeningRecord> openings;
    // False when a corner names no plan point (possible in files written after a load and a second
    // raise). Such a panel is kept and saved as read, but every reader of the model skips it.
    bool usable = true;
    bool operator==(const UnitPlane&) const = default;
};

// A copy of a picked wall panel, handed to the wall-opening editor. The corners hold the panel's
// plan-point ids and positions relative to the panel's centre, in the panel's corner order.
struct WallEditRecord {
    int id = 0; // the unit plane's id
    int sourceLine = 0;
    float height = 0.0f; // its storey height
    int firstOfHeight = 0;
    int baseWall = 0;
    int meshNumber = 0;
    int signX = 0, signY = 0;
    std::vector<OpeningRecord> openings;
    Point3f centre; // the mean of the four corner positions, model coordinates
    std::array<PlanPoint, 4> corner{};
    bool operator==(const WallEditRecord&) const = default;
};

// A floor slab over the plan's extent at one storey top.
struct SuperElementRecord {
    std::array<PlanPoint, 4> corner{};
    StoryRecord story;
    int firstOfHeight = 0;
    bool operator==(const SuperElementRecord&) const = default;
};

struct NodeRecord {
    int id = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const NodeRecord&) const = default;
};

// One node of the solver input. A new node is free: every restraint code -1.
struct MeshNode {
    int id = 0;
    int spare = 0; // set to 0 by every builder, kept by copies
    float x = 0.0f, y = 0.0f, z = 0.0f;
    SixValues<int> code = SixValues<int>::Filled(-1); // -1 free, 1 restrained
    SixValues<float> load;                            // nodal load of load case 1
    SixValues<double> result;                         // displacements or mode-shape values

    // A node with every code -1 is left out of the restraint section.
    bool IsFree() const
    {
        for (Dof d : kAllDofs)
            if (code[d] != -1) return false;
        return true;
    }
    bool operator==(const MeshNode&) const = default;
};

// One placed substructure. subId 0: the placement is not written.
struct SubstructurePlacement {
    int subId = 0;
    std::vector<int> nodeIds;
    NodeRecord ref;
    bool operator==(const SubstructurePlacement&) const = default;
};

// A row of the solver input's constraint section. Default: rigid floor (UX, UY, RZ).
struct NodeConstraint {
    int master = 0;
    std::vector<int> slaves;
    SixValues<int> flag = SixValues<int>::FromFileOrder({1, 1, 0, 0, 0, 1});
    bool operator==(const NodeConstraint&) const = default;
};

// Equivalent static storey forces of one direction, bottom storey first.
struct StoryForces {
    float x = 0.0f, y = 0.0f;
    std::vector<float> force;
    bool operator==(const StoryForces&) const = default;
};

// A concrete grade: modulus in tf/cm2, weight density in tf/cm3.
struct MaterialRecord {
    std::string name;
    double E = 0.0;
    double poisson = 0.0;
    double thermal = 0.0;
    double weight = 0.0;
    bool operator==(const MaterialRecord&) const = default;
};

struct AnalysisModel {
    std::vector<MeshNode> nodes;
    std::vector<SubstructurePlacement> wallPlacements;
    std::vector<SubstructurePlacement> slabPlacements;
    std::vector<NodeConstraint> constraints;
    bool operator==(const AnalysisModel&) const = default;
};

// ---- Records of meshing and substructure assembly ----

// The first storey of one distinct height and the z levels of its mesh rows, ascending.
struct LevelDivision {
    StoryRecord story;
    std::vector<float> z;
    bool operator==(const LevelDivision&) const = default;
};

// The plan division of one base wall: its sourceLine, storey height and the points from the panel's
// start corner to its end corner.
struct WallDivision {
    int wallNumber = 0;
    float height = 0.0f;
    std::vector<Point2f> points;
    bool operator==(const WallDivision&) const = default;
};

// One shell of a mesh; corners (start, lower), (end, lower), (end, upper), (start, upper).
struct ShellRecord {
    int id = 0;
    std::array<int, 4> node{}; // corner node ids, 0 until numbered
    std::array<Point3f, 4> corner{};
    bool operator==(const ShellRecord&) const = default;
};

// A boundary node; flag 1 marks a junction shared across panel ends.
struct CondensationNode {
    int nodeId = 0;
    int flag = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const CondensationNode&) const = default;
};

// The shell mesh of one wall super element.
struct SuperElementMesh {
    Point3f corner0; // bottom-start corner of the panel
    Point3f corner1; // top-end corner
    int signX = 0, signY = 0;
    int id = 0; // positive for an own mesh, minus the source id for a copy
    int variant = 0;
    int wallNumber = 0;
    int superElementId = 0;
    StoryRecord story;
    int hasJunction = 0;
    std::vector<ShellRecord> shells;
    std::vector<NodeRecord> nodes;
    std::vector<CondensationNode> condensation;
    std::vector<NodeRecord> perimeter;
    std::vector<std::vector<int>> rigidBeams;
    bool operator==(const SuperElementMesh&) const = default;
};

// The shell mesh of the slab super element.
struct SlabMesh {
    int superElementId = 0;
    std::vector<ShellRecord> shells;
    std::vector<NodeRecord> nodes;
    std::vector<NodeRecord> condensation; // slab nodes shared with the walls
    std::vector<std::vector<int>> rigidBeams;
    bool operator==(const SlabMesh&) const = default;
};

struct SuperElementPlacement {
    int superElementId = 0;
    std::vector<CondensationNode> nodes;
    bool operator==(const SuperElementPlacement&) const = default;
};

// The walls of one distinct storey height as one substructure.
struct WallSubstructure {
    int id = 0;
    StoryRecord story;
    std::vector<CondensationNode> nodes;
    std::vector<SuperElementPlacement> placements;
    CondensationNode origin;
    bool operator==(const WallSubstructure&) const = default;
};

// The slab substructure; id 0 when there is none.
struct SlabSubstructure {
    int id = 0;
    CondensationNode origin;
    std::vector<CondensationNode> nodes;
    int superElementId = 0;
    std::vector<CondensationNode> placementNodes;
    bool operator==(const SlabSubstructure&) const = default;
};
