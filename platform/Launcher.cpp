/*
 * Routes each program start through one replaceable launcher and turns a refusal into a user
 * message. The installed pointer is not owned: nothing here deletes it, so it must outlive its
 * use, and SetLauncher(nullptr) brings back the refusing default.
 */
#include "platform/Launcher.h"

#include <algorithm>

namespace platform {

namespace {

class NoLauncher final : public ILauncher {
public:
    bool Start(const std::string&, std::string* reason) override
    {
        if (reason) *reason = "no launcher installed";
        return false;
    }
};

NoLauncher g_none;
ILauncher* g_launcher = nullptr;

} // namespace

bool RecordingLauncher::Start(const std::string& program, std::string* reason)
{
    // Names must match exactly; a refused one skips onStart.
    if (std::find(missing.begin(), missing.end(), program) != missing.end()) {
        refused.push_back(program);
        if (reason) *reason = "not found";
        return false;
    }
    started.push_back(program);
    if (onStart) onStart(program);
    return true;
}

ILauncher& Launcher() { return g_launcher ? *g_launcher : g_none; }
void SetLauncher(ILauncher* launcher) { g_launcher = launcher; }

bool StartProgram(const std::string& program, IMessages& msgs)
{
    std::string reason;
    if (Launcher().Start(program, &reason)) return true;
    // Gives, say, the fixed sentence, then "viewer (not found)" on its own line.
    std::string text = std::string(kCannotStartProgram) + "\n" + program;
    if (!reason.empty()) text += " (" + reason + ")";
    msgs.Info(text);
    return false;
}

} // namespace platform
