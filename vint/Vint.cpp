// The library's entry unit: load and unload traces. Vint shares no run-time state with the program
// that loads it and registers nothing, so loading cannot be refused; debug builds announce both
// events on standard error, release builds stay silent.
#include <cstdio>

namespace {

constexpr const char* kLoadTrace = "Vint.DLL Initializing!\n";
constexpr const char* kUnloadTrace = "Vint.DLL Terminating!\n";

void Trace([[maybe_unused]] const char* text)
{
#ifndef NDEBUG
    std::fputs(text, stderr);
#endif
}

__attribute__((constructor)) void OnLibraryLoad() { Trace(kLoadTrace); }
__attribute__((destructor)) void OnLibraryUnload() { Trace(kUnloadTrace); }

} // namespace
