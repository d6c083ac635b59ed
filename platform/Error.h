#pragma once
// The programs' one internal error: raised where a run cannot go on, carried up to the program's
// shell, which closes its files, shows the message through the message seam and exits non-zero.
#include <stdexcept>
#include <string>

namespace platform {

class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message, int exitCode = 1) : std::runtime_error(message), exitCode_(exitCode)
    {
    }
    int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// Raises FatalError with the message.
[[noreturn]] void Fail(const std::string& message);

} // namespace platform
