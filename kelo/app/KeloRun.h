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
int RunAnalysis(const std::string& inputPath, platform::IMessages& messages);

// A run without any window: messages go to standard error, the memory prompt is answered OK.
int RunBatch(const std::string& inputPath);

struct CommandLine {
    enum class Mode { Window, Batch, Help, Usage };
    Mode mode = Mode::Window;
    std::string inputPath; // Batch
    std::string error;     // Usage
};

// "--batch PATH" and "--help" (or "-h") are taken from the first argument on; anything else starts the
// window, which leaves its arguments to the window system.
CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string HelpText(bool withWindow);

} // namespace kelo
