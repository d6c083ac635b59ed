#pragma once
// Input text of a generated frame building for the solver: square bays of 600 cm, storeys of 350 cm
// (cm, ton), 60 x 60 columns and 40 x 60 beams, fixed at the ground. With rigid floors every floor is
// tied to a master node at the plan centre ("1 1 0 0 0 1"); the master nodes come after every frame
// node, so their equations are numbered last. Load cases: 1 gravity at every joint, 2 and 3 storey
// forces along X and Y.
#include <cstdio>
#include <string>

namespace kelotest {

struct FrameBuilding {
    int bays = 2;
    int storeys = 1;
    bool rigidFloors = true;
    const char* control = "0\t0\tCM\tTON\t1"; // the CONTROL DATA line
    int loadCases = 3;                        // 2: gravity and X only
    bool orphan = false;                      // one more node, tied to nothing, between the frame nodes and the masters
};

inline std::string FrameBuildingInput(const FrameBuilding& b)
{
    const int side = b.bays + 1, perFloor = side * side;
    auto id = [&](int f, int ix, int iy) { return f * perFloor + iy * side + ix + 1; };
    const int frameNodes = (b.storeys + 1) * perFloor, masterBase = frameNodes + (b.orphan ? 1 : 0);
    const double span = 600.0, storey = 350.0;
    std::string s =
        std::string("[ CONTROL DATA ]\n") + b.control + "\n[ END OF CONTROL DATA ]\n\n[ NODE COORDINATES ]\n";
    char line[256];
    for (int f = 0; f <= b.storeys; ++f)
        for (int iy = 0; iy < side; ++iy)
            for (int ix = 0; ix < side; ++ix) {
                std::snprintf(line, sizeof line, "%d\t%g\t%g\t%g\t0\t0\t0\t0\n", id(f, ix, iy), ix * span, iy * span,
                              f * storey);
                s += line;
            }
    if (b.orphan) s += std::to_string(frameNodes + 1) + "\t5000\t5000\t0\t0\t0\t0\t0\n";
    if (b.rigidFloors)
        for (int f = 1; f <= b.storeys; ++f) {
            std::snprintf(line, sizeof line, "%d\t%g\t%g\t%g\t0\t0\t0\t0\n", masterBase + f, b.bays * span / 2,
                          b.bays * span / 2, f * storey);
            s += line;
        }
    s += "[ END OF NODE DATA ]\n\n[ MATERIAL PROPERTY ]\n"
         "1\tC240\t0.000000002448980\t0.0000024000\t215.84\t0.167\t0.00001\n[ END OF MATERIAL ]\n\n"
         "[ SECTION ]\n1\tC60X60\t1\t3600\t3000\t3000\t1825000\t1080000\t1080000\n"
         "2\tB40X60\t1\t2400\t2000\t2000\t750000\t320000\t720000\n[ END OF SECTION ]\n\n[ MEMBER DATA ]\n";
    int member = 0;
    auto add = [&](int from, int to, int section) {
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t1\t%d\t0\n", ++member, from, from, to, to, section);
        s += line;
    };
    for (int f = 1; f <= b.storeys; ++f)
        for (int iy = 0; iy < side; ++iy)
            for (int ix = 0; ix < side; ++ix) {
                add(id(f - 1, ix, iy), id(f, ix, iy), 1);
                if (ix < b.bays) add(id(f, ix, iy), id(f, ix + 1, iy), 2);
                if (iy < b.bays) add(id(f, ix, iy), id(f, ix, iy + 1), 2);
            }
    s += "[ END OF MEMBER DATA ]\n\n";
    if (b.rigidFloors) {
        s += "[ CONSTRAINT DATA ]\n";
        for (int f = 1; f <= b.storeys; ++f) {
            s += std::to_string(perFloor) + "\t";
            for (int k = 1; k <= perFloor; ++k) s += std::to_string(f * perFloor + k) + (k < perFloor ? " " : "");
            s += "\t1 1 0 0 0 1\t" + std::to_string(masterBase + f) + "\n";
        }
        s += "[ END OF CONSTRAINT DATA ]\n\n";
    }
    s += "[ RESTRAINT DATA ]\n";
    for (int k = 1; k <= perFloor; ++k) s += std::to_string(k) + "\t1\t1\t1\t1\t1\t1\n";
    if (b.rigidFloors)
        for (int f = 1; f <= b.storeys; ++f) s += std::to_string(masterBase + f) + "\t0\t0\t1\t1\t1\t0\n";
    s += "[ END OF RESTRAINT DATA ]\n\n[ NODE LOAD ]\n";
    for (int f = 1; f <= b.storeys; ++f)
        for (int k = 1; k <= perFloor; ++k) {
            const int n = f * perFloor + k;
            std::snprintf(line, sizeof line, "%d\t1\t0\t0\t-5.0\t0\t0\t0\n%d\t2\t%g\t0\t0\t0\t0\t0\n", n, n, 0.02 * f);
            s += line;
            if (b.loadCases >= 3) {
                std::snprintf(line, sizeof line, "%d\t3\t0\t%g\t0\t0\t0\t0\n", n, 0.02 * f);
                s += line;
            }
        }
    s += "[ END OF NODE LOAD ]\n";
    return s;
}

} // namespace kelotest
