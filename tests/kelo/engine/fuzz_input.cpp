// Fuzz target: the whole reading of a solver input file. Every input either reads or ends in the one
// internal error; anything else (a crash, a sanitizer report, a hang) is a fault.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "tests/kelo/engine/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::WriteInput("/tmp/kelo_fuzz_input_XXXXXX", data, size);
    const fuzzsupport::OnCallingThread alone;
    platform::ScriptedMessages messages;
    try {
        CAnalysis analysis(path, messages);
    } catch (const platform::FatalError&) {
        // an input error, reported with its message: the expected outcome for most inputs
    }
    return 0;
}
