/*
 * Turns a message into a thrown FatalError with exit code 1.
 */
#include "platform/Error.h"

namespace platform {

void Fail(const std::string& message) { throw FatalError(message); }

} // namespace platform
