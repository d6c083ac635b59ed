#pragma once
// The solver program's Qt-free part: one analysis from construction to destruction, and the command
// line of TORVAN_Kelo_etr.
#include "platform/Messages.h"

#include <string>

namespace kelo {

// Exit status of a run that wrote its results but skipped a requested dynamic analysis (time history
// or a spectrum direction) with a message.
constexpr int kExitSkipped = 3;

// Builds the analysis of `inputPath`, runs it and destroys it, showing every message through
// `messages`. Returns 0 after a completed run or a run the user cancelled at the memory prompt,
// kExitSkipped after a completed run that skipped a requested analysis, and another non-zero status
// after any failure; the failure's message has been shown and every file is closed.
// `memoryLimitBytes` > 0 refuses a run whose estimate is above it.
int RunAnalysis(const std::string& inputPath, platform::IMessages& messages, double memoryLimitBytes = 0.0);

// A run without any window: messages go to standard error, the memory prompt is answered OK, and a
// run whose memory estimate is above `maxMemoryMB` (0: the memory the machine has available) is
// refused instead.
int RunBatch(const std::string& inputPath, double maxMemoryMB = 0.0);

struct CommandLine {
    enum class Mode { Window, Batch, Help, Usage };
    Mode mode = Mode::Window;
    std::string inputPath;    // Batch
    double maxMemoryMB = 0.0; // Batch: --max-memory MB, 0 when not given
    std::string error;        // Usage
};

// "--batch PATH [--max-memory MB]" and "--help" (or "-h") are taken from the first argument on; anything else starts
// the window, which leaves its arguments to the window system.
CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string HelpText(bool withWindow);

} // namespace kelo
