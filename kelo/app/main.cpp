// TORVAN_Kelo_etr: the solver program. With "--batch PATH" it never touches the window system.
#include "kelo/app/KeloRun.h"

#include <cstdio>

#ifdef KELO_WITH_WINDOW
#include "kelo/app/KeloApp.h"
constexpr bool kWithWindow = true;
#else
// Handed to HelpText, so the help text is told which build it describes.
constexpr bool kWithWindow = false;
#endif

int main(int argc, char** argv)
{
    const kelo::CommandLine cl = kelo::ParseCommandLine(argc, argv);
    switch (cl.mode) {
    case kelo::CommandLine::Mode::Help: std::fputs(kelo::HelpText(kWithWindow).c_str(), stdout); return 0;
    // Usage errors go to stderr with status 2, so stdout stays empty and a script can tell them
    // from help, which returns 0.
    case kelo::CommandLine::Mode::Usage:
        std::fprintf(stderr, "TORVAN_Kelo_etr: %s\n%s", cl.error.c_str(), kelo::HelpText(kWithWindow).c_str());
        return 2;
    case kelo::CommandLine::Mode::Batch: return kelo::RunBatch(cl.inputPath, cl.maxMemoryMB);
    // The one case that leaves the switch; the others return before the window code.
    case kelo::CommandLine::Mode::Window: break;
    }
#ifdef KELO_WITH_WINDOW
    return RunKeloWindow(argc, argv);
#else
    // A window request in a build without one ends like a usage error, with status 2.
    std::fprintf(stderr, "TORVAN_Kelo_etr: %s", kelo::HelpText(false).c_str());
    return 2;
#endif
}
