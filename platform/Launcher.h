#pragma once
// The one seam through which a program starts another program: by name, with no arguments, in the
// caller's working directory, without waiting for it. Implementations: QtLauncher (platform/qt:
// looks the name up in the running program's folder, then the working directory, then PATH, and
// starts it detached), RecordingLauncher (records names; for tests) and the default, which starts
// nothing and says so. No Qt here.
#include "platform/Messages.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Shown, with the program's name on the next line, when a program cannot be found or started.
inline constexpr const char* kCannotStartProgram = "프로그램을 실행할 수 없습니다.";

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Starts the program; true when it was started (whether it then succeeds is not observed). On
    // false, reason (when given) says why: not found, or the start failed.
    virtual bool Start(const std::string& program, std::string* reason = nullptr) = 0;
};

// Records every name asked for and starts nothing. Each start succeeds unless the name is in
// `missing`; `onStart`, when set, runs for each successful start (a test may run a program there in
// its stead, in the working directory of the caller).
class RecordingLauncher final : public ILauncher {
public:
    bool Start(const std::string& program, std::string* reason = nullptr) override;

    std::vector<std::string> started; // names started, in order
    std::vector<std::string> refused; // names asked for that were in `missing`
    std::vector<std::string> missing; // names that cannot be found
    std::function<void(const std::string&)> onStart;
};

// The launcher of the running program. Until a program installs one, nothing is started and every
// start is refused ("no launcher installed").
ILauncher& Launcher();
void SetLauncher(ILauncher* launcher);

// Starts `program` through Launcher(); on failure shows kCannotStartProgram and the program's name
// through msgs. True when the program was started.
bool StartProgram(const std::string& program, IMessages& msgs = Messages());

} // namespace platform
