// Fuzz target: Quarn's loaders of ".str", ".etr" and ".dsp" over one small model with shells and a
// placed super element. The first byte picks the loader; every input either loads or is refused with
// a message, and the model stays usable for the next load.
#include "quarn/DataCtrl.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Two shells of the solver's copies example and one placement of a one-shell super element.
void Build(CDBase& db, CDataCtrl& data)
{
    for (int i = 0; i < 6; ++i) data.AddNode(i + 1, 100.0 * (i % 3), 0.0, 100.0 * (i / 3));
    db.m_shells.AddData(1, 1, 2, 5, 4);
    db.m_shells.AddData(2, 2, 3, 6, 5);
    data.AddSubAssInfo(1, 1, {4, 5});
    data.AddSubStr(1, {DT_Node(1, 0, 0, 0), DT_Node(2, 100, 0, 0)}, {1}, {2}, {1, 2}, {}, {}, {}, {1, 2});
    CObjSupEle e;
    e.m_nId = 1;
    for (int i = 0; i < 4; ++i) e.AddNode(DT_Node(i + 1, 100.0 * (i % 2), 0, 100.0 * (i / 2)));
    e.AddShell(DT_Shell(1, 1, 2, 4, 3));
    data.AddSupEle(e);
    data.CheckInitData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    CDBase db;
    CAttrCtrl attr(db);
    CDataCtrl builder(db, attr);
    Build(db, builder);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    QuarnLoad r;
    switch (data[0] % 3) {
    case 0: r = builder.UpdateNodeStr(in, "m.str", 2); break;
    case 1: r = builder.UpdateSupEleStr(in, "m.etr"); break;
    default: r = builder.UpdateNodeDisp(in, "m.dsp", 10.0); break;
    }
    if (!r.ok && r.error.empty()) __builtin_trap();
    double s[3];
    db.m_seStr.GetStressByNode(0, 0, 100, s);
    return 0;
}
