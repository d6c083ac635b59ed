/*
 * Turns the command line into a headless analysis run that leaves the solver input in a folder.
 * The arguments are first sorted into window, help, write or unknown; for a write they are parsed
 * into one options record, which then drives loading, checking, optional storey forces and the
 * preparation itself. Nothing is loaded until the whole command line has parsed, so a bad one
 * gives 2 and a refused run gives 1. The document and view state live on the stack of one run, and
 * each step relies on the one before it having succeeded.
 */
#include "pradel/analysis/WriteInputCommand.h"

#include "pradel/analysis/Preparation.h"
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/AdsFile.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/mesh/Mesh.h"
#include "pradel/views/EstViewState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace analysis {

namespace {

// Inclusive upper bound for --eigen; the error text quotes it too, so both change together.
constexpr int kMaxModes = 10000;

// Succeeds only when the whole text is one number. "12x" stops before the x, and "2.5" read as an
// int stops at the point, so both fail, as does an empty text. The parser is independent of the
// locale and takes no leading space or plus sign.
template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The toolkit's command-line options (given with one dash or two) and whether each takes a value.
struct ToolkitOption {
    const char* name;
    bool value;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"visual", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

} // namespace

// The write option counts only as the first argument; further on it is an unknown option like any
// other. The scan ends at the first help or unknown option, so "-foo --help" gives Unknown with
// "-foo".
CommandLine ClassifyCommandLine(const std::vector<std::string>& args, std::string& unknown)
{
    if (!args.empty() && args[0] == kWriteInputOption) return CommandLine::WriteInput;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == kHelpOption || a == "-h") return CommandLine::Help;
        // A lone "-" is too short to name an option and is passed over like a file name.
        if (a.size() < 2 || a[0] != '-') continue;
        const std::string name = a.substr(a[1] == '-' ? 2 : 1);
        const auto known = std::find_if(std::begin(kToolkitOptions), std::end(kToolkitOptions),
                                        [&](const ToolkitOption& o) { return name == o.name; });
        if (known == std::end(kToolkitOptions)) {
            unknown = a;
            return CommandLine::Unknown;
        }
        // Steps over the option's value, so that a value starting with a dash is not taken for an
        // option. A missing value just ends the loop.
        if (known->value) ++i;
    }
    return CommandLine::Window;
}

std::optional<WriteInputOptions> ParseWriteInputArgs(const std::vector<std::string>& args, std::string& error)
{
    if (args.size() < 3 || args[0] != kWriteInputOption) {
        error = "a model file and a folder are needed";
        return std::nullopt;
    }
    WriteInputOptions o;
    o.model = args[1];
    o.folder = args[2];
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--seismic") {
            o.seismic = true;
            continue;
        }
        if (a != "--mesh-size" && a != "--eigen" && a != "--period-x" && a != "--period-y") {
            error = "unknown option " + a;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like, so "--period-x -1" reaches the
        // range check below.
        const std::string& v = args[++i];
        if (a == "--eigen") {
            if (!ParseNumber(v, o.modes) || o.modes < 1 || o.modes > kMaxModes) {
                error = "--eigen: not a number of modes from 1 to " + std::to_string(kMaxModes) + ": " + v;
                return std::nullopt;
            }
            continue;
        }
        float f = 0;
        // The float parser accepts "inf" and "nan", hence the separate test for a finite value.
        if (!ParseNumber(v, f) || !std::isfinite(f)) {
            error = a + ": not a number: " + v;
            return std::nullopt;
        }
        if (a == "--mesh-size") {
            if (!(f > 0)) {
                error = "--mesh-size: must be above 0: " + v;
                return std::nullopt;
            }
            o.meshSize = f;
        } else if (f < 0) {
            // Zero passes here, unlike for the mesh size.
            error = a + ": a period cannot be negative: " + v;
            return std::nullopt;
        } else {
            (a == "--period-x" ? o.periodX : o.periodY) = f;
        }
    }
    // Tested after the loop so that --seismic may also follow the periods. The optionals are
    // tested for presence, so a period of 0 counts as given.
    if ((o.periodX || o.periodY) && !o.seismic) {
        error = "--period-x and --period-y need --seismic";
        return std::nullopt;
    }
    return o;
}

// The tests run from cheap to costly, and each failure returns 1 before the preparation starts.
int RunWriteInput(const WriteInputOptions& o, platform::IMessages& msgs)
{
    CPradelDoc doc;
    ViewBlock view;
    const AdsResult loaded = LoadAdsFile(o.model, doc, view);
    if (!loaded.ok) {
        msgs.Info(loaded.message + "\n" + loaded.detail);
        return 1;
    }
    if (!loaded.warning.empty()) msgs.Info(loaded.warning);
    // With an error code the folder test does not throw; a path that cannot be examined counts as
    // no folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.folder, ec)) {
        msgs.Info(o.folder + ": no such folder");
        return 1;
    }
    EstViewState state;
    state.m_meshSize = o.meshSize;
    state.m_nBaseSupport = 1; // the base-support question answered yes
    // A damaged model is named as such before its periods and storey forces are asked for.
    if (!mesh::CheckModelRanges(doc, msgs)) return 1;
    if (o.seismic) {
        seismic::SeismicParameters p;
        // Each direction is decided by itself: with only --period-x 0.5 given, X uses 0.5 and Y is
        // computed.
        p.periodX = o.periodX ? *o.periodX : seismic::ComputeCodePeriod(doc, true, 0, msgs);
        p.periodY = o.periodY ? *o.periodY : seismic::ComputeCodePeriod(doc, false, 0, msgs);
        const seismic::SeismicResult forces = seismic::ComputeStoryForces(doc, p, msgs);
        if (!forces.ok || !seismic::StoreStoryForces(doc, state, forces, msgs)) return 1;
    }
    solverinput::NullStructureTree tree;
    const RunKind kind = o.modes > 0 ? RunKind::Eigen : RunKind::EquivalentStatic;
    return PrepareAnalysis(doc, state, kind, o.modes, &tree, o.folder, msgs).Ok() ? 0 : 1;
}

int WriteInputMain(const std::vector<std::string>& args, platform::IMessages& msgs)
{
    std::string error;
    const std::optional<WriteInputOptions> o = ParseWriteInputArgs(args, error);
    if (!o) {
        std::fprintf(stderr, "Pradel: %s\n%s\n", error.c_str(), kWriteInputUsage);
        return 2;
    }
    return RunWriteInput(*o, msgs);
}

} // namespace analysis
