#pragma once
// Starts programs with Qt: the name is looked up in the running program's folder, then in the
// working directory, then along PATH, and the program found is started detached with no arguments
// in the working directory.
#include "platform/Launcher.h"

namespace platform {

class QtLauncher final : public ILauncher {
public:
    bool Start(const std::string& program, std::string* reason = nullptr) override;
};

// The executable that QtLauncher would start for a name, empty when none is found. Needs the
// application object (for the program's folder).
std::string FindProgram(const std::string& program);

} // namespace platform
