#pragma once
// The three programs that the modeller starts, by the names they have here (no ".exe"), and the
// operations that start them through the launcher seam (platform/Launcher.h). Each is started with
// no arguments in the working directory, where "Kelo_Input" and the result files lie, and is not
// waited for. A name that cannot be started gives the launcher's message naming it. No Qt.
#include "platform/Launcher.h"

namespace analysis {

// The solver (opens its own window; its command runs "Kelo_Input").
inline constexpr const char* kSolverProgram = "TORVAN_Kelo_etr";
// The stress post-processor.
inline constexpr const char* kStressPostProcessorProgram = "TORVAN_VESU_Kelo";
// The super-element post-processor: an outside program that this project does not build; it reads
// "BEXIL_Input" and "BEXIL_Input.etr".
inline constexpr const char* kSuperElementPostProcessorProgram = "TORVAN_VESU_BEXIL";

inline bool LaunchSolver(platform::IMessages& msgs = platform::Messages())
{
    return platform::StartProgram(kSolverProgram, msgs);
}
inline bool LaunchStressPostProcessor(platform::IMessages& msgs = platform::Messages())
{
    return platform::StartProgram(kStressPostProcessorProgram, msgs);
}
inline bool LaunchSuperElementPostProcessor(platform::IMessages& msgs = platform::Messages())
{
    return platform::StartProgram(kSuperElementPostProcessorProgram, msgs);
}

} // namespace analysis
