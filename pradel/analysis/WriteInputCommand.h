#pragma once
// The headless face of the analysis commands, for servers and CI:
//   Pradel --write-input MODEL.ads FOLDER [--mesh-size M] [--eigen N] [--seismic]
//          [--period-x T] [--period-y T]
// loads the model, runs the same preparation as the analysis commands (base supports fixed, storey
// forces from the seismic dialog's default parameters and the period calculator's formula unless
// periods are given) and writes FOLDER/Kelo_Input. No window, no toolkit: plain code.
#include "platform/Messages.h"

#include <optional>
#include <string>
#include <vector>

namespace analysis {

inline constexpr const char* kWriteInputOption = "--write-input";
inline constexpr const char* kWriteInputUsage =
    "usage: Pradel --write-input MODEL.ads FOLDER [--mesh-size M] [--eigen N] [--seismic] [--period-x T] "
    "[--period-y T]";

struct WriteInputOptions {
    std::string model;
    std::string folder;
    float meshSize = 100.0f; // cm
    int modes = 0;           // > 0: an eigenvalue run with that many modes
    bool seismic = false;
    std::optional<float> periodX, periodY; // s; unset: the period calculator's formula
};

// Parses the arguments after the program name (the first is kWriteInputOption). Nothing on a bad
// command line, with the problem in error.
std::optional<WriteInputOptions> ParseWriteInputArgs(const std::vector<std::string>& args, std::string& error);

// Runs the whole command; 0 when FOLDER/Kelo_Input was written, non-zero otherwise (every message
// went to msgs; nothing is left under the input's name).
int RunWriteInput(const WriteInputOptions& options, platform::IMessages& msgs);

// Parses and runs; a bad command line prints the problem and the usage on standard error and gives 2.
int WriteInputMain(const std::vector<std::string>& args, platform::IMessages& msgs);

} // namespace analysis
