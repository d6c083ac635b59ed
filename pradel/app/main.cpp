// Pradel, the structural modeller.
#include "pradel/analysis/WriteInputCommand.h"
#include "pradel/app/PradelApp.h"
#include "platform/Messages.h"
#include "platform/qt/ProgramMain.h"
#include "platform/qt/QtLauncher.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The headless entry: no application object, no window; messages go to standard error.
    if (argc > 1 && std::strcmp(argv[1], analysis::kWriteInputOption) == 0) {
        platform::HeadlessMessages messages;
        try {
            return analysis::WriteInputMain(std::vector<std::string>(argv + 1, argv + argc), messages);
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
