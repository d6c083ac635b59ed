/*
 * Runs one analysis, reduces its outcome to an exit status, and reads the command line.
 * ParseCommandLine picks the mode and a limit in megabytes, RunBatch turns that into bytes or asks
 * the system for the available memory, and RunAnalysis receives the bytes and catches the
 * failures. A batch run replaces the global message object and puts the previous one back
 * afterwards, so two of them must not overlap in one process.
 */
#include "kelo/app/KeloRun.h"

#include "kelo/engine/Analysis.h"
#include "platform/Error.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace kelo {

// The analysis is local to the try block, so stack unwinding destroys it before a handler runs.
// The handlers return non-zero: an exception carrying exit code 0 yields 1 and cannot pass for a
// completed run.
int RunAnalysis(const std::string& inputPath, platform::IMessages& messages, double memoryLimitBytes)
{
    try {
        // The object goes before any failure message is shown, so that every file is closed by then.
        auto analysis = std::make_unique<CAnalysis>(inputPath, messages, memoryLimitBytes);
        analysis->Run();
        // Read before reset(), which destroys the object holding the counter.
        const bool skipped = analysis->skippedAnalyses > 0;
        analysis.reset();
        return skipped ? kExitSkipped : 0;
    } catch (const CRunStopped& e) {
        return e.ExitCode() != 0 ? e.ExitCode() : 1;
    } catch (const platform::FatalError& e) {
        messages.Info(e.what());
        return e.ExitCode() != 0 ? e.ExitCode() : 1;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one to give its own message.
        messages.Info("Not enough memory for the analysis of \"" + inputPath + "\".");
        return 1;
    } catch (const std::exception& e) {
        messages.Info(std::string("The analysis of \"") + inputPath + "\" stopped: " + e.what());
        return 1;
    }
}

namespace {

// Memory a new run may take: the kernel's estimate of available memory (free memory plus what it can
// reclaim from caches), else the free pages; 0 when neither is known.
double AvailableMemoryBytes()
{
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        double kb = -1.0;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "MemAvailable:", 13) == 0) {
                // The label is 13 characters long. from_chars skips no blanks, so the digits are
                // isolated first: "MemAvailable:   2048 kB" gives 2048, returned as 2097152 bytes.
                const char* p = line + 13;
                while (*p == ' ') ++p;
                const char* end = p;
                while (*end >= '0' && *end <= '9') ++end;
                double value = 0.0;
                if (std::from_chars(p, end, value).ec == std::errc()) kb = value;
                break;
            }
        std::fclose(f);
        if (kb > 0.0) return kb * 1024.0;
    }
    // sysconf gives -1 for a value it cannot supply, which ends as 0 here. The factors become
    // double before multiplying, so a 32-bit long cannot overflow.
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size) : 0.0;
}

} // namespace

int RunBatch(const std::string& inputPath, double maxMemoryMB)
{
    platform::HeadlessMessages messages(true);
    platform::IMessages* previous = &platform::Messages();
    platform::SetMessages(&messages);
    double limit = maxMemoryMB * 1e6;
    // A given 500 means 500000000 bytes. With no limit given the machine's estimate is used, and
    // if that is 0 too, the run goes ahead without a limit.
    if (limit <= 0.0) limit = AvailableMemoryBytes();
    const int status = RunAnalysis(inputPath, messages, limit);
    platform::SetMessages(previous);
    return status;
}

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine cl;
    if (argc < 2) return cl;
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        cl.mode = CommandLine::Mode::Help;
    } else if (first == "--batch") {
        const bool withLimit = argc == 5 && std::string(argv[3]) == "--max-memory";
        // The count is tested first, so argv[2] is read only when it is an argument. The program
        // name counts too: a path alone makes 3, a path with its limit 5.
        if ((argc == 3 || withLimit) && argv[2][0] != '\0') {
            cl.mode = CommandLine::Mode::Batch;
            cl.inputPath = argv[2];
            if (withLimit) {
                const char* text = argv[4];
                const char* end = text + std::strlen(text);
                double mb = 0.0;
                const auto r = std::from_chars(text, end, mb);
                // The number must fill the whole text, so "500MB" fails on r.ptr. from_chars
                // accepts "inf" and "nan"; isfinite stops the first, the negated comparison the
                // second.
                if (r.ec != std::errc() || r.ptr != end || !(mb > 0.0) || !std::isfinite(mb)) {
                    cl.mode = CommandLine::Mode::Usage;
                    cl.inputPath.clear();
                    cl.error = "--max-memory needs a positive number of megabytes, not \"" + std::string(text) + "\"";
                } else {
                    cl.maxMemoryMB = mb;
                }
            }
        } else {
            cl.mode = CommandLine::Mode::Usage;
            cl.error = argc < 3 || argv[2][0] == '\0' ? "--batch needs the path of an input file"
                                                      : "--batch takes one input path, optionally followed by "
                                                        "--max-memory MB";
        }
    }
    return cl;
}

// The window usage is listed either way; without a window a closing line says it is not available.
std::string HelpText(bool withWindow)
{
    std::string text =
        "Usage:\n"
        "  TORVAN_Kelo_etr               open the analysis window \"해석모듈\"; its command \"해석\" runs\n"
        "                                Kelo_Input of the working directory\n"
        "  TORVAN_Kelo_etr --batch PATH  run the analysis of the input file PATH with no window: every\n"
        "                                message goes to standard error, the memory question is\n"
        "                                answered OK; result files are written beside PATH, marker and\n"
        "                                scratch files (000000 ... 000010, 000ttt) to the working directory\n"
        "                                A run whose memory estimate is above the memory available is\n"
        "                                refused; --batch PATH --max-memory MB sets that limit instead\n"
        "  TORVAN_Kelo_etr --help        show this text\n"
        "Exit status: 0 after a completed run; 3 when the results were written but a requested time\n"
        "history or response spectrum was skipped (the message says why); any other non-zero status\n"
        "after a failure.\n";
    if (!withWindow) text += "This build has no window: only --batch and --help are available.\n";
    return text;
}

} // namespace kelo
