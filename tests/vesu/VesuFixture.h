#pragma once
// Test support for Vesu's data side: reading a solver input text into a fresh model, and a small
// input with node, shell, placement and super-element copies that the solver runs.
#include "quarn/DataCtrl.h"
#include "tests/kelo/engine/result_files.h"
#include "vesu/KeloInputReader.h"
#include "vesu/VesuDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace vesutest {

struct ReadModel {
    CDBase db;
    CAttrCtrl attr{db};
    CDataCtrl data{db, attr};
    KeloInputRead read;
};

// Every corner of every shell of every placed super element, at its point in model coordinates
// (placement node + first node of the super-element placement + the super element's node): how many
// there are, and how many have a stress in the super-element stress table.
struct PlacedCorners {
    int corners = 0, withStress = 0;
};
inline PlacedCorners CountPlacedCorners(const CDBase& db)
{
    PlacedCorners r;
    for (const CObjSubAssInfo& p : db.m_subAssInfo.m_items) {
        if (!p.IsValid()) continue;
        for (const CObjSupAssInfo& a : p.GetSubStr()->GetSupAssList()) {
            if (!a.IsValid()) continue;
            for (const DT_Shell& s : a.GetSupEle()->m_shells) {
                const DT_Node* c[4];
                if (!a.GetSupEle()->GetNodesByShell(s.id, c)) continue;
                for (const DT_Node* n : c) {
                    double v[3];
                    ++r.corners;
                    if (db.m_seStr.GetStressByNode(p.GetFirstNode()->m_x + a.GetFirstNode()->x + n->x,
                                                   p.GetFirstNode()->m_y + a.GetFirstNode()->y + n->y,
                                                   p.GetFirstNode()->m_z + a.GetFirstNode()->z + n->z, v))
                        ++r.withStress;
                }
            }
        }
    }
    return r;
}

// The bundled wall building solved by the solver program; Open reads it with its x stresses.
struct SolvedWallBuilding {
    results::Run run{kelotest::ReadAll(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input")};
    CVesuDoc doc;
    ::testing::AssertionResult Open()
    {
        if (run.status != 0) return ::testing::AssertionFailure() << "the solver failed: " << run.output;
        if (!doc.OnOpenDocument((run.dir / "Kelo_Input").string()))
            return ::testing::AssertionFailure() << doc.LastError();
        if (!doc.LoadStresses(1)) return ::testing::AssertionFailure() << "no stresses: " << doc.LastError();
        return ::testing::AssertionSuccess();
    }
};

inline std::unique_ptr<ReadModel> Read(const std::string& text)
{
    auto m = std::make_unique<ReadModel>();
    std::istringstream in(text);
    m->read = ReadKeloInput(in, "Kelo_Input", m->db, m->data);
    return m;
}

// A wall of shells in the plane y = 0, 100 cm squares, copied upwards:
//   nodes 1-3 at z = 0; node line 4 with two copies gives nodes 4, 5, 6 at z = 100;
//   shell 1 (1 2 5 4) with two copies 100 up: shells 2 (4 5 7 8) and 3 (8 7 9 10), nodes 7-10 new;
//   shell 4 (2 3 6 5) with one copy shifted by 100.00005 (within the same-point tolerance of nodes
//   5 and 6): shell 5 (5 6 11 7), node 11 new;
//   placement 1 of substructure 1 on nodes 4 5 7 8 with two copies 100 up: placements 2 (8 7 9 10)
//   and 3 (10 9 12 13), nodes 12 and 13 new;
//   substructure 1 (a node line with one copy) places super element 1, whose nodes come from copied
//   node lines and whose second shell is a copy of the first.
inline const char* const kCopiesInput = R"([ CONTROL DATA ]
0	0	CM	TON	0
[ END OF CONTROL DATA ]

[ NODE COORDINATES ]
//ID	X	Y	Z	NCOPY	DX	DY	DZ
1	0	0	0	0	0	0	0
2	100	0	0	0	0	0	0
3	200	0	0	0	0	0	0
4	0	0	100	2	100	0	0
[ END OF NODE DATA ]

[ MATERIAL PROPERTY ]
1	C240	0.000000002448980	0.0000024	215.84	0.167	0.00001
[ END OF MATERIAL ]

[ SECTION ]
1	S	1	2500	2083.3	2083.3	880000	520833	520833
[ END OF SECTION ]

[ SHELL DATA ]
//ID  N1  N2  N3  N4  MAT  THK  NCOPY   DX   DY   DZ
1	1	2	5	4	1	15	2	0	0	100
4	2	3	6	5	1	15	1	0	0	100.00005
[ END OF SHELL DATA ]

[ ASSIGN SUBSTRUCTURE ]
1	4	4 5 7 8	1	2	0	0	100
[ END OF ASSIGN SUBSTRUCTURE ]

[ DEFINE SUBSTRUCTURE ]
[ NEW SUBSTRUCTURE ]
1
[ NODE COORDINATES ]
1	0	0	0	1	100	0	0
3	100	0	100	0	0	0	0
4	0	0	100	0	0	0	0
[ END OF NODE DATA ]
[ ASSIGN SUPER ELEMENT ]
1	4	1 2 3 4	1	0	0	0	0
[ END OF ASSIGN SUPER ELEMENT ]
[ CONDENSATION INFO ]
1
2
3
4
[ END OF CONDENSATION INFO ]
[ END OF DEFINE SUBSTRUCTURE ]

[ DEFINE SUPER ELEMENT ]
[ NEW SUPER ELEMENT ]
1
[ NODE COORDINATES ]
1	0	0	0	1	50	0	0
3	100	0	0	0	0	0	0
4	0	0	100	2	50	0	0
[ END OF NODE DATA ]
[ SHELL DATA ]
1	1	2	5	4	1	15	1	50	0	0
[ END OF SHELL DATA ]
[ CONDENSATION INFO ]
1
3
6
4
[ END OF CONDENSATION INFO ]
[ END OF DEFINE SUPER ELEMENT ]

[ RESTRAINT DATA ]
1	1	1	1	1	1	1
2	1	1	1	1	1	1
3	1	1	1	1	1	1
[ END OF RESTRAINT DATA ]

[ NODE LOAD ]
10	1	10	0	0	0	0	0
9	1	0	0	-5	0	0	0
13	1	5	0	0	0	0	0
[ END OF NODE LOAD ]
)";

} // namespace vesutest
