#include "vint/GlSurface.h"

namespace vint {

IGlSurface::~IGlSurface() = default;

} // namespace vint
