/*
 * Holds one provider for the whole program, created on first use, so static initialization order
 * in other files does not matter.
 */
#include "pradel/doc/ModelDocSeam.h"

#include <utility>

namespace {
std::function<CPradelDoc*()>& Provider()
{
    static std::function<CPradelDoc*()> provider;
    return provider;
}
} // namespace

CPradelDoc* GetActiveModelDoc()
{
    const auto& provider = Provider();
    return provider ? provider() : nullptr;
}

void SetActiveModelDocProvider(std::function<CPradelDoc*()> provider) { Provider() = std::move(provider); }
