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
inline constexpr const char* kHelpOption = "--help";
// The usage of the command line, printed by --help and after a bad command line.
inline constexpr const char* kWriteInputUsage =
    "usage: Pradel                      open the modeller's window\n"
    "       Pradel --help               print this text\n"
    "       Pradel --write-input MODEL.ads FOLDER [--mesh-size M] [--eigen N] [--seismic]\n"
    "                                   [--period-x T] [--period-y T]\n"
    "  --write-input  mesh the model, prepare the analysis and write FOLDER/Kelo_Input, with no window\n"
    "  --mesh-size M  the mesh size in cm (default 100)\n"
    "  --eigen N      an eigenvalue run with N modes (default: an equivalent static run)\n"
    "  --seismic      storey forces from the seismic dialog's default parameters\n"
    "  --period-x T, --period-y T  the periods in s (default: the period calculator's formula)\n"
    "Exit status: 0 written, 1 refused (the reason on standard error), 2 a bad command line.";

// What the program's command line asks for. Arguments that are not options are passed over, as the
// window opens no file named on the command line; the toolkit's own options (-platform, -style, ...)
// go to the window.
enum class CommandLine { Window, WriteInput, Help, Unknown };
// args: the arguments after the program name. `unknown` receives the first unknown option.
CommandLine ClassifyCommandLine(const std::vector<std::string>& args, std::string& unknown);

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
