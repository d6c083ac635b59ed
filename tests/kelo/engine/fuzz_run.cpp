// Fuzz target: a whole run of the solver on an input file (reading, assembly, factorisation, static
// results and, for dynamic inputs, modes, time history and spectrum) in a private working folder.
// Every input either runs or ends in a reported failure; a crash, a sanitizer report or a hang is a
// fault. Models too large for a fuzzing run are read but not analysed.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "tests/kelo/engine/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Bounds that keep one run within the fuzzer's time per input.
bool SmallEnough(const CAnalysis& a)
{
    if (a.nNode > 400 || a.nf + a.na > 600 || a.nLoadCase > 20) return false;
    if (!a.thists.empty() && static_cast<double>(a.thists.front().nstep) * (a.nf + 1) > 2e5) return false;
    if (a.nMode > 50) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::WriteInput("/tmp/kelo_fuzz_run_XXXXXX", data, size);
    const fuzzsupport::OnCallingThread alone;
    platform::ScriptedMessages messages;
    try {
        CAnalysis analysis(path, messages);
        if (SmallEnough(analysis)) analysis.Run();
    } catch (const platform::FatalError&) {
        // an input error or a reported failure of the run: the expected outcome for many inputs
    }
    return 0;
}
