// libFuzzer target over the modeller's result readers: the input is read as a displacement file, as
// an eigenvalue file and as a super-element stress block. Each must either refuse it or give rows
// within its bounds (a column one row too long, so that its length shows); none may read past its
// input or loop without end.
#include "pradel/analysis/Results.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {
void Check(bool ok)
{
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    {
        std::istringstream in(text);
        results::ResultLines lines(in, "fuzz.dsp");
        const auto rows = results::ParseDisplacements(lines, 50, error);
        Check(!rows || rows->empty() || rows->size() == 50);
    }
    for (int mode : {1, 3}) {
        std::istringstream in(text);
        results::ResultLines lines(in, "fuzz.eig");
        const auto r = results::ParseEigenFile(lines, mode, 40, error);
        Check(!r || (r->column.size() <= 41 && (!r->periods || r->periods->size() <= results::kMaxModes)));
    }
    {
        std::istringstream in(text);
        results::ResultLines lines(in, "fuzz.etr");
        const auto block = results::WriteSuperElementResults(lines, 1, 2, 1, error);
        Check(!block || block->find("END OF SUBSTRUCTURE ASS INFO") != std::string::npos);
    }
    return 0;
}
