// Pradel, the structural modeller.
#include "platform/Messages.h"
#include "platform/qt/ProgramMain.h"
#include "platform/qt/QtLauncher.h"
#include "pradel/analysis/WriteInputCommand.h"
#include "pradel/app/PradelApp.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string unknown;
    switch (analysis::ClassifyCommandLine(args, unknown)) {
    case analysis::CommandLine::Help: std::printf("%s\n", analysis::kWriteInputUsage); return 0;
    case analysis::CommandLine::Unknown:
        std::fprintf(stderr, "Pradel: unknown option %s\n%s\n", unknown.c_str(), analysis::kWriteInputUsage);
        return 2;
    case analysis::CommandLine::WriteInput:
    case analysis::CommandLine::Window: break;
    }
    // The headless entry: no application object, no window; messages go to standard error.
    if (!args.empty() && args[0] == analysis::kWriteInputOption) {
        platform::HeadlessMessages messages;
        try {
            return analysis::WriteInputMain(args, messages);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Pradel: %s\n", e.what());
            return 1;
        }
    }
    // Other programs are started through Qt (the lookup happens when one is started).
    platform::QtLauncher launcher;
    platform::SetLauncher(&launcher);
    const int rc = platform::RunProgram<CPradelApp>(argc, argv, "Pradel");
    platform::SetLauncher(nullptr);
    return rc;
}
