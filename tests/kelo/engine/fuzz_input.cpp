// Fuzz target: the whole reading of a solver input file. Every input either reads or ends in the one
// internal error; anything else (a crash, a sanitizer report, a hang) is a fault.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A private folder for the input and the result files the analysis opens, made once per process.
const std::string& WorkFolder()
{
    static const std::string folder = [] {
        char tmpl[] = "/tmp/kelo_fuzz_input_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        return std::string(tmpl);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorkFolder() + "/Kelo_Input";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    platform::ScriptedMessages messages;
    try {
        CAnalysis analysis(path, messages);
    } catch (const platform::FatalError&) {
        // an input error, reported with its message: the expected outcome for most inputs
    }
    return 0;
}
