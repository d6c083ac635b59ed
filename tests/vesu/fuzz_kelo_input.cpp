// Fuzz target: Vesu's reading of a solver input, then loading the same bytes as each result file.
// Every input either reads or is refused with a message; anything else (a crash, a sanitizer report,
// a hang) is a fault.
#include "quarn/DataCtrl.h"
#include "vesu/KeloInputReader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CDBase db;
    CAttrCtrl attr(db);
    CDataCtrl builder(db, attr);
    std::istringstream in(text);
    const KeloInputRead read = ReadKeloInput(in, "Kelo_Input", db, builder);
    if (!read.ok && read.error.empty()) __builtin_trap();
    // The model read so far stays consistent enough for the loaders, whatever the result files hold.
    if (read.ok) {
        std::istringstream str(text), etr(text), dsp(text);
        builder.UpdateNodeStr(str, "Kelo_Input.str", read.stressShells);
        builder.UpdateSupEleStr(etr, "Kelo_Input.etr");
        builder.UpdateNodeDisp(dsp, "Kelo_Input.dsp", 1.0);
    }
    return 0;
}
